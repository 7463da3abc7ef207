#include "opencl/OpenClEffectPlayers.h"

#include "opencl/OpenClManager.h"
#include "opencl/OpenClParticlePlayer.h"
#include "opencl/OpenClPatternPlayers.h"
#include "opencl/OpenClTrace.h"

#include "nimbet_core/HsiColour.h"

#include <boost/random/linear_congruential.hpp>
#include <boost/random/uniform_int_distribution.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

OpenClManager* manager() { return OpenClManager::get(); }

cl_float4 opaque(const RGBData& c) { return cl_float4{{c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 1.0f}}; }

} // namespace

OpenClEffectPlayer::OpenClEffectPlayer(const char* name)
    : m_name(name)
{
    if (OpenClManager* m = manager())
        m->objectCreated();
}

OpenClEffectPlayer::~OpenClEffectPlayer()
{
    // The derived players' objects are gone already; what remains here is the holder and buffer.
    m_common.clean();
    if (m_paramBuffer())
        finishPendingWrites();
    m_paramBuffer = cl::Buffer();
    m_frameWrite = cl::Event();
    if (OpenClManager* m = manager())
        m->objectDestroyed();
}

float OpenClEffectPlayer::phase(qint32 time, quint32 period)
{
    return period ? float(std::fmod(double(time), double(period)) / double(period)) : 0.0f;
}

float OpenClEffectPlayer::phaseMs(qint32 time, quint32 period)
{
    return period ? float(std::fmod(double(time) * 10.0, double(period)) / double(period)) : 0.0f;
}

bool OpenClEffectPlayer::createParamBuffer(size_t size)
{
    cl_int status = CL_SUCCESS;
    m_paramBuffer = ::createParamBuffer(size, status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "%s::initPlayer - failed to create input param buffer (error %d)", m_name, status);
        return false;
    }
    return true;
}

bool OpenClEffectPlayer::createContourImage(cl::Image2D& image, int kind)
{
    const cl_mem_flags flags = kind == ContourParameters::Noise
                                   ? CL_MEM_READ_WRITE | CL_MEM_ALLOC_HOST_PTR | CL_MEM_HOST_WRITE_ONLY
                                   : CL_MEM_READ_WRITE | CL_MEM_HOST_NO_ACCESS;
    cl_int status = CL_SUCCESS;
    image = cl::Image2D(manager()->context(), flags, manager()->greyscaleImageFormat(CL_UNORM_INT8, flags),
                        std::max<size_t>(m_width, 1), std::max<size_t>(m_height, 1), 0, nullptr, &status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "%s::initPlayer - failed to create input image (error %d)", m_name, status);
        return false;
    }
    return true;
}

cl_int OpenClEffectPlayer::writeFrameRecord(const void* record, size_t size)
{
    if (m_frameWrite())
        m_frameWrite.wait();
    size = std::min(size, m_frameBytes.size());
    std::memcpy(m_frameBytes.data(), record, size);
    cl::Event written;
    const cl_int status =
        manager()->queue().enqueueWriteBuffer(m_paramBuffer, CL_FALSE, 0, size, m_frameBytes.data(), nullptr, &written);
    m_frameWrite = status == CL_SUCCESS ? written : cl::Event();
    return status;
}

void OpenClEffectPlayer::initPlayer()
{
    if (state == Ready)
        cleanPlayer();
    // An empty picture has nothing to render and no image to create.
    const bool ok = manager() && manager()->isInitialised() && m_width > 0 && m_height > 0 &&
                    m_common.initialiseOutputImage(m_width, m_height, false) && initialiseObjects();
    state = ok ? Ready : InitialisationFailed;
    if (!ok)
        m_common.invalidateOutput();
}

void OpenClEffectPlayer::cleanPlayer()
{
    m_common.clean();
    cleanObjects();
    if (m_paramBuffer())
        finishPendingWrites();
    m_paramBuffer = cl::Buffer();
    m_frameWrite = cl::Event();
    state = Cleaned;
}

void OpenClEffectPlayer::generateFrame(const MediaPlayerFrameParams& frame)
{
    if (state != Ready) {
        OpenClTrace::trace(0, "%s::generateFrame - previous initialisation error", m_name);
        return;
    }
    if (launchesFrames() && !queueFrame(frame))
        m_common.invalidateOutput();
}

bool OpenClEffectPlayer::queueFrame(const MediaPlayerFrameParams& frame)
{
    size_t size = 0;
    const void* record = frameParams(frame, size);
    // The write does not block: its bytes live in this base, which waits for the queue before it
    // goes (the derived player's members are gone by then).
    cl_int status = writeFrameRecord(record, size);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "%s::generateFrame - failed to write params (error %d)", m_name, status);
        return false;
    }
    cl::Kernel* kernel = manager()->getKernel(frameKernel());
    if (!kernel) {
        OpenClTrace::trace(0, "%s::generateFrame - failed to fetch kernel", m_name);
        return false;
    }
    std::vector<const cl::Memory*> args{&m_paramBuffer};
    for (const cl::Memory* input : frameInputs())
        args.push_back(input);
    args.push_back(&m_common.outputImage);
    for (size_t i = 0; i < args.size(); ++i) {
        const cl_mem handle = (*args[i])();
        status = ::clSetKernelArg((*kernel)(), cl_uint(i), sizeof(cl_mem), &handle);
        if (status != CL_SUCCESS) {
            OpenClTrace::trace(0, "%s::generateFrame - failed to set kernel arg %d (error %d)", m_name, int(i) + 1,
                               status);
            return false;
        }
    }
    cl::Event done;
    status = launch2D(*kernel, m_width, m_height, &done);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "%s::generateFrame - failed to enqueue kernel (error %d)", m_name, status);
        return false;
    }
    m_common.outputEvent = done;
    return true;
}

// ---- Strobe ----

StrobeMediaPlayer::StrobeMediaPlayer(const StrobeMediaPlayerInitParams& params)
    : OpenClEffectPlayer("StrobeMediaPlayer")
    , m_init(params)
{
    m_width = params.width;
    m_height = params.height;
}

bool StrobeMediaPlayer::initialiseObjects()
{
    if (m_init.period == 0) {
        OpenClTrace::trace(0, "StrobeMediaPlayer::initPlayer - zero period");
        return false;
    }
    return createParamBuffer();
}

const void* StrobeMediaPlayer::frameParams(const MediaPlayerFrameParams& frame, size_t& size)
{
    m_params = Params{};
    m_params.colour = opaque(m_init.colour);
    m_params.transparent = m_init.transparent ? 1 : 0;
    m_params.active = float(m_init.duration) / float(m_init.period);
    m_params.t = phaseMs(frame.time, m_init.period);
    size = sizeof(m_params);
    return &m_params;
}

int StrobeMediaPlayer::frameKernel() const { return OpenClManager::StrobeKernel; }

// ---- Crossfade ----

CrossfadeMediaPlayer::CrossfadeMediaPlayer(const CrossfadeMediaPlayerInitParams& params)
    : OpenClEffectPlayer("CrossfadeMediaPlayer")
    , m_init(params)
{
    m_width = params.width;
    m_height = params.height;
}

bool CrossfadeMediaPlayer::initialiseObjects()
{
    if (m_init.duration == 0) {
        OpenClTrace::trace(0, "CrossfadeMediaPlayer::initPlayer - zero period");
        return false;
    }
    return createParamBuffer();
}

const void* CrossfadeMediaPlayer::frameParams(const MediaPlayerFrameParams& frame, size_t& size)
{
    m_params = Params{};
    clForegroundAndBackgroundColours(m_init.backColour, m_init.frontColour, m_params.backColour, m_params.frontColour);
    m_params.t = phase(frame.time, m_init.duration);
    size = sizeof(m_params);
    return &m_params;
}

int CrossfadeMediaPlayer::frameKernel() const { return OpenClManager::CrossfadeKernel; }

// ---- Burst 2D ----

Burst2DMediaPlayer::Burst2DMediaPlayer(const Burst2DMediaPlayerInitParams& params)
    : OpenClEffectPlayer("Burst2DMediaPlayer")
    , m_init(params)
{
    m_width = params.width;
    m_height = params.height;
    // Pulse shapes outside the four tables draw the half sine.
    switch (params.fx) {
    case 3:
        m_params.fxTable = 1;
        break;
    case 4:
        m_params.fxTable = 2;
        break;
    case 6:
        m_params.fxTable = 3;
        m_params.reverseFx = 1;
        break;
    default:
        m_params.fxTable = 0;
        break;
    }
    const float span = params.pulseSpeed + params.pulseWidth;
    const float k = m_params.fxTable == 1 ? 2.0f : 1.0f;
    m_params.active = span > 0.0f ? k * params.pulseWidth / span : 0.0f;
}

bool Burst2DMediaPlayer::initialiseObjects()
{
    const float span = m_init.pulseSpeed + m_init.pulseWidth;
    if (m_init.period == 0 || !(span > 0.0f) || !std::isfinite(span) || !(m_params.active > 0.0f)) {
        OpenClTrace::trace(0, "Burst2DMediaPlayer::initPlayer - invalid period or pulse");
        return false;
    }
    if (!createParamBuffer() || !createContourImage(m_contour, m_init.contour.kind) || !m_gradient.initialise())
        return false;
    GradientInitParams gradient;
    gradient.width = m_width;
    gradient.height = m_height;
    gradient.offsetDegrees = 0;
    gradient.reverse = m_init.reverse ? 1 : 0;
    gradient.looping = 1;
    gradient.contour = m_init.contour;
    return m_gradient.queueGradient(m_contour, gradient);
}

void Burst2DMediaPlayer::cleanObjects()
{
    m_gradient.clean();
    m_contour = cl::Image2D();
}

const void* Burst2DMediaPlayer::frameParams(const MediaPlayerFrameParams& frame, size_t& size)
{
    clForegroundAndBackgroundColours(m_init.backColour, m_init.frontColour, m_params.backColour, m_params.frontColour);
    m_params.t = phase(frame.time, m_init.period);
    m_params.pulseSpeed = m_init.pulseSpeed;
    m_params.pulseWidth = m_init.pulseWidth;
    m_params.phaseShift = float(m_init.phaseShift);
    size = sizeof(m_params);
    return &m_params;
}

int Burst2DMediaPlayer::frameKernel() const { return OpenClManager::Burst2DKernel; }

// ---- Gradient ----

GradientMediaPlayer::GradientMediaPlayer(const GradientMediaPlayerInitParams& params)
    : OpenClEffectPlayer("GradientMediaPlayer")
    , m_init(params)
{
    m_width = params.width;
    m_height = params.height;
}

bool GradientMediaPlayer::initialiseObjects()
{
    if (!createContourImage(m_contour, m_init.contour.kind) || !m_gradient.initialise() || !m_colour.initialise())
        return false;
    GradientInitParams gradient;
    gradient.width = m_width;
    gradient.height = m_height;
    gradient.contour = m_init.contour;
    if (!m_gradient.queueGradient(m_contour, gradient) || !m_colour.queueLookupInit(m_init.stops))
        return false;
    return m_colour.queueColour(m_contour, m_common.outputImage, ColourFrameParams{m_width, m_height, 0.0f},
                                &m_common.outputEvent);
}

void GradientMediaPlayer::cleanObjects()
{
    m_gradient.clean();
    m_colour.clean();
    m_contour = cl::Image2D();
}

// ---- Colour chase and random colour ----

ColourChaseMediaPlayer::ColourChaseMediaPlayer(const ColourChaseMediaPlayerInitParams& params, const char* name)
    : OpenClEffectPlayer(name)
    , m_init(params)
{
    m_width = params.width;
    m_height = params.height;
}

bool ColourChaseMediaPlayer::initialiseObjects()
{
    if (m_init.period == 0) {
        OpenClTrace::trace(0, "%s::initPlayer - zero period", m_name);
        return false;
    }
    const cl_mem_flags flags = CL_MEM_READ_WRITE | CL_MEM_HOST_NO_ACCESS;
    cl_int status = CL_SUCCESS;
    m_offsets = cl::Image2D(manager()->context(), flags, manager()->greyscaleImageFormat(CL_FLOAT, flags), m_width,
                            m_height, 0, nullptr, &status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "%s::initPlayer - failed to create input image (error %d)", m_name, status);
        return false;
    }
    if (!m_offsetStyle.initialise() || !m_chase.initialise(m_init.colours, int(m_init.colourOrder), m_init.fade))
        return false;
    OffsetStyleInitParams offsets;
    offsets.width = m_width;
    offsets.height = m_height;
    offsets.offsetStyle = qint32(m_init.offsetStyle);
    offsets.scale = 1.0f;
    offsets.reverseDirection = m_init.reverseDirection ? 1 : 0;
    offsets.buddying = m_init.buddying;
    offsets.repeat = m_init.repeat;
    return m_offsetStyle.queueOffsetStyle(m_offsets, offsets);
}

void ColourChaseMediaPlayer::cleanObjects()
{
    m_offsetStyle.clean();
    m_chase.clean();
    m_offsets = cl::Image2D();
}

bool ColourChaseMediaPlayer::queueFrame(const MediaPlayerFrameParams& frame)
{
    return m_chase.queueColour(m_offsets, m_common.outputImage,
                               ColourFrameParams{m_width, m_height, phase(frame.time, m_init.period)},
                               &m_common.outputEvent);
}

RandomColourMediaPlayer::RandomColourMediaPlayer(const RandomColourMediaPlayerInitParams& params)
    : ColourChaseMediaPlayer(params.chase, "RandomColourMediaPlayer")
{
}

// ---- Sparkle ----

SparkleMediaPlayer::SparkleMediaPlayer(const SparkleMediaPlayerInitParams& params)
    : OpenClEffectPlayer("SparkleMediaPlayer")
    , m_init(params)
{
    m_width = params.width;
    m_height = params.height;
}

bool SparkleMediaPlayer::initialiseObjects()
{
    if (m_init.period == 0 || !(m_init.active > 0.0f) || !std::isfinite(m_init.active)) {
        OpenClTrace::trace(0, "SparkleMediaPlayer::initPlayer - invalid period or active part");
        return false;
    }
    const cl_mem_flags flags = CL_MEM_READ_ONLY | CL_MEM_HOST_WRITE_ONLY | CL_MEM_ALLOC_HOST_PTR;
    cl_int status = CL_SUCCESS;
    m_random = cl::Image2D(manager()->context(), flags, manager()->greyscaleImageFormat(CL_UNORM_INT16, flags), m_width,
                           m_height, 0, nullptr, &status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "SparkleMediaPlayer::initialiseOpenClMemory - failed to create input image (error %d)",
                           status);
        return false;
    }
    if (!createParamBuffer())
        return false;
    size_t element = 0;
    status = m_random.getImageInfo(CL_IMAGE_ELEMENT_SIZE, &element);
    if (status != CL_SUCCESS || element < 2) {
        OpenClTrace::trace(0, "SparkleMediaPlayer::initialiseOpenClMemory - failed to query element size (error %d)",
                           status);
        return false;
    }
    // The same pattern in every run: a fixed seed.
    const size_t pixels = size_t(m_width) * m_height;
    m_randomBytes.assign(pixels * element, 0);
    boost::random::minstd_rand engine(5678u);
    boost::random::uniform_int_distribution<int> value(-32768, 32767);
    for (size_t i = 0; i < pixels; ++i) {
        const quint16 v = quint16(qint16(value(engine)));
        std::memcpy(m_randomBytes.data() + i * element, &v, sizeof(v));
    }
    cl::array<cl::size_type, 3> origin{0, 0, 0};
    cl::array<cl::size_type, 3> region{m_width, m_height, 1};
    status = manager()->queue().enqueueWriteImage(m_random, CL_FALSE, origin, region, element * m_width, 0,
                                                  m_randomBytes.data());
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "SparkleMediaPlayer::initialiseOpenClMemory - failed to write input image (error %d)",
                           status);
        return false;
    }
    return true;
}

void SparkleMediaPlayer::cleanObjects()
{
    if (!m_randomBytes.empty())
        finishPendingWrites();
    m_randomBytes.clear();
    m_random = cl::Image2D();
}

const void* SparkleMediaPlayer::frameParams(const MediaPlayerFrameParams& frame, size_t& size)
{
    m_params = Params{};
    clForegroundAndBackgroundColours(m_init.baseColour, m_init.sparkColour, m_params.baseColour, m_params.sparkColour);
    m_params.active = m_init.active;
    m_params.t = phaseMs(frame.time, m_init.period);
    size = sizeof(m_params);
    return &m_params;
}

int SparkleMediaPlayer::frameKernel() const { return OpenClManager::SparkleKernel; }

// ---- Rainbow and Rainbow 2D ----

RainbowMediaPlayer::RainbowMediaPlayer(const RainbowMediaPlayerInitParams& params)
    : OpenClEffectPlayer("RainbowMediaPlayer")
    , m_init(params)
{
    m_width = params.width;
    m_height = params.height;
}

RainbowMediaPlayer::RainbowMediaPlayer(const Rainbow2DMediaPlayerInitParams& params)
    : OpenClEffectPlayer("Rainbow2DMediaPlayer")
    , m_twoD(true)
    , m_init2D(params)
{
    m_width = params.width;
    m_height = params.height;
}

std::map<double, RGBData> RainbowMediaPlayer::hueStops(const RGBData& start, bool reverseHue)
{
    float h = 0;
    float sat = 0;
    float intensity = 0;
    // Only a colour that gives red, green and blue sets the start of the circle.
    if (((start.componentWord >> 8) & 7) == 7)
        rgbToHsi(start.red / 255.0f, start.green / 255.0f, start.blue / 255.0f, h, sat, intensity);
    std::map<double, RGBData> stops;
    for (int k = 0; k <= 6; ++k) {
        const double x = k / 6.0;
        double hue = reverseHue ? 1.0 - (h + x) : h + x;
        hue -= std::floor(hue);
        float r = 0;
        float g = 0;
        float b = 0;
        hsiToRgb(float(hue), sat, intensity, r, g, b);
        auto channel = [](float v) { return quint8(std::clamp(int(v * 255.0f), 0, 255)); };
        stops[x] = RGBData(channel(r), channel(g), channel(b), 255, RGBData::CompleteColour);
    }
    return stops;
}

bool RainbowMediaPlayer::initialiseObjects()
{
    const quint32 period = m_twoD ? m_init2D.period : m_init.period;
    if (period == 0 || (!m_twoD && !(m_init.scale > 0.0f))) {
        OpenClTrace::trace(0, "%s::initPlayer - invalid period or scale", m_name);
        return false;
    }
    if (!m_colour.initialise())
        return false;
    if (m_twoD) {
        if (!createContourImage(m_input, m_init2D.contour.kind) || !m_gradient.initialise())
            return false;
        GradientInitParams gradient;
        gradient.width = m_width;
        gradient.height = m_height;
        gradient.reverse = m_init2D.contourForward ? 1 : 0;
        gradient.looping = 1;
        gradient.contour = m_init2D.contour;
        return m_gradient.queueGradient(m_input, gradient) &&
               m_colour.queueLookupInit(hueStops(m_init2D.startColour, false));
    }
    const cl_mem_flags flags = CL_MEM_READ_WRITE | CL_MEM_HOST_NO_ACCESS;
    cl_int status = CL_SUCCESS;
    m_input = cl::Image2D(manager()->context(), flags, manager()->greyscaleImageFormat(CL_FLOAT, flags), m_width,
                          m_height, 0, nullptr, &status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "%s::initialise - failed to create input image (error %d)", m_name, status);
        return false;
    }
    if (!m_offsetStyle.initialise())
        return false;
    OffsetStyleInitParams offsets;
    offsets.width = m_width;
    offsets.height = m_height;
    offsets.offsetStyle = qint32(m_init.offsetStyle);
    offsets.scale = m_init.scale;
    offsets.reverseDirection = m_init.reverseDirection ? 1 : 0;
    offsets.buddying = m_init.buddying;
    offsets.repeat = m_init.repeat;
    return m_offsetStyle.queueOffsetStyle(m_input, offsets) &&
           m_colour.queueLookupInit(hueStops(m_init.startColour, m_init.hueReverse));
}

void RainbowMediaPlayer::cleanObjects()
{
    m_offsetStyle.clean();
    m_gradient.clean();
    m_colour.clean();
    m_input = cl::Image2D();
}

bool RainbowMediaPlayer::queueFrame(const MediaPlayerFrameParams& frame)
{
    const quint32 period = m_twoD ? m_init2D.period : m_init.period;
    return m_colour.queueColour(m_input, m_common.outputImage, ColourFrameParams{m_width, m_height, phase(frame.time, period)},
                                &m_common.outputEvent);
}

// ---- Colour on colour ----

ColourOnColourMediaPlayer::ColourOnColourMediaPlayer(const ColourOnColourMediaPlayerInitParams& params)
    : OpenClEffectPlayer("ColourOnColourMediaPlayer")
    , m_init(params)
{
    m_width = params.width;
    m_height = params.height;
    // Pulse shapes outside the tables draw the half sine.
    switch (params.fx) {
    case 3:
        m_params.fxTable = 1;
        break;
    case 4:
        m_params.fxTable = 2;
        break;
    case 5:
        m_params.fxTable = 3;
        break;
    case 6:
        m_params.fxTable = 3;
        m_params.reverseFx = 1;
        break;
    default:
        m_params.fxTable = 0;
        break;
    }
}

bool ColourOnColourMediaPlayer::initialiseObjects()
{
    if (m_init.period == 0) {
        OpenClTrace::trace(0, "ColourOnColourMediaPlayer::initPlayer - zero period");
        return false;
    }
    if (!createParamBuffer() || !createContourImage(m_contour, m_init.contour.kind) || !m_gradient.initialise())
        return false;
    GradientInitParams gradient;
    gradient.width = m_width;
    gradient.height = m_height;
    gradient.offsetDegrees = m_init.offset;
    gradient.reverse = m_init.contourForward ? 1 : 0;
    gradient.looping = 1;
    gradient.contour = m_init.contour;
    return m_gradient.queueGradient(m_contour, gradient);
}

void ColourOnColourMediaPlayer::cleanObjects()
{
    m_gradient.clean();
    m_contour = cl::Image2D();
}

const void* ColourOnColourMediaPlayer::frameParams(const MediaPlayerFrameParams& frame, size_t& size)
{
    clForegroundAndBackgroundColours(m_init.backColour, m_init.frontColour, m_params.backColour, m_params.frontColour);
    m_params.active = m_init.active / 100.0f;
    m_params.invert = m_init.invert ? 1 : 0;
    m_params.t = phase(frame.time, m_init.period);
    size = sizeof(m_params);
    return &m_params;
}

int ColourOnColourMediaPlayer::frameKernel() const { return OpenClManager::ColourOnColourKernel; }

// ---- Fixed colour ----

FixedColourMediaPlayer::FixedColourMediaPlayer(const FixedColourMediaPlayerInitParams& params)
    : OpenClEffectPlayer("FixedColourMediaPlayer")
    , m_init(params)
{
    m_width = params.width;
    m_height = params.height;
    // Curves 1 to 5 pick tables 0 to 4; an unknown curve draws the sine.
    m_params.fxTable = params.fxTable >= 1 && params.fxTable <= 5 ? params.fxTable - 1 : 0;
}

bool FixedColourMediaPlayer::initialiseObjects()
{
    if (!pulse())
        return m_fill.initialise();
    if (m_init.period == 0) {
        OpenClTrace::trace(0, "FixedColourMediaPlayer::initPlayer - zero period");
        return false;
    }
    if (!m_offsetStyle.initialise() || !createParamBuffer())
        return false;
    const cl_mem_flags flags = CL_MEM_READ_WRITE | CL_MEM_HOST_NO_ACCESS;
    cl_int status = CL_SUCCESS;
    m_offsets = cl::Image2D(manager()->context(), flags, manager()->greyscaleImageFormat(CL_FLOAT, flags), m_width,
                            m_height, 0, nullptr, &status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "FixedColourMediaPlayer::initPlayer - failed to create offsets image (error %d)", status);
        return false;
    }
    m_params.activeFraction = 1.0f;
    if (m_init.offsetStyle == 2) {
        const quint32 gang = m_init.buddying ? m_init.buddying : 1u;
        const quint32 repeat =
            m_init.repeat >= 2 ? m_init.repeat : (quint32(m_width) * m_height + gang - 1) / gang;
        m_params.activeFraction = 1.0f / float(std::max(repeat, 1u));
    }
    OffsetStyleInitParams offsets;
    offsets.width = m_width;
    offsets.height = m_height;
    offsets.offsetStyle = qint32(m_init.offsetStyle);
    offsets.scale = 1.0f;
    offsets.reverseDirection = m_init.reverseDirection ? 1 : 0;
    offsets.buddying = m_init.buddying;
    offsets.repeat = m_init.repeat;
    return m_offsetStyle.queueOffsetStyle(m_offsets, offsets);
}

void FixedColourMediaPlayer::cleanObjects()
{
    m_fill.clean();
    m_offsetStyle.clean();
    m_offsets = cl::Image2D();
}

bool FixedColourMediaPlayer::queueFrame(const MediaPlayerFrameParams& frame)
{
    if (pulse())
        return OpenClEffectPlayer::queueFrame(frame);
    return m_fill.queueFillImage(m_common.outputImage, FillImageInitParams{m_width, m_height, m_init.colour},
                                 &m_common.outputEvent);
}

const void* FixedColourMediaPlayer::frameParams(const MediaPlayerFrameParams& frame, size_t& size)
{
    // A one-shot pulse stays at its end once it ran.
    m_params.t = m_init.offsetStyle == 3 && frame.time > 1 ? 1.0f : phase(frame.time, m_init.period);
    m_params.colour = opaque(m_init.colour);
    m_params.base = m_init.base;
    m_params.size = m_init.size;
    size = sizeof(m_params);
    return &m_params;
}

int FixedColourMediaPlayer::frameKernel() const { return OpenClManager::FixedColourKernel; }

// ---- Colour chase 2D ----

ColourChase2DMediaPlayer::ColourChase2DMediaPlayer(const ColourChase2DMediaPlayerInitParams& params)
    : OpenClEffectPlayer("ColourChase2DMediaPlayer")
    , m_init(params)
{
    m_width = params.width;
    m_height = params.height;
}

bool ColourChase2DMediaPlayer::initialiseObjects()
{
    if (m_init.period == 0 || m_init.colourOrder > 2) {
        OpenClTrace::trace(0, "ColourChase2DMediaPlayer::initPlayer - invalid period or colour order");
        return false;
    }
    if (!createParamBuffer())
        return false;
    if (m_init.colours.empty()) {
        OpenClTrace::trace(0, "ColourChase2DMediaPlayer::initPlayer - failed to create colour buffer (error %d)",
                           CL_INVALID_BUFFER_SIZE);
        return false;
    }
    cl_int status = CL_SUCCESS;
    m_colourBuffer = ::createParamBuffer(sizeof(cl_float4) * m_init.colours.size(), status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ColourChase2DMediaPlayer::initPlayer - failed to create colour buffer (error %d)", status);
        return false;
    }
    m_colours.clear();
    for (const RGBData& colour : m_init.colours)
        m_colours.push_back(opaque(colour));
    // Written once: the colours do not change between frames.
    status = manager()->queue().enqueueWriteBuffer(m_colourBuffer, CL_FALSE, 0, sizeof(cl_float4) * m_colours.size(),
                                                   m_colours.data());
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ColourChase2DMediaPlayer::initPlayer - failed to write colours (error %d)", status);
        return false;
    }
    if (!createContourImage(m_contour, m_init.contour.kind) || !m_gradient.initialise())
        return false;
    GradientInitParams gradient;
    gradient.width = m_width;
    gradient.height = m_height;
    gradient.offsetDegrees = m_init.offset;
    gradient.reverse = m_init.contourForward ? 1 : 0;
    gradient.looping = 1;
    gradient.contour = m_init.contour;
    return m_gradient.queueGradient(m_contour, gradient);
}

void ColourChase2DMediaPlayer::cleanObjects()
{
    m_gradient.clean();
    if (!m_colours.empty())
        finishPendingWrites();
    m_colours.clear();
    m_colourBuffer = cl::Buffer();
    m_contour = cl::Image2D();
}

const void* ColourChase2DMediaPlayer::frameParams(const MediaPlayerFrameParams& frame, size_t& size)
{
    m_params = Params{};
    m_params.steps = qint32(m_colours.size());
    m_params.colourOrder = qint32(m_init.colourOrder);
    m_params.fade = std::isfinite(m_init.fade) ? std::clamp(m_init.fade, 0.0f, 1.0f) : 0.0f;
    m_params.t = phase(frame.time, m_init.period);
    size = sizeof(m_params);
    return &m_params;
}

int ColourChase2DMediaPlayer::frameKernel() const { return OpenClManager::ColourChase2DKernel; }

// ---- Factory ----

std::unique_ptr<MediaPlayer> createOpenClEffectPlayer(const MediaPlayerInitParams& params)
{
    switch (params.type()) {
    case FixedColourMediaPlayerInitParams::TypeId:
        return std::make_unique<FixedColourMediaPlayer>(static_cast<const FixedColourMediaPlayerInitParams&>(params));
    case Burst2DMediaPlayerInitParams::TypeId:
        return std::make_unique<Burst2DMediaPlayer>(static_cast<const Burst2DMediaPlayerInitParams&>(params));
    case ColourChase2DMediaPlayerInitParams::TypeId:
        return std::make_unique<ColourChase2DMediaPlayer>(static_cast<const ColourChase2DMediaPlayerInitParams&>(params));
    case ColourOnColourMediaPlayerInitParams::TypeId:
        return std::make_unique<ColourOnColourMediaPlayer>(static_cast<const ColourOnColourMediaPlayerInitParams&>(params));
    case CrossfadeMediaPlayerInitParams::TypeId:
        return std::make_unique<CrossfadeMediaPlayer>(static_cast<const CrossfadeMediaPlayerInitParams&>(params));
    case GradientMediaPlayerInitParams::TypeId:
        return std::make_unique<GradientMediaPlayer>(static_cast<const GradientMediaPlayerInitParams&>(params));
    case ColourChaseMediaPlayerInitParams::TypeId:
        return std::make_unique<ColourChaseMediaPlayer>(static_cast<const ColourChaseMediaPlayerInitParams&>(params));
    case RandomColourMediaPlayerInitParams::TypeId:
        return std::make_unique<RandomColourMediaPlayer>(static_cast<const RandomColourMediaPlayerInitParams&>(params));
    case RainbowMediaPlayerInitParams::TypeId:
        return std::make_unique<RainbowMediaPlayer>(static_cast<const RainbowMediaPlayerInitParams&>(params));
    case Rainbow2DMediaPlayerInitParams::TypeId:
        return std::make_unique<RainbowMediaPlayer>(static_cast<const Rainbow2DMediaPlayerInitParams&>(params));
    case SparkleMediaPlayerInitParams::TypeId:
        return std::make_unique<SparkleMediaPlayer>(static_cast<const SparkleMediaPlayerInitParams&>(params));
    case StrobeMediaPlayerInitParams::TypeId:
        return std::make_unique<StrobeMediaPlayer>(static_cast<const StrobeMediaPlayerInitParams&>(params));
    case ParticleMediaPlayerInitParams::TypeId:
        return std::make_unique<ParticleMediaPlayer>(params);
    case PerlinNoiseMediaPlayerInitParams::TypeId:
        return std::make_unique<PerlinNoiseMediaPlayer>(static_cast<const PerlinNoiseMediaPlayerInitParams&>(params));
    case TilesMediaPlayerInitParams::TypeId:
        return std::make_unique<TilesMediaPlayer>(static_cast<const TilesMediaPlayerInitParams&>(params));
    case GradientMeshMediaPlayerInitParams::TypeId:
        return std::make_unique<GradientMeshMediaPlayer>(static_cast<const GradientMeshMediaPlayerInitParams&>(params));
    default:
        return nullptr;
    }
}
