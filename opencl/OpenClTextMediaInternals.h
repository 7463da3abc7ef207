#pragma once
// The device half of the program's text players: the coverage bitmap that the program renders
// from a text slot goes to the device once per change; each frame the dynamic_text kernel scrolls
// it through the output window, aligns, turns, flips, mirrors, fades its edges and colours it.

#include "opencl/OpenClMediaCommon.h"

#include "playback/MediaPlayer.h"

#include <vector>

// The kernel's parameter record (device layout).
struct DynamicTextParams {
    qint32 bufferWidth = 0;
    qint32 bufferHeight = 0;
    float t = 0;
    qint32 fillBackground = 0; // not used by the kernel
    cl_float4 backgroundColour{};
    cl_float4 textColour{};
    quint8 scroll = 4; // 0 left, 1 right, 2 down, 3 up, 4 static
    quint8 seamless = 0;
    quint8 alignment = 0; // 0 left, 1 centre, 2 right
    quint8 orientation = 0; // 0 horizontal, 1 vertical
    quint8 flip = 0;
    quint8 mirror = 0;
    quint16 blendWidth = 0;
    qint32 baselineOffset = 0;
    qint32 padding = 0;
};
static_assert(sizeof(DynamicTextParams) == 64);

class OpenClTextMediaInternals : public TextMediaInternals {
public:
    OpenClTextMediaInternals();
    ~OpenClTextMediaInternals() override;
    OpenClTextMediaInternals(const OpenClTextMediaInternals&) = delete;
    OpenClTextMediaInternals& operator=(const OpenClTextMediaInternals&) = delete;

    bool initialise(int width, int height) override;
    void clean() override;
    // The coverage bitmap (width x height bytes; null: blank) and the vertical offset of the text
    // within it.
    bool updateBuffer(const QSize& size, unsigned char* coverage, int baselineOffset) override;
    void runKernel(int time, const TextMediaPlayerInitParams& params) override;
    bool getImageRef(void*& image) override { return m_common.getImageRef(image); }

    // The record of the last launch.
    const DynamicTextParams& params() const { return m_params; }

private:
    // Waits for the last non-blocking write of the buffer, whose host copy is about to change.
    static void waitFor(cl::Event& write);

    QSize m_bitmapSize{-1, -1};
    std::vector<quint8> m_bitmap;
    qint32 m_baselineOffset = 0;
    OpenClMediaCommon m_common;
    DynamicTextParams m_params;
    cl::Buffer m_paramBuffer;
    cl::Buffer m_renderBuffer;
    cl::Event m_paramWrite;
    cl::Event m_bitmapWrite;
};
