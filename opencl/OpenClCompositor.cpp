#include "opencl/OpenClCompositor.h"

#include "opencl/OpenClManager.h"
#include "opencl/OpenClTrace.h"

#include "model/Composition.h"
#include "playback/ContentTargetProperties.h"
#include "playback/PlayElQmz.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using OpenClTrace::trace;

namespace {

constexpr cl_mem_flags HostWriteParams = 148; // read-only, host-allocated, host writes only
constexpr cl_mem_flags DeviceOnly = 513;      // read-write, no host access
constexpr cl_mem_flags HostOutput = 17;       // read-write, host-allocated (mappable)

OpenClManager* manager() { return OpenClManager::get(); }

template <typename T>
cl_int setArg(cl::Kernel& kernel, cl_uint index, const T& value)
{
    return ::clSetKernelArg(kernel(), index, sizeof(T), &value);
}

cl_int setBufferArg(cl::Kernel& kernel, cl_uint index, const cl::Buffer& buffer)
{
    const cl_mem handle = buffer();
    return ::clSetKernelArg(kernel(), index, sizeof(cl_mem), &handle);
}

cl_int run(cl::Kernel& kernel, quint32 count)
{
    return manager()->queue().enqueueNDRangeKernel(kernel, cl::NullRange, cl::NDRange(count), cl::NullRange);
}

constexpr double degreesToRadians = 3.14159265358979323846 / 180.0;

// A mask must cover the whole target (one byte per target pixel) or it is not used.
bool maskCovers(const Image& mask, int width, int height)
{
    return mask.format() == Image::FormatGrey8 && mask.width() >= width && mask.height() >= height
           && mask.bytesPerLine() >= mask.width() && mask.byteCount() > 0;
}

} // namespace

OpenClCompositor::OpenClCompositor()
{
    if (OpenClManager* m = manager())
        m->objectCreated();
}

OpenClCompositor::~OpenClCompositor()
{
    releaseOutputBuffers();
    m_targetLookups.clear();
    m_adjustmentLookups.clear();
    m_positionBuffer = cl::Buffer();
    m_pixelDataBuffer = cl::Buffer();
    if (OpenClManager* m = manager())
        m->objectDestroyed();
}

void OpenClCompositor::releaseOutputBuffers()
{
    OpenClManager* m = manager();
    for (int b = 0; b < 2; ++b) {
        if (m_mapped[b] && m && m->queue()()) {
            m->queue().enqueueUnmapMemObject(m_hostOutput[b], m_mapped[b]);
            m->queue().finish();
        }
        m_mapped[b] = nullptr;
        m_hostOutput[b] = cl::Buffer();
    }
    m_onstageSubBuffer = cl::Buffer();
    m_calculatedSubBuffer = cl::Buffer();
    m_pixelSubBuffer = cl::Buffer();
    m_compositionBuffer = cl::Buffer();
    m_resetEvent = cl::Event();
    m_copyEvent = cl::Event();
}

Compositor::PixelSink OpenClCompositor::startMemoryInitialise(quint32 pixelCount)
{
    trace(0, "OpenClCompositor::initialise with pixel count %d\n", int(pixelCount));
    releaseOutputBuffers();
    m_targetLookups.clear();
    m_adjustmentLookups.clear();
    m_extent[0] = m_extent[1] = 0;
    m_positions.clear();
    m_modelData.clear();
    m_paddedCount = 0;
    m_pixelCount = 0;
    m_state = 0;
    if (pixelCount > MaxPixels) {
        trace(0, "OpenClCompositor::initialise - Error %d\n", int(CL_INVALID_BUFFER_SIZE));
        return {};
    }
    const quint32 padded = (pixelCount + 63) & ~quint32(63);
    m_positions.resize(padded);
    m_modelData.resize(padded, ModelData{0, {0, 0, 0}, {0, 0, 0}, 0});
    if (padded == 0 || !manager() || !manager()->context()()) {
        trace(0, "OpenClCompositor::initialise - Error %d\n", 0);
        return {};
    }
    m_pixelAreaSize = qint64(padded) * 8;
    m_calculatedAreaSize = qint64(padded) * 4;
    m_outputSize = qint64(padded) * 12 + 1024;
    const cl::Context& context = manager()->context();
    cl_int status = CL_SUCCESS;
    for (int b = 0; b < 2 && status == CL_SUCCESS; ++b)
        m_hostOutput[b] = cl::Buffer(context, HostOutput, size_t(m_outputSize), nullptr, &status);
    if (status == CL_SUCCESS)
        m_compositionBuffer = cl::Buffer(context, DeviceOnly, size_t(m_outputSize), nullptr, &status);
    const cl_buffer_region regions[3] = {
        {0, size_t(m_pixelAreaSize)},
        {size_t(m_pixelAreaSize), size_t(m_calculatedAreaSize)},
        {size_t(m_pixelAreaSize + m_calculatedAreaSize), 1024},
    };
    cl::Buffer* subBuffers[3] = {&m_pixelSubBuffer, &m_calculatedSubBuffer, &m_onstageSubBuffer};
    for (int s = 0; s < 3 && status == CL_SUCCESS; ++s)
        *subBuffers[s] = m_compositionBuffer.createSubBuffer(DeviceOnly, CL_BUFFER_CREATE_TYPE_REGION, &regions[s], &status);
    if (status != CL_SUCCESS) {
        trace(0, "OpenClCompositor::initialise - Error %d\n", int(status));
        releaseOutputBuffers();
        m_positions.clear();
        m_modelData.clear();
        return {};
    }
    m_paddedCount = padded;
    m_pixelCount = pixelCount;
    return [this](quint32 index, float x, float y, const ModelData& data) {
        if (index >= m_paddedCount)
            return;
        const float px = x + 0.5f;
        const float py = y + 0.5f;
        m_positions[index] = {px, py};
        m_modelData[index] = data;
        m_extent[0] = std::max(m_extent[0], double(px));
        m_extent[1] = std::max(m_extent[1], double(py));
    };
}

bool OpenClCompositor::finishMemoryInitialise()
{
    if (m_paddedCount == 0)
        return false;
    const cl::Context& context = manager()->context();
    const cl::CommandQueue& queue = manager()->queue();
    const void* sources[2] = {m_positions.data(), m_modelData.data()};
    cl::Buffer* buffers[2] = {&m_positionBuffer, &m_pixelDataBuffer};
    static_assert(sizeof(std::array<float, 2>) == 8 && sizeof(ModelData) == 8);
    for (int b = 0; b < 2; ++b) {
        cl_int status = CL_SUCCESS;
        *buffers[b] = cl::Buffer(context, CL_MEM_READ_ONLY, size_t(m_pixelAreaSize), nullptr, &status);
        if (status != CL_SUCCESS) {
            trace(0, "OpenClCompositor::initialise - Error %d\n", int(status));
            return false;
        }
        void* mapped = queue.enqueueMapBuffer(*buffers[b], CL_TRUE, CL_MAP_WRITE, 0, size_t(m_pixelAreaSize), nullptr,
                                              nullptr, &status);
        if (status != CL_SUCCESS || !mapped) {
            trace(0, "OpenClCompositor::initialise - failed map pixel position buffer (error %d)\n", int(status));
            continue;
        }
        std::memcpy(mapped, sources[b], size_t(m_pixelAreaSize));
        status = queue.enqueueUnmapMemObject(*buffers[b], mapped);
        if (status != CL_SUCCESS)
            trace(0, "OpenClCompositor::initialise - failed unmap pixel position buffer (error %d)\n", int(status));
    }
    return true;
}

void OpenClCompositor::clearTargetLookups(unsigned int composition, ContentTargetType type)
{
    if (composition == 0xFFFFFFFFu) {
        m_targetLookups.clear();
        return;
    }
    // One type covers its 16 instance ids; type 8 every type of the composition.
    const unsigned int first = type == 8 ? composition * 256 : composition * 256 + ((unsigned(type) * 16) & 0xFF);
    const unsigned int last = type == 8 ? first + 255 : first + 15;
    m_targetLookups.erase(m_targetLookups.lower_bound(first), m_targetLookups.upper_bound(last));
}

void OpenClCompositor::clearAdjustmentLookups(unsigned int id)
{
    if (id == 0xFFFFFFFFu)
        m_adjustmentLookups.clear();
    else
        m_adjustmentLookups.erase(id);
}

float OpenClCompositor::roundedTrig(double value) { return float(std::round(value * 10000.0) / 10000.0); }

TargetParams OpenClCompositor::targetParams(const ContentTarget& target, const ContentTargetInstance& instance,
                                            const ContentTargetProperties* properties) const
{
    TargetParams p;
    const double blur = properties ? properties->blurRadius() / 65536.0 : 0.0;
    const int width = target.size.width();
    const int height = target.size.height();
    const float multiplier = float(target.getMultiplier());
    float o[2] = {float(instance.position.x()), float(instance.position.y())};
    if (properties) {
        o[0] += float(properties->xOffset() / 65536.0);
        o[1] += float(properties->yOffset() / 65536.0);
    }
    p.origin[0] = o[0] - float(multiplier * blur);
    p.origin[1] = o[1] - float(multiplier * blur);
    p.size[0] = float(width + 2 * blur);
    p.size[1] = float(height + 2 * blur);
    p.multiplier = target.getMultiplier();
    // Content targets turn about their centre.
    p.rOrigin[0] = float(double(o[0]) + width * 0.5);
    p.rOrigin[1] = float(double(o[1]) + height * 0.5);
    double angle = target.rotation / 65536.0;
    if (properties)
        angle += properties->rotationOffset() / 65536.0;
    if (instance.isRotationInverted())
        angle = 360.0 - angle;
    p.rCos = roundedTrig(std::cos(angle * degreesToRadians));
    p.rSin = roundedTrig(std::sin(angle * degreesToRadians));
    p.xWrap = target.getWrapOnX() ? 1 : 0;
    p.yWrap = target.getWrapOnY() ? 1 : 0;
    p.wrapLimits[0] = float(bounds.right + 1);
    p.wrapLimits[1] = float(bounds.bottom + 1);
    p.mirror = instance.getMirrored() ? 1 : 0;
    p.flip = instance.getFlipped() ? 1 : 0;
    const Image& mask = target.mask.image;
    if (!mask.isNull()) {
        p.maskSize[0] = float(width);
        p.maskSize[1] = float(height);
        p.maskStride = quint32(mask.bytesPerLine());
        p.maskInvert = target.mask.inverted ? 1 : 0;
    }
    return p;
}

TargetParams OpenClCompositor::adjustmentParams(const Adjustment& adjustment,
                                                const ContentTargetProperties* properties) const
{
    TargetParams p;
    const int width = adjustment.size.width();
    const int height = adjustment.size.height();
    p.origin[0] = float(adjustment.position.x());
    p.origin[1] = float(adjustment.position.y());
    if (properties) {
        p.origin[0] += float(properties->xOffset() / 65536.0);
        p.origin[1] += float(properties->yOffset() / 65536.0);
    }
    p.size[0] = float(width);
    p.size[1] = float(height);
    const QPointF centre = adjustment.getRotationCentre();
    p.rOrigin[0] = float(adjustment.position.x() + centre.x() + width * 0.5);
    p.rOrigin[1] = float(adjustment.position.y() + centre.y() + height * 0.5);
    double angle = adjustment.rotation / 65536.0;
    if (properties)
        angle += properties->rotationOffset() / 65536.0;
    if (adjustment.isRotationInverted())
        angle = 360.0 - angle;
    p.rCos = roundedTrig(std::cos(angle * degreesToRadians));
    p.rSin = roundedTrig(std::sin(angle * degreesToRadians));
    const Image& mask = adjustment.mask.image;
    if (!mask.isNull()) {
        p.maskStride = quint32(mask.bytesPerLine());
        p.maskInvert = adjustment.mask.inverted ? 1 : 0;
    }
    return p;
}

bool OpenClCompositor::buildLookup(Lookup& lookup, const Image& mask, bool adjustment)
{
    const char* owner = adjustment ? "OpenClCompositor::buildAdjustmentLookup" : "OpenClCompositor::buildTargetLookup";
    const cl::Context& context = manager()->context();
    const cl::CommandQueue& queue = manager()->queue();
    cl_int status = CL_SUCCESS;
    lookup.paramsBuffer = cl::Buffer(context, HostWriteParams, sizeof(TargetParams), nullptr, &status);
    if (status != CL_SUCCESS) {
        trace(0, "%s - failed to allocate target buffer (error %d)\n", owner, int(status));
        return false;
    }
    const size_t entry = adjustment ? 4 : 16;
    lookup.lookupBuffer = cl::Buffer(context, DeviceOnly, size_t(m_paddedCount) * entry, nullptr, &status);
    if (status != CL_SUCCESS) {
        trace(0, adjustment ? "%s - failed to allocate data buffer (error %d)\n"
                            : "%s - failed to allocate pixel lookup buffer (error %d)\n",
              owner, int(status));
        return false;
    }
    if (!mask.isNull()) {
        lookup.maskBuffer = cl::Buffer(context, HostWriteParams, size_t(mask.byteCount()), nullptr, &status);
        if (status != CL_SUCCESS) {
            trace(0, "%s - failed to allocate mask buffer (error %d)\n", owner, int(status));
            return false;
        }
    } else {
        lookup.maskBuffer = cl::Buffer();
    }
    // Blocking writes: the record and the mask may change or go once this returns.
    status = queue.enqueueWriteBuffer(lookup.paramsBuffer, CL_TRUE, 0, sizeof(TargetParams), &lookup.params);
    if (status != CL_SUCCESS) {
        trace(0, "%s - failed to enqueue write target params (error %d)\n", owner, int(status));
        return false;
    }
    if (!mask.isNull()) {
        status = queue.enqueueWriteBuffer(lookup.maskBuffer, CL_TRUE, 0, size_t(mask.byteCount()), mask.bits());
        if (status != CL_SUCCESS) {
            trace(0, "%s - failed to enqueue write output mask (error %d)\n", owner, int(status));
            return false;
        }
    }
    cl::Kernel* kernel = manager()->getKernel(adjustment ? OpenClManager::BuildAdjustmentLookupKernel
                                                         : OpenClManager::BuildTargetLookupKernel);
    if (!kernel) {
        trace(0, adjustment ? "%s - failed to fetch Adjustment Lookup kernel\n" : "%s - failed to fetch Pixel Lookup kernel\n",
              owner);
        return false;
    }
    const cl_int a1 = setBufferArg(*kernel, 0, lookup.paramsBuffer);
    const cl_int a2 = setBufferArg(*kernel, 1, lookup.maskBuffer);
    const cl_int a3 = setBufferArg(*kernel, 2, m_positionBuffer);
    const cl_int a4 = setBufferArg(*kernel, 3, lookup.lookupBuffer);
    const cl_int a5 = setArg(*kernel, 4, cl_int(m_pixelCount));
    if (a1 || a2 || a3 || a4 || a5) {
        trace(0, "%s - failed to set kernel args (1: %d; 2: %d; 3: %d; 4: %d; 5: %d)\n", owner, a1, a2, a3, a4, a5);
        return false;
    }
    status = run(*kernel, m_paddedCount);
    if (status != CL_SUCCESS) {
        trace(0, "%s - failed to enqueue kernel (1: %d)\n", owner, int(status));
        return false;
    }
    return true;
}

OpenClCompositor::Lookup* OpenClCompositor::findOrBuildTargetLookup(unsigned int key, const ContentTarget& target,
                                                                     const ContentTargetInstance& instance,
                                                                     const ContentTargetProperties* properties)
{
    if (auto it = m_targetLookups.find(key); it != m_targetLookups.end())
        return &it->second;
    const Image& mask = target.mask.image;
    if (!mask.isNull() && !maskCovers(mask, target.size.width(), target.size.height())) {
        trace(0, "OpenClCompositor::buildTargetLookup - mask smaller than the target (%d x %d)\n", mask.width(),
              mask.height());
        return nullptr;
    }
    Lookup& lookup = m_targetLookups[key];
    lookup.params = targetParams(target, instance, properties);
    if (!buildLookup(lookup, mask, false)) {
        m_targetLookups.erase(key);
        return nullptr;
    }
    return &lookup;
}

OpenClCompositor::Lookup* OpenClCompositor::findOrBuildAdjustmentLookup(unsigned int id, const Adjustment& adjustment,
                                                                         const ContentTargetProperties* properties)
{
    if (auto it = m_adjustmentLookups.find(id); it != m_adjustmentLookups.end())
        return &it->second;
    const Image& mask = adjustment.mask.image;
    if (!mask.isNull() && !maskCovers(mask, adjustment.size.width(), adjustment.size.height())) {
        trace(0, "OpenClCompositor::buildAdjustmentLookup - mask smaller than the adjustment (%d x %d)\n",
              mask.width(), mask.height());
        return nullptr;
    }
    Lookup& lookup = m_adjustmentLookups[id];
    lookup.params = adjustmentParams(adjustment, properties);
    if (!buildLookup(lookup, mask, true)) {
        m_adjustmentLookups.erase(id);
        return nullptr;
    }
    return &lookup;
}

const OpenClCompositor::Lookup* OpenClCompositor::targetLookup(unsigned int key) const
{
    auto it = m_targetLookups.find(key);
    return it == m_targetLookups.end() ? nullptr : &it->second;
}

const OpenClCompositor::Lookup* OpenClCompositor::adjustmentLookup(unsigned int id) const
{
    auto it = m_adjustmentLookups.find(id);
    return it == m_adjustmentLookups.end() ? nullptr : &it->second;
}

void OpenClCompositor::resetComposition()
{
    if (m_paddedCount == 0)
        return;
    m_state = 0;
    cl::Event event;
    const cl_int status = manager()->queue().enqueueFillBuffer(m_compositionBuffer, cl_uint(0), 0,
                                                               size_t(m_outputSize), nullptr, &event);
    if (status != CL_SUCCESS) {
        trace(0, "OpenClCompositor::resetComposition - failed to clear output\n");
        m_state = -1;
        return;
    }
    m_resetEvent = event;
}

void OpenClCompositor::doOverride(unsigned int key, const ContentTarget& target, const ContentTargetInstance& instance,
                                  unsigned int* colour, unsigned int intensity,
                                  const ContentTargetProperties* properties)
{
    if (m_paddedCount == 0)
        return;
    cl::Kernel* kernel = manager()->getKernel(OpenClManager::OverrideKernel);
    if (!kernel) {
        trace(0, "OpenClCompositor::doComposition - failed to fetch Override kernel\n");
        return;
    }
    if (m_state == -1) {
        trace(0, "OpenClCompositor::doComposition - previous compositor step failed\n");
        return;
    }
    if (!colour)
        return;
    Lookup* lookup = findOrBuildTargetLookup(key, target, instance, properties);
    if (!lookup) {
        trace(0, "OpenClCompositor::doComposition - failed to build target lookup\n");
        return;
    }
    auto wide = [](unsigned int v) {
        v = std::min(v, 255u);
        return float(v | (v << 8));
    };
    const unsigned int alpha = std::min(colour[3], 65536u);
    const cl_float4 kernelColour = {{wide(colour[0]), wide(colour[1]), wide(colour[2]), float((alpha * 65535u) >> 16)}};
    const cl_float master = float(intensity / 65536.0);
    const cl_int a1 = setBufferArg(*kernel, 0, lookup->lookupBuffer);
    const cl_int a2 = setArg(*kernel, 1, kernelColour);
    const cl_int a3 = setBufferArg(*kernel, 2, m_pixelSubBuffer);
    const cl_int a4 = setArg(*kernel, 3, master);
    if (a1 || a2 || a3 || a4) {
        trace(0, "OpenClCompositor::doComposition - failed to set kernel args\n");
        m_state = -1;
        return;
    }
    const cl_int status = run(*kernel, m_paddedCount);
    if (status != CL_SUCCESS) {
        trace(0, "OpenClCompositor::doComposition - failed to enqueue kernel (error: %d)\n", int(status));
        m_state = -1;
    }
}

void OpenClCompositor::doComposition(PlayElQmz* element, unsigned int onstageIndex, unsigned int key,
                                     const ContentTarget& target, const ContentTargetInstance& instance,
                                     unsigned int intensity, const ContentTargetProperties* properties)
{
    if (m_paddedCount == 0 || !element)
        return;
    const qint32 level = element->getLevel();
    if (level <= 0)
        return;
    cl::Kernel* kernel = manager()->getKernel(OpenClManager::CompositionKernel);
    if (!kernel) {
        trace(0, "OpenClCompositor::doComposition - failed to fetch Composition kernel\n");
        return;
    }
    if (m_state == -1) {
        trace(0, "OpenClCompositor::doComposition - previous compositor step failed\n");
        return;
    }
    void* reference = nullptr;
    if (!element->getImageRef(reference) || !reference)
        return;
    const cl_mem image = *static_cast<const cl_mem*>(reference);
    if (!image)
        return;
    Lookup* lookup = findOrBuildTargetLookup(key, target, instance, properties);
    if (!lookup) {
        trace(0, "OpenClCompositor::doComposition - failed to build target lookup\n");
        return;
    }
    size_t imageWidth = 0;
    size_t imageHeight = 0;
    ::clGetImageInfo(image, CL_IMAGE_WIDTH, sizeof imageWidth, &imageWidth, nullptr);
    ::clGetImageInfo(image, CL_IMAGE_HEIGHT, sizeof imageHeight, &imageHeight, nullptr);
    const int width = target.size.width();
    const int height = target.size.height();
    const int differs = (qint64(imageWidth) != width || qint64(imageHeight) != height) ? 1 : 0;
    const int blur = properties ? int(std::round(properties->blurRadius() / 65536.0)) : 0;
    const cl_float2 fArgs = {{float(level / 65536.0), float(intensity / 65536.0)}};
    const cl_int4 iArgs = {{width, height, differs, blur}};
    // Counters exist for order numbers 0 to 255 only; others are composed but not counted.
    const cl_int index = onstageIndex < 256 ? cl_int(onstageIndex) : -1;
    // Only a 2D image may go where the kernel reads one; some drivers take anything.
    cl_mem_object_type type = 0;
    const cl_int typeStatus = ::clGetMemObjectInfo(image, CL_MEM_TYPE, sizeof type, &type, nullptr);
    const cl_int a1 = setBufferArg(*kernel, 0, lookup->lookupBuffer);
    const cl_int a2 = typeStatus != CL_SUCCESS                  ? typeStatus
                      : type != CL_MEM_OBJECT_IMAGE2D           ? cl_int(CL_INVALID_MEM_OBJECT)
                                                                : ::clSetKernelArg((*kernel)(), 1, sizeof(cl_mem), &image);
    const cl_int a3 = setBufferArg(*kernel, 2, m_pixelSubBuffer);
    const cl_int a4 = setBufferArg(*kernel, 3, m_onstageSubBuffer);
    const cl_int a5 = setArg(*kernel, 4, index);
    const cl_int a6 = setArg(*kernel, 5, fArgs);
    const cl_int a7 = setArg(*kernel, 6, iArgs);
    if (a1 || a2 || a3 || a4 || a5 || a6 || a7) {
        trace(0, "OpenClCompositor::doComposition - failed to set kernel args\n");
        m_state = -1;
        return;
    }
    const cl_int status = run(*kernel, m_paddedCount);
    if (status != CL_SUCCESS) {
        trace(0, "OpenClCompositor::doComposition - failed to enqueue kernel (error: %d)\n", int(status));
        m_state = -1;
    }
}

void OpenClCompositor::applyAdjustment(unsigned int id, const Adjustment& adjustment,
                                       const ContentTargetProperties* properties)
{
    if (m_paddedCount == 0)
        return;
    cl::Kernel* kernel = manager()->getKernel(OpenClManager::MaskKernel);
    if (!kernel) {
        trace(0, "OpenClCompositor::applyMasks - failed to fetch Mask kernel\n");
        return;
    }
    if (m_state == -1) {
        trace(0, "OpenClCompositor::applyAdjustment - dependent events are not initialised\n");
        return;
    }
    Lookup* lookup = findOrBuildAdjustmentLookup(id, adjustment, properties);
    if (!lookup) {
        trace(0, "OpenClCompositor::applyAdjustment - failed to build adjustment lookup\n");
        return;
    }
    const float level = adjustment.getIntensityGain();
    const cl_float4 gain = {{adjustment.getRedGain() * level, adjustment.getGreenGain() * level,
                             adjustment.getBlueGain() * level, 1.0f}};
    const cl_int a1 = setBufferArg(*kernel, 0, lookup->lookupBuffer);
    const cl_int a2 = setArg(*kernel, 1, gain);
    const cl_int a3 = setBufferArg(*kernel, 2, m_pixelSubBuffer);
    if (a1 || a2 || a3) {
        trace(0, "OpenClCompositor::applyMasks - failed to set kernel args (1: %d; 2: %d; 3: %d)\n", a1, a2, a3);
        m_state = -1;
        return;
    }
    const cl_int status = run(*kernel, m_paddedCount);
    if (status != CL_SUCCESS) {
        trace(0, "OpenClCompositor::applyMasks - failed to enqueue kernel (error: %d)\n", int(status));
        m_state = -1;
    }
}

void OpenClCompositor::endComposition(unsigned int globalIntensity)
{
    if (m_paddedCount == 0)
        return;
    cl::Kernel* kernel = manager()->getKernel(OpenClManager::CompositionCompleteKernel);
    if (!kernel) {
        trace(0, "OpenClCompositor::endComposition - failed to fetch Composition kernel\n");
        return;
    }
    if (m_state == -1) {
        trace(0, "OpenClCompositor::endComposition - previous compositor step failed\n");
        return;
    }
    const cl_int a1 = setBufferArg(*kernel, 0, m_pixelSubBuffer);
    const cl_int a2 = setBufferArg(*kernel, 1, m_calculatedSubBuffer);
    const cl_int a3 = setArg(*kernel, 2, cl_uint(globalIntensity));
    const cl_int a4 = setBufferArg(*kernel, 3, m_pixelDataBuffer);
    if (a1 || a2 || a3 || a4) {
        trace(0, "OpenClCompositor::endComposition - failed to set kernel args (1: %d; 2: %d, 3: %d, 4: %d)\n", a1, a2,
              a3, a4);
        m_state = -1;
        return;
    }
    const cl_int status = run(*kernel, m_paddedCount);
    if (status != CL_SUCCESS) {
        trace(0, "OpenClCompositor::endComposition - failed to enqueue kernel (error: %d)\n", int(status));
        m_state = -1;
    }
}

void OpenClCompositor::requestOutput(unsigned int frame)
{
    if (m_paddedCount == 0)
        return;
    if (m_state == -1) {
        trace(0, "OpenClCompositor::requestOutput - dependent events are not initialised\n");
        return;
    }
    const cl::CommandQueue& queue = manager()->queue();
    cl::Event event;
    const cl_int status = queue.enqueueCopyBuffer(m_compositionBuffer, m_hostOutput[frame % 2], 0, 0,
                                                  size_t(m_outputSize), nullptr, &event);
    if (status != CL_SUCCESS) {
        trace(0, "OpenClCompositor::requestOutput - failed to copy output buffer (error %d)\n", int(status));
        m_state = -1;
        return;
    }
    m_copyEvent = event;
    queue.flush();
}

Compositor::OutputAreas OpenClCompositor::getOutput(unsigned int frame)
{
    const unsigned int b = frame % 2;
    if (m_paddedCount == 0 || m_mapped[b])
        return {nullptr, nullptr};
    const cl::CommandQueue& queue = manager()->queue();
    queue.finish();
    if (m_state != 0)
        return {nullptr, nullptr};
    cl_int status = CL_SUCCESS;
    void* mapped = queue.enqueueMapBuffer(m_hostOutput[b], CL_TRUE, CL_MAP_READ, 0, size_t(m_outputSize), nullptr,
                                          nullptr, &status);
    if (status != CL_SUCCESS || !mapped) {
        trace(0, "OpenClCompositor::getOutput - failed to map output buffer (error %d)\n", int(status));
        return {nullptr, nullptr};
    }
    m_mapped[b] = static_cast<quint8*>(mapped);
    m_state = 1;
    return {m_mapped[b], m_mapped[b] + m_pixelAreaSize};
}

unsigned int OpenClCompositor::getOnstageCount(unsigned int frame, unsigned int index)
{
    const quint8* mapped = m_mapped[frame % 2];
    if (m_paddedCount == 0 || index > 255 || m_state != 1 || !mapped)
        return 0;
    quint32 count = 0;
    std::memcpy(&count, mapped + m_pixelAreaSize + m_calculatedAreaSize + 4 * index, sizeof count);
    return count;
}

void OpenClCompositor::releaseOutput(unsigned int frame)
{
    if (m_paddedCount == 0)
        return;
    const unsigned int b = frame % 2;
    const cl::CommandQueue& queue = manager()->queue();
    if (m_mapped[b]) {
        const cl_int status = queue.enqueueUnmapMemObject(m_hostOutput[b], m_mapped[b]);
        if (status != CL_SUCCESS)
            trace(0, "OpenClCompositor::getImage - failed to unmap output buffer (error %d)\n", int(status));
    }
    m_mapped[b] = nullptr;
    queue.flush();
}

QSize OpenClCompositor::getImageSize() const
{
    if (m_paddedCount == 0)
        return QSize(-1, -1);
    return QSize(int(m_extent[0]) + 1, int(m_extent[1]) + 1);
}

Image OpenClCompositor::getImage(unsigned int frame) const
{
    if (m_paddedCount == 0)
        return Image();
    const QSize size = getImageSize();
    Image image(size.width(), size.height(), Image::FormatArgb32);
    const quint8* mapped = m_mapped[frame % 2];
    if (m_state != 1 || !mapped || m_pixelCount == 0 || image.isNull())
        return image;
    const quint8* calculated = mapped + m_pixelAreaSize;
    unsigned char* bits = image.bits();
    const int stride = image.bytesPerLine();
    for (quint32 i = 0; i < m_pixelCount; ++i) {
        const int x = int(m_positions[i][0]);
        const int y = int(m_positions[i][1]);
        if (x < 0 || y < 0 || x >= size.width() || y >= size.height())
            continue;
        quint16 colour[4];
        quint16 extra[2];
        std::memcpy(colour, mapped + 8 * size_t(i), sizeof colour);
        std::memcpy(extra, calculated + 4 * size_t(i), sizeof extra);
        const quint32 white = extra[1];
        const quint32 value = 0xFF000000u | (((quint32(colour[0]) + white) << 8) & 0xFF0000u)
                              | ((quint32(colour[1]) + white) & 0x1FF00u) | ((quint32(colour[2]) + white) >> 8);
        std::memcpy(bits + size_t(y) * size_t(stride) + 4 * size_t(x), &value, sizeof value);
    }
    return image;
}
