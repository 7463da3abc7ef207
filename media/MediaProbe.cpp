#include "media/MediaProbe.h"

#include "media/FfmpegSupport.h"

#include <QtCore/QByteArray>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

#include <cstring>

namespace {

struct Input {
    AVFormatContext* context = nullptr;
    ~Input()
    {
        if (context)
            avformat_close_input(&context);
    }
};

} // namespace

std::optional<MediaFileInfo> probeMediaFile(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray file = path.toUtf8();
    Input input;
    if (!Ffmpeg::openInput(&input.context, file, nullptr, nullptr))
        return std::nullopt;
    // Still pictures in pipe form are read as single images, as the decoder reads them.
    const char* name = input.context->iformat ? input.context->iformat->name : "";
    if (std::strcmp(name, "png_pipe") == 0 || std::strcmp(name, "bmp_pipe") == 0) {
        avformat_close_input(&input.context);
        if (!Ffmpeg::openInput(&input.context, file, av_find_input_format("image2"), nullptr))
            return std::nullopt;
    }
    if (avformat_find_stream_info(input.context, nullptr) < 0)
        return std::nullopt;
    const int videoIndex = av_find_best_stream(input.context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audioIndex = av_find_best_stream(input.context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (videoIndex < 0 && audioIndex < 0)
        return std::nullopt;

    MediaFileInfo info;
    info.format = QString::fromUtf8(input.context->iformat ? input.context->iformat->name : "");
    info.audio = audioIndex >= 0;
    info.video = videoIndex >= 0;
    if (input.context->bit_rate > 0)
        info.bitrate = double(input.context->bit_rate) / 1000.0;
    const AVStream* main = input.context->streams[videoIndex >= 0 ? videoIndex : audioIndex];
    if (videoIndex >= 0) {
        const AVStream* video = input.context->streams[videoIndex];
        if (video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0)
            info.frameRate = av_q2d(video->avg_frame_rate);
        info.width = video->codecpar->width;
        info.height = video->codecpar->height;
    }
    if (main->duration != AV_NOPTS_VALUE && main->duration > 0)
        info.durationMs = av_rescale_q(main->duration, main->time_base, AVRational{1, 1000});
    else if (input.context->duration != AV_NOPTS_VALUE && input.context->duration > 0)
        info.durationMs = input.context->duration / 1000;
    return info;
}
