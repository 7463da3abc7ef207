#pragma once
// The process-wide live video input as the engine reads it: the current picture of the capture
// device, its frame lock and the count of play elements that sample it. The capture side hands in
// pictures with setPicture; the playback thread samples pixels while it holds the frame lock.

#include <QtCore/QByteArray>
#include <QtCore/QEvent>
#include <QtCore/QtGlobal>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

class QObject;

class LiveVideoInput {
public:
    enum Format { Rgb24 = 0, Yuv422 = 1, Other = 2 };

    // Made on first use, destroyed at exit.
    static LiveVideoInput& instance();

    // Counts the live-video play elements; a removal without a user is reported and ignored.
    void addUser();
    void removeUser();
    int userCount() const { return m_users.load(); }

    // The frame lock: held by the sampling thread around its samples.
    void lock();
    void unlock();
    bool isLockedByThisThread() const;

    // A new picture (rows of width pixels, packed: 3 bytes a pixel for Rgb24, 2 for Yuv422 in
    // Y0 U Y1 V order). Takes the frame lock itself.
    void setPicture(int width, int height, Format format, QByteArray bytes);

    // Component 0 red, 1 green, 2 blue of the pixel at (x, y), 0..255; 0 outside the picture, for
    // other formats and without the frame lock held by this thread (reported).
    quint8 samplePixel(int x, int y, int component) const;
    // As samplePixel, 0 when the pixel's brightest component is below threshold.
    quint8 sampleKeyed(int x, int y, int component, int threshold) const;

    // ---- The simulated input: the frame the preferences' test pattern draws.

    enum Pattern { ColourBars = 0, VerticalLines = 1, HorizontalLines = 2, Grid = 3 };
    static constexpr quint16 NoFrame = 0xFFFF;
    static constexpr quint16 NoSubscriber = 0xFFFF;
    static constexpr quint64 MaxFramePixels = quint64(8192) * 8192;

    // Posted to the state receiver when the input appears (0) or goes (-1).
    class LiveVideoStateChangeEvent : public QEvent {
    public:
        LiveVideoStateChangeEvent() : QEvent(eventType()) {}
        static QEvent::Type eventType();
    };

    // The same as instance().
    static LiveVideoInput& get() { return instance(); }

    // A new frame of the size and format (0 RGB, 1 YUV 4:2:2) with undefined content; the same
    // size and format again does nothing. Any other format empties the frame. Size subscribers
    // are called (under the frame lock) when the width or height changes.
    void setFrameFormat(quint16 width, quint16 height, int format);
    // A new frame drawn with a test pattern: repeat or exponent is the colour bars' repeat as
    // 16.16, or the lines' and grid's exponent n (0 to 31). An unknown pattern leaves the frame.
    void generateTestPattern(quint16 width, quint16 height, int format, int pattern, quint32 parameter);

    // The readers of the media player (frame lock held by the calling thread).
    quint8 component(int x, int y, int channel) const { return samplePixel(x, y, channel); }
    quint8 thresholdedComponent(int x, int y, int channel, int threshold) const
    {
        return sampleKeyed(x, y, channel, threshold);
    }
    // The frame's bytes (null without a frame); the frame lock must be held.
    const uchar* frameData() const;
    quint16 frameWidth() const { return m_format == Other ? NoFrame : quint16(m_width); }
    quint16 frameHeight() const { return m_format == Other ? NoFrame : quint16(m_height); }
    int frameFormat() const { return m_format; }
    // -1 no input, 0 input present.
    int inputState() const { return m_inputState.load(); }
    // Receives LiveVideoStateChangeEvent (the application object); null for none.
    void setStateReceiver(QObject* receiver);

    // Frame-size subscribers: called on the thread that changed the frame, with the frame lock
    // held, so a subscriber only records the change. NoSubscriber when no id is free.
    quint16 subscribe(std::function<void()> callback);
    void unsubscribe(quint16 id);

private:
    LiveVideoInput() = default;
    // Reallocates under the frame lock held by the caller; false for an unknown format.
    bool reallocate(quint16 width, quint16 height, int format);
    void setInputState(int state);
    // Red, green and blue of a pixel; false outside the picture or for another format.
    bool pixel(int x, int y, int rgb[3]) const;

    std::atomic<int> m_users{0};
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    int m_width = 0;
    int m_height = 0;
    Format m_format = Other;
    QByteArray m_bytes;
    std::atomic<int> m_inputState{-1};
    std::atomic<QObject*> m_stateReceiver{nullptr};
    std::mutex m_subscriberMutex;
    std::map<quint16, std::function<void()>> m_subscribers;
};

// The live video input under the name the media code uses.
using LiveVideoIn = LiveVideoInput;

// Holds the frame lock for a scope.
class LiveVideoLock {
public:
    explicit LiveVideoLock(LiveVideoInput& input)
        : m_input(input)
    {
        m_input.lock();
    }
    ~LiveVideoLock() { m_input.unlock(); }
    LiveVideoLock(const LiveVideoLock&) = delete;
    LiveVideoLock& operator=(const LiveVideoLock&) = delete;

private:
    LiveVideoInput& m_input;
};
