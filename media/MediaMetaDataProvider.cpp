#include "media/MediaMetaDataProvider.h"

MediaMetaDataProvider::MediaMetaDataProvider() : QObject(nullptr) {}

MediaMetaDataProvider::~MediaMetaDataProvider() = default;

std::optional<ClipInfo> MediaMetaDataProvider::clipInfo(quint32 mediaClipId, bool /*wait*/) const
{
    if (mediaClipId == 0xFFFFFFFFu)
        return std::nullopt;
    QMutexLocker lock(&m_mutex);
    const auto it = m_cache.find(mediaClipId);
    if (it == m_cache.end() || it->second.isEmpty())
        return std::nullopt;
    return it->second;
}

void MediaMetaDataProvider::storeClipInfo(quint32 mediaClipId, const ClipInfo& info)
{
    if (mediaClipId == 0xFFFFFFFFu || info.isEmpty())
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_cache[mediaClipId] = info;
    }
    emit metaDataChanged(mediaClipId);
}

void MediaMetaDataProvider::reset()
{
    QMutexLocker lock(&m_mutex);
    m_cache.clear();
}
