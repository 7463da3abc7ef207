#pragma once
// Sunrise, sunset and the civil and nautical twilights of a location as local date-times, cached
// for the last day asked for: the one calculator of the program, and the process-wide sun times
// built on it.

#include "nimbet_core/SystemDateTime.h"
#include "scheduling/GeoCoord.h"
#include "scheduling/SunCalculation.h"
#include "scheduling/UtcOffsetRule.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <mutex>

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

class AstronomicalEventCalculator;

namespace Astro {

// The process-wide sun times, for code that has no calculator of its own (scheduled events,
// scripts): one AstronomicalEventCalculator in the computer's time zone.
AstronomicalEventCalculator& processCalculator();
// Stores the location (converting in the computer's zone), forgets the cached events and
// computes them for the date.
void setSunLocation(const GeoCoord& latitude, const GeoCoord& longitude, const SystemDateTime& date);
// The stored location in 16.16 form.
SunLocation sunLocation();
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

// How many times the process-wide cache was recomputed (for tests and diagnostics).
std::uint64_t sunEventRecalculations();

} // namespace Astro

// The day's sunrise, sunset and civil and nautical twilight at one location, in the location's own
// time zone or the computer's. It keeps the six times of the last day asked for and recomputes
// them for another day. Triggers, timelines, schedules and the engine all use this one class; it
// may be shared between threads.
//
// A day D takes the solar values of the day after it and gives each event in whole minutes,
// taken down, counted from 00:00 UTC of D. Where that puts an event on another local date than D
// (a zone a whole day away from the solar time of its longitude, as on the Line Islands), the
// event is taken from the neighbouring day's computation instead, so that it belongs to D.
class AstronomicalEventCalculator : public QObject {
    Q_OBJECT
public:
    explicit AstronomicalEventCalculator(QObject* parent = nullptr);
    ~AstronomicalEventCalculator() override;

    // The location and its zone: the times are given in the zone when both coordinates are set
    // and the zone is usable, in the computer's zone otherwise.
    void setLocation(const GeoCoord& latitude, const GeoCoord& longitude, const UtcOffsetRule& zone);
    // Latitude and longitude only. A coordinate that is not set, a latitude beyond 90 degrees or
    // a longitude beyond 180 leaves the location unset: no event happens.
    void setLatitudeLongitude(const GeoCoord& latitude, const GeoCoord& longitude);
    void setCustomZone(const UtcOffsetRule& zone);
    void clearCustomZone();
    void clearLocation();

    bool hasLocation() const;
    bool usesCustomZone() const;
    UtcOffsetRule customZone() const;
    Astro::SunLocation sunLocation() const;

    // The event on the date of t, in local time; invalid when it does not happen that day (and
    // before a location is set).
    QDateTime sunrise(const QDateTime& t) { return eventTime(Astro::SunEvent::Sunrise, t); }
    QDateTime sunset(const QDateTime& t) { return eventTime(Astro::SunEvent::Sunset, t); }
    QDateTime civilDawn(const QDateTime& t) { return eventTime(Astro::SunEvent::CivilDawn, t); }
    QDateTime civilDusk(const QDateTime& t) { return eventTime(Astro::SunEvent::CivilDusk, t); }
    QDateTime nauticalDawn(const QDateTime& t) { return eventTime(Astro::SunEvent::NauticalDawn, t); }
    QDateTime nauticalDusk(const QDateTime& t) { return eventTime(Astro::SunEvent::NauticalDusk, t); }
    QDateTime eventTime(Astro::SunEvent which, const QDateTime& t);
    // By trigger number, on the local calendar date of `date` (a day index past the month's end
    // is the following day); the local date and time of the event, unset for FixedTime, unknown
    // values and events that do not happen.
    SystemDateTime eventTime(AstronomicalEvent event, const SystemDateTime& date);

    // A UTC value (its date and time taken as UTC) in local time, and back.
    QDateTime toLocal(const QDateTime& utc) const;
    QDateTime toUtc(const QDateTime& local) const;

    // The six events of a day in seconds from its 00:00 UTC, whole minutes, in the order
    // sunrise, sunset, civil dawn, civil dusk, nautical dawn, nautical dusk; Astro::kNoSunEvent
    // when the event does not happen, and for all six on an invalid date.
    static Astro::SunEventOffsets solarTimes(const Astro::SunLocation& location, const QDate& date);

    // How many times the six times were computed (each question for a new day computes once).
    int computations() const;

private:
    QDateTime toLocalLocked(const QDateTime& utc) const;
    void recomputeLocked(const QDate& date);

    mutable std::mutex m_mutex;
    Astro::SunLocation m_location;
    bool m_hasLocation = false;
    std::array<QDateTime, Astro::kSunEventCount> m_times;
    QDate m_cachedDate;
    UtcOffsetRule m_customZone;
    bool m_useCustomZone = false;
    int m_computations = 0;
};
