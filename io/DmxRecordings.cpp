#include "io/DmxRecordings.h"

#include "io/DmxRecordingFiles.h"

#include "output/DmxRecording.h"
#include "playback/DmxRecordingFolder.h"
#include "playback/DmxRecordingLookup.h"

#include "archive/ArchiveAccess.h"
#include "archive/project/BrevixProjectResourceManager.h"

#include <exception>

void extractProjectDmxRecordings(const QString& workingFolder)
{
    setDmxRecordingsBaseFolder(workingFolder);
    if (workingFolder.isEmpty())
        return;
    Archive::ObjectIterator<DmxRecording> it(Archive::getArray(DmxRecording::ArrayId));
    while (it.next())
        extractDmxRecordingResource(*it.current());
}

bool extractDmxRecordingResource(const DmxRecording& recording)
{
    const auto manager = projectResourceManager();
    if (!manager || recording.resourceId.isNull())
        return false;
    const QString path = manager->resourcePath(recording.resourceId);
    if (path.isEmpty())
        return false;
    return !extractDmxRecordingFile(path).isNull();
}

bool removeDmxRecordingFolder(const DmxRecording& recording)
{
    return removeDmxRecordingFolder(recording.recordingId);
}

bool importDmxRecording(DmxRecording& recording, QString* error)
{
    const QUuid uuid = extractDmxRecordingFile(recording.filePath, error);
    if (uuid.isNull())
        return false;
    const DmxRecordingMetadata metadata = readDmxRecordingMetadata(uuid);
    recording.recordingId = uuid;
    recording.description = metadata.description;
    recording.protocol = metadata.protocol;
    recording.duration = quint64(std::max<qint64>(metadata.duration, 0));
    recording.universes = metadata.universes;
    recording.frameRate = metadata.maxFrameRate();
    return true;
}

void installDmxRecordings()
{
    setDmxRecordingMetadataReader([](const QString& baseFolder) { extractProjectDmxRecordings(baseFolder); });
    DmxRecordingLookup::install([](quint32 number) -> std::optional<DmxRecordingInfo> {
        Archive::ConstObjectPtr<DmxRecording> r;
        try {
            r = Archive::ConstObjectPtr<DmxRecording>(Archive::getObject(DmxRecording::ArrayId, number));
        } catch (const std::exception&) {
            return std::nullopt; // no project open
        }
        if (!r)
            return std::nullopt;
        DmxRecordingInfo info;
        info.number = number;
        info.uuid = r->recordingId;
        info.durationMs = qint64(std::min<quint64>(r->duration, quint64(std::numeric_limits<qint64>::max())));
        info.frameRate = r->frameRate;
        info.name = dmxRecordingDisplayName(qint32(number), true);
        for (auto n = r->universes.find_first(); n != boost::dynamic_bitset<unsigned long>::npos;
             n = r->universes.find_next(n))
            info.universes.push_back(quint32(n));
        return info;
    });
}
