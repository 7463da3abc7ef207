// The checks of media clips and timelines, and the texts of the corrections made to timelines
// while the project was loaded.

#include "appengine/issues/IssueTexts.h"
#include "appengine/issues/IssueTracker.h"
#include "appengine/issues/NodeStatusSource.h"
#include "media/library/MediaMetaDataProvider.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "model/Composition.h"
#include "model/ObjectFolder.h"
#include "model/ProjectInputs.h"
#include "model/ProjectSettings.h"
#include "nimbet_core/ProductCatalogue.h"
#include "output/Controller.h"
#include "programming/Timeline.h"
#include "programming/TimelineElParameters.h"
#include "util/EngineDisplayNames.h"
#include "util/TriggerTypeNames.h"

#include <set>

using IssueText::tr;

ObjectIssues IssueTracker::checkMediaClip(quint32 clipId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<MediaClip> clip(Archive::getObject(7, clipId));
    if (!clip)
        return record;
    if (!clip->resourceUuid().isNull() && !IssueText::resourceFileExists(clip->resourceUuid()))
        record.messages << tr("Source media is not found");
    const auto info = m_services.media ? m_services.media->clipInfo(clipId) : std::nullopt;
    if (!info)
        return record;
    const bool frameRate = info->frameRate > 33.0;
    const bool bitrate = info->bitrate > 5000.0;
    // Wide enough that no real size wraps: more pixels than 1920 x 1080.
    const bool resolution = qint64(info->width) * qint64(info->height) >= 2073601;
    if (!frameRate && !bitrate && !resolution)
        return record;
    QString subject = editionProductName();
    if (UsageTracker::isGuiFeatureUsed(25) || UsageTracker::isGuiFeatureUsed(26))
        subject = tr("%1 and the %2").arg(subject, productModelName(4, runningEdition(), false));
    if (frameRate)
        record.messages << tr("Warning: video frame rate is higher than the refresh rate of DMX - performance of %1 may be affected").arg(subject);
    if (bitrate)
        record.messages << tr("Warning: high bitrate video will affect performance of %1 (max. 5 Mbps suggested for full HD video)").arg(subject);
    if (resolution)
        record.messages << tr("Warning: resolution is higher than the maximum output size - performance of %1 may be affected").arg(subject);
    return record;
}

ObjectIssues IssueTracker::checkTimeline(quint32 timelineId) const
{
    ObjectIssues record;
    Archive::ConstObjectPtr<Timeline> timeline(Archive::getObject(Timeline::ArrayId, timelineId));
    if (!timeline)
        return record;
    const quint8 source = timeline->options().timeSource;
    if (source >= 100 && source <= 111) {
        Archive::ConstObjectPtr<TimecodeBuses> buses(Archive::getObject(0, 3));
        if (!buses || !buses->isUsed(source - 100))
            record.messages << tr("The chosen timecode bus has no input assigned to it");
    } else if (source >= 200 && source <= 203) {
        const int bus = source - 200;
        Archive::ConstObjectPtr<AudioBuses> buses(Archive::getObject(0, 4));
        if (!buses || !buses->isUsed(bus))
            record.messages << tr("The chosen audio bus has no input assigned to it");
        else if (timeline->options().audioBand > buses->getBandCount(bus))
            record.messages << tr("The chosen audio bus doesn't have band %1").arg(timeline->options().audioBand);
    }
    if (!timeline->waypoints().empty() && !m_locationSet)
        record.messages << tr("Astronomical timelines require a location to be set in Project Properties");

    std::set<std::pair<qint32, quint8>> seen;
    const boost::dynamic_bitset<> mask = timeline->getElementIndexMask();
    for (auto index = mask.find_first(); index != boost::dynamic_bitset<>::npos; index = mask.find_next(index)) {
        const TimelineEl& element = timeline->getElement(quint32(index));
        for (const FixOrGroupKey& row : element.linkedRows) {
            const quint64 key = row.value;
            const quint8 kind = quint8(key & 0xFF);
            if (kind != 10 && kind != 13)
                continue;
            const quint8 target = kind == 10 ? 0 : quint8(key >> 24);
            if (!seen.insert({element.controllerTarget, target}).second)
                continue;
            if (element.controllerTarget < 0)
                continue;
            Archive::ConstObjectPtr<Composition> composition(Archive::getObject(36, quint32(element.controllerTarget)));
            if (!composition || composition->hasContentTarget(target))
                continue;
            const quint16 controllerId = quint16(((key >> 8) & 0xFF) << 8 | ((key >> 16) & 0xFF));
            record.messages << tr("There is programming for %1 content target on %2 but that content target doesn't exist on %3")
                                   .arg(contentTargetName(target), controllerDisplayName(controllerId),
                                        compositionDisplayName(element.controllerTarget, false));
        }
    }
    return record;
}

const QStringList& IssueTracker::loadCorrectionTextList()
{
    if (loadCorrections.empty() || !loadCorrectionTexts.isEmpty())
        return loadCorrectionTexts;
    const auto seconds = [](qint64 ms) { return QString::number(double(ms) / 1000.0, 'f', 2); };
    for (const auto& [timelineId, corrections] : loadCorrections) {
        const QString name = timelineDisplayName(qint32(timelineId), false);
        for (const LoadCorrection& correction : corrections) {
            const QString target = tr("Target %1").arg(correction.target);
            const QString type = timelineElementTypeName(correction.elementType);
            switch (correction.kind) {
            case 0:
                loadCorrectionTexts << tr("Timeline %1 - %2 - Corrected start time of %3 at %4")
                                           .arg(name, target, type, seconds(correction.startMs));
                break;
            case 1:
                loadCorrectionTexts << tr("Timeline %1 - %2 - Corrected end time of %3 at %4")
                                           .arg(name, target, type, seconds(correction.endMs));
                break;
            case 2:
                loadCorrectionTexts << tr("Timeline %1 - %2 - Removed %3 at %4").arg(name, target, type, seconds(correction.startMs));
                break;
            case 3:
                // Three values for %1, %2 and %4: the lowest placeholders take them in order.
                loadCorrectionTexts << tr("Timeline %1 - %2 - Removed invalid media at %4")
                                           .arg(name, target, seconds(correction.startMs));
                break;
            default:
                break;
            }
        }
    }
    return loadCorrectionTexts;
}
