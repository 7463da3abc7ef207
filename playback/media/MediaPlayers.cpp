#include "playback/media/MediaPlayers.h"

#include "io/TextGenerator.h"
#include "playback/LiveVideoInput.h"

#include "nimbet_core/Logging.h"

#include <cstring>
#include <system_error>

QRect cropRectangle(const qint32 margins[4], const QSize& frame)
{
    const qint32 left = margins[0], right = margins[1], top = margins[2], bottom = margins[3];
    if (left == 0 && right == 0 && top == 0 && bottom == 0)
        return {};
    QRect crop = QRect(QPoint(left, top), QPoint(frame.width() - 1 - right, frame.height() - 1 - bottom)).normalized();
    // A crop that came out empty keeps one pixel.
    if (crop.right() + 1 == crop.left())
        crop.setRight(crop.left());
    if (crop.bottom() + 1 == crop.top())
        crop.setBottom(crop.top());
    return crop;
}

// ---- Video

VideoMediaPlayer::VideoMediaPlayer(std::unique_ptr<VideoMediaInternals> internals,
                                   const VideoMediaPlayerInitParams& params)
    : m_params(params)
    , m_launch([](std::function<void()> task) { return std::async(std::launch::async, std::move(task)); })
    , m_internals(std::move(internals))
{
}

VideoMediaPlayer::~VideoMediaPlayer()
{
    waitForDecode();
    m_internals->clean();
    if (m_decoder.isOpen())
        m_decoder.close();
}

void VideoMediaPlayer::waitForDecode()
{
    if (m_pending.valid())
        m_pending.wait();
}

void VideoMediaPlayer::initPlayer()
{
    waitForDecode();
    if (m_params.filePath.isEmpty() || !m_decoder.open(m_params.filePath, nullptr))
        return;
    m_frameSize = m_decoder.frameSize();
    const unsigned int accepted = m_internals->getAcceptedFormat(unsigned(m_decoder.nativePixelFormat()));
    m_decoder.setOutputFormat(int(accepted));
    const QRect crop = cropRectangle(m_params.crop, m_frameSize);
    const auto format = accepted == 0 ? Image::FormatRgb32 : Image::Format(accepted);
    state = m_internals->initialise(m_frameSize, crop, format) ? Ready : InitialisationFailed;
}

void VideoMediaPlayer::cleanPlayer()
{
    waitForDecode();
    m_internals->clean();
    m_frame = Image();
    m_decoder.close();
    m_frameSize = QSize(-1, -1);
    m_pending = {};
    m_decoded = false;
    state = Cleaned;
}

qint64 VideoMediaPlayer::positionAt(qint32 time) const
{
    const qint64 period = m_params.playLength == 0 ? 1 : qint64(m_params.playLength);
    const qint64 start = qint64(m_params.clipWindow[0]);
    const qint64 end = qint64(m_params.clipWindow[1]);
    const qint64 phase = (qint64(time) * 10) % period;
    return start + (end - start) * phase / period;
}

void VideoMediaPlayer::generateFrame(const MediaPlayerFrameParams& params)
{
    waitForDecode();
    if (state != Ready || m_params.playLength == 0)
        return;
    const qint64 position = positionAt(params.time);
    m_lastPosition = position;
    try {
        m_pending = m_launch([this, position]() { m_decoded = m_decoder.decodeAt(position, m_frame); });
    } catch (const std::system_error& error) {
        // No thread for the decode: this player stops; the engine pass goes on.
        _gDebugPrint("Video player: %s\n", error.what());
        m_pending = {};
        state = InitialisationFailed;
    }
}

bool VideoMediaPlayer::getImageRef(void*& image)
{
    if (m_pending.valid()) {
        m_pending.get();
        if (state == Ready && m_decoded)
            m_internals->transferImage(m_frame, m_params.level, m_decoder.colourSpaceCoefficients(),
                                       m_decoder.isFullRange());
    }
    return m_internals->getImageRef(image);
}

// ---- Live video

LiveVideoMediaPlayer::LiveVideoMediaPlayer(std::unique_ptr<VideoMediaInternals> internals,
                                           const LiveVideoMediaPlayerInitParams& params)
    : m_params(params), m_internals(std::move(internals))
{
    m_callbackId = LiveVideoIn::get().subscribe([this]() { ++m_dirty; });
}

LiveVideoMediaPlayer::~LiveVideoMediaPlayer()
{
    if (m_callbackId != LiveVideoIn::NoSubscriber)
        LiveVideoIn::get().unsubscribe(m_callbackId);
}

void LiveVideoMediaPlayer::initPlayer()
{
    ++m_dirty;
    state = Ready;
}

void LiveVideoMediaPlayer::cleanPlayer()
{
    m_internals->clean();
    state = Cleaned;
}

void LiveVideoMediaPlayer::generateFrame(const MediaPlayerFrameParams&)
{
    LiveVideoIn& input = LiveVideoIn::get();
    const bool noFrame = input.frameFormat() != LiveVideoIn::Rgb24;
    const qint32 width = noFrame ? -1 : input.frameWidth();
    const qint32 height = noFrame ? -1 : input.frameHeight();
    if (m_dirty.exchange(0) != 0 && (width != m_inputWidth || height != m_inputHeight)) {
        m_inputWidth = width;
        m_inputHeight = height;
        if (width > 0 && height > 0) {
            m_frame = Image(width, height, Image::FormatArgb32);
            const QSize size(width, height);
            state = m_internals->initialise(size, cropRectangle(m_params.crop, size), Image::FormatArgb32)
                        ? Ready
                        : InitialisationFailed;
        } else {
            m_frame = Image();
        }
    }
    if (m_frame.isNull() || m_inputWidth < 0 || m_inputHeight < 0 || state != Ready)
        return;
    // The input may have changed since the last refresh; copy only what both hold.
    if (width != m_inputWidth || height != m_inputHeight)
        return;
    const uchar* source = input.frameData();
    if (!source)
        return;
    for (qint32 y = 0; y < m_inputHeight; ++y) {
        uchar* row = m_frame.bits() + qint64(y) * m_frame.bytesPerLine();
        const uchar* in = source + qint64(y) * m_inputWidth * 3;
        for (qint32 x = 0; x < m_inputWidth; ++x) {
            row[x * 4 + 0] = in[x * 3 + 2];
            row[x * 4 + 1] = in[x * 3 + 1];
            row[x * 4 + 2] = in[x * 3 + 0];
            row[x * 4 + 3] = 255;
        }
    }
    m_internals->transferImage(m_frame, m_params.level, nullptr, false);
}

bool LiveVideoMediaPlayer::getImageRef(void*& image) { return m_internals->getImageRef(image); }

// ---- Text

TextMediaPlayer::TextMediaPlayer(std::unique_ptr<TextMediaInternals> internals, const TextMediaPlayerInitParams& params)
    : m_params(params), m_internals(std::move(internals))
{
    const quint16 id = TextGenerator::instance().addListener(timeline(), slot(), &TextMediaPlayer::textChanged, this);
    if (id != TextBuffer::NoListener)
        m_callbackId = id;
}

TextMediaPlayer::~TextMediaPlayer()
{
    if (m_callbackId != NotRegistered)
        TextGenerator::instance().removeListener(timeline(), slot(), quint16(m_callbackId));
}

void TextMediaPlayer::textChanged(void* context) { ++static_cast<TextMediaPlayer*>(context)->m_dirty; }

void TextMediaPlayer::initPlayer()
{
    if (m_internals->initialise(m_params.width, m_params.height)) {
        state = Ready;
        ++m_dirty;
    } else {
        state = InitialisationFailed;
    }
}

void TextMediaPlayer::cleanPlayer()
{
    m_internals->clean();
    state = Cleaned;
}

void TextMediaPlayer::generateFrame(const MediaPlayerFrameParams& params)
{
    if (m_dirty.exchange(0) != 0) {
        const std::shared_ptr<const TextRaster> raster = TextGenerator::instance().snapshot(timeline(), slot());
        QSize size(-1, -1);
        QByteArray pixels;
        qint32 baselineOffset = 0;
        // The engine reads width x height coverage bytes: a raster without them is no text.
        if (raster && raster->width > 0 && raster->height > 0
            && raster->pixels.size() >= qint64(raster->width) * raster->height) {
            size = QSize(raster->width, raster->height);
            pixels = raster->pixels;
            baselineOffset = raster->scrollOffset;
        }
        if (size.width() < 0 || size.height() < 0)
            size = QSize(0, 0);
        // updateBuffer takes a writable pointer; it gets a copy of its own. The raster's vertical
        // offset places the text in the window as the preview's sampling does.
        state = m_internals->updateBuffer(size, pixels.isEmpty() ? nullptr : reinterpret_cast<uchar*>(pixels.data()),
                                          baselineOffset)
                    ? Ready
                    : InitialisationFailed;
    }
    if (state == Ready)
        m_internals->runKernel(params.time, m_params);
}

bool TextMediaPlayer::getImageRef(void*& image) { return m_internals->getImageRef(image); }

// ---- Factory

std::unique_ptr<MediaPlayer> createMediaPlayer(const KernelManager& manager, const MediaPlayerInitParams& params)
{
    switch (params.type()) {
    case TextMediaPlayerInitParams::TypeId: {
        auto internals = manager.createTextMediaInternals();
        return internals ? std::make_unique<TextMediaPlayer>(std::move(internals),
                                                             static_cast<const TextMediaPlayerInitParams&>(params))
                         : nullptr;
    }
    case LiveVideoMediaPlayerInitParams::TypeId: {
        auto internals = manager.createVideoMediaInternals();
        return internals ? std::make_unique<LiveVideoMediaPlayer>(
                               std::move(internals), static_cast<const LiveVideoMediaPlayerInitParams&>(params))
                         : nullptr;
    }
    case VideoMediaPlayerInitParams::TypeId: {
        auto internals = manager.createVideoMediaInternals();
        return internals ? std::make_unique<VideoMediaPlayer>(std::move(internals),
                                                              static_cast<const VideoMediaPlayerInitParams&>(params))
                         : nullptr;
    }
    default:
        return manager.createMediaPlayerInternal(params);
    }
}
