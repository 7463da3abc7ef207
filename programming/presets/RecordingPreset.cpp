#include "programming/presets/RecordingPreset.h"

#include "programming/presets/BuildWork.h"
#include "programming/presets/CueCompiler.h"

#include "archive/ArchiveAccess.h"
#include "io/DmxRecordingFiles.h"
#include "playback/DmxRecordingLookup.h"
#include "programming/FrameArray.h"
#include "programming/StaticPresetRecords.h"
#include "programming/TimelineFragment.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>

namespace RecordingPreset {

namespace {

QString number(qint32 ms) { return QString::number(double(ms) / 1000.0, 'g', 15); }

} // namespace

quint32 framePeriod(double frameRate)
{
    // A rate of 0 would make the period infinite, one above 1000 a period of 0 ms.
    if (!(frameRate > 0.0 && frameRate <= 1000.0))
        return 0;
    return quint32(1000.0 / frameRate);
}

quint32 frameCount(qint64 inMs, qint64 outMs, qint64 durationMs, quint32 periodMs)
{
    const qint64 end = std::min(outMs, durationMs);
    if (periodMs == 0 || end <= inMs)
        return 0;
    return quint32(std::min<qint64>((end - inMs) / periodMs, 0x7FFFFFFF));
}

void copyFrames(const std::vector<Slice>& layout, const FrameReader& read, qint64 inMs, quint32 periodMs,
                quint32 frames, FrameArrayRgbWriter& writer, const TimelineBuilder::CancelFlag& cancel)
{
    std::array<quint8, 512> buffer{};
    for (quint32 i = 0; i < frames; ++i) {
        if (cancel && cancel->load())
            return;
        const qint64 t = inMs + qint64(i) * periodMs;
        quint32 offset = 0;
        for (const Slice& slice : layout) {
            read(slice.universe, t, buffer.data());
            // A slice reaching past the universe's last channel copies what the universe has.
            const quint32 available = slice.start < 512 ? std::min<quint32>(slice.count, 512u - slice.start) : 0;
            if (available > 0)
                writer.writeRaw(i, offset, available, buffer.data() + slice.start);
            offset += slice.count;
        }
    }
}

int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel, qint32 generation)
{
    const DmxRecordingParameters* p = fragment.getTimelineEl().parameters.record<DmxRecordingParameters>();
    if (p == nullptr)
        return 0;
    const std::optional<DmxRecordingInfo> recording = DmxRecordingLookup::find(p->recording);
    if (!recording || recording->uuid.isNull())
        return 0;
    if (p->start < 0 || p->end < p->start)
        return 0;
    QUuid id;
    {
        const Archive::ConstObjectPtr<FrameArray> array(Archive::getObject(FrameArray::ArrayId, fragment.getFrameArray()));
        if (!array)
            return 0;
        id = array->getUuid(-1);
    }
    if (recording->durationMs < p->start)
        return 0;
    const quint32 period = framePeriod(recording->frameRate);
    if (period == 0)
        return 0;
    const quint32 frames = frameCount(p->start, p->end, recording->durationMs, period);

    std::vector<Slice> slices;
    quint32 channels = 0;
    auto layout = CueCompiler::recordingLayout(fragment, &*recording, generation);
    for (const auto& [element, channel] : layout->channels) {
        Slice slice;
        if (channel.outputIndex < recording->universes.size())
            slice.universe = quint16(recording->universes[channel.outputIndex]);
        slice.start = channel.startAddress;
        slice.count = channel.channelCount;
        slices.push_back(slice);
        channels += channel.channelCount;
    }

    DmxRecordingFileSet data = loadDmxRecording(recording->uuid);
    if (data.isEmpty())
        return 0;
    FrameArrayRgbWriter writer;
    const int result = writer.openPlain(fragment.getFrameArray(), TimelineBuilder::frameArrayFolder(), id, channels,
                                        qint32(frames));
    if (result != FrameArrayRgbWriter::Created)
        return result;
    copyFrames(
        slices, [&data](quint16 universe, qint64 t, quint8* out) { return data.readFrame(universe, t, out); }, p->start,
        period, frames, writer, cancel);
    // A cancelled build must not stand as built.
    if (!(cancel && cancel->load()))
        writer.complete();
    writer.close();
    return result;
}

QString summary(const DmxRecordingParameters& p)
{
    QString name;
    if (const auto recording = DmxRecordingLookup::find(p.recording))
        name = recording->name;
    return QCoreApplication::translate("RecordingPreset", "Recording \"") + name + QStringLiteral("\", ")
           + PresetSummary::timing(p.loop.byPeriod, p.loop.periodOrCount) + QStringLiteral(", ")
           + QCoreApplication::translate("RecordingPreset", "In Time %1").arg(number(p.start)) + QStringLiteral(", ")
           + QCoreApplication::translate("RecordingPreset", "Out Time %1").arg(number(p.end));
}

void registerBuilders()
{
    FrameArrayBuilders::registerBuilder(
        15, [](const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel, qint32 generation) {
            return CpuPresets::builderResult(rebuildFrameArray(fragment, cancel, generation));
        });
}

} // namespace RecordingPreset
