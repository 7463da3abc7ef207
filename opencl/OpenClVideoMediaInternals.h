#pragma once
// The device half of the program's video players: decoded frames (packed 32-bit pixels or planar
// YUV) go to the device, where the img_convert kernels convert them to the player's output image,
// cropped to the chosen source rectangle and clipped to black below the player's black level.

#include "opencl/OpenClMediaCommon.h"

#include "playback/MediaPlayer.h"

#include <array>

class OpenClVideoMediaInternals : public VideoMediaInternals {
public:
    OpenClVideoMediaInternals();
    ~OpenClVideoMediaInternals() override;
    OpenClVideoMediaInternals(const OpenClVideoMediaInternals&) = delete;
    OpenClVideoMediaInternals& operator=(const OpenClVideoMediaInternals&) = delete;

    // The format the decoder should deliver for its native pixel format (FFmpeg's numbering):
    // the planar YUV formats the kernels convert, packed 32-bit pixels for everything else.
    unsigned int getAcceptedFormat(unsigned int pixelFormat) override;
    bool initialise(const QSize& size, const QRect& crop, Image::Format format) override;
    void clean() override;
    bool transferImage(Image& image, float blackLevel, const int* coefficients, bool fullRange) override;
    bool getImageRef(void*& image) override { return m_common.getImageRef(image); }

    // Luma samples per chroma sample: 4 for 4:2:0, 2 for 4:2:2, 1 otherwise.
    int getChromaDivisor() const;

    Image::Format format() const { return m_format; }
    bool isCropping() const { return m_cropping; }
    // Inclusive source bounds: left, right, top, bottom.
    const std::array<qint32, 4>& cropMargins() const { return m_margins; }
    QSize outputSize() const { return QSize(int(m_common.region[0]), int(m_common.region[1])); }

private:
    bool transferPlanar(const Image& image, float blackLevel, const int* coefficients, bool fullRange);
    bool transferPacked(const Image& image, float blackLevel);
    // The size of plane 0, 1 or 2 of the current planar format.
    QSize planeSize(int plane) const;
    bool createBuffer(cl::Buffer& buffer, size_t size);
    void failed();

    Image::Format m_format = Image::FormatNone;
    QSize m_size;
    OpenClMediaCommon m_common;
    bool m_cropping = false;
    std::array<qint32, 4> m_margins{0, 0, 0, 0};
    // Three planes for planar YUV; the packed staging buffer is created when a packed frame needs
    // cropping or clipping.
    std::array<cl::Buffer, 3> m_planes;
    cl::Buffer m_packed;
};
