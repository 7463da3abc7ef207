#pragma once
// Sunrise, sunset and the civil and nautical twilights of the project's location as local
// date-times, cached for the last day asked for. The location and the cache are process-wide
// and locked, so the engine's start, the playback thread and scripts may use them together.

#include "nimbet_core/SystemDateTime.h"
#include "scheduling/GeoCoord.h"
#include "scheduling/SunCalculation.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <climits>
#include <optional>

// Shared with triggers, trigger conditions, timelines and display names.
enum class AstronomicalEvent : int {
    Sunrise = 0,
    Sunset = 1,
    FixedTime = 2,
    CivilDawn = 3,
    CivilDusk = 4,
    NauticalDawn = 5,
    NauticalDusk = 6,
};

// "Sunrise", "Sunset", "Fixed time", "Civil dawn", ... (translation context
// "AstronomicalEvent"); empty for any other value.
QString astronomicalEventName(int event);

namespace Astro {

// Stores the location, forgets the cached events and computes them for the date.
void setSunLocation(const GeoCoord& latitude, const GeoCoord& longitude, const SystemDateTime& date);
// The stored location in 16.16 form.
SunLocation sunLocation();
// The six events of slot [month 0-11][dayIndex 0-30] at the stored location (UTC seconds).
SunEventOffsets computeSunEvents(int month, int dayIndex);
// Recomputes the cached events for the local calendar date of `date`; a value without a date
// leaves the cache as it was.
void recalculateSunEvents(const SystemDateTime& date);

// The local date and time of the event on the day of `date`, unset when it does not occur that
// day (or no location is set). A request for another date than the cached one recomputes.
SystemDateTime sunriseTime(const SystemDateTime& date);
SystemDateTime sunsetTime(const SystemDateTime& date);
SystemDateTime civilDawnTime(const SystemDateTime& date);
SystemDateTime civilDuskTime(const SystemDateTime& date);
SystemDateTime nauticalDawnTime(const SystemDateTime& date);
SystemDateTime nauticalDuskTime(const SystemDateTime& date);
// Any solar event by its trigger number; unset for FixedTime and unknown values.
SystemDateTime sunEventTime(AstronomicalEvent event, const SystemDateTime& date);

// How many times the cache was recomputed since the process started (for tests and diagnostics).
std::uint64_t sunEventRecalculations();

} // namespace Astro

// The engine's handle on the astronomical events; the sun times themselves are process-wide.
class AstronomicalEventCalculator : public QObject {
    Q_OBJECT
public:
    explicit AstronomicalEventCalculator(QObject* parent = nullptr);
    ~AstronomicalEventCalculator() override;

private:
    qint32 m_reserved0 = INT_MAX;
    qint32 m_reserved1 = INT_MAX;
    qint32 m_reserved2 = INT_MAX;
    QDateTime m_times[6];
    QDate m_date;
    std::optional<QDateTime> m_pending;
};
