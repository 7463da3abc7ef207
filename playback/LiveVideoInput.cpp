#include "playback/LiveVideoInput.h"

#include "nimbet_core/Logging.h"

#include <algorithm>

LiveVideoInput& LiveVideoInput::instance()
{
    static LiveVideoInput input;
    return input;
}

void LiveVideoInput::addUser()
{
    ++m_users;
}

void LiveVideoInput::removeUser()
{
    int users = m_users.load();
    while (users > 0 && !m_users.compare_exchange_weak(users, users - 1)) {
    }
    if (users <= 0)
        _gInternalError("Assert: 'usageCount' is FALSE", __LINE__, __FILE__);
}

void LiveVideoInput::lock()
{
    m_mutex.lock();
    m_owner.store(std::this_thread::get_id());
}

void LiveVideoInput::unlock()
{
    m_owner.store(std::thread::id());
    m_mutex.unlock();
}

bool LiveVideoInput::isLockedByThisThread() const
{
    return m_owner.load() == std::this_thread::get_id();
}

void LiveVideoInput::setPicture(int width, int height, Format format, QByteArray bytes)
{
    LiveVideoLock hold(*this);
    const qint64 perPixel = format == Rgb24 ? 3 : (format == Yuv422 ? 2 : 0);
    // A picture whose bytes do not cover its rows (or a 4:2:2 picture of an odd width, whose last
    // pixel has no pair) is taken as no picture.
    if (width <= 0 || height <= 0 || perPixel == 0 || qint64(width) * height * perPixel > bytes.size()
        || (format == Yuv422 && (width & 1) != 0)) {
        m_width = m_height = 0;
        m_format = Other;
        m_bytes.clear();
        return;
    }
    m_width = width;
    m_height = height;
    m_format = format;
    m_bytes = std::move(bytes);
}

bool LiveVideoInput::pixel(int x, int y, int rgb[3]) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    const auto* data = reinterpret_cast<const uchar*>(m_bytes.constData());
    if (m_format == Rgb24) {
        const uchar* p = data + (qint64(y) * m_width + x) * 3;
        rgb[0] = p[0];
        rgb[1] = p[1];
        rgb[2] = p[2];
        return true;
    }
    if (m_format == Yuv422) {
        // Two pixels share U and V: Y0 U Y1 V. Components are limited to 0..255.
        const uchar* pair = data + (qint64(y) * m_width + (x & ~1)) * 2;
        const double luma = 1.164 * (double((x & 1) ? pair[2] : pair[0]) - 16);
        const double u = double(pair[1]) - 128;
        const double v = double(pair[3]) - 128;
        const double values[3] = {luma + 1.596 * v, luma - 0.813 * v - 0.391 * u, luma + 2.018 * u};
        for (int i = 0; i < 3; ++i)
            rgb[i] = int(std::clamp(values[i], 0.0, 255.0));
        return true;
    }
    return false;
}

quint8 LiveVideoInput::samplePixel(int x, int y, int component) const
{
    if (!isLockedByThisThread()) {
        _gInternalError("Assert: 'mutex.isOwnedByThread()' is FALSE", __LINE__, __FILE__);
        return 0;
    }
    int rgb[3];
    if (component < 0 || component > 2 || !pixel(x, y, rgb))
        return 0;
    return quint8(rgb[component]);
}

quint8 LiveVideoInput::sampleKeyed(int x, int y, int component, int threshold) const
{
    if (!isLockedByThisThread()) {
        _gInternalError("Assert: 'mutex.isOwnedByThread()' is FALSE", __LINE__, __FILE__);
        return 0;
    }
    int rgb[3];
    if (component < 0 || component > 2 || !pixel(x, y, rgb))
        return 0;
    if (std::max({rgb[0], rgb[1], rgb[2]}) < threshold)
        return 0;
    return quint8(rgb[component]);
}
