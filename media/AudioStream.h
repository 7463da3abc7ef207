#pragma once
// An audio file as a readable device of 16-bit interleaved PCM at the file's own rate and
// channel count, for an audio sink. The engine's clock is the master: the player reports where
// the clip should be, and the stream seeks when it has drifted too far from that.

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>
#include <QtCore/QString>

#include <array>
#include <mutex>

class AudioStream : public QIODevice {
public:
    explicit AudioStream(QObject* parent = nullptr);
    ~AudioStream() override;

    // Closes an open stream first.
    void setFile(const QString& path);
    QString file() const { return m_path; }
    // Read-only: decodes the file. False when it cannot be opened or holds no audio.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

    int sampleRate() const { return m_rate; }
    int channelCount() const { return m_channels; }
    static constexpr int SampleBits = 16;
    qint64 durationMs() const;
    // Where the next read starts, in ms.
    qint64 positionMs() const;

    // Sets a pending target position (applied by the next read) and clears the drift window.
    void seekTo(qint64 ms);
    // The clip should be at p: with a seek pending the target is replaced; a difference of more
    // than 199 ms seeks at once; otherwise the difference joins a window of the last ten, and once
    // the window is full an average beyond ±100 ms seeks.
    void followPosition(qint64 p);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 bytesPerMs() const { return qint64(m_rate) * m_channels * 2; }
    qint64 offsetOf(qint64 ms) const;
    void clearWindow();

    QString m_path;
    QByteArray m_pcm;
    int m_rate = 0;
    int m_channels = 0;
    mutable std::mutex m_mutex;
    qint64 m_offset = 0;
    qint64 m_pendingSeek = -1;
    std::array<qint64, 10> m_window{};
    int m_windowCount = 0;
    int m_windowNext = 0;
};
