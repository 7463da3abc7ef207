// Initialisation on the PoCL device: a missing kernel source fails at kernel creation and leaves
// nothing behind; the complete sources build every kernel; a second initialise is refused while
// objects of the current context live.

#include "opencl/tests/OpenClTestSupport.h"

#include "opencl/OpenClCompositor.h"

#include "playback/MediaPlayerInitParams.h"

#include <gtest/gtest.h>

namespace {

class OpenClManagerInit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(OpenClTest::engine(), nullptr); }
    static void TearDownTestSuite() { OpenClTest::release(); }
};

} // namespace

TEST_F(OpenClManagerInit, AMissingSourceFailsAtKernelCreationWithNothingLeft)
{
    OpenClManager* engine = OpenClTest::engine();
    const auto [platform, device] = OpenClTest::poclDevice();
    ASSERT_GE(platform, 0);
    OpenClTest::useKernels(false);
    OpenClTest::clearLog();
    EXPECT_FALSE(engine->initialise(platform, device));
    OpenClTest::useKernels(true);
    EXPECT_TRUE(OpenClTest::logged("OpenClManager::initialise - failed to read 1 of the source files (but continuing)"));
    EXPECT_TRUE(OpenClTest::logged("OpenClManager::initKernels - kernel tiles init error"));
    EXPECT_TRUE(OpenClTest::logged("OpenClManager::initialise - failed to create kernels (error"));
    EXPECT_FALSE(OpenClTest::logged("failed to build CL source"));
    EXPECT_FALSE(engine->isInitialised());
    EXPECT_EQ(engine->getCurrentPlatformIndex(), -1);
    EXPECT_EQ(engine->getCurrentDeviceIndex(), -1);
    for (int k = 0; k < OpenClManager::KernelCount; ++k)
        EXPECT_EQ(engine->getKernel(k), nullptr) << k;
    std::unique_ptr<Compositor> compositor = engine->createCompositor();
    EXPECT_EQ(dynamic_cast<OpenClCompositor*>(compositor.get()), nullptr);
    EXPECT_FALSE(compositor->startMemoryInitialise(10));
}

TEST_F(OpenClManagerInit, CreatesAllKernelsAndRefusesToReinitialiseUnderLiveObjects)
{
    OpenClManager* engine = OpenClTest::engine();
    const auto [platform, device] = OpenClTest::poclDevice();
    ASSERT_GE(platform, 0);
    OpenClTest::clearLog();
    ASSERT_TRUE(engine->initialise(platform, device));
    EXPECT_FALSE(OpenClTest::logged("failed"));
    EXPECT_TRUE(OpenClTest::logged("Initialising OpenCL for device: "));
    EXPECT_TRUE(engine->isInitialised());
    EXPECT_EQ(engine->getCurrentPlatformIndex(), platform);
    EXPECT_EQ(engine->getCurrentDeviceIndex(), device);
    EXPECT_TRUE(engine->getCurrentPlatformName().contains(QStringLiteral("Portable Computing Language")));
    EXPECT_FALSE(engine->getCurrentDeviceName().isEmpty());
    for (int k = 0; k < OpenClManager::KernelCount; ++k) {
        cl::Kernel* kernel = engine->getKernel(k);
        ASSERT_NE(kernel, nullptr) << k;
        std::string name;
        kernel->getInfo(CL_KERNEL_FUNCTION_NAME, &name);
        EXPECT_STREQ(name.c_str(), OpenClManager::getKernelName(k).c_str());
    }
    EXPECT_EQ(engine->getKernel(28), nullptr);

    // The greyscale formats: CL_R where supported, else four channels.
    const cl::ImageFormat grey = engine->greyscaleImageFormat(CL_UNORM_INT8, 129);
    EXPECT_TRUE(grey.image_channel_order == CL_R || grey.image_channel_order == CL_RGBA);
    EXPECT_EQ(grey.image_channel_data_type, cl_channel_type(CL_UNORM_INT8));
    // A data type no device offers as CL_R falls back to CL_RGBA.
    EXPECT_EQ(engine->greyscaleImageFormat(CL_UNORM_INT_101010, 4).image_channel_order, cl_channel_order(CL_RGBA));

    // The program's own types never get an engine player.
    EXPECT_EQ(engine->createMediaPlayerInternal(LiveVideoMediaPlayerInitParams()), nullptr);

    {
        std::unique_ptr<Compositor> compositor = engine->createCompositor();
        ASSERT_NE(dynamic_cast<OpenClCompositor*>(compositor.get()), nullptr);
        EXPECT_EQ(engine->liveObjects(), 1);
        OpenClTest::clearLog();
        EXPECT_FALSE(engine->initialise(platform, device));
        EXPECT_TRUE(OpenClTest::logged("OpenClManager::initialise - 1 compute objects of the current context still exist"));
        // Still initialised on the device it had: nothing was freed under the compositor.
        EXPECT_TRUE(engine->isInitialised());
        EXPECT_NE(engine->getKernel(OpenClManager::CompositionKernel), nullptr);
        EXPECT_TRUE(compositor->startMemoryInitialise(64));
        EXPECT_TRUE(compositor->finishMemoryInitialise());
    }
    EXPECT_EQ(engine->liveObjects(), 0);
    EXPECT_TRUE(engine->initialise(platform, device));
    EXPECT_TRUE(engine->isInitialised());
}
