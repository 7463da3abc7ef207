#include "playback/media/MediaPlayerPlayEl.h"

#include "playback/MediaPlayer.h"
#include "playback/media/MediaPlayerPool.h"
#include "playback/media/PlayTarget.h"

#include <algorithm>

MediaPlayerPlayEl::MediaPlayerPlayEl(PlaybackBase& playback, quint32 id, MediaPlayerPool& pool)
    : PlayElQmz(playback, id, PlayElClass::Media), m_pool(&pool)
{
}

MediaPlayerPlayEl::~MediaPlayerPlayEl() { returnPlayer(); }

void MediaPlayerPlayEl::returnPlayer()
{
    if (MediaPlayer* player = std::exchange(m_player, nullptr))
        m_pool->release(player);
}

void MediaPlayerPlayEl::initialise(PlayTarget& target, qint32 time, qint32 fade, quint8 path, qint32 compositionIndex,
                                   const MediaPlayerInitParams& params)
{
    setTiming(0, target, time, fade, 0, path);
    mediaStart = m_startTime;
    m_composition = compositionIndex;
    m_target = &target;
    m_player = m_pool->create(playback(), target.number() & 0xFF, params);
}

void MediaPlayerPlayEl::start()
{
    setFlag(Mature);
    if (m_target && m_player && m_player->state != MediaPlayer::Cleaned)
        m_player->initPlayer();
}

void MediaPlayerPlayEl::renderFrame()
{
    if (state() == Ended || !m_player || m_player->state != MediaPlayer::Ready)
        return;
    MediaPlayerFrameParams params;
    params.time = std::max(0, now() - mediaStart);
    m_player->generateFrame(params);
}

bool MediaPlayerPlayEl::refreshNormal(PlayParamBase& param)
{
    auto& target = static_cast<PlayTarget&>(param);
    const qint32 e = now() - m_startTime;
    if (e < 0)
        return true;
    if (e >= m_fadeTime && hasFlag(FollowsOwn)) {
        // The cross-fade is over: the older element of this playback ends.
        if (PlayEl* older = target.handledPlayingElementOf(playback()))
            older->setState(Ended);
        setFlag(FollowsOwn, false);
    }
    if (!hasFlag(Mature)) {
        if (PlayEl* older = target.handledPlayingElementOf(playback())) {
            setFlag(FollowsOwn);
            if (m_fadeTime != 0)
                older->release(target, now(), m_fadeTime, false);
        }
        start();
    }
    renderFrame();
    return true;
}

bool MediaPlayerPlayEl::refreshReleasing(PlayParamBase&)
{
    const qint32 e = now() - m_startTime;
    if (e < 0 || e > m_fadeTime)
        setState(Ended);
    else
        renderFrame();
    return true;
}

bool MediaPlayerPlayEl::refreshEnded(PlayParamBase&)
{
    returnPlayer();
    return true;
}

qint32 MediaPlayerPlayEl::getLevel() const
{
    const qint32 t = now();
    const qint64 e = qint64(t) - m_startTime;
    if (state() == Releasing) {
        if (t < m_startTime)
            return 0x10000;
        if (e >= m_fadeTime)
            return 0;
        return qint32(0x10000 - e * 65536 / m_fadeTime);
    }
    if (t < m_startTime)
        return 0;
    if (e >= m_fadeTime)
        return 0x10000;
    return qint32(e * 65536 / m_fadeTime);
}

bool MediaPlayerPlayEl::getImageRef(void*& image)
{
    if (!m_player) {
        image = nullptr;
        return false;
    }
    return m_player->getImageRef(image);
}
