#pragma once
// The particle player: a pool of random records made once from the seed, a window of it copied
// to the device every frame, where each visible particle is worked out from its age alone and
// drawn as a sprite. Frames depend only on the record and the frame time.

#include "opencl/OpenClEffectPlayers.h"
#include "opencl/OpenClManager.h"

#include <array>
#include <cstddef>

class ParticleMediaPlayer : public OpenClEffectPlayer {
public:
    using ParticleInit = std::array<float, 7>;
    // Limits that keep the pool, the device buffers and the per-particle integration bounded.
    static constexpr quint32 MaxVisibleParticles = 10000;
    static constexpr quint32 MaxPoolSize = 1u << 20;
    static constexpr quint32 MaxParticleLifetime = 120000; // ms

    ParticleMediaPlayer();
    explicit ParticleMediaPlayer(const MediaPlayerInitParams& params);
    void initialise(const ParticleMediaPlayerInitParams& params);

    void createParticles();
    void copyCurrentParticles(unsigned first);

    quint32 poolSize() const { return m_poolSize; }
    quint32 visibleParticles() const { return m_sys.numParticles; }
    const std::vector<ParticleInit>& pool() const { return m_pool; }
    const std::vector<ParticleInit>& currentParticles() const { return m_current; }
    // The window of the last frame: its first pool record and the fraction of a birth interval.
    unsigned windowStart() const { return m_windowStart; }
    float lifeOffset() const { return m_params.lifeOffset; }

private:
    struct Params {
        float halfRenderTargetWidth;
        float halfRenderTargetHeight;
        float renderScaleFactor;
        quint32 renderParticleSize;
        cl_float4 backgroundColour;
        cl_float4 startColour;
        cl_float4 endColour;
        quint32 particleLifetime;
        quint32 numParticles;
        quint32 opacityPath;
        float opacityPathArg;
        float minOpacity;
        float maxOpacity;
        float birthSize;
        float deathSize;
        float sizeVariation;
        quint8 additiveColour;
        quint8 padding[3];
        cl_float2 emitterPosition;
        cl_float2 emitterRadius;
        float velocity;
        float velocityVariance;
        float direction;
        float directionVariance;
        cl_float2 gravity;
        float resistance;
        float radialAccel;
        float radialAccelVariance;
        float tangentialAccel;
        float tangentialAccelVariance;
        float lifeOffset;
        qint32 padding2[6];
    };
    static_assert(sizeof(Params) == 192);
    static_assert(offsetof(Params, emitterPosition) == 104 && offsetof(Params, lifeOffset) == 164);

    bool validRecord() const;
    bool initialiseObjects() override;
    void cleanObjects() override;
    const void* frameParams(const MediaPlayerFrameParams& frame, size_t& size) override;
    int frameKernel() const override { return OpenClManager::ParticlesKernel; }
    bool queueFrame(const MediaPlayerFrameParams& frame) override;

    ParticleSystem::SysParams m_sys;
    quint32 m_poolSize = 0;
    std::vector<ParticleInit> m_pool;
    std::vector<ParticleInit> m_current;
    unsigned m_windowStart = 0;
    Params m_params{};
    cl::Buffer m_initBuffer;
    cl::Buffer m_liveBuffer;
    cl::Image2D m_texture;
};
