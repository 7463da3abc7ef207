#include "nimbet_core/Image.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr long long kMaxHeight = 268435455;

// Bytes per line of a packed format, padded to whole 32-bit words; 0 when it does not fit.
long long paddedBytesPerLine(long long width, long long depth)
{
    const long long bits = width * depth;
    if (bits > INT_MAX)
        return 0;
    return ((bits + 31) / 8) & ~3LL;
}

} // namespace

Image::Image()
    : m_d(std::make_shared<Internals>())
{
}

Image::Image(int width, int height, Format format)
    : Image()
{
    initialise(width, height, format);
}

Image::Image(unsigned char* data, int width, int height, Format format)
    : Image()
{
    initialise(data, width, height, 0, format);
}

Image::Image(unsigned char* data, int width, int height, int bytesPerLine, Format format)
    : Image()
{
    initialise(data, width, height, bytesPerLine, format);
}

Image::Image(std::initializer_list<unsigned char*> planes, int width, int height,
             std::initializer_list<int> bytesPerLine, Format format)
    : Image()
{
    initialise(planes, width, height, bytesPerLine, format);
}

bool Image::isPacked(Format format)
{
    return format == FormatRgb32 || format == FormatArgb32 || format == FormatGrey8;
}

bool Image::isPlanar(Format format)
{
    return format == FormatYuv420Planar || format == FormatYuv422Planar
        || format == FormatYuv444Planar;
}

int Image::depthForFormat(Format format)
{
    switch (format) {
    case FormatRgb32: case FormatArgb32: return 32;
    case FormatGrey8: return 8;
    default: return 0;
    }
}

void Image::initialise(int width, int height, Format format)
{
    if (width <= 0 || height <= 0 || !isPacked(format) || height > kMaxHeight)
        return;
    const long long depth = depthForFormat(format);
    const long long line = paddedBytesPerLine(width, depth);
    if (line <= 0 || line * height > INT_MAX)
        return;
    try {
        m_d->planes.resize(1);
        m_d->planes[0].ownBuffer.resize(size_t(line * height));
    } catch (const std::bad_alloc&) {
        m_d->planes.clear();
        return;
    }
    m_d->planes[0].externalBuffer = nullptr;
    m_d->planes[0].bytesPerLine = int(line);
    m_d->width = width;
    m_d->height = height;
    m_d->format = format;
}

void Image::initialise(unsigned char* data, int width, int height, int bytesPerLine, Format format)
{
    if (!isPacked(format) || data == nullptr || width <= 0 || height <= 0 || height > kMaxHeight)
        return;
    const long long depth = depthForFormat(format);
    if (width * depth > INT_MAX)
        return;
    long long line = bytesPerLine;
    if (line <= 0)
        line = paddedBytesPerLine(width, depth);
    if (line <= 0 || line < width * depth / 8 || line * height > INT_MAX)
        return;
    m_d->planes.resize(1);
    m_d->planes[0].externalBuffer = data;
    m_d->planes[0].bytesPerLine = int(line);
    m_d->width = width;
    m_d->height = height;
    m_d->format = format;
}

void Image::initialise(std::initializer_list<unsigned char*> planes, int width, int height,
                       std::initializer_list<int> bytesPerLine, Format format)
{
    if (!isPlanar(format) || planes.size() != bytesPerLine.size())
        return;
    try {
        m_d->planes.resize(planes.size());
    } catch (const std::bad_alloc&) {
        m_d->planes.clear();
        return;
    }
    auto data = planes.begin();
    auto line = bytesPerLine.begin();
    for (Internals::DataPlane& plane : m_d->planes) {
        plane.externalBuffer = *data++;
        plane.bytesPerLine = *line++;
    }
    m_d->width = width;
    m_d->height = height;
    m_d->format = format;
}

bool Image::isNull() const
{
    return m_d->planes.empty() || m_d->width == 0 || m_d->height == 0 || m_d->format == FormatNone;
}

unsigned char* Image::bits(unsigned int plane)
{
    if (plane >= m_d->planes.size())
        return nullptr;
    Internals::DataPlane& p = m_d->planes[plane];
    if (p.externalBuffer)
        return p.externalBuffer;
    return p.ownBuffer.empty() ? nullptr : p.ownBuffer.data();
}

const unsigned char* Image::bits(unsigned int plane) const
{
    if (plane >= m_d->planes.size())
        return nullptr;
    const Internals::DataPlane& p = m_d->planes[plane];
    if (p.externalBuffer)
        return p.externalBuffer;
    return p.ownBuffer.empty() ? nullptr : p.ownBuffer.data();
}

int Image::bytesPerLine(unsigned int plane) const
{
    return plane < m_d->planes.size() ? m_d->planes[plane].bytesPerLine : 0;
}

int Image::byteCount(unsigned int plane) const
{
    if (!isPacked(m_d->format) || plane >= m_d->planes.size() || m_d->width == 0
        || m_d->height == 0)
        return 0;
    return m_d->height * m_d->planes[plane].bytesPerLine;
}

void Image::fill(int value)
{
    if (!isPacked(m_d->format) || m_d->planes.empty() || m_d->width == 0 || m_d->height == 0)
        return;
    unsigned char* start = bits(0);
    if (start == nullptr)
        return;
    const int line = m_d->planes[0].bytesPerLine;
    std::uint32_t word = std::uint32_t(value);
    if (m_d->format == FormatRgb32)
        word |= 0xFF000000u;
    // Each line is filled on its own, so that lines whose length is padded beyond the pixels
    // (wrapped frames) get every pixel right and their padding stays untouched.
    if (word == 0 || m_d->format == FormatGrey8) {
        const size_t pixelBytes = size_t(m_d->width) * size_t(depthForFormat(m_d->format) / 8);
        for (int y = 0; y < m_d->height; ++y)
            std::memset(start + size_t(y) * size_t(line), int(word & 0xFF), pixelBytes);
        return;
    }
    for (int y = 0; y < m_d->height; ++y) {
        unsigned char* row = start + size_t(y) * size_t(line);
        for (int x = 0; x < m_d->width; ++x)
            std::memcpy(row + size_t(x) * 4, &word, 4);
    }
}
