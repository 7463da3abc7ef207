#include "opencl/OpenClPatternPlayers.h"

#include "opencl/OpenClTrace.h"

#include <boost/random/uniform_int_distribution.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

OpenClManager* manager() { return OpenClManager::get(); }

cl_float4 opaque(const RGBData& c) { return cl_float4{{c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 1.0f}}; }

// The remainder of a frame time in a period, never negative.
quint32 timeInPeriod(qint32 time, quint32 period)
{
    const qint64 r = qint64(time) % qint64(period);
    return quint32(r < 0 ? r + period : r);
}

cl_int setArg(cl::Kernel& kernel, cl_uint index, const cl::Memory& memory)
{
    const cl_mem handle = memory();
    return ::clSetKernelArg(kernel(), index, sizeof(cl_mem), &handle);
}

// A read-only device buffer copied from a host array at creation.
template <class T>
cl::Buffer copiedBuffer(const std::vector<T>& values, cl_int& status)
{
    return cl::Buffer(manager()->context(), CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR | CL_MEM_HOST_NO_ACCESS,
                      sizeof(T) * values.size(), const_cast<T*>(values.data()), &status);
}

} // namespace

// ---- Perlin noise ----

PerlinNoiseMediaPlayer::PerlinNoiseMediaPlayer(const PerlinNoiseMediaPlayerInitParams& params)
    : OpenClEffectPlayer("PerlinNoiseMediaPlayer")
    , m_init(params)
{
    m_width = params.width;
    m_height = params.height;
}

bool PerlinNoiseMediaPlayer::initialiseObjects()
{
    // The kernel divides by tMax, and its octave tables hold sixteen entries.
    if (m_init.period == 0 || m_init.tMax == 0 || m_init.depth > MaxPerlinDepth) {
        OpenClTrace::trace(0, "PerlinNoiseMediaPlayer::initialise - invalid period, tMax or depth (%u, %u, %u)",
                           unsigned(m_init.period), unsigned(m_init.tMax), unsigned(m_init.depth));
        return false;
    }
    cl_int status = CL_SUCCESS;
    m_paramBuffer = ::createParamBuffer(sizeof(PerlinParams), status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "PerlinNoiseMediaPlayer::initialiseOpenClMemory - failed to create input param buffer (error %d)",
                           status);
        return false;
    }
    const cl_mem_flags flags = CL_MEM_READ_WRITE | CL_MEM_HOST_NO_ACCESS;
    m_noise = cl::Image2D(manager()->context(), flags, manager()->greyscaleImageFormat(CL_UNORM_INT8, flags), m_width,
                          m_height, 0, nullptr, &status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "PerlinNoiseMediaPlayer::initialise - failed to create input image (error %d)", status);
        return false;
    }
    return m_colour.initialise() && m_colour.queueLookupInit(m_init.stops);
}

void PerlinNoiseMediaPlayer::cleanObjects()
{
    m_colour.clean();
    m_noise = cl::Image2D();
}

const void* PerlinNoiseMediaPlayer::frameParams(const MediaPlayerFrameParams& frame, size_t& size)
{
    m_params = PerlinParams();
    // Seeded afresh every frame: the field stays put, only t moves.
    boost::random::minstd_rand engine(m_init.seed ? m_init.seed : 1u);
    boost::random::uniform_int_distribution<int> origin(0, 511);
    m_params.ix = quint16(origin(engine));
    m_params.iy = quint16(origin(engine));
    m_params.xScale = m_init.xScale;
    m_params.yScale = m_init.yScale;
    m_params.depth = m_init.depth;
    m_params.size = cl_float2{{float(m_width), float(m_height)}};
    for (int i = 0; i < int(m_init.depth) && i < MaxPerlinDepth; ++i) {
        m_params.frequencies[i] = std::ldexp(1.0f, i);
        m_params.amplitudes[i] = std::ldexp(1.0f, -i);
    }
    const float tMax = float(m_init.tMax);
    // A phase of a full turn or more starts where its remainder does.
    const float start = float(m_init.phase % 360) / 360.0f;
    float t = tMax * (start + float(timeInPeriod(frame.time, m_init.period)) / float(m_init.period));
    if (t > tMax)
        t -= tMax;
    m_params.t = t;
    m_params.tMax = tMax;
    size = sizeof(m_params);
    return &m_params;
}

bool PerlinNoiseMediaPlayer::queueFrame(const MediaPlayerFrameParams& frame)
{
    size_t size = 0;
    const void* record = frameParams(frame, size);
    cl_int status = writeFrameRecord(record, size);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "PerlinNoiseMediaPlayer::generateFrame - failed to write params (error %d)", status);
        return false;
    }
    cl::Kernel* kernel = manager()->getKernel(OpenClManager::PerlinNoiseKernel);
    if (!kernel) {
        OpenClTrace::trace(0, "PerlinNoiseMediaPlayer::generateFrame - failed to fetch kernel");
        return false;
    }
    const cl_int a0 = setArg(*kernel, 0, m_paramBuffer);
    const cl_int a1 = setArg(*kernel, 1, m_noise);
    if (a0 != CL_SUCCESS || a1 != CL_SUCCESS) {
        OpenClTrace::trace(0, "PerlinNoiseMediaPlayer::generateFrame - failed to set kernel args (1: %d, 2: %d)", a0, a1);
        return false;
    }
    status = launch2D(*kernel, m_width, m_height, nullptr);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "PerlinNoiseMediaPlayer::generateFrame - failed to enqueue kernel (error %d)", status);
        return false;
    }
    return m_colour.queueColour(m_noise, m_common.outputImage, ColourFrameParams{m_width, m_height, 0.0f},
                                &m_common.outputEvent);
}

// ---- Tiles ----

TilesMediaPlayer::TilesMediaPlayer(const TilesMediaPlayerInitParams& params)
    : OpenClEffectPlayer("TilesMediaPlayer")
    , m_init(params)
{
    m_width = params.width;
    m_height = params.height;
}

bool TilesMediaPlayer::validRecord() const
{
    const TilesMediaPlayerInitParams& r = m_init;
    if (r.period == 0 || r.sequenceCount == 0 || r.stepCount == 0 || r.tileWidth == 0 || r.tileHeight == 0 ||
        r.xTiles == 0 || r.yTiles == 0 || r.tileCount == 0)
        return false;
    // Unsplit tiles index the random numbers by their Cantor pairing, without reduction.
    const quint64 x = r.xTiles - 1u;
    const quint64 y = r.yTiles - 1u;
    const quint64 lastIndex = (x + y) * (x + y + 1) / 2 + y;
    if (lastIndex >= r.tileCount || r.randoms.size() < r.tileCount)
        return false;
    if (r.sequences.size() != r.sequenceCount)
        return false;
    return std::all_of(r.sequences.begin(), r.sequences.end(),
                       [&](const std::vector<RGBData>& s) { return s.size() == r.stepCount; });
}

bool TilesMediaPlayer::initialiseObjects()
{
    if (!validRecord()) {
        OpenClTrace::trace(0, "TilesMediaPlayer::initialise - invalid record (period, counts, tile sizes, sequences "
                              "or random numbers)");
        return false;
    }
    if (!createParamBuffer())
        return false;
    m_colours.clear();
    for (const std::vector<RGBData>& sequence : m_init.sequences)
        for (const RGBData& colour : sequence)
            m_colours.push_back(opaque(colour));
    m_randoms.assign(m_init.randoms.begin(), m_init.randoms.begin() + m_init.tileCount);
    cl_int status = CL_SUCCESS;
    m_colourBuffer = ::createParamBuffer(sizeof(cl_float4) * m_colours.size(), status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "TilesMediaPlayer::initialiseOpenClMemory - failed to create buffer of sequence colours (error %d)",
                           status);
        return false;
    }
    m_randomBuffer = ::createParamBuffer(sizeof(quint32) * m_randoms.size(), status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "TilesMediaPlayer::initialiseOpenClMemory - failed to create buffer of random numbers (error %d)",
                           status);
        return false;
    }
    status = manager()->queue().enqueueWriteBuffer(m_colourBuffer, CL_FALSE, 0, sizeof(cl_float4) * m_colours.size(),
                                                   m_colours.data());
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "TilesMediaPlayer::initialiseOpenClMemory - failed to write sequence colours (error %d)",
                           status);
        return false;
    }
    status = manager()->queue().enqueueWriteBuffer(m_randomBuffer, CL_FALSE, 0, sizeof(quint32) * m_randoms.size(),
                                                   m_randoms.data());
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "TilesMediaPlayer::initialiseOpenClMemory - failed to write random numbers (error %d)",
                           status);
        return false;
    }
    return true;
}

void TilesMediaPlayer::cleanObjects()
{
    if (!m_colours.empty() || !m_randoms.empty())
        finishPendingWrites();
    m_colours.clear();
    m_randoms.clear();
    m_colourBuffer = cl::Buffer();
    m_randomBuffer = cl::Buffer();
}

const void* TilesMediaPlayer::frameParams(const MediaPlayerFrameParams& frame, size_t& size)
{
    m_params = Params{};
    m_params.sequenceCount = m_init.sequenceCount;
    m_params.stepCount = m_init.stepCount;
    m_params.tileWidth = m_init.tileWidth;
    m_params.tileHeight = m_init.tileHeight;
    m_params.xTiles = m_init.xTiles;
    m_params.yTiles = m_init.yTiles;
    m_params.tileCount = m_init.tileCount;
    m_params.splitCount = m_init.splitCount;
    // A fade beyond the whole step (or NaN) would divide the blend by nothing sensible.
    m_params.fade = std::isfinite(m_init.fade) ? std::clamp(m_init.fade, 0.0f, 1.0f) : 0.0f;
    m_params.t = phase(frame.time, m_init.period);
    size = sizeof(m_params);
    return &m_params;
}

// ---- Gradient mesh ----

GradientMeshMediaPlayer::GradientMeshMediaPlayer(const GradientMeshMediaPlayerInitParams& params)
    : OpenClEffectPlayer("GradientMeshMediaPlayer")
    , m_init(params)
{
    m_width = params.width;
    m_height = params.height;
    // Beyond these ranges stops would leave their slots (and cross) and weights turn negative.
    m_jitter = std::isfinite(params.stopJitter) ? std::clamp(params.stopJitter, 0.0f, 1.0f) : 0.0f;
    m_weight = std::isfinite(params.weight) ? std::clamp(params.weight, 0.0f, 1.0f) : 0.0f;
}

RGBData GradientMeshMediaPlayer::mixColours(const RGBData& a, const RGBData& b, double f)
{
    auto channel = [f](quint8 x, quint8 y) { return quint8(std::min(255, int(x) + int((int(y) - int(x)) * f))); };
    return RGBData(channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue), 255,
                   RGBData::CompleteColour);
}

RGBData GradientMeshMediaPlayer::generateRandomColour()
{
    const std::vector<RGBData>& colours = m_init.colours;
    const double a = draw();
    const size_t n = colours.size();
    if (m_init.blendColours) {
        if (n == 1)
            return colours.front();
        const double x = double(n - 1) * a;
        const size_t c = std::min(size_t(x), n - 2);
        return mixColours(colours[c], colours[c + 1], x - double(c));
    }
    return colours[std::min(size_t(double(n) * a), n - 1)];
}

std::vector<std::pair<float, RGBData>> GradientMeshMediaPlayer::generateGradient()
{
    std::vector<std::pair<float, RGBData>> stops;
    const RGBData ends = generateRandomColour();
    stops.emplace_back(0.0f, ends);
    const quint32 count = m_init.extraStops;
    const double spacing = double(m_jitter) * 0.9 / double(count + 1);
    for (quint32 i = 1; i <= count; ++i) {
        const double position = (draw() - 0.5) * spacing + double(i) / double(count + 1);
        stops.emplace_back(float(position), generateRandomColour());
    }
    stops.emplace_back(1.0f, ends);
    // Stops that meet are nudged apart rather than dropped, so that every point keeps the same
    // number of stops (the kernel finds a point's stops by that count).
    std::stable_sort(stops.begin() + 1, stops.end() - 1,
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i + 1 < stops.size(); ++i)
        if (!(stops[i].first > stops[i - 1].first))
            stops[i].first = std::nextafter(stops[i - 1].first, 1.0f);
    m_stopCount = quint32(stops.size());
    return stops;
}

float GradientMeshMediaPlayer::generateWeight()
{
    const double w = double(m_weight) * 0.7;
    const double d = draw();
    return float(m_init.dynamicWeights ? w : d * w + (1.0 - w));
}

float GradientMeshMediaPlayer::generateWeightOffset() { return float(draw()); }

GradientMeshMediaPlayer::MeshPoint GradientMeshMediaPlayer::generateMeshPoint()
{
    MeshPoint point;
    point.gradient = generateGradient();
    point.weight = generateWeight();
    point.weightOffset = generateWeightOffset();
    return point;
}

void GradientMeshMediaPlayer::generateMeshPoints()
{
    m_engine.seed(m_init.seed ? m_init.seed : 1u);
    m_uniform.reset();
    m_mesh.clear();
    m_mesh.reserve(size_t(m_init.xCount) * m_init.yCount);
    for (quint32 row = 0; row < m_init.yCount; ++row)
        for (quint32 column = 0; column < m_init.xCount; ++column)
            m_mesh.push_back(generateMeshPoint());
}

bool GradientMeshMediaPlayer::generateMesh()
{
    generateMeshPoints();
    std::vector<cl_float4> colours;
    std::vector<float> positions;
    std::vector<float> weights;
    std::vector<float> offsets;
    for (const MeshPoint& point : m_mesh) {
        for (const auto& [position, colour] : point.gradient) {
            colours.push_back(cl_float4{{colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f,
                                         colour.alpha / 255.0f}});
            positions.push_back(position);
        }
        weights.push_back(point.weight);
        offsets.push_back(point.weightOffset);
    }
    cl_int status = CL_SUCCESS;
    m_colourBuffer = copiedBuffer(colours, status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "GradientMeshMediaPlayer::initPlayer - failed to create mesh point gradient colours buffer (error %d)",
                           status);
        return false;
    }
    m_positionBuffer = copiedBuffer(positions, status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "GradientMeshMediaPlayer::initPlayer - failed to create mesh point gradient positions buffer (error %d)",
                           status);
        return false;
    }
    m_weightBuffer = copiedBuffer(weights, status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "GradientMeshMediaPlayer::initPlayer - failed to create mesh point weights buffer (error %d)",
                           status);
        return false;
    }
    m_offsetBuffer = copiedBuffer(offsets, status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "GradientMeshMediaPlayer::initPlayer - failed to create mesh point weight offsets buffer (error %d)",
                           status);
        return false;
    }
    return true;
}

bool GradientMeshMediaPlayer::initialiseObjects()
{
    // The kernel reads the next point across and down, and every stop needs a palette colour.
    const size_t stops = size_t(m_init.xCount) * m_init.yCount * (size_t(m_init.extraStops) + 2);
    if (m_init.period == 0 || m_init.xCount < 2 || m_init.yCount < 2 || m_init.colours.empty() || stops > MaxMeshStops) {
        OpenClTrace::trace(0, "GradientMeshMediaPlayer::initPlayer - invalid record (period %u, mesh %u x %u, %u "
                              "colours, %u stops)",
                           unsigned(m_init.period), unsigned(m_init.xCount), unsigned(m_init.yCount),
                           unsigned(m_init.colours.size()), unsigned(m_init.extraStops));
        return false;
    }
    cl_int status = CL_SUCCESS;
    m_paramBuffer = ::createParamBuffer(64, status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "GradientMeshMediaPlayer::initPlayer - failed to create input param buffer (error %d) ",
                           status);
        return false;
    }
    return generateMesh();
}

void GradientMeshMediaPlayer::cleanObjects()
{
    m_colourBuffer = cl::Buffer();
    m_positionBuffer = cl::Buffer();
    m_weightBuffer = cl::Buffer();
    m_offsetBuffer = cl::Buffer();
}

const void* GradientMeshMediaPlayer::frameParams(const MediaPlayerFrameParams& frame, size_t& size)
{
    m_params = Params{};
    m_params.t = float(timeInPeriod(frame.time, m_init.period)) / float(m_init.period);
    m_params.xCount = m_init.xCount;
    m_params.yCount = m_init.yCount;
    m_params.dynamicWeights = m_init.dynamicWeights ? 1 : 0;
    m_params.dynamicWeightRate = float(m_init.dynamicWeightRate);
    m_params.gradientStopCount = m_stopCount;
    size = sizeof(m_params);
    return &m_params;
}
