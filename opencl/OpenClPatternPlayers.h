#pragma once
// The pattern players: moving Perlin noise coloured through a gradient, random tiles stepping
// through colour sequences, and a mesh of looping gradients blended across the image. Like the
// other effect players, each checks its record at initialisation and gives state 2 for a record
// its kernel could not draw safely.

#include "opencl/OpenClEffectPlayers.h"
#include "opencl/OpenClManager.h"

#include <boost/random/linear_congruential.hpp>
#include <boost/random/uniform_real_distribution.hpp>

class PerlinNoiseMediaPlayer : public OpenClEffectPlayer {
public:
    explicit PerlinNoiseMediaPlayer(const PerlinNoiseMediaPlayerInitParams& params);
    // The record of the last frame (for the tests).
    const PerlinParams& perlinParams() const { return m_params; }

private:
    bool initialiseObjects() override;
    void cleanObjects() override;
    const void* frameParams(const MediaPlayerFrameParams& frame, size_t& size) override;
    int frameKernel() const override { return OpenClManager::PerlinNoiseKernel; }
    bool queueFrame(const MediaPlayerFrameParams& frame) override;

    PerlinNoiseMediaPlayerInitParams m_init;
    ColourGenerator m_colour;
    cl::Image2D m_noise;
    PerlinParams m_params;
};

class TilesMediaPlayer : public OpenClEffectPlayer {
public:
    explicit TilesMediaPlayer(const TilesMediaPlayerInitParams& params);

private:
    struct Params {
        quint8 sequenceCount;
        quint8 stepCount;
        quint8 tileWidth;
        quint8 tileHeight;
        quint16 xTiles;
        quint16 yTiles;
        quint16 tileCount;
        quint8 splitCount;
        quint8 padding;
        float fade;
        float t;
        qint32 padding2[11];
    };
    static_assert(sizeof(Params) == 64);
    bool validRecord() const;
    bool initialiseObjects() override;
    void cleanObjects() override;
    const void* frameParams(const MediaPlayerFrameParams& frame, size_t& size) override;
    int frameKernel() const override { return OpenClManager::TilesKernel; }
    std::vector<const cl::Memory*> frameInputs() const override { return {&m_colourBuffer, &m_randomBuffer}; }

    TilesMediaPlayerInitParams m_init;
    cl::Buffer m_colourBuffer;
    cl::Buffer m_randomBuffer;
    std::vector<cl_float4> m_colours;
    std::vector<quint32> m_randoms;
    Params m_params{};
};

class GradientMeshMediaPlayer : public OpenClEffectPlayer {
public:
    struct MeshPoint {
        // Stops in position order; the first and the last (0 and 1) share one colour.
        std::vector<std::pair<float, RGBData>> gradient;
        float weight = 1.0f;
        float weightOffset = 0.0f;
    };
    // The largest number of stops the mesh may hold in all (16 + 4 + 8 bytes each on the device).
    static constexpr size_t MaxMeshStops = size_t(1) << 20;

    explicit GradientMeshMediaPlayer(const GradientMeshMediaPlayerInitParams& params);
    const std::vector<MeshPoint>& mesh() const { return m_mesh; }
    // Red, green and blue moved by f of the way from a to b (whole steps), alpha 255.
    static RGBData mixColours(const RGBData& a, const RGBData& b, double f);

private:
    struct Params {
        float t;
        quint32 xCount;
        quint32 yCount;
        qint32 dynamicWeights;
        float dynamicWeightRate;
        quint32 gradientStopCount;
        qint32 padding[10];
    };
    static_assert(sizeof(Params) == 64);
    bool initialiseObjects() override;
    void cleanObjects() override;
    const void* frameParams(const MediaPlayerFrameParams& frame, size_t& size) override;
    int frameKernel() const override { return OpenClManager::GradientMeshKernel; }
    std::vector<const cl::Memory*> frameInputs() const override
    {
        return {&m_colourBuffer, &m_positionBuffer, &m_weightBuffer, &m_offsetBuffer};
    }

    bool generateMesh();
    void generateMeshPoints();
    MeshPoint generateMeshPoint();
    std::vector<std::pair<float, RGBData>> generateGradient();
    float generateWeight();
    float generateWeightOffset();
    RGBData generateRandomColour();
    double draw() { return m_uniform(m_engine); }

    GradientMeshMediaPlayerInitParams m_init;
    float m_jitter = 0.0f;
    float m_weight = 0.0f;
    std::vector<MeshPoint> m_mesh;
    boost::random::minstd_rand m_engine;
    boost::random::uniform_real_distribution<double> m_uniform{0.0, 1.0};
    quint32 m_stopCount = 0;
    cl::Buffer m_colourBuffer;
    cl::Buffer m_positionBuffer;
    cl::Buffer m_weightBuffer;
    cl::Buffer m_offsetBuffer;
    Params m_params{};
};
