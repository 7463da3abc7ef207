#pragma once
// The effect players of the library: each turns its init record into an output image per engine
// frame on the device. Records are checked when the player is initialised: a record the kernels
// could not render without dividing by zero or reading past a table gives state 2 (no frame).

#include "opencl/OpenClMediaCommon.h"

#include "playback/MediaPlayer.h"
#include "playback/MediaPlayerInitParams.h"

#include <memory>

// What the players share: the state, the output holder, one parameter buffer, the trace name and
// the live-object count of the manager.
class OpenClEffectPlayer : public MediaPlayer {
public:
    ~OpenClEffectPlayer() override;
    void initPlayer() override;
    void cleanPlayer() override;
    void generateFrame(const MediaPlayerFrameParams& frame) override;
    bool getImageRef(void*& image) override { return m_common.getImageRef(image); }

    // The phase of a period in frame-time units (ticks), and of one in milliseconds.
    static float phase(qint32 time, quint32 period);
    static float phaseMs(qint32 time, quint32 period);

protected:
    explicit OpenClEffectPlayer(const char* name);

    // The player's own objects and one-time launches; false ends initialisation with state 2.
    virtual bool initialiseObjects() = 0;
    virtual void cleanObjects() {}
    // Fills the parameter record of the frame; returns its bytes.
    virtual const void* frameParams(const MediaPlayerFrameParams& frame, size_t& size) = 0;
    // The frame kernel and its arguments after the parameter buffer (the output image last).
    virtual int frameKernel() const = 0;
    virtual std::vector<const cl::Memory*> frameInputs() const { return {}; }
    virtual bool launchesFrames() const { return true; }
    // Enqueues the frame; true when outputEvent holds its completion. The default writes the
    // record and launches frameKernel over the parameter buffer, the inputs and the output.
    virtual bool queueFrame(const MediaPlayerFrameParams& frame);

    bool createParamBuffer(size_t size = 64);
    // Writes a frame record (at most 192 bytes) to the parameter buffer without blocking. The host
    // copy is reused only once the queue has read the previous one.
    cl_int writeFrameRecord(const void* record, size_t size);
    bool createContourImage(cl::Image2D& image, int kind);
    quint16 width() const { return m_width; }
    quint16 height() const { return m_height; }

    const char* m_name;
    quint16 m_width = 0;
    quint16 m_height = 0;
    OpenClMediaCommon m_common;
    cl::Buffer m_paramBuffer;
    // Room for the largest frame record (the Perlin record).
    std::array<quint8, 192> m_frameBytes{};
    cl::Event m_frameWrite;
};

class StrobeMediaPlayer : public OpenClEffectPlayer {
public:
    explicit StrobeMediaPlayer(const StrobeMediaPlayerInitParams& params);

private:
    struct Params {
        cl_float4 colour;
        qint32 transparent;
        float active;
        float t;
        quint8 padding[36];
    };
    static_assert(sizeof(Params) == 64);
    bool initialiseObjects() override;
    const void* frameParams(const MediaPlayerFrameParams& frame, size_t& size) override;
    int frameKernel() const override;

    StrobeMediaPlayerInitParams m_init;
    Params m_params{};
};

class CrossfadeMediaPlayer : public OpenClEffectPlayer {
public:
    explicit CrossfadeMediaPlayer(const CrossfadeMediaPlayerInitParams& params);

private:
    struct Params {
        cl_float4 backColour;
        cl_float4 frontColour;
        float t;
        quint8 padding[28];
    };
    static_assert(sizeof(Params) == 64);
    bool initialiseObjects() override;
    const void* frameParams(const MediaPlayerFrameParams& frame, size_t& size) override;
    int frameKernel() const override;

    CrossfadeMediaPlayerInitParams m_init;
    Params m_params{};
};

class Burst2DMediaPlayer : public OpenClEffectPlayer {
public:
    explicit Burst2DMediaPlayer(const Burst2DMediaPlayerInitParams& params);
    float active() const { return m_params.active; }

private:
    struct Params {
        cl_float4 backColour;
        cl_float4 frontColour;
        qint32 fxTable;
        qint32 reverseFx;
        float active;
        float t;
        float pulseSpeed;
        float pulseWidth;
        float phaseShift;
        qint32 padding;
    };
    static_assert(sizeof(Params) == 64);
    bool initialiseObjects() override;
    void cleanObjects() override;
    const void* frameParams(const MediaPlayerFrameParams& frame, size_t& size) override;
    int frameKernel() const override;
    std::vector<const cl::Memory*> frameInputs() const override { return {&m_contour}; }

    Burst2DMediaPlayerInitParams m_init;
    GradientGenerator m_gradient;
    cl::Image2D m_contour;
    Params m_params{};
};

// A static picture: the contour coloured through the stops once; no launch per frame.
class GradientMediaPlayer : public OpenClEffectPlayer {
public:
    explicit GradientMediaPlayer(const GradientMediaPlayerInitParams& params);

private:
    bool initialiseObjects() override;
    void cleanObjects() override;
    const void* frameParams(const MediaPlayerFrameParams&, size_t& size) override
    {
        size = 0;
        return nullptr;
    }
    int frameKernel() const override { return -1; }
    bool launchesFrames() const override { return false; }

    GradientMediaPlayerInitParams m_init;
    GradientGenerator m_gradient;
    ColourGenerator m_colour;
    cl::Image2D m_contour;
};

// The player for a record, or null for a type without one.
std::unique_ptr<MediaPlayer> createOpenClEffectPlayer(const MediaPlayerInitParams& params);

// Colours stepped along the pixel order (offsets image) by the chase generator.
class ColourChaseMediaPlayer : public OpenClEffectPlayer {
public:
    explicit ColourChaseMediaPlayer(const ColourChaseMediaPlayerInitParams& params,
                                    const char* name = "ColourChaseMediaPlayer");

private:
    bool initialiseObjects() override;
    void cleanObjects() override;
    const void* frameParams(const MediaPlayerFrameParams&, size_t& size) override
    {
        size = 0;
        return nullptr;
    }
    int frameKernel() const override { return -1; }
    bool queueFrame(const MediaPlayerFrameParams& frame) override;

    ColourChaseMediaPlayerInitParams m_init;
    OffsetStyleGenerator m_offsetStyle;
    ColourChaseGenerator m_chase;
    cl::Image2D m_offsets;
};

// A colour chase over the colours the program chose; its record carries the chase record.
class RandomColourMediaPlayer : public ColourChaseMediaPlayer {
public:
    explicit RandomColourMediaPlayer(const RandomColourMediaPlayerInitParams& params);
};

// Every pixel sparkles once a cycle at its own fixed random moment.
class SparkleMediaPlayer : public OpenClEffectPlayer {
public:
    explicit SparkleMediaPlayer(const SparkleMediaPlayerInitParams& params);

private:
    struct Params {
        cl_float4 sparkColour;
        cl_float4 baseColour;
        float active;
        float t;
        quint8 padding[24];
    };
    static_assert(sizeof(Params) == 64);
    bool initialiseObjects() override;
    void cleanObjects() override;
    const void* frameParams(const MediaPlayerFrameParams& frame, size_t& size) override;
    int frameKernel() const override;
    std::vector<const cl::Memory*> frameInputs() const override { return {&m_random}; }

    SparkleMediaPlayerInitParams m_init;
    cl::Image2D m_random;
    std::vector<quint8> m_randomBytes;
    Params m_params{};
};

// A hue circle from the start colour, run along the pixel order (offsets) or along a contour.
class RainbowMediaPlayer : public OpenClEffectPlayer {
public:
    explicit RainbowMediaPlayer(const RainbowMediaPlayerInitParams& params);
    explicit RainbowMediaPlayer(const Rainbow2DMediaPlayerInitParams& params);
    // The seven stops of the hue circle from a start colour.
    static std::map<double, RGBData> hueStops(const RGBData& start, bool reverseHue);

private:
    bool initialiseObjects() override;
    void cleanObjects() override;
    const void* frameParams(const MediaPlayerFrameParams&, size_t& size) override
    {
        size = 0;
        return nullptr;
    }
    int frameKernel() const override { return -1; }
    bool queueFrame(const MediaPlayerFrameParams& frame) override;

    bool m_twoD = false;
    RainbowMediaPlayerInitParams m_init;
    Rainbow2DMediaPlayerInitParams m_init2D;
    OffsetStyleGenerator m_offsetStyle;
    GradientGenerator m_gradient;
    ColourGenerator m_colour;
    cl::Image2D m_input;
};

// Two colours mixed along a contour by a pulse table.
class ColourOnColourMediaPlayer : public OpenClEffectPlayer {
public:
    explicit ColourOnColourMediaPlayer(const ColourOnColourMediaPlayerInitParams& params);

private:
    struct Params {
        cl_float4 backColour;
        cl_float4 frontColour;
        qint32 fxTable;
        qint32 reverseFx;
        float active;
        qint32 invert;
        float t;
        qint32 padding[3];
    };
    static_assert(sizeof(Params) == 64);
    bool initialiseObjects() override;
    void cleanObjects() override;
    const void* frameParams(const MediaPlayerFrameParams& frame, size_t& size) override;
    int frameKernel() const override;
    std::vector<const cl::Memory*> frameInputs() const override { return {&m_contour}; }

    ColourOnColourMediaPlayerInitParams m_init;
    GradientGenerator m_gradient;
    cl::Image2D m_contour;
    Params m_params{};
};

// One colour: a plain fill, or its intensity pulsing along the pixel order.
class FixedColourMediaPlayer : public OpenClEffectPlayer {
public:
    explicit FixedColourMediaPlayer(const FixedColourMediaPlayerInitParams& params);

private:
    struct Params {
        cl_float4 colour;
        float t;
        qint32 base;
        qint32 size;
        qint32 fxTable;
        float activeFraction;
        qint32 padding[7];
    };
    static_assert(sizeof(Params) == 64);
    bool pulse() const { return m_init.fxTable != 0; }
    bool initialiseObjects() override;
    void cleanObjects() override;
    const void* frameParams(const MediaPlayerFrameParams& frame, size_t& size) override;
    int frameKernel() const override;
    std::vector<const cl::Memory*> frameInputs() const override { return {&m_offsets}; }
    bool queueFrame(const MediaPlayerFrameParams& frame) override;

    FixedColourMediaPlayerInitParams m_init;
    FillImageGenerator m_fill;
    OffsetStyleGenerator m_offsetStyle;
    cl::Image2D m_offsets;
    Params m_params{};
};

// Colours stepped along a contour.
class ColourChase2DMediaPlayer : public OpenClEffectPlayer {
public:
    explicit ColourChase2DMediaPlayer(const ColourChase2DMediaPlayerInitParams& params);

private:
    struct Params {
        qint32 steps;
        qint32 colourOrder;
        float fade;
        float t;
        qint32 padding[12];
    };
    static_assert(sizeof(Params) == 64);
    bool initialiseObjects() override;
    void cleanObjects() override;
    const void* frameParams(const MediaPlayerFrameParams& frame, size_t& size) override;
    int frameKernel() const override;
    std::vector<const cl::Memory*> frameInputs() const override { return {&m_colourBuffer, &m_contour}; }

    ColourChase2DMediaPlayerInitParams m_init;
    GradientGenerator m_gradient;
    cl::Image2D m_contour;
    cl::Buffer m_colourBuffer;
    std::vector<cl_float4> m_colours;
    Params m_params{};
};
