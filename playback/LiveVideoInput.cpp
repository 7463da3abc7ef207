#include "playback/LiveVideoInput.h"

#include "nimbet_core/Logging.h"

#include <QtCore/QCoreApplication>

#include <cstring>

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

// ---- The simulated input

QEvent::Type LiveVideoInput::LiveVideoStateChangeEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void LiveVideoInput::setStateReceiver(QObject* receiver) { m_stateReceiver.store(receiver); }

void LiveVideoInput::setInputState(int state)
{
    if (m_inputState.exchange(state) == state)
        return;
    if (QObject* receiver = m_stateReceiver.load())
        QCoreApplication::postEvent(receiver, new LiveVideoStateChangeEvent);
}

const uchar* LiveVideoInput::frameData() const
{
    if (!isLockedByThisThread()) {
        _gInternalError("Assert: 'mutex.isOwnedByThread()' is FALSE", __LINE__, __FILE__);
        return nullptr;
    }
    return m_format == Other ? nullptr : reinterpret_cast<const uchar*>(m_bytes.constData());
}

bool LiveVideoInput::reallocate(quint16 width, quint16 height, int format)
{
    if (format != Rgb24 && format != Yuv422) {
        _gDebugPrint("Attempted to create frame for unknown format\n");
        m_bytes.clear();
        m_width = m_height = 0;
        m_format = Other;
        setInputState(-1);
        return false;
    }
    // The size comes from the preferences: a frame beyond 8192 x 8192 is refused before it is
    // allocated (two 16-bit sides could ask for gigabytes).
    if (quint64(width) * height > MaxFramePixels) {
        _gDebugPrint("Live video frame of %u x %u pixels refused\n", unsigned(width), unsigned(height));
        m_bytes.clear();
        m_width = m_height = 0;
        m_format = Other;
        setInputState(-1);
        return false;
    }
    const bool resized = m_format == Other || width != m_width || height != m_height;
    // A 0xFFFF side is the "no frame" mark, never a size.
    m_bytes = QByteArray(qsizetype(width) * height * (format == Rgb24 ? 3 : 2), '\0');
    m_width = width;
    m_height = height;
    m_format = Format(format);
    if (resized) {
        std::lock_guard<std::mutex> hold(m_subscriberMutex);
        for (const auto& [id, callback] : m_subscribers)
            if (callback)
                callback();
    }
    return true;
}

void LiveVideoInput::setFrameFormat(quint16 width, quint16 height, int format)
{
    LiveVideoLock hold(*this);
    if (m_format != Other && format == m_format && width == m_width && height == m_height)
        return;
    reallocate(width, height, format);
}

void LiveVideoInput::generateTestPattern(quint16 width, quint16 height, int format, int pattern, quint32 parameter)
{
    if (pattern < ColourBars || pattern > Grid)
        return;
    LiveVideoLock hold(*this);
    if (!(m_format == format && width == m_width && height == m_height) && !reallocate(width, height, format))
        return;
    setInputState(0);
    if (m_format != Rgb24 || width == 0 || height == 0)
        return;
    static constexpr uchar bars[8][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255}, {255, 255, 0},
                                         {0, 255, 255}, {255, 0, 255}, {0, 0, 0},   {255, 255, 255}};
    static constexpr uchar yellow[3] = {255, 255, 0}, cyan[3] = {0, 255, 255}, white[3] = {255, 255, 255},
                           black[3] = {0, 0, 0};
    // The lines' exponent: stripes 2^n wide every 4^n pixels.
    const unsigned n = std::min(parameter, 31u);
    const quint64 modulus = quint64(1) << n;
    const auto onLine = [&](quint64 v) { return ((v >> n) % modulus) == 0; };
    auto* out = reinterpret_cast<uchar*>(m_bytes.data());
    for (quint32 y = 0; y < height; ++y) {
        for (quint32 x = 0; x < width; ++x) {
            const uchar* colour = black;
            switch (pattern) {
            case ColourBars:
                // 64-bit: x × repeat × 8 passes 32 bits on wide frames.
                colour = bars[((quint64(x) * parameter * 8) / width >> 16) & 7];
                break;
            case VerticalLines:
                colour = onLine(x) ? yellow : black;
                break;
            case HorizontalLines:
                colour = onLine(y) ? cyan : black;
                break;
            default:
                colour = onLine(x) || onLine(y) ? white : black;
                break;
            }
            std::memcpy(out + (quint64(y) * width + x) * 3, colour, 3);
        }
    }
}

quint16 LiveVideoInput::subscribe(std::function<void()> callback)
{
    std::lock_guard<std::mutex> hold(m_subscriberMutex);
    // The lowest free id.
    quint16 id = 0;
    for (const auto& entry : m_subscribers) {
        if (entry.first != id)
            break;
        ++id;
    }
    if (id == NoSubscriber)
        return NoSubscriber;
    m_subscribers.emplace(id, std::move(callback));
    return id;
}

void LiveVideoInput::unsubscribe(quint16 id)
{
    std::lock_guard<std::mutex> hold(m_subscriberMutex);
    m_subscribers.erase(id);
}
