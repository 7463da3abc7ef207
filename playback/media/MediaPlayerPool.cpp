#include "playback/media/MediaPlayerPool.h"

#include "playback/KernelManager.h"
#include "playback/Playback.h"
#include "playback/media/MediaPlayers.h"

quint32 priorityKey(quint16 level, qint32 activationNumber)
{
    return ((quint32(level) + 10u) << 24) + (quint32(activationNumber) & 0xFFFFFFu);
}

quint32 playbackPriorityKey(const PlaybackBase& playback)
{
    return priorityKey(quint16(playback.settings.priority), playback.startSerial);
}

MediaPlayerPool::MediaPlayerPool(const KernelManager* manager) : m_manager(manager) {}

MediaPlayerPool::~MediaPlayerPool() = default;

void MediaPlayerPool::setLimits(qint32 total, qint32 perTarget)
{
    m_total = total;
    m_perTarget = perTarget;
}

template <class F>
void MediaPlayerPool::walk(F&& f)
{
    for (auto key = m_players.rbegin(); key != m_players.rend(); ++key)
        for (Entry& entry : key->second)
            if (!f(entry))
                return;
}

MediaPlayer* MediaPlayerPool::create(const PlaybackBase& playback, qint32 target, const MediaPlayerInitParams& params)
{
    const KernelManager* manager = m_manager ? m_manager : getKernelManager();
    if (!manager)
        return nullptr;
    return create(playbackPriorityKey(playback), &playback, target, createMediaPlayer(*manager, params));
}

MediaPlayer* MediaPlayerPool::create(quint32 key, const PlaybackBase* playback, qint32 target,
                                     std::unique_ptr<MediaPlayer> player)
{
    if (!player)
        return nullptr;
    MediaPlayer* created = player.get();
    m_players[key].push_front(Entry{target, playback, std::move(player)});
    applyLimits(target, playback);
    return created;
}

void MediaPlayerPool::applyLimits(qint32 target, const PlaybackBase* playback)
{
    qint32 active = 0, onTarget = 0, pair = 0;
    walk([&](Entry& entry) {
        MediaPlayer& player = *entry.player;
        if (player.state == MediaPlayer::Cleaned)
            return true;
        const bool here = entry.target == target;
        if (active >= m_total || (here && onTarget >= m_perTarget)) {
            player.cleanPlayer();
        } else if (here && entry.playback == playback) {
            if (pair >= 2) {
                player.cleanPlayer();
            } else {
                ++active;
                ++onTarget;
                ++pair;
            }
        } else {
            ++active;
            if (here)
                ++onTarget;
        }
        return true;
    });
}

void MediaPlayerPool::release(MediaPlayer* player)
{
    for (auto key = m_players.begin(); key != m_players.end(); ++key) {
        for (auto it = key->second.begin(); it != key->second.end(); ++it) {
            if (it->player.get() != player)
                continue;
            std::unique_ptr<MediaPlayer> owned = std::move(it->player);
            const qint32 target = it->target;
            key->second.erase(it);
            if (key->second.empty())
                m_players.erase(key);
            if (owned->state != MediaPlayer::Cleaned)
                resumeOne(target);
            return; // owned destroys the player
        }
    }
}

void MediaPlayerPool::resumeOne(qint32 target)
{
    qint32 active = 0, onTarget = 0;
    walk([&](Entry& entry) {
        MediaPlayer& player = *entry.player;
        if (player.state != MediaPlayer::Cleaned) {
            ++active;
            if (entry.target == target)
                ++onTarget;
            return true;
        }
        if (active < m_total || (onTarget < m_perTarget && entry.target == target)) {
            player.initPlayer();
            return false;
        }
        return true;
    });
}

std::size_t MediaPlayerPool::size() const
{
    std::size_t n = 0;
    for (const auto& [key, list] : m_players)
        n += list.size();
    return n;
}

bool MediaPlayerPool::holds(const MediaPlayer* player) const
{
    for (const auto& [key, list] : m_players)
        for (const Entry& entry : list)
            if (entry.player.get() == player)
                return true;
    return false;
}
