#pragma once
// Picture generators on the compute side: the players the engine creates for effect content
// (MediaPlayer), and the engine halves of the program's own video and text players. Every base
// body is a harmless default, so that a base object stands in where no compute engine exists:
// it never initialises and never has an image.

#include "nimbet_core/Image.h"

#include <QtCore/QRect>
#include <QtCore/QSize>

class TextMediaPlayerInitParams;

// The media time of a requested frame, in ticks of 10 ms from the media start of the element
// that plays it (never negative).
struct MediaPlayerFrameParams {
    qint32 time = 0;
};

class MediaPlayer {
public:
    enum State : qint32 { Created = 0, Ready = 1, InitialisationFailed = 2, Cleaned = 3 };

    virtual ~MediaPlayer() = default;
    // Acquires the device resources: Ready on success, InitialisationFailed otherwise.
    virtual void initPlayer() { state = InitialisationFailed; }
    // Releases them: Cleaned (the player may be initialised again).
    virtual void cleanPlayer() { state = Cleaned; }
    // Renders the frame of the media time; nothing unless Ready.
    virtual void generateFrame(const MediaPlayerFrameParams&) {}
    // True with the handle of the current frame image in the engine's memory.
    virtual bool getImageRef(void*& image)
    {
        image = nullptr;
        return false;
    }

    qint32 state = Created;
};

class VideoMediaInternals {
public:
    virtual ~VideoMediaInternals() = default;
    // The pixel format the engine wants the decoder to deliver for its native format.
    virtual unsigned int getAcceptedFormat(unsigned int) { return 0; }
    virtual bool initialise(const QSize&, const QRect&, Image::Format) { return false; }
    virtual void clean() {}
    // One decoded frame: the player's level, the decoder's colour-space coefficients and its
    // full-range flag.
    virtual bool transferImage(Image&, float, const int*, bool) { return false; }
    virtual bool getImageRef(void*& image)
    {
        image = nullptr;
        return false;
    }
};

class TextMediaInternals {
public:
    virtual ~TextMediaInternals() = default;
    virtual bool initialise(int /*width*/, int /*height*/) { return false; }
    virtual void clean() {}
    // A new text bitmap of the size (coverage bytes, null: none) and the text's vertical offset.
    virtual bool updateBuffer(const QSize&, unsigned char*, int) { return false; }
    // Renders the frame of the media time with the player's parameters.
    virtual void runKernel(int, const TextMediaPlayerInitParams&) {}
    virtual bool getImageRef(void*& image)
    {
        image = nullptr;
        return false;
    }
};
