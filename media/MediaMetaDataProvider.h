#pragma once
// What is known about each media clip of the project (codec, frame rate, duration, size, whether
// it has audio and video), keyed by the clip's object id in the media clip array.
//
// This is the provider's cache and lookup, the part the timeline tools read. Filling it from the
// media files on a thread pool and from the side files in the working folder comes with the media
// library; until then the facts are stored with storeClipInfo.

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <map>
#include <optional>

struct ClipInfo {
    QString format;
    double frameRate = 0.0;
    qint64 duration = 0; // milliseconds
    double bitrate = 0.0;
    qint32 width = 0;
    qint32 height = 0;
    qint32 content = 0; // bit 0: audio, bit 1: video
    std::optional<qint32> beatsPerMinute;
    qint32 sampleRate = 0;

    bool isEmpty() const
    {
        return format.isNull() && frameRate == 0.0 && duration == 0 && bitrate == 0.0 && width == 0 && height == 0;
    }
    bool hasAudio() const { return content & 1; }
    bool hasVideo() const { return content & 2; }
    // A picture rather than a moving clip: no frame rate and no sound, or at most one frame's
    // worth of duration.
    bool isStillImage() const { return (frameRate < 0.001 && !hasAudio()) || duration <= 40; }
};

class MediaMetaDataProvider : public QObject {
    Q_OBJECT
public:
    MediaMetaDataProvider();
    ~MediaMetaDataProvider() override;

    // The clip's information; empty for -1, an unknown clip, or information that is all empty.
    // `wait` asks to wait for information still being computed; nothing is computed here yet.
    std::optional<ClipInfo> clipInfo(quint32 mediaClipId, bool wait) const;
    // Stores the information of a clip and emits metaDataChanged; empty information is ignored.
    void storeClipInfo(quint32 mediaClipId, const ClipInfo& info);
    // Forgets everything (the project closed).
    void reset();

signals:
    void metaDataChanged(quint32 mediaClipId);

private:
    mutable QMutex m_mutex;
    std::map<quint32, ClipInfo> m_cache;
};
