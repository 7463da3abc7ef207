#pragma once
// The media players of one compositor element. Device players are scarce: the pool keeps at most
// a total number initialised, at most a number per content target for a newly created player,
// and at most two of one playback on one target (the one playing and the one it cross-fades
// from). The rest are cleaned (suspended) and resumed when room frees, highest priority first.
// Playback thread only.

#include "playback/MediaPlayer.h"

#include <QtCore/QtGlobal>

#include <list>
#include <map>
#include <memory>

class KernelManager;
class MediaPlayerInitParams;
class PlaybackBase;

// The priority key of a playback's scarce resources: ((level + 10) << 24) + (activation number
// & 0xFFFFFF) in unsigned 32-bit arithmetic, from its ordering value and activation number.
quint32 playbackPriorityKey(const PlaybackBase& playback);
quint32 priorityKey(quint16 level, qint32 activationNumber);

class MediaPlayerPool {
public:
    struct Entry {
        qint32 target = 0;
        const PlaybackBase* playback = nullptr;
        std::unique_ptr<MediaPlayer> player;
    };

    // Players come from the process-wide engine unless another is given (tests).
    explicit MediaPlayerPool(const KernelManager* manager = nullptr);
    ~MediaPlayerPool();
    MediaPlayerPool(const MediaPlayerPool&) = delete;
    MediaPlayerPool& operator=(const MediaPlayerPool&) = delete;

    void setLimits(qint32 total, qint32 perTarget);
    qint32 totalLimit() const { return m_total; }
    qint32 perTargetLimit() const { return m_perTarget; }

    // A new player (not initialised) or null; the pool keeps it and may clean others or it.
    MediaPlayer* create(const PlaybackBase& playback, qint32 target, const MediaPlayerInitParams& params);
    // The same under an explicit priority key (tests and callers without a playback).
    MediaPlayer* create(quint32 key, const PlaybackBase* playback, qint32 target, std::unique_ptr<MediaPlayer> player);
    // Destroys a player of the pool; may resume one cleaned player. Others are left alone.
    void release(MediaPlayer* player);

    std::size_t size() const;
    bool holds(const MediaPlayer* player) const;

private:
    void applyLimits(qint32 target, const PlaybackBase* playback);
    void resumeOne(qint32 target);
    // Visits the entries from the highest key down, newest first within a key.
    template <class F>
    void walk(F&& f);

    const KernelManager* m_manager;
    std::map<quint32, std::list<Entry>> m_players;
    qint32 m_total = 2;
    qint32 m_perTarget = 2;
};
