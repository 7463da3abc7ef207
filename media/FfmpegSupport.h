#pragma once
// What the decoders share of FFmpeg: opening an input through the "file" protocol only, so a
// project's media name can never reach the network or another protocol.

struct AVFormatContext;
struct AVInputFormat;
struct AVDictionary;
class QByteArray;

namespace Ffmpeg {
// avformat_open_input with the protocol whitelist "file" (merged into options when given).
bool openInput(AVFormatContext** context, const QByteArray& path, const AVInputFormat* format, AVDictionary** options);
} // namespace Ffmpeg
