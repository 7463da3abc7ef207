#include "playback/media/AudioWorker.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <mutex>

namespace {

std::mutex gFactoryMutex;
AudioSinkFactory gFactory;

std::unique_ptr<AudioSink> makeSink(int rate, int channels)
{
    std::lock_guard<std::mutex> hold(gFactoryMutex);
    return gFactory ? gFactory(rate, channels) : nullptr;
}

} // namespace

void setAudioSinkFactory(AudioSinkFactory factory)
{
    std::lock_guard<std::mutex> hold(gFactoryMutex);
    gFactory = std::move(factory);
}

QEvent::Type AudioWorker::CommandEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

AudioWorker::AudioWorker()
{
    m_thread.setObjectName(QStringLiteral("audio worker"));
    m_thread.start(QThread::InheritPriority);
    m_stream.moveToThread(&m_thread);
    moveToThread(&m_thread);
}

AudioWorker::~AudioWorker()
{
    m_thread.quit();
    m_thread.wait();
    // The thread is gone: the sink and stream may be dropped here.
    if (m_sink)
        m_sink->stop();
    m_sink.reset();
    m_stream.close();
}

void AudioWorker::post(Command command, CommandEvent::Value value)
{
    QCoreApplication::postEvent(this, new CommandEvent(command, std::move(value)));
}

void AudioWorker::postSource(const QString& path)
{
    if (path == m_source)
        return;
    m_source = path;
    post(SetSource, path);
}

void AudioWorker::postPlayAt(qint64 ms) { post(PlayAt, ms); }
void AudioWorker::postGain(double gain) { post(SetGain, gain); }
void AudioWorker::postLevel(double level) { post(SetLevel, level); }
void AudioWorker::postStop() { post(Stop, std::monostate()); }

void AudioWorker::sync()
{
    if (QThread::currentThread() == &m_thread)
        return;
    QMetaObject::invokeMethod(this, []() {}, Qt::BlockingQueuedConnection);
}

bool AudioWorker::event(QEvent* event)
{
    if (event->type() != CommandEvent::eventType())
        return QObject::event(event);
    handle(*static_cast<CommandEvent*>(event));
    return true;
}

void AudioWorker::handle(const CommandEvent& c)
{
    switch (c.command) {
    case SetSource: {
        if (m_sink)
            m_sink->stop();
        m_sink.reset();
        m_stream.setFile(std::get<QString>(c.value));
        // A file that cannot be opened leaves no sink: nothing plays.
        if (!m_stream.open(QIODevice::ReadOnly))
            return;
        m_sink = makeSink(m_stream.sampleRate(), m_stream.channelCount());
        if (m_sink)
            m_sink->setVolume(sinkVolume());
        return;
    }
    case PlayAt: {
        const qint64 p = std::get<qint64>(c.value);
        if (!m_sink)
            return;
        if (m_sink->state() == AudioSink::Active) {
            m_stream.followPosition(p);
            return;
        }
        // 100 ms of sound, rounded up.
        m_sink->setBufferSize((qint64(m_stream.sampleRate()) * m_stream.channelCount() * 16 + 79) / 80);
        m_stream.seekTo(p);
        m_sink->start(&m_stream);
        return;
    }
    case SetGain:
    case SetLevel: {
        const double v = std::get<double>(c.value);
        double& field = c.command == SetGain ? m_gain : m_level;
        if (v == field)
            return;
        field = v;
        if (m_sink)
            m_sink->setVolume(sinkVolume());
        return;
    }
    case Stop:
        if (m_sink)
            m_sink->stop();
        return;
    }
}
