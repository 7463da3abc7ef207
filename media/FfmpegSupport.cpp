#include "media/FfmpegSupport.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <QtCore/QByteArray>

namespace Ffmpeg {

bool openInput(AVFormatContext** context, const QByteArray& path, const AVInputFormat* format, AVDictionary** options)
{
    AVDictionary* own = nullptr;
    if (options && *options)
        av_dict_copy(&own, *options, 0);
    av_dict_set(&own, "protocol_whitelist", "file", 0);
    *context = avformat_alloc_context();
    if (!*context) {
        av_dict_free(&own);
        return false;
    }
    (*context)->protocol_whitelist = av_strdup("file");
    // A "file:" URL keeps a name with a colon from being read as another protocol.
    const QByteArray url = path.startsWith("file:") ? path : QByteArray("file:") + path;
    const int result = avformat_open_input(context, url.constData(), format, &own);
    av_dict_free(&own);
    if (result < 0) {
        *context = nullptr; // freed by avformat_open_input on failure
        return false;
    }
    return true;
}

} // namespace Ffmpeg
