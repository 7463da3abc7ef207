#include "media/MediaDecoder.h"

#include "media/FfmpegSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>

struct MediaDecoder::Private {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;  // the frame shown at the last position
    AVFrame* next = nullptr;   // a frame decoded past the last position, kept for the next call
    AVFrame* decoded = nullptr;
    bool hasShown = false;
    bool hasNext = false;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    qint64 lastPts = -1; // ms of the frame last decoded
    bool ended = false;
    int coefficients[4] = {0, 0, 0, 0};

    ~Private() { close(); }
    void close()
    {
        sws_freeContext(scaler);
        scaler = nullptr;
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&next);
        av_frame_free(&decoded);
        hasShown = hasNext = false;
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        videoStream = audioStream = -1;
        lastPts = -1;
        ended = false;
    }
    AVStream* stream() const { return format && videoStream >= 0 ? format->streams[videoStream] : nullptr; }
    qint64 frameMs(const AVFrame* f) const
    {
        const qint64 pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        if (pts == AV_NOPTS_VALUE)
            return lastPts + 1;
        const AVStream* s = stream();
        const qint64 start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        return av_rescale_q(pts - start, s->time_base, AVRational{1, 1000});
    }
    // The next decoded video frame into target; false at the end or on an error.
    bool nextFrame() { return nextFrame(frame); }
    bool nextFrame(AVFrame* target)
    {
        for (;;) {
            const int received = avcodec_receive_frame(codec, target);
            if (received == 0) {
                lastPts = frameMs(target);
                return true;
            }
            if (received != AVERROR(EAGAIN) || ended)
                return false;
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                ended = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == videoStream)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }
    bool seek(qint64 ms)
    {
        const AVStream* s = stream();
        const qint64 start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        const qint64 target = av_rescale_q(ms, AVRational{1, 1000}, s->time_base) + start;
        if (av_seek_frame(format, videoStream, target, AVSEEK_FLAG_BACKWARD) < 0
            && av_seek_frame(format, videoStream, start, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        avcodec_flush_buffers(codec);
        ended = false;
        lastPts = -1;
        hasShown = hasNext = false;
        av_frame_unref(frame);
        av_frame_unref(next);
        return true;
    }
    // Converts the current frame into image (width x height, 32-bit).
    bool convert(Image& image, int width, int height, Image::Format outFormat)
    {
        if (width <= 0 || height <= 0)
            return false;
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            return false;
        if (image.isNull() || image.width() != width || image.height() != height || image.format() != outFormat)
            image.initialise(width, height, outFormat);
        uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        int strides[4] = {image.bytesPerLine(), 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        return true;
    }
};

MediaDecoder::MediaDecoder() : d(std::make_unique<Private>()) {}

MediaDecoder::~MediaDecoder() = default;

bool MediaDecoder::open(const QString& path, void* streamInfo)
{
    close();
    const QByteArray file = path.toUtf8();
    if (!Ffmpeg::openInput(&d->format, file, nullptr, static_cast<AVDictionary**>(streamInfo)))
        return false;
    // Still pictures in pipe form are read again as single images.
    const char* name = d->format->iformat ? d->format->iformat->name : "";
    if (std::strcmp(name, "png_pipe") == 0 || std::strcmp(name, "bmp_pipe") == 0) {
        avformat_close_input(&d->format);
        if (!Ffmpeg::openInput(&d->format, file, av_find_input_format("image2"), nullptr))
            return false;
    }
    if (avformat_find_stream_info(d->format, nullptr) < 0) {
        d->close();
        return false;
    }
    d->videoStream = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    d->audioStream = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (d->videoStream < 0) {
        d->close();
        return false;
    }
    const AVCodecParameters* parameters = d->stream()->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    d->codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (!d->codec || avcodec_parameters_to_context(d->codec, parameters) < 0
        || avcodec_open2(d->codec, decoder, nullptr) < 0) {
        d->close();
        return false;
    }
    d->frame = av_frame_alloc();
    d->next = av_frame_alloc();
    d->decoded = av_frame_alloc();
    d->packet = av_packet_alloc();
    if (!d->frame || !d->next || !d->decoded || !d->packet) {
        d->close();
        return false;
    }
    const int* table = sws_getCoefficients(d->codec->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT
                                                                                          : int(d->codec->colorspace));
    std::memcpy(d->coefficients, table, sizeof d->coefficients);
    return true;
}

void MediaDecoder::close() { d->close(); }

bool MediaDecoder::isOpen() const { return d->codec != nullptr; }

qint64 MediaDecoder::durationMs() const
{
    const AVStream* s = d->stream();
    if (!s)
        return 0;
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
        return av_rescale_q(s->duration, s->time_base, AVRational{1, 1000});
    return d->format->duration != AV_NOPTS_VALUE ? d->format->duration / 1000 : 0;
}

double MediaDecoder::frameRate() const
{
    const AVStream* s = d->stream();
    return s && s->avg_frame_rate.den != 0 ? av_q2d(s->avg_frame_rate) : 0.0;
}

QSize MediaDecoder::frameSize() const
{
    return d->codec ? QSize(d->codec->width, d->codec->height) : QSize(-1, -1);
}

int MediaDecoder::nativePixelFormat() const { return d->codec ? int(d->codec->pix_fmt) : -1; }

const int* MediaDecoder::colourSpaceCoefficients() const { return d->coefficients; }

bool MediaDecoder::isFullRange() const { return d->codec && d->codec->color_range == AVCOL_RANGE_JPEG; }

bool MediaDecoder::decodeAt(qint64 positionMs, Image& image)
{
    if (!isOpen())
        return false;
    positionMs = std::max<qint64>(0, positionMs);
    const qint64 shownPts = d->hasShown ? d->frameMs(d->frame) : -1;
    // Forward within a second decodes on from the frame shown; anything else seeks first.
    if (!d->hasShown || positionMs < shownPts || positionMs > shownPts + 1000) {
        if (!d->seek(positionMs))
            return false;
    }
    // The frame shown at the position is the last one that starts at or before it.
    for (;;) {
        if (!d->hasNext) {
            if (!d->nextFrame(d->decoded))
                break;
            av_frame_unref(d->next);
            av_frame_move_ref(d->next, d->decoded);
            d->hasNext = true;
        }
        if (d->frameMs(d->next) > positionMs && d->hasShown)
            break;
        av_frame_unref(d->frame);
        av_frame_move_ref(d->frame, d->next);
        d->hasNext = false;
        d->hasShown = true;
    }
    if (!d->hasShown)
        return false;
    const auto format = m_outputFormat == Image::FormatArgb32 ? Image::FormatArgb32 : Image::FormatRgb32;
    return d->convert(image, d->frame->width, d->frame->height, format);
}

bool MediaDecoder::decodeRange(qint64 startMs, qint64 endMs, int width, int height,
                               const std::function<void(const Image&)>& callback, const std::atomic<bool>* cancel)
{
    if (!isOpen() || !d->seek(std::max<qint64>(0, startMs)))
        return false;
    Image image;
    while (!(cancel && cancel->load()) && d->nextFrame()) {
        if (d->lastPts < startMs)
            continue;
        if (d->lastPts > endMs)
            break;
        if (d->convert(image, width, height, Image::FormatRgb32) && callback)
            callback(image);
    }
    return true;
}
