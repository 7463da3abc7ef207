#pragma once
// The day's sunrise, sunset and civil and nautical twilight at the project's location, in the
// project's own time zone (or the computer's), for triggers, schedules and the engine. It keeps
// the six times of the last day asked for and recomputes them for another day.
//
// The solar arithmetic is the fixed-point sun-time computation of the scheduling library, run on
// the solar values of the day after the day asked for and with the event minutes taken down, not
// rounded.

#include "scheduling/UtcOffsetRule.h"
#include "scheduling/GeoCoord.h"
#include "scheduling/SunCalculation.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include <array>

class LocationData;

namespace Model {

class AstronomicalEventCalculator : public QObject {
    Q_OBJECT
public:
    explicit AstronomicalEventCalculator(QObject* parent = nullptr);
    ~AstronomicalEventCalculator() override;

    // Reads the location of the project's properties (array 0, object 0) of that database
    // (0 = the current one) and sets it; without a properties object the location is cleared.
    void setLocationFromProject(int databaseId = 0);
    // The location and, when it is set, the project's own zone (useCustomZone); an unset
    // location converts in the computer's zone.
    void setLocation(const LocationData& location);
    // Latitude and longitude only. A latitude beyond 90 degrees or a longitude beyond 180 (such
    // as bytes of 255) is refused: the location becomes unset and no event happens.
    void setLatitudeLongitude(const GeoCoord& latitude, const GeoCoord& longitude);
    void setCustomZone(const UtcOffsetRule& zone);
    void clearCustomZone() { m_useCustomZone = false; }
    void clearLocation();

    bool hasLocation() const { return m_hasLocation; }
    bool usesCustomZone() const { return m_useCustomZone; }
    const UtcOffsetRule& customZone() const { return m_customZone; }
    const Astro::SunLocation& sunLocation() const { return m_location; }

    // The event on the date of t, in local time; invalid when it does not happen that day (and
    // before a location is set).
    QDateTime sunrise(const QDateTime& t);
    QDateTime sunset(const QDateTime& t);
    QDateTime civilDawn(const QDateTime& t);
    QDateTime civilDusk(const QDateTime& t);
    QDateTime nauticalDawn(const QDateTime& t);
    QDateTime nauticalDusk(const QDateTime& t);

    // A UTC value (its date and time taken as UTC) in local time, and back.
    QDateTime toLocal(const QDateTime& utc) const;
    QDateTime toUtc(const QDateTime& local) const;

    // The six events of a day in seconds from its 00:00 UTC, whole minutes, in the order
    // sunrise, sunset, civil dawn, civil dusk, nautical dawn, nautical dusk; Astro::kNoSunEvent
    // when the event does not happen, and for all six on an invalid date.
    static Astro::SunEventOffsets solarTimes(const Astro::SunLocation& location, const QDate& date);

    // How many times the six times were computed (each question for a new day computes once).
    int computations() const { return m_computations; }

private:
    QDateTime event(Astro::SunEvent which, const QDateTime& t);
    void recompute(const QDate& date);

    Astro::SunLocation m_location;
    bool m_hasLocation = false;
    std::array<QDateTime, Astro::kSunEventCount> m_times;
    QDate m_cachedDate;
    UtcOffsetRule m_customZone;
    bool m_useCustomZone = false;
    int m_computations = 0;
};

} // namespace Model
