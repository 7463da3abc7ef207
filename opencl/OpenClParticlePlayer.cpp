#include "opencl/OpenClParticlePlayer.h"

#include "opencl/OpenClTrace.h"

#include <boost/random/linear_congruential.hpp>
#include <boost/random/uniform_real_distribution.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

OpenClManager* manager() { return OpenClManager::get(); }

cl_int setArg(cl::Kernel& kernel, cl_uint index, const cl::Memory& memory)
{
    const cl_mem handle = memory();
    return ::clSetKernelArg(kernel(), index, sizeof(cl_mem), &handle);
}

// A tint colour, or one marked unset (x far above 1) when it does not give red, green and blue.
cl_float4 tint(const RGBData& c)
{
    if (((c.componentWord >> 8) & 0x1f) == 0x1f)
        return cl_float4{{c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 0.0f}};
    return cl_float4{{std::numeric_limits<float>::max(), 0.0f, 0.0f, 0.0f}};
}

size_t roundUp64(size_t bytes) { return (bytes + 63) / 64 * 64; }

} // namespace

ParticleMediaPlayer::ParticleMediaPlayer()
    : OpenClEffectPlayer("ParticleMediaPlayer")
{
    createParticles();
}

ParticleMediaPlayer::ParticleMediaPlayer(const MediaPlayerInitParams& params)
    : OpenClEffectPlayer("ParticleMediaPlayer")
{
    m_width = params.width;
    m_height = params.height;
    if (params.type() == ParticleMediaPlayerInitParams::TypeId)
        m_sys = static_cast<const ParticleMediaPlayerInitParams&>(params).sysParams;
    createParticles();
}

void ParticleMediaPlayer::initialise(const ParticleMediaPlayerInitParams& params)
{
    m_width = params.width;
    m_height = params.height;
    m_sys = params.sysParams;
    createParticles();
}

void ParticleMediaPlayer::createParticles()
{
    // Computed in 64 bits: the 32-bit product of a long cycle and many particles would wrap.
    const quint64 pool = m_sys.particleLifetime
                             ? quint64(m_sys.cycleDuration) * m_sys.numParticles / m_sys.particleLifetime
                             : 0;
    m_pool.clear();
    m_current.clear();
    m_poolSize = 0;
    // A pool beyond the limits is not made: initialisation then fails.
    if (pool > MaxPoolSize || m_sys.numParticles > MaxVisibleParticles)
        return;
    m_poolSize = quint32(pool);
    m_sys.numParticles = std::min(m_sys.numParticles, m_poolSize);
    boost::random::minstd_rand engine(m_sys.seed ? m_sys.seed : 1u);
    boost::random::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    m_pool.resize(m_poolSize);
    for (ParticleInit& record : m_pool)
        for (float& r : record)
            r = uniform(engine);
    m_current.resize(m_sys.numParticles);
}

void ParticleMediaPlayer::copyCurrentParticles(unsigned first)
{
    if (m_pool.empty())
        return;
    for (size_t i = 0; i < m_current.size(); ++i)
        m_current[i] = m_pool[(size_t(first) + i) % m_pool.size()];
}

bool ParticleMediaPlayer::validRecord() const
{
    const ParticleSystem::SysParams& s = m_sys;
    if (s.particleLifetime == 0 || s.particleLifetime > MaxParticleLifetime || m_poolSize == 0 || s.numParticles == 0)
        return false;
    if (!std::isfinite(s.renderScaleFactor) || s.renderScaleFactor == 0.0f)
        return false;
    // The oscillation's period in 1/65536 of a life must be at least one step and fit 32 bits.
    if (s.opacityPath == ParticleSystem::OscillateSine &&
        !(s.opacityPathArg >= 1.0f / 65536.0f && s.opacityPathArg < 65536.0f))
        return false;
    const Image& t = s.texture;
    return !t.isNull() && (t.format() == Image::FormatArgb32 || t.format() == Image::FormatRgb32) && t.bits() &&
           t.bytesPerLine() >= t.width() * 4;
}

bool ParticleMediaPlayer::initialiseObjects()
{
    if (!validRecord()) {
        OpenClTrace::trace(0, "ParticleMediaPlayer::initialise - invalid record (lifetime %u, %u particles, pool %u, "
                              "opacity path %u, texture %d x %d)",
                           unsigned(m_sys.particleLifetime), unsigned(m_sys.numParticles), unsigned(m_poolSize),
                           unsigned(m_sys.opacityPath), m_sys.texture.width(), m_sys.texture.height());
        return false;
    }
    if (!createParamBuffer(sizeof(Params)))
        return false;
    cl_int status = CL_SUCCESS;
    m_initBuffer = ::createParamBuffer(roundUp64(sizeof(ParticleInit) * m_sys.numParticles), status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ParticleMediaPlayer::initialiseOpenClMemory - failed to create buffer of particle initialisers (error %d)",
                           status);
        return false;
    }
    m_liveBuffer = cl::Buffer(manager()->context(), CL_MEM_READ_WRITE | CL_MEM_HOST_NO_ACCESS,
                              roundUp64(24 * size_t(m_sys.numParticles)), nullptr, &status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ParticleMediaPlayer::initialiseOpenClMemory - failed to create buffer of live particles (error %d)",
                           status);
        return false;
    }
    const cl_mem_flags flags = CL_MEM_READ_ONLY | CL_MEM_HOST_WRITE_ONLY | CL_MEM_ALLOC_HOST_PTR;
    const Image& sprite = m_sys.texture;
    m_texture = cl::Image2D(manager()->context(), flags, cl::ImageFormat(CL_BGRA, CL_UNORM_INT8), size_t(sprite.width()),
                            size_t(sprite.height()), 0, nullptr, &status);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ParticleMediaPlayer::initialiseOpenClMemory - failed to create texture image (error %d)",
                           status);
        return false;
    }
    // The sprite does not change while the player lives: written once, waiting for the copy.
    cl::array<cl::size_type, 3> origin{0, 0, 0};
    cl::array<cl::size_type, 3> region{size_t(sprite.width()), size_t(sprite.height()), 1};
    status = manager()->queue().enqueueWriteImage(m_texture, CL_TRUE, origin, region, size_t(sprite.bytesPerLine()), 0,
                                                  sprite.bits());
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ParticleMediaPlayer::generateFrame - failed to write image (error %d)", status);
        return false;
    }
    return true;
}

void ParticleMediaPlayer::cleanObjects()
{
    m_initBuffer = cl::Buffer();
    m_liveBuffer = cl::Buffer();
    m_texture = cl::Image2D();
}

const void* ParticleMediaPlayer::frameParams(const MediaPlayerFrameParams& frame, size_t& size)
{
    const ParticleSystem::SysParams& s = m_sys;
    // The position in the pool, in particles born since the cycle began.
    double c = 0.0;
    if (s.cycleDuration) {
        const qint64 ms = qint64(frame.time) * 10 % qint64(s.cycleDuration);
        const quint64 inCycle = quint64(ms < 0 ? ms + s.cycleDuration : ms);
        c = double(float(inCycle * m_poolSize)) / double(s.cycleDuration);
    }
    const double start = std::floor(c);
    m_windowStart = unsigned(start);
    copyCurrentParticles(m_windowStart);

    Params& p = m_params;
    p = Params{};
    p.halfRenderTargetWidth = m_width / 2.0f;
    p.halfRenderTargetHeight = m_height / 2.0f;
    p.renderScaleFactor = s.renderScaleFactor;
    p.renderParticleSize = quint32(s.texture.width());
    const RGBData& bg = s.backgroundColour;
    p.backgroundColour = cl_float4{{bg.red / 255.0f, bg.green / 255.0f, bg.blue / 255.0f, bg.alpha / 255.0f}};
    p.startColour = tint(s.startColour);
    p.endColour = tint(s.endColour);
    p.particleLifetime = s.particleLifetime;
    p.numParticles = s.numParticles;
    p.opacityPath = s.opacityPath;
    p.opacityPathArg = s.opacityPathArg;
    p.minOpacity = s.minOpacity;
    p.maxOpacity = s.maxOpacity;
    p.birthSize = s.birthSize;
    p.deathSize = s.deathSize;
    p.sizeVariation = s.sizeVariation;
    p.additiveColour = s.additiveColour ? 1 : 0;
    p.emitterPosition = cl_float2{{float(s.emitterPosition.x()), float(s.emitterPosition.y())}};
    p.emitterRadius = cl_float2{{float(s.emitterRadius.x()), float(s.emitterRadius.y())}};
    p.velocity = s.velocity;
    p.velocityVariance = s.velocityVariance;
    p.direction = s.direction;
    p.directionVariance = s.directionVariance;
    p.gravity = cl_float2{{float(s.gravity.x()), float(s.gravity.y())}};
    p.resistance = s.resistance;
    p.radialAccel = s.radialAccel;
    p.radialAccelVariance = s.radialAccelVariance;
    p.tangentialAccel = s.tangentialAccel;
    p.tangentialAccelVariance = s.tangentialAccelVariance;
    p.lifeOffset = float(c - start);
    size = sizeof(p);
    return &p;
}

bool ParticleMediaPlayer::queueFrame(const MediaPlayerFrameParams& frame)
{
    size_t size = 0;
    const void* record = frameParams(frame, size);
    const cl::CommandQueue& queue = manager()->queue();
    cl_int status = writeFrameRecord(record, size);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ParticleMediaPlayer::generateFrame - failed to write particle params (error %d)", status);
        return false;
    }
    // Blocking: the next frame refills the host window.
    status = queue.enqueueWriteBuffer(m_initBuffer, CL_TRUE, 0, sizeof(ParticleInit) * m_current.size(), m_current.data());
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ParticleMediaPlayer::generateFrame - failed to write particle initialisers (error %d)",
                           status);
        return false;
    }
    cl::Kernel* particles = manager()->getKernel(OpenClManager::ParticlesKernel);
    cl::Kernel* render = manager()->getKernel(OpenClManager::RenderParticlesKernel);
    if (!particles || !render) {
        OpenClTrace::trace(0, "ParticleMediaPlayer::generateFrame - failed to fetch Particles kernel");
        return false;
    }
    const cl_int a0 = setArg(*particles, 0, m_paramBuffer);
    const cl_int a1 = setArg(*particles, 1, m_initBuffer);
    const cl_int a2 = setArg(*particles, 2, m_liveBuffer);
    if (a0 != CL_SUCCESS || a1 != CL_SUCCESS || a2 != CL_SUCCESS) {
        OpenClTrace::trace(0, "ParticleMediaPlayer::generateFrame - failed to set particles kernel args (1: %d, 2: %d, 3: %d)",
                           a0, a1, a2);
        return false;
    }
    status = queue.enqueueNDRangeKernel(*particles, cl::NullRange, cl::NDRange(roundUp64(m_sys.numParticles)),
                                        cl::NullRange);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ParticleMediaPlayer::generateFrame - failed to enqueue particles kernel (error %d)", status);
        return false;
    }
    const cl_int b0 = setArg(*render, 0, m_paramBuffer);
    const cl_int b1 = setArg(*render, 1, m_liveBuffer);
    const cl_int b2 = setArg(*render, 2, m_texture);
    const cl_int b3 = setArg(*render, 3, m_common.outputImage);
    if (b0 != CL_SUCCESS || b1 != CL_SUCCESS || b2 != CL_SUCCESS || b3 != CL_SUCCESS) {
        OpenClTrace::trace(0, "ParticleMediaPlayer::generateFrame - failed to set render kernel args (1: %d, 2: %d, 3: %d, 4: %d)",
                           b0, b1, b2, b3);
        return false;
    }
    cl::Event done;
    status = launch2D(*render, m_width, m_height, &done);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "ParticleMediaPlayer::generateFrame - failed to enqueue render kernel (error %d)", status);
        return false;
    }
    m_common.outputEvent = done;
    return true;
}
