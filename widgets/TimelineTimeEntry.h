#pragma once
// The timeline view's time entry: one set of conversions and validators that the view creates
// once and shares with its canvas and the element time panel. Positions and lengths each get a
// validator with a timecode, an hours-minutes-seconds and a bars-and-beats conversion, re-targeted
// to the current timeline's frame rate, time source, tempo and time signature. Beside it, the
// export of a timeline's flags as comma-separated text (plain, or the marker list REAPER reads).

#include "widgets/TimeTextConversions.h"

#include <QtCore/QCoreApplication>

#include <memory>

class Timeline;

class TimelineTimeConversions {
public:
    TimelineTimeConversions();
    TimelineTimeConversions(const TimelineTimeConversions&) = delete;
    TimelineTimeConversions& operator=(const TimelineTimeConversions&) = delete;

    MillisecondsInputValidator* positionValidator() { return &m_positionValidator; }
    MillisecondsInputValidator* lengthValidator() { return &m_lengthValidator; }

    // Re-targets the conversions to the timeline (none: the inputs get no conversion at all).
    void setTimeline(const Timeline* timeline);

    struct Set {
        std::shared_ptr<TimecodeTextConversion> timecode;
        std::shared_ptr<HourMinuteSecondTextConversion> hourMinuteSecond;
        std::shared_ptr<BeatTextConversion> beat;
    };
    const Set& positionSet() const { return m_positions; }
    const Set& lengthSet() const { return m_lengths; }

private:
    MillisecondsInputValidator m_positionValidator;
    MillisecondsInputValidator m_lengthValidator;
    Set m_positions;
    Set m_lengths;
};

// The time form of a flag export.
enum class FlagTimeFormat { Timecode = 0, BarsAndBeats = 1 };

struct FlagExportResult {
    Q_DECLARE_TR_FUNCTIONS(FlagExportResult)
public:
    bool ok = false;
    // Why nothing was written, for the user.
    QString error;
};

// Writes the flags of the timeline (object id in the current project) in ascending time order.
// The file replaces the old one only when everything was written and is on the disk; when the
// file cannot be created or committed or the timeline does not exist, nothing is written and the
// result says why.
FlagExportResult exportTimelineFlags(const QString& path, quint32 timelineId, FlagTimeFormat format, bool reaperForm);
