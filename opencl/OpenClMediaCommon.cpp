#include "opencl/OpenClMediaCommon.h"

#include "opencl/OpenClManager.h"
#include "opencl/OpenClTrace.h"

#include <boost/random/linear_congruential.hpp>
#include <boost/random/uniform_int_distribution.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr cl_mem_flags ParamFlags = CL_MEM_READ_ONLY | CL_MEM_ALLOC_HOST_PTR | CL_MEM_HOST_WRITE_ONLY;

OpenClManager* manager() { return OpenClManager::get(); }

size_t roundUp64(int n) { return (size_t(std::max(n, 0)) + 63) / 64 * 64; }

cl_int setMemArg(cl::Kernel& kernel, cl_uint index, const cl::Memory& memory)
{
    const cl_mem handle = memory();
    return ::clSetKernelArg(kernel(), index, sizeof(cl_mem), &handle);
}

cl_int writeParams(const cl::Buffer& buffer, const void* data, size_t size)
{
    return manager()->queue().enqueueWriteBuffer(buffer, CL_FALSE, 0, size, data);
}

cl_float4 toFloat4(const RGBData& c, float alpha)
{
    return cl_float4{{c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, alpha}};
}

} // namespace

bool OpenClMediaCommon::initialiseOutputImage(int width, int height, bool hostWritable)
{
    cl_int status = CL_SUCCESS;
    const cl_mem_flags flags = CL_MEM_READ_WRITE | (hostWritable ? CL_MEM_HOST_WRITE_ONLY : CL_MEM_HOST_NO_ACCESS);
    outputImage = cl::Image2D(manager()->context(), flags, cl::ImageFormat(CL_BGRA, CL_UNORM_INT8),
                              size_t(std::max(width, 1)), size_t(std::max(height, 1)), 0, nullptr, &status);
    region = {size_t(std::max(width, 0)), size_t(std::max(height, 0)), 1};
    if (status != CL_SUCCESS || width <= 0 || height <= 0) {
        OpenClTrace::trace(0, "OpenClMediaCommon::initialiseOutputImage - failed to create output image (error %d)",
                           status != CL_SUCCESS ? status : CL_INVALID_IMAGE_SIZE);
        outputImage = cl::Image2D();
        return false;
    }
    return true;
}

void OpenClMediaCommon::clean()
{
    if (outputEvent()) {
        cl_int execution = CL_COMPLETE;
        if (outputEvent.getInfo(CL_EVENT_COMMAND_EXECUTION_STATUS, &execution) == CL_SUCCESS && execution > CL_COMPLETE)
            outputEvent.wait();
    }
    outputImage = cl::Image2D();
    outputEvent = cl::Event();
    region = {0, 0, 0};
}

bool OpenClMediaCommon::getImageRef(void*& out)
{
    if (!outputEvent())
        return false;
    out = this;
    return true;
}

static_assert(sizeof(cl::Image2D) == sizeof(cl_mem), "the compositor reads the holder's first member as a cl_mem");

void clForegroundAndBackgroundColours(const RGBData& a, const RGBData& b, cl_float4& outA, cl_float4& outB)
{
    outA = toFloat4(a, a.alpha / 255.0f);
    outB = toFloat4(b, b.alpha / 255.0f);
    if (outA.s[3] == 0.0f)
        outA = cl_float4{{outB.s[0], outB.s[1], outB.s[2], 0.0f}};
    if (outB.s[3] == 0.0f)
        outB = cl_float4{{outA.s[0], outA.s[1], outA.s[2], 0.0f}};
}

void finishPendingWrites()
{
    OpenClManager* m = manager();
    if (m && m->queue()())
        m->queue().finish();
}

cl::Buffer createParamBuffer(size_t size, cl_int& status)
{
    return cl::Buffer(manager()->context(), ParamFlags, size, nullptr, &status);
}

cl_int launch2D(cl::Kernel& kernel, int width, int height, cl::Event* event)
{
    cl::Event done;
    const cl_int status = manager()->queue().enqueueNDRangeKernel(
        kernel, cl::NullRange, cl::NDRange(roundUp64(width), roundUp64(height)), cl::NullRange, nullptr, &done);
    if (status == CL_SUCCESS && event)
        *event = done;
    return status;
}

// ---- OffsetStyleGenerator ----

bool OffsetStyleGenerator::initialise()
{
    cl_int status = CL_SUCCESS;
    m_buffer = createParamBuffer(64, status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "OffsetStyleGenerator::initialise - failed to create param buffer (error %d)", status);
        return false;
    }
    return true;
}

void OffsetStyleGenerator::clean()
{
    if (m_buffer())
        finishPendingWrites();
    m_buffer = cl::Buffer();
}

bool OffsetStyleGenerator::queueOffsetStyle(const cl::Image2D& image, const OffsetStyleInitParams& params)
{
    if (!m_buffer()) {
        OpenClTrace::trace(0, "OffsetStyleGenerator::queueOffsetStyle - not initialised");
        return false;
    }
    // A scale of zero (or less) would divide every offset by zero.
    if (!(params.scale > 0.0f) || !std::isfinite(params.scale)) {
        OpenClTrace::trace(0, "OffsetStyleGenerator::queueOffsetStyle - invalid offset scale");
        return false;
    }
    m_params = OffsetStyleParams();
    m_params.offsetStyle = params.offsetStyle;
    m_params.scale = params.scale;
    m_params.reverseDirection = params.reverseDirection ? 1 : 0;
    m_params.buddying = params.buddying;
    m_params.repeat = params.repeat;
    cl_int status = writeParams(m_buffer, &m_params, sizeof(m_params));
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "OffsetStyleGenerator::queueOffsetStyle - failed to write params (error %d)", status);
        return false;
    }
    cl::Kernel* kernel = manager()->getKernel(OpenClManager::OffsetStyleKernel);
    if (!kernel) {
        OpenClTrace::trace(0, "OffsetStyleGenerator::queueOffsetStyle - failed to fetch OffsetStyle kernel");
        return false;
    }
    const cl_int a0 = setMemArg(*kernel, 0, m_buffer);
    const cl_int a1 = setMemArg(*kernel, 1, image);
    if (a0 != CL_SUCCESS || a1 != CL_SUCCESS) {
        OpenClTrace::trace(0, "OffsetStyleGenerator::queueOffsetStyle - failed to set kernel args (1: %d; 2: %d)", a0, a1);
        return false;
    }
    status = launch2D(*kernel, params.width, params.height, nullptr);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "OffsetStyleGenerator::queueOffsetStyle - failed to enqueue kernel (error %d)", status);
        return false;
    }
    return true;
}

// ---- GradientGenerator ----

bool GradientGenerator::initialise()
{
    cl_int status = CL_SUCCESS;
    m_buffer = createParamBuffer(sizeof(GradientParams), status);
    if (status != CL_SUCCESS)
        OpenClTrace::trace(0, "GradientGenerator::initialise - failed to create param buffer (error %d)", status);
    cl_int perlinStatus = CL_SUCCESS;
    m_perlinBuffer = createParamBuffer(sizeof(PerlinParams), perlinStatus);
    if (perlinStatus != CL_SUCCESS)
        OpenClTrace::trace(0, "GradientGenerator::initialise - failed to create perlin param buffer (error %d)",
                           perlinStatus);
    return status == CL_SUCCESS && perlinStatus == CL_SUCCESS;
}

void GradientGenerator::clean()
{
    if (m_buffer() || m_perlinBuffer())
        finishPendingWrites();
    m_buffer = cl::Buffer();
    m_perlinBuffer = cl::Buffer();
    m_noiseLookup.clear();
    m_noiseLookup.shrink_to_fit();
}

bool GradientGenerator::queueGradient(const cl::Image2D& image, const GradientInitParams& params)
{
    if (!m_buffer() || !m_perlinBuffer()) {
        OpenClTrace::trace(0, "GradientGenerator::queueGradient - not initialised");
        return false;
    }
    const ContourParameters& contour = params.contour;
    if (contour.kind == ContourParameters::Noise)
        return queueNoise(image, params);
    if (contour.kind == ContourParameters::PerlinNoise)
        return queuePerlin(image, params);

    m_params = GradientParams();
    const double hw = params.width / 2.0;
    const double hh = params.height / 2.0;
    const int type = contour.kind;
    if (type == ContourParameters::Linear || type == ContourParameters::Conical || type == ContourParameters::Bilinear) {
        const double d = std::sqrt(hw * hw + hh * hh);
        const double radians = contour.angle * M_PI / 180.0;
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        m_params.qx = float(d * c);
        m_params.qy = float(d * s);
        m_params.scale = float(2.0 * d);
        // The farthest corner's projection, the corner chosen by quadrant (angles of 360 and more
        // take the last quadrant's corner).
        const double x = contour.angle < 180 ? -hw : hw;
        const double y = (contour.angle < 90 || contour.angle >= 270) ? hh : -hh;
        m_params.diagonalWidth = float(std::fabs(y * c - x * s));
    } else if (type == ContourParameters::Radial) {
        m_params.scale = contour.option == 1
                             ? float(0.5 * std::sqrt(double(params.width) * params.width + double(params.height) * params.height))
                             : float(0.5 * params.height);
    }
    const bool repeats = (type <= 3 || type == 6) && contour.repeatStyle != 0;
    // A zero repeat count, a zero-sized image or a degenerate diagonal would divide by zero on
    // the device and fill the contour with NaN.
    if ((repeats && contour.repeatCount == 0) || !(m_params.scale > 0.0f) || !(m_params.diagonalWidth > 0.0f)) {
        OpenClTrace::trace(0, "GradientGenerator::queueGradient - invalid contour for a %d x %d image", params.width,
                           params.height);
        return false;
    }
    m_params.type = type;
    m_params.angle = contour.angle;
    m_params.curve = contour.curve;
    m_params.repeatStyle = contour.repeatStyle;
    m_params.repeatCount = float(contour.repeatCount / 65536.0);
    m_params.offset = float(1.0 - params.offsetDegrees / 360.0);
    m_params.reverse = params.reverse;
    m_params.looping = params.looping;
    cl_int status = writeParams(m_buffer, &m_params, sizeof(m_params));
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "GradientGenerator::queueGradient - failed to write params (error %d)", status);
        return false;
    }
    cl::Kernel* kernel = manager()->getKernel(OpenClManager::GradientKernel);
    if (!kernel) {
        OpenClTrace::trace(0, "GradientGenerator::queueGradient - failed to fetch Gradient kernel");
        return false;
    }
    const cl_int a0 = setMemArg(*kernel, 0, m_buffer);
    const cl_int a1 = setMemArg(*kernel, 1, image);
    if (a0 != CL_SUCCESS || a1 != CL_SUCCESS) {
        OpenClTrace::trace(0, "GradientGenerator::queueGradient - failed to set kernel args (1: %d; 2: %d)", a0, a1);
        return false;
    }
    status = launch2D(*kernel, params.width, params.height, nullptr);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "GradientGenerator::queueGradient - failed to enqueue kernel (error %d)", status);
        return false;
    }
    return true;
}

bool GradientGenerator::queueNoise(const cl::Image2D& image, const GradientInitParams& params)
{
    size_t element = 0;
    cl_int status = image.getImageInfo(CL_IMAGE_ELEMENT_SIZE, &element);
    if (status != CL_SUCCESS || element == 0) {
        OpenClTrace::trace(0, "GradientGenerator::queueGradient - failed to query image element size (error %d)", status);
        return false;
    }
    const size_t width = params.width;
    const size_t height = params.height;
    // The previous noise may still be on its way to the device.
    if (!m_noiseLookup.empty())
        finishPendingWrites();
    m_noiseLookup.assign(element * width * height, 0);
    boost::random::minstd_rand engine(params.contour.seed ? params.contour.seed : 1u);
    boost::random::uniform_int_distribution<int> byte(0, 255);
    for (size_t i = 0; i < width * height; ++i)
        m_noiseLookup[i * element] = quint8(byte(engine));
    if (width == 0 || height == 0)
        return true;
    cl::array<cl::size_type, 3> origin{0, 0, 0};
    cl::array<cl::size_type, 3> region{width, height, 1};
    status = manager()->queue().enqueueWriteImage(image, CL_FALSE, origin, region, element * width, 0,
                                                  m_noiseLookup.data());
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "GradientGenerator::queueGradient - failed to write noise image (error %d)", status);
        return false;
    }
    return true;
}

bool GradientGenerator::queuePerlin(const cl::Image2D& image, const GradientInitParams& params)
{
    const ContourParameters& contour = params.contour;
    // The octave tables hold sixteen entries: a deeper record would read past them.
    if (contour.depth > MaxPerlinDepth) {
        OpenClTrace::trace(0, "GradientGenerator::queueGradient - Perlin depth %d above %d", contour.depth,
                           MaxPerlinDepth);
        return false;
    }
    m_perlin = PerlinParams();
    boost::random::minstd_rand engine(contour.seed ? contour.seed : 1u);
    boost::random::uniform_int_distribution<int> origin(0, 511);
    m_perlin.ix = quint16(origin(engine));
    m_perlin.iy = quint16(origin(engine));
    m_perlin.xScale = contour.xScale;
    m_perlin.yScale = contour.yScale;
    m_perlin.depth = contour.depth;
    m_perlin.size = cl_float2{{float(params.width), float(params.height)}};
    for (int i = 0; i < contour.depth; ++i) {
        m_perlin.frequencies[i] = std::ldexp(1.0f, i);
        m_perlin.amplitudes[i] = std::ldexp(1.0f, -i);
    }
    m_perlin.t = 0;
    m_perlin.tMax = 1;
    cl_int status = writeParams(m_perlinBuffer, &m_perlin, sizeof(m_perlin));
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "GradientGenerator::queueGradient - failed to write perlin params (error %d)", status);
        return false;
    }
    cl::Kernel* kernel = manager()->getKernel(OpenClManager::PerlinNoiseKernel);
    if (!kernel) {
        OpenClTrace::trace(0, "GradientGenerator::queueGradient - failed to fetch PerlinNoise kernel");
        return false;
    }
    const cl_int a0 = setMemArg(*kernel, 0, m_perlinBuffer);
    const cl_int a1 = setMemArg(*kernel, 1, image);
    if (a0 != CL_SUCCESS || a1 != CL_SUCCESS) {
        OpenClTrace::trace(0, "GradientGenerator::queueGradient - failed to set kernel args (1: %d; 2: %d)", a0, a1);
        return false;
    }
    status = launch2D(*kernel, params.width, params.height, nullptr);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "GradientGenerator::queueGradient - failed to enqueue perlin kernel (error %d)", status);
        return false;
    }
    return true;
}

// ---- ColourChaseGenerator ----

bool ColourChaseGenerator::initialise(const std::vector<RGBData>& colours, int direction, float fade)
{
    cl_int status = CL_SUCCESS;
    m_buffer = createParamBuffer(sizeof(ColourChaseParams), status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ColourChaseGenerator::initialise - failed to create param buffer (error %d)", status);
        return false;
    }
    for (const RGBData& colour : colours)
        m_steps.push_back(toFloat4(colour, 1.0f));
    m_params = ColourChaseParams();
    m_params.reverseEffect = direction == EffectReverse ? 1 : 0;
    const size_t n = m_steps.size();
    if (direction == EffectBounce && n >= 3)
        for (size_t i = n - 2; i >= 1; --i)
            m_steps.push_back(m_steps[i]);
    if (m_steps.empty()) {
        OpenClTrace::trace(0, "ColourChaseGenerator::initialise - failed to create colour steps buffer (error %d)",
                           CL_INVALID_BUFFER_SIZE);
        return false;
    }
    m_stepsBuffer = cl::Buffer(manager()->context(), ParamFlags, sizeof(cl_float4) * m_steps.size(), nullptr, &status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ColourChaseGenerator::initialise - failed to create colour steps buffer (error %d)", status);
        return false;
    }
    status = writeParams(m_stepsBuffer, m_steps.data(), sizeof(cl_float4) * m_steps.size());
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ColourChaseGenerator::initialise - failed to write colour steps (error %d)", status);
        return false;
    }
    // A fade outside 0..1 would blend past the next step.
    m_fade = std::isfinite(fade) ? std::clamp(fade, 0.0f, 1.0f) : 0.0f;
    return true;
}

void ColourChaseGenerator::clean()
{
    if (m_buffer() || m_stepsBuffer())
        finishPendingWrites();
    m_buffer = cl::Buffer();
    m_stepsBuffer = cl::Buffer();
    m_steps.clear();
}

bool ColourChaseGenerator::queueColour(const cl::Image2D& offsets, const cl::Image2D& output,
                                       const ColourFrameParams& params, cl::Event* event)
{
    if (!m_buffer() || !m_stepsBuffer()) {
        OpenClTrace::trace(0, "ColourChaseGenerator::queueColour - not initialised");
        return false;
    }
    m_params.t = params.t;
    m_params.stepCount = qint32(m_steps.size());
    m_params.fade = m_fade;
    cl_int status = writeParams(m_buffer, &m_params, sizeof(m_params));
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ColourChaseGenerator::queueColour - failed to write params (error %d)", status);
        return false;
    }
    cl::Kernel* kernel = manager()->getKernel(OpenClManager::ColourChaseKernel);
    if (!kernel) {
        OpenClTrace::trace(0, "ColourChaseGenerator::queueColour - failed to fetch ColourChase kernel");
        return false;
    }
    const cl_int a0 = setMemArg(*kernel, 0, m_buffer);
    const cl_int a1 = setMemArg(*kernel, 1, m_stepsBuffer);
    const cl_int a2 = setMemArg(*kernel, 2, offsets);
    const cl_int a3 = setMemArg(*kernel, 3, output);
    if (a0 != CL_SUCCESS || a1 != CL_SUCCESS || a2 != CL_SUCCESS || a3 != CL_SUCCESS) {
        OpenClTrace::trace(0, "ColourChaseGenerator::queueColour - failed to set kernel args (1: %d; 2: %d; 3: %d; 4: %d)",
                           a0, a1, a2, a3);
        return false;
    }
    status = launch2D(*kernel, params.width, params.height, event);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ColourChaseGenerator::queueColour - failed to enqueue kernel (error %d)", status);
        return false;
    }
    return true;
}

// ---- ColourGenerator ----

bool ColourGenerator::initialise()
{
    m_lookup = std::make_unique<std::array<cl_float4, 256>>();
    m_lookup->fill(cl_float4{{0, 0, 0, 0}});
    cl_int status = CL_SUCCESS;
    m_buffer = createParamBuffer(sizeof(ColourParams), status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ColourGenerator::initialise - failed to create param buffer (error %d)", status);
        return false;
    }
    m_lookupBuffer = createParamBuffer(sizeof(cl_float4) * 256, status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ColourGenerator::initialise - failed to create lookup buffer (error %d)", status);
        return false;
    }
    return true;
}

void ColourGenerator::clean()
{
    if (m_buffer() || m_lookupBuffer())
        finishPendingWrites();
    m_buffer = cl::Buffer();
    m_lookupBuffer = cl::Buffer();
    m_lookup.reset();
}

bool ColourGenerator::writeLookup()
{
    const cl_int status = writeParams(m_lookupBuffer, m_lookup->data(), sizeof(cl_float4) * 256);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ColourGenerator::queueLookupInit - failed to write lookup (error %d)", status);
        return false;
    }
    return true;
}

bool ColourGenerator::queueLookupInit(const Stops& stops)
{
    if (!m_lookup || !m_lookupBuffer()) {
        OpenClTrace::trace(0, "ColourGenerator::queueLookupInit - not initialised");
        return false;
    }
    auto& table = *m_lookup;
    auto index = [](double position) { return std::clamp(int(position * 256), 0, 256); };
    if (!stops.empty()) {
        const auto first = stops.begin();
        for (int i = 0; i < std::min(index(first->first), 256); ++i)
            table[size_t(i)] = toFloat4(first->second, 1.0f);
        for (auto it = stops.begin(); std::next(it) != stops.end(); ++it) {
            const auto next = std::next(it);
            const int a = index(it->first);
            const int b = index(next->first);
            for (int n = 0; n < b - a && a + n <= 255; ++n) {
                const double k = double(n) / double(b - a);
                auto channel = [k](quint8 c0, quint8 c1) {
                    return float(quint8(int(c0 + k * (double(c1) - double(c0))))) / 255.0f;
                };
                table[size_t(a + n)] = cl_float4{{channel(it->second.red, next->second.red),
                                                  channel(it->second.green, next->second.green),
                                                  channel(it->second.blue, next->second.blue), 1.0f}};
            }
        }
        const auto last = std::prev(stops.end());
        for (int i = index(last->first); i <= 255; ++i)
            table[size_t(i)] = toFloat4(last->second, 1.0f);
    }
    return writeLookup();
}

bool ColourGenerator::queueLookupInit(const std::vector<RGBData>& colours)
{
    if (!m_lookup || !m_lookupBuffer()) {
        OpenClTrace::trace(0, "ColourGenerator::queueLookupInit - not initialised");
        return false;
    }
    const size_t n = colours.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t e = i * 256 / n; e < (i + 1) * 256 / n && e < 256; ++e)
            (*m_lookup)[e] = toFloat4(colours[i], 1.0f);
    return writeLookup();
}

bool ColourGenerator::queueColour(const cl::Image2D& input, const cl::Image2D& output, const ColourFrameParams& params,
                                  cl::Event* event)
{
    if (!m_buffer() || !m_lookupBuffer()) {
        OpenClTrace::trace(0, "ColourGenerator::queueColour - not initialised");
        return false;
    }
    m_params.t = params.t;
    cl_int status = writeParams(m_buffer, &m_params, sizeof(m_params));
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ColourGenerator::queueColour - failed to write params (error %d)", status);
        return false;
    }
    cl::Kernel* kernel = manager()->getKernel(OpenClManager::ColourKernel);
    if (!kernel) {
        OpenClTrace::trace(0, "ColourGenerator::queueColour - failed to fetch Colour kernel");
        return false;
    }
    const cl_int a0 = setMemArg(*kernel, 0, m_buffer);
    const cl_int a1 = setMemArg(*kernel, 1, m_lookupBuffer);
    const cl_int a2 = setMemArg(*kernel, 2, input);
    const cl_int a3 = setMemArg(*kernel, 3, output);
    if (a0 != CL_SUCCESS || a1 != CL_SUCCESS || a2 != CL_SUCCESS || a3 != CL_SUCCESS) {
        OpenClTrace::trace(0, "ColourGenerator::queueColour - failed to set kernel args (1: %d; 2: %d; 3: %d; 4: %d)", a0,
                           a1, a2, a3);
        return false;
    }
    status = launch2D(*kernel, params.width, params.height, event);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ColourGenerator::queueColour - failed to enqueue kernel (error %d)", status);
        return false;
    }
    return true;
}

// ---- FillImageGenerator ----

FillImageGenerator::FillImageGenerator()
    : m_impl(std::make_unique<PortableFillImageGeneratorImpl>())
{
}

bool PortableFillImageGeneratorImpl::initialiseImpl()
{
    cl_int status = CL_SUCCESS;
    m_buffer = createParamBuffer(64, status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "FillImageGenerator::initialise - failed to create param buffer (error %d)", status);
        return false;
    }
    return true;
}

void PortableFillImageGeneratorImpl::cleanImpl()
{
    if (m_buffer())
        finishPendingWrites();
    m_buffer = cl::Buffer();
}

bool PortableFillImageGeneratorImpl::queueFillImageImpl(const cl::Image2D& image, const FillImageInitParams& params,
                                                        cl::Event* event)
{
    if (!m_buffer()) {
        OpenClTrace::trace(0, "FillImageGenerator::queueFillImage - not initialised");
        return false;
    }
    m_colour = toFloat4(params.colour, 1.0f);
    cl_int status = writeParams(m_buffer, &m_colour, sizeof(m_colour));
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "FillImageGenerator::queueFillImage - failed to write params (error %d)", status);
        return false;
    }
    cl::Kernel* kernel = manager()->getKernel(OpenClManager::FillImageKernel);
    if (!kernel) {
        OpenClTrace::trace(0, "FillImageGenerator::queueFillImage - failed to fetch FillImage kernel");
        return false;
    }
    const cl_int a0 = setMemArg(*kernel, 0, m_buffer);
    const cl_int a1 = setMemArg(*kernel, 1, image);
    if (a0 != CL_SUCCESS || a1 != CL_SUCCESS) {
        OpenClTrace::trace(0, "FillImageGenerator::queueFillImage - failed to set kernel args (1: %d; 2: %d)", a0, a1);
        return false;
    }
    status = launch2D(*kernel, params.width, params.height, event);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "FillImageGenerator::queueFillImage - failed to enqueue kernel (error %d)", status);
        return false;
    }
    return true;
}
