#pragma once
// What the project's media clips hold (container, frame rate, duration, bit rate, size, audio and
// video), read from their files in the background and cached per clip for the views, the issue
// checks and the element editors. A clip is read when the project opens, when it is added and
// when its file changes; the cache is answered at once, or, with wait, once a read in progress
// has finished (bounded).

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QThreadPool>

#include <map>
#include <mutex>
#include <optional>

namespace Archive {
class ArrayChangeSignal;
}

struct MediaClipInfo {
    enum Flag : quint32 { Audio = 1, Video = 2 };

    double frameRate = 0; // frames per second
    double bitrate = 0;   // kbit/s
    qint32 width = 0;
    qint32 height = 0;
    qint32 durationMs = 0;
    quint32 flags = 0;
    QString format; // the container's short name

    bool hasAudio() const { return (flags & Audio) != 0; }
    bool hasVideo() const { return (flags & Video) != 0; }
    // A picture: no frame rate and no sound, or no longer than one frame at 25 a second.
    bool isStill() const { return (frameRate < 0.001 && !hasAudio()) || durationMs <= 40; }
    bool isEmpty() const
    {
        return format.isEmpty() && frameRate == 0 && durationMs == 0 && bitrate == 0 && width == 0 && height == 0
               && flags == 0;
    }
};

class MediaMetaDataProvider : public QObject {
    Q_OBJECT
public:
    using ClipInfo = MediaClipInfo;

    // How long clipInfo with wait waits for a read in progress: 200 polls of 10 ms.
    static constexpr int WaitPolls = 200;
    static constexpr int WaitPollMs = 10;

    explicit MediaMetaDataProvider(QObject* parent = nullptr);
    // Waits for the reads in progress.
    ~MediaMetaDataProvider() override;

    // The base folder of the project's media; reads every clip of the database.
    void setProjectFolder(const QString& folder, int databaseId = 0);
    QString projectFolder() const;
    // Waits until every read has finished, then forgets the clips and the folder.
    void deactivateProject();

    // The media clip array changed: added and changed clips are read (again), removed ones
    // forgotten.
    void onMediaClipArrayChanged(const Archive::ArrayChangeSignal& signal);
    // Reads the clip's file (again), in the background.
    void refreshClip(quint32 clipId, int databaseId = 0);

    // The clip's cached information; empty for clip -1, an unknown clip, a clip whose file gave
    // nothing, or (without wait) one still being read.
    std::optional<MediaClipInfo> clipInfo(qint32 clipId, bool wait = false) const;
    bool isReading(quint32 clipId) const;
    // Sets a clip's information as if read from its file.
    void setClipInfo(quint32 clipId, const MediaClipInfo& info);
    void forgetClip(quint32 clipId);
    // Blocks until no read is in progress.
    void waitForIdle();

signals:
    // On the provider's thread, after a clip's information changed or was forgotten.
    void metaDataChanged(quint32 clipId);

private:
    struct Entry {
        MediaClipInfo info;
        bool reading = false;
        quint64 generation = 0; // the read whose answer counts
    };

    void read(quint32 clipId, const QString& path);
    void finishRead(quint32 clipId, quint64 generation, const MediaClipInfo& info);

    mutable std::mutex m_mutex;
    std::map<quint32, Entry> m_clips;
    quint64 m_generation = 0;
    QString m_folder;
    QThreadPool m_pool;
};
