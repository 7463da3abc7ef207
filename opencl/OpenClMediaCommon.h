#pragma once
// The building blocks of the effect players: the output-image holder, the colour pair of a blend,
// and the generators that each own a few device objects and enqueue one kernel on the manager's
// in-order queue (contours, per-pixel phase offsets, a stepped colour chase, a 256-entry colour
// lookup applied to a greyscale image, a solid fill). Host copies of everything written without
// blocking live in the generator objects until the next write of the same buffer or clean.

#include "opencl/OpenCl.h"

#include "model/RGBData.h"
#include "programming/ContourParameters.h"

#include <QtCore/QtGlobal>

#include <array>
#include <map>
#include <memory>
#include <vector>

// The output image of a player or media internals object. The compositor reads the image handle
// as the holder's first member.
struct OpenClMediaCommon {
    cl::Image2D outputImage;
    std::array<size_t, 3> region{0, 0, 0};
    cl::Event outputEvent;

    OpenClMediaCommon() = default;
    ~OpenClMediaCommon() { clean(); }
    OpenClMediaCommon(const OpenClMediaCommon&) = delete;
    OpenClMediaCommon& operator=(const OpenClMediaCommon&) = delete;

    // A BGRA 8-bit image, host-writable or not; the region is recorded even when creation fails.
    bool initialiseOutputImage(int width, int height, bool hostWritable);
    // Waits for the last write, then releases the image and the event.
    void clean();
    // No frame is offered until the next successful write.
    void invalidateOutput() { outputEvent = cl::Event(); }
    bool getImageRef(void*& out);
};

// Two colours as float4 (bytes / 255). A fully transparent end takes the other end's colour, so a
// blend towards it fades only in alpha, never towards black.
void clForegroundAndBackgroundColours(const RGBData& a, const RGBData& b, cl_float4& outA, cl_float4& outB);

// Kernel parameter records (device layout).
struct GradientParams {
    qint32 type = 0;
    qint32 angle = 0;
    qint32 curve = 0;
    float qx = 0;
    float qy = 0;
    float scale = 1;
    float diagonalWidth = 1;
    qint32 repeatStyle = 0;
    float repeatCount = 1;
    float offset = 0;
    qint32 reverse = 0;
    qint32 looping = 0;
    qint32 padding[4] = {0, 0, 0, 0};
};
static_assert(sizeof(GradientParams) == 64);

struct OffsetStyleParams {
    qint32 offsetStyle = 0;
    float scale = 1;
    qint32 reverseDirection = 0;
    quint16 buddying = 1;
    quint16 repeat = 1;
    quint8 padding[48] = {};
};
static_assert(sizeof(OffsetStyleParams) == 64);

struct ColourParams {
    float t = 0;
    quint8 padding[60] = {};
};
static_assert(sizeof(ColourParams) == 64);

struct ColourChaseParams {
    float t = 0;
    qint32 stepCount = 0;
    float fade = 0;
    qint32 reverseEffect = 0;
    quint8 padding[48] = {};
};
static_assert(sizeof(ColourChaseParams) == 64);

struct PerlinParams {
    quint16 ix = 0;
    quint16 iy = 0;
    quint16 xScale = 0;
    quint16 yScale = 0;
    quint16 depth = 0;
    quint16 padding[3] = {0, 0, 0};
    cl_float2 size{};
    float frequencies[16] = {};
    float amplitudes[16] = {};
    float t = 0;
    float tMax = 1;
    qint32 padding2[8] = {};
};
static_assert(sizeof(PerlinParams) == 192);

// Host records passed to the generators.
struct OffsetStyleInitParams {
    quint16 width = 0;
    quint16 height = 0;
    qint32 offsetStyle = 0; // 0 none, 1 spread, 2 chaser, 3 one shot, 4 chase once
    float scale = 1;
    quint8 reverseDirection = 0;
    quint16 buddying = 1;
    quint16 repeat = 1;
};

struct GradientInitParams {
    quint16 width = 0;
    quint16 height = 0;
    quint16 offsetDegrees = 0;
    quint8 reverse = 0;
    quint8 looping = 0;
    ContourParameters contour;
};

struct ColourFrameParams {
    quint16 width = 0;
    quint16 height = 0;
    float t = 0; // phase 0..1
};

struct FillImageInitParams {
    quint16 width = 0;
    quint16 height = 0;
    RGBData colour;
};

enum EffectDirection : int { EffectForward = 0, EffectReverse = 1, EffectBounce = 2 };

// Waits until the queue ran everything enqueued so far: host copies written without blocking
// may be freed after it.
void finishPendingWrites();
// Buffers the kernels read, the host writes and never reads back.
cl::Buffer createParamBuffer(size_t size, cl_int& status);
// A 2-D launch over (width, height) rounded up to multiples of 64; the completion event replaces
// *event on success.
cl_int launch2D(cl::Kernel& kernel, int width, int height, cl::Event* event);
// The largest Perlin depth (the octave arrays' size).
constexpr int MaxPerlinDepth = 16;

class OffsetStyleGenerator {
public:
    OffsetStyleGenerator() = default;
    ~OffsetStyleGenerator() { clean(); }
    OffsetStyleGenerator(const OffsetStyleGenerator&) = delete;
    OffsetStyleGenerator& operator=(const OffsetStyleGenerator&) = delete;
    bool initialise();
    void clean();
    bool queueOffsetStyle(const cl::Image2D& image, const OffsetStyleInitParams& params);

private:
    OffsetStyleParams m_params;
    cl::Buffer m_buffer;
};

class GradientGenerator {
public:
    GradientGenerator() = default;
    ~GradientGenerator() { clean(); }
    GradientGenerator(const GradientGenerator&) = delete;
    GradientGenerator& operator=(const GradientGenerator&) = delete;
    bool initialise();
    void clean();
    // A contour of any type; noise is written from the host (the image must be host-writable).
    bool queueGradient(const cl::Image2D& image, const GradientInitParams& params);
    // The record the last gradient launch wrote (for the players' checks and the tests).
    const GradientParams& gradientParams() const { return m_params; }

private:
    bool queueNoise(const cl::Image2D& image, const GradientInitParams& params);
    bool queuePerlin(const cl::Image2D& image, const GradientInitParams& params);

    std::vector<quint8> m_noiseLookup;
    GradientParams m_params;
    PerlinParams m_perlin;
    cl::Buffer m_buffer;
    cl::Buffer m_perlinBuffer;
};

class ColourChaseGenerator {
public:
    ColourChaseGenerator() = default;
    ~ColourChaseGenerator() { clean(); }
    ColourChaseGenerator(const ColourChaseGenerator&) = delete;
    ColourChaseGenerator& operator=(const ColourChaseGenerator&) = delete;
    bool initialise(const std::vector<RGBData>& colours, int direction, float fade);
    void clean();
    bool queueColour(const cl::Image2D& offsets, const cl::Image2D& output, const ColourFrameParams& params,
                     cl::Event* event = nullptr);
    const std::vector<cl_float4>& colourSteps() const { return m_steps; }

private:
    ColourChaseParams m_params;
    std::vector<cl_float4> m_steps;
    float m_fade = 0;
    cl::Buffer m_buffer;
    cl::Buffer m_stepsBuffer;
};

class ColourGenerator {
public:
    ColourGenerator() = default;
    ~ColourGenerator() { clean(); }
    ColourGenerator(const ColourGenerator&) = delete;
    ColourGenerator& operator=(const ColourGenerator&) = delete;
    using Stops = std::map<double, RGBData>;
    bool initialise();
    void clean();
    bool queueLookupInit(const Stops& stops);
    bool queueLookupInit(const std::vector<RGBData>& colours);
    bool queueColour(const cl::Image2D& input, const cl::Image2D& output, const ColourFrameParams& params,
                     cl::Event* event = nullptr);
    // The host table (256 entries), null before initialise.
    const cl_float4* colourLookup() const { return m_lookup ? m_lookup->data() : nullptr; }

private:
    bool writeLookup();

    ColourParams m_params;
    std::unique_ptr<std::array<cl_float4, 256>> m_lookup;
    cl::Buffer m_buffer;
    cl::Buffer m_lookupBuffer;
};

class FillImageGeneratorImpl {
public:
    virtual ~FillImageGeneratorImpl() = default;
    virtual bool initialiseImpl() = 0;
    virtual void cleanImpl() = 0;
    virtual bool queueFillImageImpl(const cl::Image2D& image, const FillImageInitParams& params, cl::Event* event) = 0;
};

class PortableFillImageGeneratorImpl : public FillImageGeneratorImpl {
public:
    ~PortableFillImageGeneratorImpl() override { cleanImpl(); }
    bool initialiseImpl() override;
    void cleanImpl() override;
    bool queueFillImageImpl(const cl::Image2D& image, const FillImageInitParams& params, cl::Event* event) override;

private:
    cl_float4 m_colour{};
    cl::Buffer m_buffer;
};

class FillImageGenerator {
public:
    FillImageGenerator();
    bool initialise() { return m_impl->initialiseImpl(); }
    void clean() { m_impl->cleanImpl(); }
    bool queueFillImage(const cl::Image2D& image, const FillImageInitParams& params, cl::Event* event = nullptr)
    {
        return m_impl->queueFillImageImpl(image, params, event);
    }

private:
    std::unique_ptr<FillImageGeneratorImpl> m_impl;
};
