#include "opencl/tests/OpenClTestSupport.h"

#include "opencl/OpenClMediaCommon.h"

#include <gtest/gtest.h>

#include <QtCore/QResource>
#include <QtCore/QStandardPaths>

#include <mutex>

namespace OpenClTest {

namespace {

std::mutex gMutex;
std::vector<std::string> gLines;
int gRegistered = -1; // 1 complete, 0 partial

void collect(const char* text)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.emplace_back(text ? text : "");
}

} // namespace

void useKernels(bool complete)
{
    if (gRegistered == int(complete))
        return;
    if (gRegistered >= 0)
        QResource::unregisterResource(gRegistered ? QStringLiteral(OPENCL_TEST_KERNELS)
                                                  : QStringLiteral(OPENCL_TEST_KERNELS_PARTIAL));
    const bool ok = QResource::registerResource(complete ? QStringLiteral(OPENCL_TEST_KERNELS)
                                                         : QStringLiteral(OPENCL_TEST_KERNELS_PARTIAL));
    gRegistered = ok ? int(complete) : -1;
}

OpenClManager* engine()
{
    useKernels(true);
    if (!getKernelManager()) {
        // The canary goes to the test folders, not the user's.
        QStandardPaths::setTestModeEnabled(true);
        loadOpenClEngine(&collect);
    }
    return OpenClManager::get();
}

void release() { destroyKernelManager(); }

void EngineSuite::SetUpTestSuite()
{
    OpenClManager* manager = engine();
    ASSERT_NE(manager, nullptr);
    const auto [platform, device] = poclDevice();
    ASSERT_GE(platform, 0);
    if (!manager->isInitialised()) {
        ASSERT_TRUE(manager->initialise(platform, device));
    }
}

void EngineSuite::SetUp() { ASSERT_TRUE(OpenClManager::get() && OpenClManager::get()->isInitialised()); }

std::vector<std::string> log()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gLines;
}

void clearLog()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.clear();
}

int loggedAt(const std::string& text)
{
    std::lock_guard<std::mutex> lock(gMutex);
    for (size_t i = 0; i < gLines.size(); ++i)
        if (gLines[i].find(text) != std::string::npos)
            return int(i);
    return -1;
}

bool logged(const std::string& text) { return loggedAt(text) >= 0; }

std::pair<int, int> poclDevice()
{
    std::vector<cl::Platform> platforms;
    cl::Platform::get(&platforms);
    for (size_t p = 0; p < platforms.size(); ++p) {
        std::string name;
        platforms[p].getInfo(CL_PLATFORM_NAME, &name);
        std::vector<cl::Device> devices;
        if (name.find("Portable Computing Language") != std::string::npos
            && platforms[p].getDevices(CL_DEVICE_TYPE_ALL, &devices) == CL_SUCCESS && !devices.empty())
            return {int(p), 0};
    }
    return {-1, -1};
}

std::vector<std::array<int, 4>> frame(MediaPlayer& player, int width, int height)
{
    void* ref = nullptr;
    EXPECT_TRUE(player.getImageRef(ref));
    if (!ref)
        return {};
    OpenClManager* manager = OpenClManager::get();
    const cl::Image2D& source = static_cast<OpenClMediaCommon*>(ref)->outputImage;
    cl_int status = CL_SUCCESS;
    cl::Image2D copy(manager->context(), CL_MEM_READ_WRITE, cl::ImageFormat(CL_BGRA, CL_UNORM_INT8), size_t(width),
                     size_t(height), 0, nullptr, &status);
    EXPECT_EQ(status, CL_SUCCESS);
    cl::array<cl::size_type, 3> origin{0, 0, 0};
    cl::array<cl::size_type, 3> region{size_t(width), size_t(height), 1};
    EXPECT_EQ(manager->queue().enqueueCopyImage(source, copy, origin, origin, region), CL_SUCCESS);
    std::vector<quint8> bytes(size_t(width) * size_t(height) * 4);
    EXPECT_EQ(manager->queue().enqueueReadImage(copy, CL_TRUE, origin, region, 0, 0, bytes.data()), CL_SUCCESS);
    std::vector<std::array<int, 4>> out;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        out.push_back({bytes[i + 2], bytes[i + 1], bytes[i], bytes[i + 3]});
    return out;
}

} // namespace OpenClTest
