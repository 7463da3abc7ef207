#pragma once
// Writes a small test clip with FFmpeg's own encoder: FFV1 in Matroska, lossless 32-bit RGB, so
// every decoded pixel can be compared exactly. Frame i is filled with colourOf(i). Also a small
// 16-bit stereo WAV file.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <array>

namespace cliptest {

// Red i × 20, green 100, blue 255 − i × 20 (bytes of a BGRA pixel: blue, green, red, alpha).
inline std::array<int, 3> colourOf(int frame) { return {frame * 20 % 256, 100, (255 - frame * 20) & 0xFF}; }

inline bool writeClip(const QString& path, int width, int height, int frames, int fps)
{
    const QByteArray file = path.toUtf8();
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "matroska", file.constData()) < 0)
        return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    AVStream* stream = codec ? avformat_new_stream(format, nullptr) : nullptr;
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    bool ok = stream && context;
    if (ok) {
        context->width = width;
        context->height = height;
        context->pix_fmt = AV_PIX_FMT_BGR0;
        context->time_base = AVRational{1, fps};
        context->framerate = AVRational{fps, 1};
        stream->time_base = context->time_base;
        stream->avg_frame_rate = context->framerate;
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(context, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, context) >= 0
             && avio_open(&format->pb, file.constData(), AVIO_FLAG_WRITE) >= 0
             && avformat_write_header(format, nullptr) >= 0;
    }
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    const auto drain = [&]() {
        while (avcodec_receive_packet(context, packet) == 0) {
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    };
    if (ok) {
        frame->format = context->pix_fmt;
        frame->width = width;
        frame->height = height;
        ok = av_frame_get_buffer(frame, 0) >= 0;
        for (int i = 0; ok && i < frames; ++i) {
            ok = av_frame_make_writable(frame) >= 0;
            const auto c = colourOf(i);
            for (int y = 0; y < height; ++y) {
                uint8_t* row = frame->data[0] + y * frame->linesize[0];
                for (int x = 0; x < width; ++x) {
                    row[x * 4 + 0] = uint8_t(c[2]);
                    row[x * 4 + 1] = uint8_t(c[1]);
                    row[x * 4 + 2] = uint8_t(c[0]);
                    row[x * 4 + 3] = 0;
                }
            }
            frame->pts = i;
            ok = ok && avcodec_send_frame(context, frame) >= 0;
            drain();
        }
        avcodec_send_frame(context, nullptr);
        drain();
        av_write_trailer(format);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    if (format && format->pb)
        avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

// ms milliseconds of 16-bit stereo PCM at the rate; the path, or empty when it cannot be written.
inline QString writeWav(const QString& path, int rate, int ms)
{
    const quint32 samples = quint32(qint64(rate) * ms / 1000);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 4);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(2) << quint32(rate) << quint32(rate * 4) << quint16(4) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 4);
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(i) << qint16(-qint16(i));
    return path;
}

} // namespace cliptest
