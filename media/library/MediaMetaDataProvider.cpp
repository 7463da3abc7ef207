#include "media/library/MediaMetaDataProvider.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayChange.h"
#include "archive/Database.h"
#include "media/MediaProbe.h"
#include "model/ObjectFolder.h"
#include "playback/MediaPlayerInitParams.h"

#include <QtCore/QThread>

namespace {

constexpr quint32 MediaClipArray = 7;

MediaClipInfo infoOf(const std::optional<MediaFileInfo>& file)
{
    MediaClipInfo info;
    if (!file)
        return info;
    info.format = file->format;
    info.frameRate = file->frameRate;
    info.durationMs = qint32(std::clamp<qint64>(file->durationMs, 0, 0x7FFFFFFF));
    info.bitrate = file->bitrate;
    info.width = file->width;
    info.height = file->height;
    info.flags = (file->audio ? MediaClipInfo::Audio : 0u) | (file->video ? MediaClipInfo::Video : 0u);
    return info;
}

} // namespace

MediaMetaDataProvider::MediaMetaDataProvider(QObject* parent)
    : QObject(parent)
{
    // Reading a container is mostly waiting on the disk; two readers keep a large import moving
    // without crowding out playback.
    m_pool.setMaxThreadCount(2);
}

MediaMetaDataProvider::~MediaMetaDataProvider()
{
    m_pool.waitForDone();
}

void MediaMetaDataProvider::setProjectFolder(const QString& folder, int databaseId)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_folder = folder;
    }
    if (!Archive::databaseExists(databaseId))
        return;
    std::vector<quint32> clips;
    for (Archive::ObjectIterator<MediaClip> it(Archive::getArray(MediaClipArray, databaseId)); it.next();)
        clips.push_back(it.currentId());
    for (quint32 clip : clips)
        refreshClip(clip, databaseId);
}

QString MediaMetaDataProvider::projectFolder() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_folder;
}

void MediaMetaDataProvider::deactivateProject()
{
    m_pool.waitForDone();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Clip ids belong to the project: the next one must not see these answers.
    m_clips.clear();
    m_folder.clear();
}

void MediaMetaDataProvider::onMediaClipArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    const auto change = Archive::ArrayChange<MediaClip>::fromSignal(signal);
    for (const auto& removed : change.deleted)
        forgetClip(removed.id);
    for (const auto& added : change.created)
        refreshClip(added.id, signal.databaseId);
    for (const auto& edit : change.changed) {
        // A rename leaves the file alone.
        if (edit.previous->resourceUuid() != edit.current->resourceUuid() || edit.previous->path() != edit.current->path())
            refreshClip(edit.id, signal.databaseId);
    }
}

void MediaMetaDataProvider::refreshClip(quint32 clipId, int databaseId)
{
    // The players' rule decides which file a clip may name: inside the project's folders or
    // chosen by the user, never anywhere a project file says.
    const QString path = Archive::databaseExists(databaseId) ? mediaClipPath(clipId, databaseId) : QString();
    read(clipId, path);
}

void MediaMetaDataProvider::read(quint32 clipId, const QString& path)
{
    quint64 generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Entry& entry = m_clips[clipId];
        entry.reading = true;
        entry.generation = generation = ++m_generation;
    }
    if (path.isEmpty()) {
        finishRead(clipId, generation, MediaClipInfo());
        return;
    }
    m_pool.start([this, clipId, generation, path] { finishRead(clipId, generation, infoOf(probeMediaFile(path))); });
}

void MediaMetaDataProvider::finishRead(quint32 clipId, quint64 generation, const MediaClipInfo& info)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_clips.find(clipId);
        // A later read, a forget or a close made this answer stale.
        if (it == m_clips.end() || it->second.generation != generation)
            return;
        it->second.info = info;
        it->second.reading = false;
    }
    // Receivers are views and checks of the provider's thread.
    QMetaObject::invokeMethod(this, [this, clipId] { emit metaDataChanged(clipId); }, Qt::QueuedConnection);
}

std::optional<MediaClipInfo> MediaMetaDataProvider::clipInfo(qint32 clipId, bool wait) const
{
    if (clipId < 0)
        return std::nullopt;
    for (int poll = 0;; ++poll) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_clips.find(quint32(clipId));
            if (it == m_clips.end())
                return std::nullopt;
            if (!it->second.reading)
                return it->second.info.isEmpty() ? std::nullopt : std::optional<MediaClipInfo>(it->second.info);
        }
        if (!wait || poll >= WaitPolls)
            return std::nullopt;
        QThread::msleep(WaitPollMs);
    }
}

bool MediaMetaDataProvider::isReading(quint32 clipId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clips.find(clipId);
    return it != m_clips.end() && it->second.reading;
}

void MediaMetaDataProvider::setClipInfo(quint32 clipId, const MediaClipInfo& info)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Entry& entry = m_clips[clipId];
        entry.info = info;
        entry.reading = false;
        entry.generation = ++m_generation;
    }
    emit metaDataChanged(clipId);
}

void MediaMetaDataProvider::forgetClip(quint32 clipId)
{
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        known = m_clips.erase(clipId) != 0;
    }
    if (known)
        emit metaDataChanged(clipId);
}

void MediaMetaDataProvider::waitForIdle() { m_pool.waitForDone(); }
