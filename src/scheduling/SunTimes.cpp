#include "scheduling/SunTimes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaType>

#include <mutex>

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

namespace Astro {

namespace {

struct SunState {
    std::mutex mutex;
    SunLocation location;
    SystemDateTime events[kSunEventCount];
    // The requested local date the events belong to; the whole date is compared, so a request
    // for the same day of another year is computed afresh.
    bool haveDate = false;
    std::uint8_t year = 0, month = 0, day = 0;
    std::uint64_t recalculations = 0;
};

SunState& state()
{
    static SunState s;
    return s;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& month0, int& dayIndex)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    dayIndex = int(doy - (153 * mp + 2) / 5);
    month0 = int(mp < 10 ? mp + 2 : mp - 10);
}

// Caller holds the mutex.
void recalculateLocked(SunState& s, const SystemDateTime& date)
{
    if (!date.hasDate() || date.month > 11 || date.day > 30)
        return;
    // The day base is 00:00 UTC of the requested local calendar date (a day index past the
    // month's end rolls into the next month), so that the events belong to the day asked for,
    // whatever the time of day of the request. Where the time zone lies far from the solar time
    // of the longitude (a zone a whole day ahead of it, as on the Line Islands), an event of
    // that UTC day can still fall on a neighbouring local date; it is then taken from the
    // neighbouring UTC day instead.
    const std::int64_t days = daysFromCivil(2000 + date.year, date.month + 1, 1) + date.day;
    auto offsetsOf = [&](std::int64_t d) {
        int month = 0, dayIndex = 0;
        civilFromDays(d, month, dayIndex);
        return computeSunEvents(s.location, month, dayIndex);
    };
    auto localDateOrder = [&](const SystemDateTime& v) {
        // <0: before the requested local date, 0: on it, >0: after it.
        const std::int64_t got = daysFromCivil(2000 + v.year, v.month + 1, v.day + 1);
        return got < days ? -1 : got > days ? 1 : 0;
    };
    const SunEventOffsets today = offsetsOf(days);
    std::optional<SunEventOffsets> neighbour[2]; // the day before, the day after
    for (int i = 0; i < kSunEventCount; ++i) {
        std::int32_t offset = today.seconds[std::size_t(i)];
        SystemDateTime event;
        if (offset != kNoSunEvent) {
            event = SystemDateTime::fromTimeT(time_t(days * 86400 + offset));
            const int order = event.hasDate() ? localDateOrder(event) : 0;
            if (order != 0) {
                const std::int64_t other = days - order;
                std::optional<SunEventOffsets>& cached = neighbour[order > 0 ? 0 : 1];
                if (!cached)
                    cached = offsetsOf(other);
                offset = cached->seconds[std::size_t(i)];
                event = offset == kNoSunEvent ? SystemDateTime()
                                              : SystemDateTime::fromTimeT(time_t(other * 86400 + offset));
            }
        }
        s.events[i] = event;
    }
    s.haveDate = true;
    s.year = date.year;
    s.month = date.month;
    s.day = date.day;
    ++s.recalculations;
}

SystemDateTime eventTime(SunEvent event, const SystemDateTime& date)
{
    if (!date.hasDate())
        return {};
    SunState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.haveDate || s.year != date.year || s.month != date.month || s.day != date.day)
        recalculateLocked(s, date);
    if (!s.haveDate || s.year != date.year || s.month != date.month || s.day != date.day)
        return {};
    return s.events[int(event)];
}

} // namespace

void setSunLocation(const GeoCoord& latitude, const GeoCoord& longitude, const SystemDateTime& date)
{
    SunState& s = state();
    std::lock_guard lock(s.mutex);
    s.location = SunLocation::fromCoordinates(latitude, longitude);
    for (SystemDateTime& e : s.events)
        e.clear();
    s.haveDate = false;
    recalculateLocked(s, date);
}

SunLocation sunLocation()
{
    SunState& s = state();
    std::lock_guard lock(s.mutex);
    return s.location;
}

SunEventOffsets computeSunEvents(int month, int dayIndex)
{
    return computeSunEvents(sunLocation(), month, dayIndex);
}

void recalculateSunEvents(const SystemDateTime& date)
{
    SunState& s = state();
    std::lock_guard lock(s.mutex);
    recalculateLocked(s, date);
}

SystemDateTime sunriseTime(const SystemDateTime& date) { return eventTime(SunEvent::Sunrise, date); }
SystemDateTime sunsetTime(const SystemDateTime& date) { return eventTime(SunEvent::Sunset, date); }
SystemDateTime civilDawnTime(const SystemDateTime& date) { return eventTime(SunEvent::CivilDawn, date); }
SystemDateTime civilDuskTime(const SystemDateTime& date) { return eventTime(SunEvent::CivilDusk, date); }
SystemDateTime nauticalDawnTime(const SystemDateTime& date) { return eventTime(SunEvent::NauticalDawn, date); }
SystemDateTime nauticalDuskTime(const SystemDateTime& date) { return eventTime(SunEvent::NauticalDusk, date); }

SystemDateTime sunEventTime(AstronomicalEvent event, const SystemDateTime& date)
{
    switch (event) {
    case AstronomicalEvent::Sunrise:
        return sunriseTime(date);
    case AstronomicalEvent::Sunset:
        return sunsetTime(date);
    case AstronomicalEvent::CivilDawn:
        return civilDawnTime(date);
    case AstronomicalEvent::CivilDusk:
        return civilDuskTime(date);
    case AstronomicalEvent::NauticalDawn:
        return nauticalDawnTime(date);
    case AstronomicalEvent::NauticalDusk:
        return nauticalDuskTime(date);
    case AstronomicalEvent::FixedTime:
        break;
    }
    return {};
}

std::uint64_t sunEventRecalculations()
{
    SunState& s = state();
    std::lock_guard lock(s.mutex);
    return s.recalculations;
}

} // namespace Astro

AstronomicalEventCalculator::AstronomicalEventCalculator(QObject* parent)
    : QObject(parent)
{
}

AstronomicalEventCalculator::~AstronomicalEventCalculator() = default;

namespace {
// Lets the engine's calculator be created by type name.
const int kCalculatorMetaType = QMetaType::fromType<AstronomicalEventCalculator>().id();
}
