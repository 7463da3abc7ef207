#include "scheduling/SunCalculation.h"

#include "scheduling/SunTables.h"

#include <cmath>

namespace Astro {

namespace {

// cos(zenith) in 16.16, truncated, then shifted left by 16 so that dividing it by a 16.16 value
// gives a 16.16 result: 90.833 degrees (sunrise and sunset), 96 (civil), 102 (nautical).
constexpr std::int32_t kCosZenith[3] = {-952 * 65536, -6850 * 65536, -13625 * 65536};

constexpr std::int32_t kNoon = 47185920; // 720 minutes in 16.16

std::int32_t saturateToInt32(double v)
{
    if (!(v > double(INT32_MIN)))
        return INT32_MIN;
    if (!(v < double(INT32_MAX)))
        return INT32_MAX;
    return std::int32_t(v);
}

// Hour angle in 16.16 degrees for cos(H) in 16.16 (-1..1), by linear interpolation in the
// arc-cosine table.
std::int32_t hourAngle(std::int32_t cosH)
{
    const std::int32_t x = 511 * cosH;
    const std::int32_t i = (x + 511 * 65536) >> 16;
    const std::int32_t f = x & 0xFFFF;
    if (i >= SunTables::kArcCosEntries - 1)
        return SunTables::kArcCosTable[SunTables::kArcCosEntries - 1];
    const std::int64_t t0 = SunTables::kArcCosTable[i];
    const std::int64_t t1 = SunTables::kArcCosTable[i + 1];
    return std::int32_t(t0 + (((t1 - t0) * f + 32768) >> 16));
}

} // namespace

SunLocation SunLocation::fromCoordinates(const GeoCoord& latitude, const GeoCoord& longitude)
{
    if (!latitude.isSet() || !longitude.isSet())
        return {};
    const float latDegrees = float(latitude.degrees) + float(latitude.minutes) / 60.0f
                             + float(latitude.seconds) / 3600.0f;
    std::int32_t lon = (std::int32_t(longitude.degrees) << 16)
                       + std::int32_t(longitude.minutes) * 65536 / 60
                       + std::int32_t(longitude.seconds) * 65536 / 3600;
    if (latDegrees > 90.0f || lon > (180 << 16))
        return {};

    const float phi = (latitude.isNegative() ? -latDegrees : latDegrees) * (3.14159265358979f / 180.0f);
    SunLocation loc;
    // Near the poles tan grows past the 16.16 range; saturate instead of overflowing. cos is
    // 0 there, and the day computation reports no events for it.
    loc.cosLatitude = saturateToInt32(double(std::cos(phi)) * 65536.0);
    loc.tanLatitude = saturateToInt32(double(std::tan(phi)) * 65536.0);
    loc.longitude = longitude.isNegative() ? -lon : lon;
    return loc;
}

SunEventOffsets computeSunEvents(const SunLocation& location, int month, int dayIndex)
{
    if (month < 0 || month > 11 || dayIndex < 0 || dayIndex > 30)
        return {};
    return computeSunEvents(location, SunTables::kDayTable[month][dayIndex]);
}

SunEventOffsets computeSunEvents(const SunLocation& location, const SunTables::DaySlot& slot)
{
    SunEventOffsets result;
    const std::int64_t product = std::int64_t(location.cosLatitude) * slot.cosDeclination;
    const std::int32_t c = std::int32_t((product * 65536 + (std::int64_t(1) << 31)) >> 32);
    const std::int64_t t =
        (std::int64_t(location.tanLatitude) * slot.tanDeclination + 32768) >> 16;
    // At the poles (and within a few metres of them) cos(latitude) rounds to zero: there is no
    // sunrise or sunset in the usual sense, and the division below would be undefined.
    if (c == 0)
        return result;

    const std::int32_t f = 4 * location.longitude + slot.equationOfTime;
    for (int z = 0; z < 3; ++z) {
        const std::int64_t cosH = std::int64_t(kCosZenith[z] / c) - t;
        if (cosH < -65536 || cosH > 65536)
            continue; // polar day or night for this altitude
        const std::int32_t h = hourAngle(std::int32_t(cosH));
        // Arithmetic shifts: the minute of each event is taken down.
        const std::int32_t rising = (kNoon - (4 * h + f)) >> 16;
        const std::int32_t setting = (4 * h - f + kNoon) >> 16;
        result.seconds[std::size_t(2 * z)] = rising * 60;
        result.seconds[std::size_t(2 * z + 1)] = setting * 60;
    }
    return result;
}

} // namespace Astro
