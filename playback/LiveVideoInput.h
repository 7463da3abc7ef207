#pragma once
// The process-wide live video input as the engine reads it: the current picture of the capture
// device, its frame lock and the count of play elements that sample it. The capture side hands in
// pictures with setPicture; the playback thread samples pixels while it holds the frame lock.

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <atomic>
#include <mutex>
#include <thread>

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

private:
    LiveVideoInput() = default;
    // Red, green and blue of a pixel; false outside the picture or for another format.
    bool pixel(int x, int y, int rgb[3]) const;

    std::atomic<int> m_users{0};
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    int m_width = 0;
    int m_height = 0;
    Format m_format = Other;
    QByteArray m_bytes;
};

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
