#include "media/AudioStream.h"

#include "media/FfmpegSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace {

// The largest decoded clip kept in memory (about 45 minutes of 48 kHz stereo).
constexpr qint64 MaxPcmBytes = qint64(512) * 1024 * 1024;

bool decodeFile(const QString& path, QByteArray& pcm, int& rate, int& channels)
{
    AVFormatContext* format = nullptr;
    if (!Ffmpeg::openInput(&format, path.toUtf8(), nullptr, nullptr))
        return false;
    struct Cleanup {
        AVFormatContext*& format;
        AVCodecContext* codec = nullptr;
        SwrContext* resampler = nullptr;
        AVFrame* frame = nullptr;
        AVPacket* packet = nullptr;
        ~Cleanup()
        {
            av_packet_free(&packet);
            av_frame_free(&frame);
            swr_free(&resampler);
            avcodec_free_context(&codec);
            avformat_close_input(&format);
        }
    } c{format};
    if (avformat_find_stream_info(format, nullptr) < 0)
        return false;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return false;
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    c.codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (!c.codec || avcodec_parameters_to_context(c.codec, parameters) < 0 || avcodec_open2(c.codec, decoder, nullptr) < 0)
        return false;
    rate = c.codec->sample_rate;
    channels = std::clamp(c.codec->ch_layout.nb_channels, 1, 8);
    if (rate <= 0)
        return false;
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    if (swr_alloc_set_opts2(&c.resampler, &layout, AV_SAMPLE_FMT_S16, rate, &c.codec->ch_layout, c.codec->sample_fmt,
                            rate, 0, nullptr) < 0
        || swr_init(c.resampler) < 0)
        return false;
    c.frame = av_frame_alloc();
    c.packet = av_packet_alloc();
    if (!c.frame || !c.packet)
        return false;
    const auto drain = [&]() {
        while (avcodec_receive_frame(c.codec, c.frame) == 0) {
            const int room = swr_get_out_samples(c.resampler, c.frame->nb_samples);
            if (room <= 0)
                continue;
            const qsizetype at = pcm.size();
            if (at + qint64(room) * channels * 2 > MaxPcmBytes)
                return false;
            pcm.resize(at + qsizetype(room) * channels * 2);
            auto* out = reinterpret_cast<uint8_t*>(pcm.data() + at);
            const int done = swr_convert(c.resampler, &out, room, const_cast<const uint8_t**>(c.frame->extended_data),
                                         c.frame->nb_samples);
            pcm.resize(at + qsizetype(std::max(done, 0)) * channels * 2);
        }
        return true;
    };
    while (av_read_frame(format, c.packet) >= 0) {
        if (c.packet->stream_index == index && avcodec_send_packet(c.codec, c.packet) >= 0 && !drain()) {
            av_packet_unref(c.packet);
            break;
        }
        av_packet_unref(c.packet);
    }
    avcodec_send_packet(c.codec, nullptr);
    drain();
    return true;
}

} // namespace

AudioStream::AudioStream(QObject* parent) : QIODevice(parent) {}

AudioStream::~AudioStream() { close(); }

void AudioStream::setFile(const QString& path)
{
    if (isOpen())
        close();
    m_path = path;
}

bool AudioStream::open(OpenMode mode)
{
    if (isOpen())
        close();
    if ((mode & WriteOnly) || m_path.isEmpty())
        return false;
    QByteArray pcm;
    int rate = 0;
    int channels = 0;
    if (!decodeFile(m_path, pcm, rate, channels))
        return false;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_pcm = std::move(pcm);
        m_rate = rate;
        m_channels = channels;
        m_offset = 0;
        m_pendingSeek = -1;
        clearWindow();
    }
    return QIODevice::open(ReadOnly | Unbuffered);
}

void AudioStream::close()
{
    QIODevice::close();
    std::lock_guard<std::mutex> hold(m_mutex);
    m_pcm.clear();
    m_offset = 0;
    m_pendingSeek = -1;
}

qint64 AudioStream::bytesAvailable() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_pcm.size() - m_offset + QIODevice::bytesAvailable();
}

qint64 AudioStream::durationMs() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return bytesPerMs() > 0 ? m_pcm.size() * 1000 / bytesPerMs() : 0;
}

qint64 AudioStream::positionMs() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_pendingSeek >= 0)
        return m_pendingSeek;
    return bytesPerMs() > 0 ? m_offset * 1000 / bytesPerMs() : 0;
}

qint64 AudioStream::offsetOf(qint64 ms) const
{
    const qint64 frame = qint64(m_channels) * 2;
    if (frame == 0)
        return 0;
    const qint64 frames = std::max<qint64>(0, ms) * m_rate / 1000;
    return std::min<qint64>(frames * frame, m_pcm.size() / frame * frame);
}

void AudioStream::clearWindow()
{
    m_windowCount = 0;
    m_windowNext = 0;
}

void AudioStream::seekTo(qint64 ms)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    m_pendingSeek = std::max<qint64>(0, ms);
    clearWindow();
}

void AudioStream::followPosition(qint64 p)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_pendingSeek >= 0) {
        m_pendingSeek = std::max<qint64>(0, p);
        return;
    }
    const qint64 current = bytesPerMs() > 0 ? m_offset * 1000 / bytesPerMs() : 0;
    const qint64 difference = p - current;
    if (difference > 199 || difference < -199) {
        m_pendingSeek = std::max<qint64>(0, p);
        clearWindow();
        return;
    }
    m_window[std::size_t(m_windowNext)] = difference;
    m_windowNext = (m_windowNext + 1) % int(m_window.size());
    m_windowCount = std::min(m_windowCount + 1, int(m_window.size()));
    if (m_windowCount < int(m_window.size()))
        return;
    qint64 sum = 0;
    for (qint64 v : m_window)
        sum += v;
    const qint64 average = sum / qint64(m_window.size());
    if (average > 100 || average < -100) {
        m_pendingSeek = std::max<qint64>(0, p);
        clearWindow();
    }
}

qint64 AudioStream::readData(char* data, qint64 maxSize)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_pendingSeek >= 0) {
        m_offset = offsetOf(m_pendingSeek);
        m_pendingSeek = -1;
    }
    const qint64 count = std::clamp<qint64>(m_pcm.size() - m_offset, 0, std::max<qint64>(0, maxSize));
    if (count > 0)
        std::memcpy(data, m_pcm.constData() + m_offset, std::size_t(count));
    m_offset += count;
    return count;
}
