#pragma once
// What a media file holds, read from its container without decoding a frame: the container's
// name, the first video stream's frame rate and size, the duration, the overall bit rate and
// which kinds of stream it has. Files are opened through FFmpeg's "file" protocol only.

#include <QtCore/QString>

#include <optional>

struct MediaFileInfo {
    QString format;      // the container's short name ("mov,mp4,m4a,3gp,3g2,mj2", "image2", ...)
    double frameRate = 0; // frames per second of the video stream; 0 without one
    qint64 durationMs = 0;
    double bitrate = 0; // kbit/s, the container's
    int width = 0;      // pixels, of the video stream
    int height = 0;
    bool audio = false; // has an audio stream
    bool video = false; // has a video stream (still images count)
};

// Empty when FFmpeg cannot open the file or finds no stream in it.
std::optional<MediaFileInfo> probeMediaFile(const QString& path);
