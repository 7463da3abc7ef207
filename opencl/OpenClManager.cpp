#include "opencl/OpenClManager.h"

#include "opencl/OpenClEffectPlayers.h"

#include "opencl/OpenClCompositor.h"
#include "opencl/OpenClDevice.h"
#include "opencl/OpenClTrace.h"
#include "opencl/OpenClTextMediaInternals.h"
#include "opencl/OpenClVideoMediaInternals.h"

#include <QtCore/QFile>

using OpenClTrace::trace;

namespace {

OpenClManager* gManager = nullptr;

// The bindings keep the terminating zero of text queries.
std::string trimmed(std::string text)
{
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

std::string platformName(const cl::Platform& platform)
{
    std::string name;
    platform.getInfo(CL_PLATFORM_NAME, &name);
    return trimmed(name);
}

std::string deviceName(const cl::Device& device)
{
    std::string name;
    device.getInfo(CL_DEVICE_NAME, &name);
    return trimmed(name);
}

} // namespace

extern "C" KernelManager* createOpenClManager(ComputeTraceCallback callback)
{
    OpenClTrace::setCallback(callback);
    if (!gManager)
        gManager = new OpenClManager();
    return gManager;
}

OpenClManager::OpenClManager() = default;

OpenClManager::~OpenClManager()
{
    if (gManager == this)
        gManager = nullptr;
    clean();
}

OpenClManager* OpenClManager::get() { return gManager; }

std::string OpenClManager::getKernelName(int kernel)
{
    static const char* const names[KernelCount] = {
        "gradient",        "offset_style",       "burst_2d",        "colour",
        "colour_chase",    "colour_chase_2d",    "colour_on_colour", "crossfade",
        "dynamic_text",    "fixed_colour",       "fill_image",      "gradient_mesh",
        "perlin_noise",    "particles",          "render_particles", "sparkle",
        "strobe",          "tiles",              "crop_from_buffer", "yuv420_to_rgb",
        "yuv422_to_rgb",   "yuv444_to_rgb",      "build_target_lookup", "build_adjustment_lookup",
        "composition",     "composition_complete", "mask",           "override",
    };
    if (kernel < 0 || kernel >= KernelCount)
        return {};
    return names[kernel];
}

const std::vector<QString>& OpenClManager::sourcePaths()
{
    static const std::vector<QString> paths = {
        QStringLiteral(":/opencl/kernels/burst_2d.cl"),     QStringLiteral(":/opencl/kernels/colour_chase.cl"),
        QStringLiteral(":/opencl/kernels/colour_on_colour.cl"), QStringLiteral(":/opencl/kernels/composition.cl"),
        QStringLiteral(":/opencl/kernels/crossfade.cl"),    QStringLiteral(":/opencl/kernels/dynamic_text.cl"),
        QStringLiteral(":/opencl/kernels/fixed_colour.cl"), QStringLiteral(":/opencl/kernels/gradient_mesh.cl"),
        QStringLiteral(":/opencl/kernels/img_convert.cl"),  QStringLiteral(":/opencl/kernels/particle.cl"),
        QStringLiteral(":/opencl/kernels/perlin_noise.cl"), QStringLiteral(":/opencl/kernels/sparkle.cl"),
        QStringLiteral(":/opencl/kernels/strobe.cl"),       QStringLiteral(":/opencl/kernels/tiles.cl"),
        QStringLiteral(":/opencl/kernels/util_kernels.cl"),
    };
    return paths;
}

std::vector<std::unique_ptr<ComputeDevice>> OpenClManager::getComputeDevices()
{
    std::vector<std::unique_ptr<ComputeDevice>> devices;
    std::vector<cl::Platform> platforms;
    if (cl::Platform::get(&platforms) != CL_SUCCESS)
        return devices;
    for (size_t p = 0; p < platforms.size(); ++p) {
        const std::string name = platformName(platforms[p]);
        std::vector<cl::Device> platformDevices;
        const cl_int status = platforms[p].getDevices(CL_DEVICE_TYPE_ALL, &platformDevices);
        std::string vendor;
        platforms[p].getInfo(CL_PLATFORM_VENDOR, &vendor);
        // Such platforms only translate to another API; they still take their number.
        if (status != CL_SUCCESS || vendor.compare(0, 9, "Microsoft") == 0)
            continue;
        for (size_t d = 0; d < platformDevices.size(); ++d) {
            auto device = std::make_unique<OpenClDevice>(int(p), int(d), name);
            device->fill(platformDevices[d]);
            device->calculateScore();
            devices.push_back(std::move(device));
        }
    }
    return devices;
}

bool OpenClManager::initialise(int platformIndex, int deviceIndex)
{
    // Cleaning would release the context, queue and kernels under objects still using them.
    if (const int live = liveObjects(); live > 0) {
        trace(0, "OpenClManager::initialise - %d compute objects of the current context still exist\n", live);
        return false;
    }
    if (m_initialised)
        clean();

    int status = 0;
    // Negative indexes are out of range like any other.
    setPlatformDevice(unsigned(platformIndex), unsigned(deviceIndex), status);
    if (status != 0) {
        trace(0, "OpenClManager::initialise - failed to set platform and device (error %d)\n", status);
        clean();
        return false;
    }
    std::vector<QByteArray> bytes;
    std::vector<std::pair<const char*, size_t>> sources;
    const int read = readSources(bytes, sources);
    if (read < SourceCount)
        trace(0, "OpenClManager::initialise - failed to read %d of the source files (but continuing)\n",
              SourceCount - read);
    createClContext(status);
    if (status != 0) {
        trace(0, "OpenClManager::initialise - failed to create CL context (error %d)\n", status);
        clean();
        return false;
    }
    cl::Program program;
    buildClSourcesForCurrentDevice(sources, program, status);
    if (status != 0) {
        trace(0, "OpenClManager::initialise - failed to build CL source for device %s, platform %s (error %d)\n",
              deviceName(m_device).c_str(), platformName(m_platform).c_str(), status);
        clean();
        return false;
    }
    initKernels(program, status);
    if (status != 0) {
        trace(0, "OpenClManager::initialise - failed to create kernels (error %d)\n", status);
        clean();
        return false;
    }
    createClQueue(status);
    if (status != 0) {
        trace(0, "OpenClManager::initialise - failed to create CL command queue (error %d)\n", status);
        clean();
        return false;
    }
    rebuildCachedGreyscaleImageFormats();
    m_initialised = true;
    return true;
}

void OpenClManager::setPlatformDevice(unsigned int platformIndex, unsigned int deviceIndex, int& status)
{
    m_platformIndex = -1;
    m_deviceIndex = -1;
    status = 0;
    std::vector<cl::Platform> platforms;
    const cl_int listed = cl::Platform::get(&platforms);
    // An ICD loader without platforms answers CL_PLATFORM_NOT_FOUND_KHR; that is "no platform" too.
    if (platforms.empty()) {
        status = listed != CL_SUCCESS && listed != -1001 ? listed : NoPlatform;
        return;
    }
    trace(0, "Detected OpenCL platform(s):\n");
    for (size_t p = 0; p < platforms.size(); ++p)
        trace(0, " %d)  %s\n", int(p), platformName(platforms[p]).c_str());
    if (platformIndex >= platforms.size()) {
        status = PlatformOutOfRange;
        return;
    }
    m_platform = platforms[platformIndex];
    trace(0, "Initialising OpenCL for platform: %s\n", platformName(m_platform).c_str());
    std::vector<cl::Device> devices;
    const cl_int queried = m_platform.getDevices(CL_DEVICE_TYPE_ALL, &devices);
    if (queried != CL_SUCCESS) {
        status = queried;
        return;
    }
    trace(0, "Detected devices(s):\n");
    if (devices.empty()) {
        status = DeviceOutOfRange;
        return;
    }
    for (size_t d = 0; d < devices.size(); ++d)
        trace(0, " %d)  %s\n", int(d), deviceName(devices[d]).c_str());
    if (deviceIndex >= devices.size()) {
        status = DeviceOutOfRange;
        return;
    }
    m_device = devices[deviceIndex];
    trace(0, "Initialising OpenCL for device: %s\n", deviceName(m_device).c_str());
    m_platformIndex = int(platformIndex);
    m_deviceIndex = int(deviceIndex);
}

int OpenClManager::readSources(std::vector<QByteArray>& bytes, std::vector<std::pair<const char*, size_t>>& sources)
{
    bytes.assign(SourceCount, QByteArray());
    sources.clear();
    int read = 0;
    const std::vector<QString>& paths = sourcePaths();
    for (size_t i = 0; i < paths.size(); ++i) {
        QFile file(paths[i]);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        bytes[i] = file.readAll();
        bytes[i].detach();
        sources.emplace_back(bytes[i].constData(), size_t(bytes[i].size()));
        ++read;
    }
    return read;
}

void OpenClManager::createClContext(int& status)
{
    cl_context_properties properties[] = {CL_CONTEXT_PLATFORM, cl_context_properties(m_platform()), 0};
    cl_int result = CL_SUCCESS;
    m_context = cl::Context(CL_DEVICE_TYPE_ALL, properties, nullptr, nullptr, &result);
    status = result;
}

void OpenClManager::buildClSourcesForCurrentDevice(const std::vector<std::pair<const char*, size_t>>& sources,
                                                   cl::Program& program, int& status)
{
    cl::Program::Sources list;
    for (const auto& [data, length] : sources)
        list.emplace_back(data, length);
    cl_int result = CL_SUCCESS;
    program = cl::Program(m_context, list, &result);
    if (result != CL_SUCCESS) {
        status = result;
        return;
    }
    result = program.build(std::vector<cl::Device>{m_device}, "-cl-std=CL1.2");
    if (result != CL_SUCCESS) {
        std::string log;
        if (program.getBuildInfo(m_device, CL_PROGRAM_BUILD_LOG, &log) == CL_SUCCESS && !trimmed(log).empty())
            trace(1, "OpenClManager::buildClSourcesForCurrentDevice - build log:\n%s\n", trimmed(log).c_str());
    }
    status = result;
}

void OpenClManager::initKernels(const cl::Program& program, int& status)
{
    status = 0;
    for (int k = 0; k < KernelCount; ++k) {
        const std::string name = getKernelName(k);
        cl_int result = CL_SUCCESS;
        cl::Kernel kernel(program, name.c_str(), &result);
        if (result != CL_SUCCESS) {
            status = result;
            trace(0, "OpenClManager::initKernels - kernel %s init error %d\n", name.c_str(), result);
            return;
        }
        m_kernels[k] = kernel;
    }
}

void OpenClManager::createClQueue(int& status)
{
    cl_int result = CL_SUCCESS;
    m_queue = cl::CommandQueue(m_context, m_device, cl::QueueProperties::None, &result);
    status = result;
}

void OpenClManager::rebuildCachedGreyscaleImageFormats()
{
    m_greyscaleFormats.clear();
    for (cl_mem_flags flags : {cl_mem_flags(129), cl_mem_flags(148), cl_mem_flags(513)})
        addMemflagsToGreyscaleFormatsCache(flags);
}

void OpenClManager::addMemflagsToGreyscaleFormatsCache(cl_mem_flags memFlags)
{
    std::set<cl_channel_type>& types = m_greyscaleFormats[memFlags];
    std::vector<cl::ImageFormat> formats;
    if (m_context() && m_context.getSupportedImageFormats(memFlags, CL_MEM_OBJECT_IMAGE2D, &formats) == CL_SUCCESS) {
        for (const cl::ImageFormat& format : formats)
            if (format.image_channel_order == CL_R)
                types.insert(format.image_channel_data_type);
    }
}

cl::ImageFormat OpenClManager::greyscaleImageFormat(cl_channel_type channelDataType, cl_mem_flags memFlags)
{
    if (m_greyscaleFormats.count(memFlags) == 0)
        addMemflagsToGreyscaleFormatsCache(memFlags);
    if (m_greyscaleFormats[memFlags].count(channelDataType) != 0)
        return cl::ImageFormat(CL_R, channelDataType);
    return cl::ImageFormat(CL_RGBA, channelDataType);
}

cl::Kernel* OpenClManager::getKernel(int kernel)
{
    auto it = m_kernels.find(kernel);
    return it == m_kernels.end() ? nullptr : &it->second;
}

void OpenClManager::clean()
{
    m_queue = cl::CommandQueue();
    m_kernels.clear();
    m_context = cl::Context();
    m_platform = cl::Platform();
    m_device = cl::Device();
    m_platformIndex = -1;
    m_deviceIndex = -1;
    m_initialised = false;
}

QString OpenClManager::getCurrentPlatformName() const
{
    return m_platform() ? QString::fromStdString(platformName(m_platform)) : QString();
}

QString OpenClManager::getCurrentDeviceName() const
{
    return m_device() ? QString::fromStdString(deviceName(m_device)) : QString();
}

std::unique_ptr<Compositor> OpenClManager::createCompositor() const
{
    if (!m_initialised)
        return std::make_unique<Compositor>();
    return std::make_unique<OpenClCompositor>();
}

std::unique_ptr<MediaPlayer> OpenClManager::createMediaPlayerInternal(const MediaPlayerInitParams& params) const
{
    if (!m_initialised)
        return nullptr;
    return createOpenClEffectPlayer(params);
}

std::unique_ptr<VideoMediaInternals> OpenClManager::createVideoMediaInternals() const
{
    if (!m_initialised)
        return std::make_unique<VideoMediaInternals>();
    return std::make_unique<OpenClVideoMediaInternals>();
}

std::unique_ptr<TextMediaInternals> OpenClManager::createTextMediaInternals() const
{
    if (!m_initialised)
        return std::make_unique<TextMediaInternals>();
    return std::make_unique<OpenClTextMediaInternals>();
}
