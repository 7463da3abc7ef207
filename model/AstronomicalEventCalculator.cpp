#include "model/AstronomicalEventCalculator.h"

#include "archive/ArchiveAccess.h"
#include "model/LocationData.h"
#include "model/ProjectProperties.h"

#include <QtCore/QMetaType>

namespace Model {

AstronomicalEventCalculator::AstronomicalEventCalculator(QObject* parent)
    : QObject(parent)
{
}

AstronomicalEventCalculator::~AstronomicalEventCalculator() = default;

void AstronomicalEventCalculator::setLocationFromProject(int databaseId)
{
    const auto object = Archive::getObject(0, 0, databaseId);
    const auto* properties = dynamic_cast<const ProjectProperties*>(object.get());
    if (properties == nullptr) {
        clearLocation();
        return;
    }
    setLocation(properties->getLocation());
}

void AstronomicalEventCalculator::setLocation(const LocationData& location)
{
    setLatitudeLongitude(location.latitude, location.longitude);
    const UtcOffsetRule zone = locationTimeZone(location);
    if (m_hasLocation && zone.isUsable()) {
        m_customZone = zone;
        m_useCustomZone = true;
    } else {
        m_useCustomZone = false;
    }
}

void AstronomicalEventCalculator::setLatitudeLongitude(const GeoCoord& latitude, const GeoCoord& longitude)
{
    // The scheduling library refuses unset and out-of-range coordinates with its "no location"
    // value, for which no event happens.
    m_location = Astro::SunLocation::fromCoordinates(latitude, longitude);
    m_hasLocation = !(m_location == Astro::SunLocation());
    m_cachedDate = QDate();
}

void AstronomicalEventCalculator::setCustomZone(const UtcOffsetRule& zone)
{
    m_customZone = zone;
    m_useCustomZone = true;
    m_cachedDate = QDate();
}

void AstronomicalEventCalculator::clearLocation()
{
    m_location = Astro::SunLocation();
    m_hasLocation = false;
    m_useCustomZone = false;
    // The cached times belong to the old location.
    m_cachedDate = QDate();
}

QDateTime AstronomicalEventCalculator::sunrise(const QDateTime& t) { return event(Astro::SunEvent::Sunrise, t); }
QDateTime AstronomicalEventCalculator::sunset(const QDateTime& t) { return event(Astro::SunEvent::Sunset, t); }
QDateTime AstronomicalEventCalculator::civilDawn(const QDateTime& t) { return event(Astro::SunEvent::CivilDawn, t); }
QDateTime AstronomicalEventCalculator::civilDusk(const QDateTime& t) { return event(Astro::SunEvent::CivilDusk, t); }
QDateTime AstronomicalEventCalculator::nauticalDawn(const QDateTime& t)
{
    return event(Astro::SunEvent::NauticalDawn, t);
}
QDateTime AstronomicalEventCalculator::nauticalDusk(const QDateTime& t)
{
    return event(Astro::SunEvent::NauticalDusk, t);
}

QDateTime AstronomicalEventCalculator::toLocal(const QDateTime& utc) const
{
    if (m_useCustomZone)
        return m_customZone.toLocal(utc);
    return QDateTime(utc.date(), utc.time(), Qt::UTC).toLocalTime();
}

QDateTime AstronomicalEventCalculator::toUtc(const QDateTime& local) const
{
    if (m_useCustomZone)
        return m_customZone.toUtc(local);
    return QDateTime(local.date(), local.time(), Qt::LocalTime).toUTC();
}

Astro::SunEventOffsets AstronomicalEventCalculator::solarTimes(const Astro::SunLocation& location, const QDate& date)
{
    if (!date.isValid())
        return {};
    // The solar values of the following day: 31 December takes those of 1 January, and a leap
    // day's successor, 1 March, those of 1 March.
    const QDate next = date.addDays(1);
    if (!next.isValid())
        return {};
    const Astro::SunTables::DaySlot& slot = Astro::SunTables::kDayTable[next.month() - 1][next.day() - 1];
    return Astro::computeSunEvents(location, slot, Astro::MinuteRounding::Down);
}

QDateTime AstronomicalEventCalculator::event(Astro::SunEvent which, const QDateTime& t)
{
    const QDate date = t.date();
    if (!date.isValid())
        return {};
    if (date != m_cachedDate) {
        recompute(date);
        m_cachedDate = date;
    }
    return m_times[std::size_t(which)];
}

void AstronomicalEventCalculator::recompute(const QDate& date)
{
    ++m_computations;
    const Astro::SunEventOffsets offsets = solarTimes(m_location, date);
    const QDateTime base(date, QTime(0, 0), Qt::UTC);
    for (int i = 0; i < Astro::kSunEventCount; ++i) {
        const qint32 s = offsets.seconds[std::size_t(i)];
        m_times[std::size_t(i)] = s == Astro::kNoSunEvent ? QDateTime() : toLocal(base.addSecs(s));
    }
}

} // namespace Model

namespace {
// Lets the calculator be made by its type name.
const int calculatorMetaType = QMetaType::fromType<Model::AstronomicalEventCalculator>().id();
} // namespace
