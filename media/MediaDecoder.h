#pragma once
// Video and image files decoded into images over FFmpeg. One decoder serves one file at a time;
// it is not shared between threads (the video player hands it to one decode task at a time).
// Positions are milliseconds from the start of the file.

#include "nimbet_core/Image.h"

#include <QtCore/QSize>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>

class MediaDecoder {
public:
    MediaDecoder();
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    // Opens the file's first video and first audio stream; still pictures ("png_pipe",
    // "bmp_pipe") are reopened with the image reader. streamInfo: FFmpeg options (an
    // AVDictionary**) for the container, or null. False on failure (nothing stays open).
    bool open(const QString& path, void* streamInfo = nullptr);
    void close();
    bool isOpen() const;

    // The video stream's duration (the container's when the stream has none), in ms.
    qint64 durationMs() const;
    // The average frame rate; 0 when the stream gives none.
    double frameRate() const;
    QSize frameSize() const;
    // The stream's native pixel format (FFmpeg's number), -1 when closed.
    int nativePixelFormat() const;
    // The image format decoded frames are converted to; 0 (none) means 32-bit RGB.
    void setOutputFormat(int format) { m_outputFormat = format; }
    int outputFormat() const { return m_outputFormat; }
    // The colour space's coefficients (Cr to R, Cb to G, Cr to G, Cb to B in 16.16) and whether
    // the stream uses the full range.
    const int* colourSpaceCoefficients() const;
    bool isFullRange() const;

    // The frame shown at the position, in the stream's size and the output format. Blocking.
    bool decodeAt(qint64 positionMs, Image& image);
    // Seeks to start and calls frame for every frame up to end, converted to 32-bit RGB of the
    // size; stops early when cancel is set. False when not open or the seek fails.
    bool decodeRange(qint64 startMs, qint64 endMs, int width, int height,
                     const std::function<void(const Image&)>& frame, const std::atomic<bool>* cancel = nullptr);

private:
    struct Private;
    std::unique_ptr<Private> d;
    int m_outputFormat = 0;
};
