#include "widgets/TimelineTimeEntry.h"

#include "archive/ArchiveAccess.h"
#include "os/DurableSave.h"
#include "programming/Timeline.h"
#include "util/import_export/CsvField.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace {

// The time source value of a timeline that runs on the time of day.
constexpr quint8 RealTimeSource = 1;

TimelineTimeConversions::Set makeSet()
{
    return {std::make_shared<TimecodeTextConversion>(), std::make_shared<HourMinuteSecondTextConversion>(),
            std::make_shared<BeatTextConversion>()};
}

Music::TimeSignature signatureOf(const Timeline& timeline)
{
    return {timeline.options().beatsPerBar, timeline.options().beatUnit};
}

} // namespace

TimelineTimeConversions::TimelineTimeConversions()
    : m_positions(makeSet())
    , m_lengths(makeSet())
{
    m_lengths.beat->setZeroBased(true);
}

void TimelineTimeConversions::setTimeline(const Timeline* timeline)
{
    if (!timeline) {
        m_positionValidator.setConversions({});
        m_lengthValidator.setConversions({});
        return;
    }
    const int rate = timeline->getTimecodeFrameRate();
    const std::optional<unsigned int> frameRate = rate > 0 ? std::optional<unsigned int>(unsigned(rate)) : std::nullopt;
    m_positions.timecode->setFrameRate(frameRate);
    m_lengths.timecode->setFrameRate(frameRate);
    m_positions.timecode->setAcceptAmPm(timeline->options().timeSource == RealTimeSource);
    for (const Set* set : {&m_positions, &m_lengths}) {
        set->beat->setTempo(timeline->options().tempo);
        set->beat->setTimeSignature(signatureOf(*timeline));
    }
    if (timeline->options().flags & TimelineOptions::MusicEnabled) {
        m_positionValidator.setConversions({m_positions.beat, m_positions.timecode, m_positions.hourMinuteSecond});
        m_lengthValidator.setConversions({m_lengths.beat, m_lengths.timecode, m_lengths.hourMinuteSecond});
    } else {
        m_positionValidator.setConversions({m_positions.timecode, m_positions.hourMinuteSecond});
        m_lengthValidator.setConversions({m_lengths.timecode, m_lengths.hourMinuteSecond});
    }
}

FlagExportResult exportTimelineFlags(const QString& path, quint32 timelineId, FlagTimeFormat format, bool reaperForm)
{
    FlagExportResult result;
    Archive::ConstObjectPtr<Timeline> timeline;
    try {
        if (Archive::findArray(Timeline::ArrayId))
            timeline = Archive::ConstObjectPtr<Timeline>(Archive::getObject(Timeline::ArrayId, timelineId));
    } catch (const std::exception&) {
        // No project open: reported below like a missing timeline.
    }
    if (!timeline) {
        result.error = FlagExportResult::tr("The timeline no longer exists.");
        return result;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = FlagExportResult::tr("Could not create %1: %2").arg(QFileInfo(path).fileName(), file.errorString());
        return result;
    }

    std::unique_ptr<MillisecondsTextConversion> conversion;
    if (format == FlagTimeFormat::BarsAndBeats) {
        auto beat = std::make_unique<BeatTextConversion>();
        beat->setTempo(timeline->options().tempo);
        beat->setTimeSignature(signatureOf(*timeline));
        conversion = std::move(beat);
    } else {
        auto timecode = std::make_unique<TimecodeTextConversion>();
        timecode->setFractionDigits(3);
        conversion = std::move(timecode);
    }

    QString text = reaperForm ? QStringLiteral("#,Name,Start,End,Length\n") : QStringLiteral("#,Name,Start\n");
    // One allocation for the usual line length rather than one per doubling.
    text.reserve(text.size() + qsizetype(timeline->flags().size()) * 40);
    for (const auto& [time, id] : timeline->flags().byTime()) {
        QString timeText = conversion->toText(std::chrono::milliseconds(time));
        if (format == FlagTimeFormat::BarsAndBeats) {
            timeText.replace(QLatin1Char('|'), QLatin1Char('.'));
            timeText.remove(QLatin1Char(' '));
        }
        // Concatenated, not through arg(): a name may hold "%1" itself.
        if (reaperForm)
            text += QLatin1Char('M');
        text += QString::number(timeline->getFlagUserNumber(id)) + QLatin1Char(',')
                + quoteCsvField(timeline->getFlagName(id), true) + QLatin1Char(',') + timeText;
        if (reaperForm)
            text += QStringLiteral(",,");
        text += QLatin1Char('\n');
    }
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !DurableSave::commit(file)) {
        result.error = FlagExportResult::tr("Could not write %1: %2").arg(QFileInfo(path).fileName(), file.errorString());
        return result;
    }
    result.ok = true;
    return result;
}
