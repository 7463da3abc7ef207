#pragma once
// The play element of content drawn by a media player (an effect, a video clip, live video or
// text) on a content target. It takes a player from the compositor element's pool, starts it when
// the element starts, asks it for the frame of the media time every pass, gives the compositor
// its image and fade level, and returns the player when it ends. A new element of the same
// playback on the same target cross-fades over the older one.

#include "playback/PlayElQmz.h"

class MediaPlayer;
class MediaPlayerInitParams;
class MediaPlayerPool;
class PlayTarget;

class MediaPlayerPlayEl final : public PlayElQmz {
public:
    MediaPlayerPlayEl(PlaybackBase& playback, quint32 id, MediaPlayerPool& pool);
    // Gives a player still held back to the pool.
    ~MediaPlayerPlayEl() override;

    // The timing (start time, fade, crossfade path; path 0 takes the target's), the composition
    // it plays into and a player from the pool (none when the pool has none of the type).
    void initialise(PlayTarget& target, qint32 time, qint32 fade, quint8 path, qint32 compositionIndex,
                    const MediaPlayerInitParams& params);

    bool refreshNormal(PlayParamBase& param) override;
    bool refreshReleasing(PlayParamBase& param) override;
    bool refreshEnded(PlayParamBase& param) override;
    bool isTransparent() const override { return false; }
    qint32 getLevel() const override;
    bool getImageRef(void*& image) override;

    // Initialises the player unless the pool suspended it.
    void start();
    // The frame of the media time, in Ready state only.
    void renderFrame();

    qint32 compositionIndex() const { return m_composition; }
    qint32 outputOrder = -1;
    MediaPlayer* player() const { return m_player; }
    PlayTarget* target() const { return m_target; }

private:
    // Gives the player back (the pointer is cleared first).
    void returnPlayer();

    qint32 m_composition = 0;
    MediaPlayerPool* m_pool;
    PlayTarget* m_target = nullptr;
    MediaPlayer* m_player = nullptr;
};
