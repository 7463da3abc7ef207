#pragma once
// One sound at a time on an audio output: a worker owns a thread, a decoding stream over a media
// file and an audio sink, and obeys commands posted to it as events. Its sink and stream are
// touched only on its own thread.
//
// The system's audio device is reached through an AudioSink made by the installed factory; with
// none installed (or no device) the worker plays nothing: silence.

#include "media/AudioStream.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <functional>
#include <memory>
#include <variant>

// The device side of a worker: plays 16-bit PCM read from a device.
class AudioSink {
public:
    enum State { Stopped, Active };
    virtual ~AudioSink() = default;
    virtual void setVolume(double volume) = 0;
    virtual void setBufferSize(qint64 bytes) = 0;
    virtual void start(QIODevice* source) = 0;
    virtual void stop() = 0;
    virtual State state() const = 0;
};

// Makes a sink for the rate and channel count (16-bit samples); null when there is no device.
using AudioSinkFactory = std::function<std::unique_ptr<AudioSink>(int sampleRate, int channels)>;
void setAudioSinkFactory(AudioSinkFactory factory);

class AudioWorker : public QObject {
public:
    enum Command : qint32 { SetSource = 0, PlayAt = 1, SetGain = 2, SetLevel = 3, Stop = 4 };

    class CommandEvent : public QEvent {
    public:
        using Value = std::variant<std::monostate, qint64, QString, double>;
        CommandEvent(Command command, Value value) : QEvent(eventType()), command(command), value(std::move(value)) {}
        static QEvent::Type eventType();
        Command command;
        Value value;
    };

    AudioWorker();
    // Quits the thread and waits for it, then deletes the sink and the stream.
    ~AudioWorker() override;

    // ---- The posting side (the playback thread). The source text is the posting side's.
    const QString& source() const { return m_source; }
    // Posts set source only when the path differs.
    void postSource(const QString& path);
    void clearSource() { m_source.clear(); }
    void postPlayAt(qint64 ms);
    void postGain(double gain);
    void postLevel(double level);
    void postStop();
    // Waits until every command posted before has been handled (tests, shutdown).
    void sync();

    // ---- The worker thread's state (read after sync()).
    double sinkVolume() const { return m_level * m_gain; }
    AudioStream& stream() { return m_stream; }
    AudioSink* sink() const { return m_sink.get(); }

protected:
    bool event(QEvent* event) override;

private:
    void post(Command command, CommandEvent::Value value);
    void handle(const CommandEvent& command);

    QString m_source;
    double m_gain = 1.0;
    double m_level = 1.0;
    QThread m_thread;
    AudioStream m_stream;
    std::unique_ptr<AudioSink> m_sink;
};
