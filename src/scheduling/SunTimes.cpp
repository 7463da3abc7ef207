#include "scheduling/SunTimes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaType>

#include <mutex>
#include <optional>

QString astronomicalEventName(int event)
{
    switch (AstronomicalEvent(event)) {
    case AstronomicalEvent::Sunrise:
        return QCoreApplication::translate("AstronomicalEvent", "Sunrise");
    case AstronomicalEvent::Sunset:
        return QCoreApplication::translate("AstronomicalEvent", "Sunset");
    case AstronomicalEvent::FixedTime:
        return QCoreApplication::translate("AstronomicalEvent", "Fixed time");
    case AstronomicalEvent::CivilDawn:
        return QCoreApplication::translate("AstronomicalEvent", "Civil dawn");
    case AstronomicalEvent::CivilDusk:
        return QCoreApplication::translate("AstronomicalEvent", "Civil dusk");
    case AstronomicalEvent::NauticalDawn:
        return QCoreApplication::translate("AstronomicalEvent", "Nautical dawn");
    case AstronomicalEvent::NauticalDusk:
        return QCoreApplication::translate("AstronomicalEvent", "Nautical dusk");
    }
    return {};
}

namespace {

// The local calendar date of a value (a day index past the month's end is the following day).
QDate dateOf(const SystemDateTime& v)
{
    if (!v.hasDate() || v.month > 11 || v.day > 30)
        return {};
    return QDate(2000 + v.year, v.month + 1, 1).addDays(v.day);
}

// The local wall-clock fields of a value, as they stand; unset outside the years the type holds.
SystemDateTime fieldsOf(const QDateTime& v)
{
    if (!v.isValid())
        return {};
    const QDate d = v.date();
    const QTime t = v.time();
    if (d.year() < 2000 || d.year() > 2254)
        return {};
    SystemDateTime r;
    r.year = std::uint8_t(d.year() - 2000);
    r.month = std::uint8_t(d.month() - 1);
    r.day = std::uint8_t(d.day() - 1);
    r.hour = std::uint8_t(t.hour());
    r.minute = std::uint8_t(t.minute());
    r.second = std::uint8_t(t.second());
    r.weekday = std::uint8_t(d.dayOfWeek() % 7);
    return r;
}

} // namespace

// ---- AstronomicalEventCalculator

AstronomicalEventCalculator::AstronomicalEventCalculator(QObject* parent)
    : QObject(parent)
{
}

AstronomicalEventCalculator::~AstronomicalEventCalculator() = default;

void AstronomicalEventCalculator::setLocation(const GeoCoord& latitude, const GeoCoord& longitude,
                                              const UtcOffsetRule& zone)
{
    std::lock_guard lock(m_mutex);
    m_location = Astro::SunLocation::fromCoordinates(latitude, longitude);
    m_hasLocation = !(m_location == Astro::SunLocation());
    m_useCustomZone = m_hasLocation && zone.isUsable();
    if (m_useCustomZone)
        m_customZone = zone;
    m_cachedDate = QDate();
}

void AstronomicalEventCalculator::setLatitudeLongitude(const GeoCoord& latitude, const GeoCoord& longitude)
{
    std::lock_guard lock(m_mutex);
    m_location = Astro::SunLocation::fromCoordinates(latitude, longitude);
    m_hasLocation = !(m_location == Astro::SunLocation());
    m_cachedDate = QDate();
}

void AstronomicalEventCalculator::setCustomZone(const UtcOffsetRule& zone)
{
    std::lock_guard lock(m_mutex);
    m_customZone = zone;
    m_useCustomZone = true;
    m_cachedDate = QDate();
}

void AstronomicalEventCalculator::clearCustomZone()
{
    std::lock_guard lock(m_mutex);
    m_useCustomZone = false;
    // The cached times were converted in the zone that is gone.
    m_cachedDate = QDate();
}

void AstronomicalEventCalculator::clearLocation()
{
    std::lock_guard lock(m_mutex);
    m_location = Astro::SunLocation();
    m_hasLocation = false;
    m_useCustomZone = false;
    // The cached times belong to the old location.
    m_cachedDate = QDate();
}

bool AstronomicalEventCalculator::hasLocation() const
{
    std::lock_guard lock(m_mutex);
    return m_hasLocation;
}

bool AstronomicalEventCalculator::usesCustomZone() const
{
    std::lock_guard lock(m_mutex);
    return m_useCustomZone;
}

UtcOffsetRule AstronomicalEventCalculator::customZone() const
{
    std::lock_guard lock(m_mutex);
    return m_customZone;
}

Astro::SunLocation AstronomicalEventCalculator::sunLocation() const
{
    std::lock_guard lock(m_mutex);
    return m_location;
}

int AstronomicalEventCalculator::computations() const
{
    std::lock_guard lock(m_mutex);
    return m_computations;
}

QDateTime AstronomicalEventCalculator::eventTime(Astro::SunEvent which, const QDateTime& t)
{
    const QDate date = t.date();
    if (!date.isValid())
        return {};
    std::lock_guard lock(m_mutex);
    if (date != m_cachedDate) {
        recomputeLocked(date);
        m_cachedDate = date;
    }
    return m_times[std::size_t(which)];
}

SystemDateTime AstronomicalEventCalculator::eventTime(AstronomicalEvent event, const SystemDateTime& date)
{
    Astro::SunEvent which;
    switch (event) {
    case AstronomicalEvent::Sunrise: which = Astro::SunEvent::Sunrise; break;
    case AstronomicalEvent::Sunset: which = Astro::SunEvent::Sunset; break;
    case AstronomicalEvent::CivilDawn: which = Astro::SunEvent::CivilDawn; break;
    case AstronomicalEvent::CivilDusk: which = Astro::SunEvent::CivilDusk; break;
    case AstronomicalEvent::NauticalDawn: which = Astro::SunEvent::NauticalDawn; break;
    case AstronomicalEvent::NauticalDusk: which = Astro::SunEvent::NauticalDusk; break;
    default: return {};
    }
    const QDate day = dateOf(date);
    if (!day.isValid())
        return {};
    return fieldsOf(eventTime(which, QDateTime(day, QTime(12, 0))));
}

QDateTime AstronomicalEventCalculator::toLocal(const QDateTime& utc) const
{
    std::lock_guard lock(m_mutex);
    return toLocalLocked(utc);
}

QDateTime AstronomicalEventCalculator::toLocalLocked(const QDateTime& utc) const
{
    if (m_useCustomZone)
        return m_customZone.toLocal(utc);
    return QDateTime(utc.date(), utc.time(), Qt::UTC).toLocalTime();
}

QDateTime AstronomicalEventCalculator::toUtc(const QDateTime& local) const
{
    std::lock_guard lock(m_mutex);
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
    return Astro::computeSunEvents(location, Astro::SunTables::kDayTable[next.month() - 1][next.day() - 1]);
}

void AstronomicalEventCalculator::recomputeLocked(const QDate& date)
{
    ++m_computations;
    auto timesOf = [&](const QDate& day, const Astro::SunEventOffsets& offsets, int i) {
        const qint32 s = offsets.seconds[std::size_t(i)];
        if (s == Astro::kNoSunEvent)
            return QDateTime();
        return toLocalLocked(QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(s));
    };
    const Astro::SunEventOffsets today = solarTimes(m_location, date);
    std::optional<Astro::SunEventOffsets> neighbours[2]; // the day before, the day after
    for (int i = 0; i < Astro::kSunEventCount; ++i) {
        QDateTime event = timesOf(date, today, i);
        if (event.isValid() && event.date() != date) {
            const bool late = event.date() > date;
            const QDate other = date.addDays(late ? -1 : 1);
            std::optional<Astro::SunEventOffsets>& cached = neighbours[late ? 0 : 1];
            if (!cached)
                cached = solarTimes(m_location, other);
            event = timesOf(other, *cached, i);
        }
        m_times[std::size_t(i)] = event;
    }
}

// ---- The process-wide sun times

namespace Astro {

AstronomicalEventCalculator& processCalculator()
{
    static AstronomicalEventCalculator calculator;
    return calculator;
}

void setSunLocation(const GeoCoord& latitude, const GeoCoord& longitude, const SystemDateTime& date)
{
    AstronomicalEventCalculator& calculator = processCalculator();
    calculator.clearCustomZone();
    calculator.setLatitudeLongitude(latitude, longitude);
    recalculateSunEvents(date);
}

SunLocation sunLocation()
{
    return processCalculator().sunLocation();
}

void recalculateSunEvents(const SystemDateTime& date)
{
    const QDate day = dateOf(date);
    if (day.isValid())
        processCalculator().sunrise(QDateTime(day, QTime(12, 0)));
}

SystemDateTime sunriseTime(const SystemDateTime& date) { return sunEventTime(AstronomicalEvent::Sunrise, date); }
SystemDateTime sunsetTime(const SystemDateTime& date) { return sunEventTime(AstronomicalEvent::Sunset, date); }
SystemDateTime civilDawnTime(const SystemDateTime& date) { return sunEventTime(AstronomicalEvent::CivilDawn, date); }
SystemDateTime civilDuskTime(const SystemDateTime& date) { return sunEventTime(AstronomicalEvent::CivilDusk, date); }
SystemDateTime nauticalDawnTime(const SystemDateTime& date) { return sunEventTime(AstronomicalEvent::NauticalDawn, date); }
SystemDateTime nauticalDuskTime(const SystemDateTime& date) { return sunEventTime(AstronomicalEvent::NauticalDusk, date); }

SystemDateTime sunEventTime(AstronomicalEvent event, const SystemDateTime& date)
{
    return processCalculator().eventTime(event, date);
}

std::uint64_t sunEventRecalculations()
{
    return std::uint64_t(processCalculator().computations());
}

} // namespace Astro

namespace {
// Lets a calculator be created by type name.
const int kCalculatorMetaType = QMetaType::fromType<AstronomicalEventCalculator>().id();
} // namespace
