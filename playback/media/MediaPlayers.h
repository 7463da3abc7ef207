#pragma once
// The program's own media players: a video or image file through the media decoder, the live
// video input, and the text generator's rendered text. Each drives the engine's internals (the
// device side) that it owns. All run on the playback thread; the decode of a video frame runs on
// a short-lived thread of its own, and the live input's and text generator's callbacks only raise
// an atomic counter.

#include "playback/KernelManager.h"
#include "playback/MediaPlayer.h"
#include "playback/MediaPlayerInitParams.h"

#include "media/MediaDecoder.h"

#include <QtCore/QRect>

#include <atomic>
#include <functional>
#include <future>
#include <memory>

// The crop rectangle of a frame of the size: null when every margin is 0; else (left, top) to
// (width - 1 - right, height - 1 - bottom), normalised and at least one pixel each way.
QRect cropRectangle(const qint32 margins[4], const QSize& frame);

class VideoMediaPlayer : public MediaPlayer {
public:
    // Starts one decode task; throws std::system_error when no thread can be started.
    using DecodeLauncher = std::function<std::future<void>(std::function<void()>)>;

    VideoMediaPlayer(std::unique_ptr<VideoMediaInternals> internals, const VideoMediaPlayerInitParams& params);
    ~VideoMediaPlayer() override;

    void initPlayer() override;
    void cleanPlayer() override;
    // A decode thread that cannot be started fails the player (InitialisationFailed) instead of
    // throwing into the engine pass; the engine runs on.
    void generateFrame(const MediaPlayerFrameParams& params) override;
    bool getImageRef(void*& image) override;

    // The decoder position of a media time (10 ms ticks): the clip loops every period.
    qint64 positionAt(qint32 time) const;
    QSize frameSize() const { return m_frameSize; }
    const VideoMediaPlayerInitParams& params() const { return m_params; }
    // The position of the last decode started (tests), -1 before any.
    qint64 lastPosition() const { return m_lastPosition; }
    void setDecodeLauncher(DecodeLauncher launcher) { m_launch = std::move(launcher); }

private:
    void waitForDecode();

    VideoMediaPlayerInitParams m_params;
    MediaDecoder m_decoder;
    QSize m_frameSize{-1, -1};
    Image m_frame;
    std::future<void> m_pending;
    bool m_decoded = false;
    qint64 m_lastPosition = -1;
    DecodeLauncher m_launch;
    std::unique_ptr<VideoMediaInternals> m_internals;
};

class LiveVideoMediaPlayer : public MediaPlayer {
public:
    LiveVideoMediaPlayer(std::unique_ptr<VideoMediaInternals> internals, const LiveVideoMediaPlayerInitParams& params);
    ~LiveVideoMediaPlayer() override;

    void initPlayer() override;
    void cleanPlayer() override;
    // The live input's frame lock must be held (the engine holds it around the compose stage).
    void generateFrame(const MediaPlayerFrameParams& params) override;
    bool getImageRef(void*& image) override;

    QSize inputSize() const { return {m_inputWidth, m_inputHeight}; }
    const Image& frameImage() const { return m_frame; }

private:
    std::atomic<qint32> m_dirty{0};
    qint32 m_inputWidth = -1;
    qint32 m_inputHeight = -1;
    LiveVideoMediaPlayerInitParams m_params;
    Image m_frame;
    std::unique_ptr<VideoMediaInternals> m_internals;
    quint16 m_callbackId;
};

class TextMediaPlayer : public MediaPlayer {
public:
    TextMediaPlayer(std::unique_ptr<TextMediaInternals> internals, const TextMediaPlayerInitParams& params);
    ~TextMediaPlayer() override;

    void initPlayer() override;
    void cleanPlayer() override;
    void generateFrame(const MediaPlayerFrameParams& params) override;
    bool getImageRef(void*& image) override;

    // The text key's timeline and slot.
    quint16 timeline() const { return quint16(m_params.timelineId); }
    quint16 slot() const { return m_params.textSelector; }
    bool isRegistered() const { return m_callbackId != NotRegistered; }
    static constexpr qint32 NotRegistered = -1;

private:
    static void textChanged(void* context);

    std::atomic<qint32> m_dirty{0};
    TextMediaPlayerInitParams m_params;
    qint32 m_callbackId = NotRegistered;
    std::unique_ptr<TextMediaInternals> m_internals;
};

// The one way the program makes media players: its own video, live-video and text players over
// the engine's internals (types 14, 15, 16), the engine's players for the effect types. Null when
// the engine has no player of the type. The parameters are copied.
std::unique_ptr<MediaPlayer> createMediaPlayer(const KernelManager& manager, const MediaPlayerInitParams& params);
