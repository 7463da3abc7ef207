#pragma once
// The compute engine of the library: lists and scores the OpenCL devices, opens one, builds the
// kernel sources of the program's resources into one program, creates the kernels and the one
// in-order command queue that all work of the library goes to, and hands out compositors (and,
// later, players and internals). While not initialised its factories give the no-op base
// objects. Every other class of the library reaches the context, queue and kernels through the
// singleton.

#include "opencl/OpenCl.h"

#include "playback/KernelManager.h"

#include <QtCore/QByteArray>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class OpenClManager : public KernelManager {
public:
    enum Kernel : int {
        GradientKernel = 0,
        OffsetStyleKernel = 1,
        Burst2DKernel = 2,
        ColourKernel = 3,
        ColourChaseKernel = 4,
        ColourChase2DKernel = 5,
        ColourOnColourKernel = 6,
        CrossfadeKernel = 7,
        DynamicTextKernel = 8,
        FixedColourKernel = 9,
        FillImageKernel = 10,
        GradientMeshKernel = 11,
        PerlinNoiseKernel = 12,
        ParticlesKernel = 13,
        RenderParticlesKernel = 14,
        SparkleKernel = 15,
        StrobeKernel = 16,
        TilesKernel = 17,
        CropFromBufferKernel = 18,
        Yuv420ToRgbKernel = 19,
        Yuv422ToRgbKernel = 20,
        Yuv444ToRgbKernel = 21,
        BuildTargetLookupKernel = 22,
        BuildAdjustmentLookupKernel = 23,
        CompositionKernel = 24,
        CompositionCompleteKernel = 25,
        MaskKernel = 26,
        OverrideKernel = 27,
    };
    static constexpr int KernelCount = 28;
    static constexpr int SourceCount = 15;

    // The statuses of the manager's own (beside OpenCL's negative codes).
    static constexpr int NoPlatform = -100;
    static constexpr int PlatformOutOfRange = -101;
    static constexpr int DeviceOutOfRange = -102;

    OpenClManager();
    ~OpenClManager() override;
    OpenClManager(const OpenClManager&) = delete;
    OpenClManager& operator=(const OpenClManager&) = delete;

    // The singleton; null before the first createOpenClManager.
    static OpenClManager* get();
    // The kernel's function name; empty for a value outside the table.
    static std::string getKernelName(int kernel);
    // The resource paths of the kernel sources, in reading order.
    static const std::vector<QString>& sourcePaths();

    bool openClLoaded() const override { return true; }
    bool openClDisabledByUser() const override { return false; }
    std::vector<std::unique_ptr<ComputeDevice>> getComputeDevices() override;
    bool initialise(int platformIndex, int deviceIndex) override;
    bool isInitialised() const override { return m_initialised; }
    int getCurrentPlatformIndex() const override { return m_platformIndex; }
    QString getCurrentPlatformName() const override;
    int getCurrentDeviceIndex() const override { return m_deviceIndex; }
    QString getCurrentDeviceName() const override;
    std::unique_ptr<Compositor> createCompositor() const override;
    std::unique_ptr<MediaPlayer> createMediaPlayerInternal(const MediaPlayerInitParams& params) const override;
    std::unique_ptr<VideoMediaInternals> createVideoMediaInternals() const override;
    std::unique_ptr<TextMediaInternals> createTextMediaInternals() const override;

    // For the other classes of the library.
    const cl::Context& context() const { return m_context; }
    const cl::CommandQueue& queue() const { return m_queue; }
    const cl::Device& device() const { return m_device; }
    const cl::Platform& platform() const { return m_platform; }
    // The created kernel, or null (before initialise, after clean, after a failed initialise).
    cl::Kernel* getKernel(int kernel);
    // The image format for a one-channel image of that data type and those memory flags: CL_R
    // where the device supports it, else CL_RGBA (the value in every channel).
    cl::ImageFormat greyscaleImageFormat(cl_channel_type channelDataType, cl_mem_flags memFlags);

    // Objects made from the current context (compositors, players, internals) count themselves
    // here; initialise refuses while any exists, since cleaning would free under them.
    void objectCreated() { ++m_liveObjects; }
    void objectDestroyed() { --m_liveObjects; }
    int liveObjects() const { return m_liveObjects.load(); }

    // The steps of initialise, each giving an OpenCL status (0: success).
    void setPlatformDevice(unsigned int platformIndex, unsigned int deviceIndex, int& status);
    int readSources(std::vector<QByteArray>& bytes, std::vector<std::pair<const char*, size_t>>& sources);
    void createClContext(int& status);
    void buildClSourcesForCurrentDevice(const std::vector<std::pair<const char*, size_t>>& sources,
                                        cl::Program& program, int& status);
    void initKernels(const cl::Program& program, int& status);
    void createClQueue(int& status);
    void rebuildCachedGreyscaleImageFormats();
    void addMemflagsToGreyscaleFormatsCache(cl_mem_flags memFlags);
    void clean();

private:
    bool m_initialised = false;
    int m_platformIndex = -1;
    int m_deviceIndex = -1;
    cl::Platform m_platform;
    cl::Device m_device;
    cl::Context m_context;
    cl::CommandQueue m_queue;
    std::map<int, cl::Kernel> m_kernels;
    std::map<cl_mem_flags, std::set<cl_channel_type>> m_greyscaleFormats;
    std::atomic<int> m_liveObjects{0};
};

extern "C" __attribute__((visibility("default"))) KernelManager* createOpenClManager(ComputeTraceCallback trace);
