// Device listing and scores on the real PoCL CPU device, the score and text tables on device
// snapshots, version parsing, and the statuses of indexes out of range (no kernel build).

#include "opencl/tests/OpenClTestSupport.h"

#include "opencl/OpenClCompositor.h"
#include "opencl/OpenClDevice.h"
#include "opencl/OpenClTrace.h"

#include <gtest/gtest.h>

namespace {

std::string queriedVersion(int platform, int device)
{
    std::vector<cl::Platform> platforms;
    cl::Platform::get(&platforms);
    std::vector<cl::Device> devices;
    platforms.at(size_t(platform)).getDevices(CL_DEVICE_TYPE_ALL, &devices);
    std::string version;
    devices.at(size_t(device)).getInfo(CL_DEVICE_VERSION, &version);
    return version;
}

} // namespace

TEST(OpenClDevices, PoclIsListedWithItsRealVersionAndScores200)
{
    OpenClManager* engine = OpenClTest::engine();
    ASSERT_NE(engine, nullptr) << "the library did not load";
    EXPECT_TRUE(getKernelManager()->openClLoaded());
    EXPECT_FALSE(getKernelManager()->openClDisabledByUser());
    const auto [platform, device] = OpenClTest::poclDevice();
    ASSERT_GE(platform, 0) << "no PoCL device";

    const std::vector<std::unique_ptr<ComputeDevice>> devices = engine->getComputeDevices();
    const ComputeDevice* pocl = nullptr;
    for (const auto& d : devices)
        if (d->platformIndex == platform && d->deviceIndex == device)
            pocl = d.get();
    ASSERT_NE(pocl, nullptr);
    EXPECT_TRUE(pocl->getPlatformName().contains(QStringLiteral("Portable Computing Language")));
    EXPECT_EQ(pocl->getDeviceVersion(), OpenClDevice::parseVersion(queriedVersion(platform, device)));
    EXPECT_GE(pocl->getDeviceVersion().first, 1);
    EXPECT_EQ(pocl->score, 200); // images, local memory emulated in global memory
    EXPECT_EQ(pocl->getTypeString(), QStringLiteral("CPU"));
    EXPECT_EQ(pocl->getLocalMemTypeString(), QStringLiteral("Global"));
    EXPECT_TRUE(pocl->isAvailable());
    EXPECT_TRUE(pocl->hasImageSupport());
    EXPECT_GE(pocl->getMaxComputeUnits(), 1);
    EXPECT_GT(pocl->getGlobalMemSize(), 0u);
    ComputeDeviceInfo info;
    pocl->getInfo(info);
    EXPECT_TRUE(info.isValid());
    EXPECT_EQ(info.platformIndex, platform);
    EXPECT_EQ(info.deviceIndex, device);
    EXPECT_EQ(info.platformName, pocl->getPlatformName());
    EXPECT_EQ(info.deviceName, pocl->getDeviceName());
    // Listing leaves the engine as it was.
    EXPECT_FALSE(engine->isInitialised());
}

TEST(OpenClDevices, ScoreAndTextTables)
{
    struct Case {
        int major, minor;
        cl_bool images;
        cl_device_local_mem_type local;
        int score;
    };
    const Case cases[] = {
        {2, 0, CL_TRUE, CL_LOCAL, 300},  {2, 0, CL_TRUE, CL_GLOBAL, 200}, {1, 2, CL_TRUE, CL_GLOBAL, 200},
        {1, 1, CL_TRUE, CL_LOCAL, 0},    {1, 0, CL_TRUE, CL_LOCAL, 0},    {1, 2, CL_FALSE, CL_LOCAL, 0},
        {0, 0, CL_TRUE, CL_LOCAL, 0},    {3, 0, CL_TRUE, 0, 300},
    };
    for (const Case& c : cases) {
        OpenClDevice device(0, 0, "p");
        device.m_versionMajor = c.major;
        device.m_versionMinor = c.minor;
        device.m_imageSupport = c.images;
        device.m_localMemType = c.local;
        EXPECT_EQ(device.calculateScore(), c.score) << c.major << "." << c.minor;
        EXPECT_EQ(device.score, c.score);
    }

    OpenClDevice device(1, 2, "platform");
    // Queries that never ran leave the initial values.
    EXPECT_EQ(device.getGlobalMemSize(), ~quint64(0));
    EXPECT_EQ(device.getDeviceVersion(), std::make_pair(0, 0));
    EXPECT_FALSE(device.isAvailable());
    const std::pair<cl_device_type, const char*> types[] = {
        {CL_DEVICE_TYPE_CPU, "CPU"},           {CL_DEVICE_TYPE_GPU, "GPU"},       {CL_DEVICE_TYPE_ACCELERATOR, "Accelerator"},
        {CL_DEVICE_TYPE_CUSTOM, "Custom"},     {CL_DEVICE_TYPE_CPU | CL_DEVICE_TYPE_GPU, "Unknown"},
        {CL_DEVICE_TYPE_DEFAULT, "Unknown"},
    };
    for (const auto& [type, text] : types) {
        device.m_deviceType = type;
        EXPECT_EQ(device.getTypeString(), QString::fromLatin1(text));
    }
    const std::pair<cl_device_local_mem_type, const char*> locals[] = {{CL_LOCAL, "Local"}, {CL_GLOBAL, "Global"}, {0, "Unknown"}};
    for (const auto& [type, text] : locals) {
        device.m_localMemType = type;
        EXPECT_EQ(device.getLocalMemTypeString(), QString::fromLatin1(text));
    }
}

TEST(OpenClDevices, VersionStrings)
{
    EXPECT_EQ(OpenClDevice::parseVersion("OpenCL 1.2 Vendor 7.1"), std::make_pair(1, 2));
    EXPECT_EQ(OpenClDevice::parseVersion("OpenCL 3.0 PoCL HSTR: pthread"), std::make_pair(3, 0));
    EXPECT_EQ(OpenClDevice::parseVersion("OpenCL C 1.2"), std::make_pair(0, 0));
    EXPECT_EQ(OpenClDevice::parseVersion("OpenCL 1.2"), std::make_pair(0, 0)); // no text after it
    EXPECT_EQ(OpenClDevice::parseVersion("OpenCL 99999999999.1 x"), std::make_pair(0, 0));
    EXPECT_EQ(OpenClDevice::parseVersion(""), std::make_pair(0, 0));
}

TEST(OpenClDevices, IndexesOutOfRangeFailAfterTheListsAreLogged)
{
    OpenClManager* engine = OpenClTest::engine();
    ASSERT_NE(engine, nullptr);
    const auto [platform, device] = OpenClTest::poclDevice();
    ASSERT_GE(platform, 0);
    std::vector<cl::Platform> platforms;
    cl::Platform::get(&platforms);

    OpenClTest::clearLog();
    EXPECT_FALSE(engine->initialise(int(platforms.size()), 0));
    const int listed = OpenClTest::loggedAt("Detected OpenCL platform(s):");
    const int failed = OpenClTest::loggedAt("OpenClManager::initialise - failed to set platform and device (error -101)");
    EXPECT_GE(listed, 0);
    EXPECT_GT(failed, listed);
    EXPECT_FALSE(OpenClTest::logged("Detected devices(s):"));

    OpenClTest::clearLog();
    EXPECT_FALSE(engine->initialise(platform, 1000));
    const int devices = OpenClTest::loggedAt("Detected devices(s):");
    EXPECT_GE(devices, 0);
    EXPECT_GT(OpenClTest::loggedAt("OpenClManager::initialise - failed to set platform and device (error -102)"), devices);

    OpenClTest::clearLog();
    EXPECT_FALSE(engine->initialise(-1, 0));
    EXPECT_TRUE(OpenClTest::logged("(error -101)"));

    EXPECT_FALSE(engine->isInitialised());
    EXPECT_EQ(engine->getCurrentPlatformIndex(), -1);
    EXPECT_EQ(engine->getCurrentDeviceIndex(), -1);
    EXPECT_TRUE(engine->getCurrentDeviceName().isEmpty());
    for (int k = 0; k < OpenClManager::KernelCount; ++k)
        EXPECT_EQ(engine->getKernel(k), nullptr);
    // Not initialised: the base objects and no player.
    EXPECT_EQ(dynamic_cast<OpenClCompositor*>(engine->createCompositor().get()), nullptr);
    EXPECT_EQ(engine->createCompositor()->getPixelCount(), 0u);
    EXPECT_FALSE(engine->createVideoMediaInternals()->initialise(QSize(4, 4), QRect(0, 0, 4, 4), Image::FormatRgb32));
    EXPECT_FALSE(engine->createTextMediaInternals()->initialise(4, 4));

    EXPECT_EQ(OpenClManager::getKernelName(24), "composition");
    EXPECT_EQ(OpenClManager::getKernelName(27), "override");
    EXPECT_EQ(OpenClManager::getKernelName(28), "");
    EXPECT_EQ(OpenClManager::getKernelName(-1), "");
    // A second entry call answers the same engine.
    EXPECT_EQ(createOpenClManager(OpenClTrace::callback()), engine);
}
