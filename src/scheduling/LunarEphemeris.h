#pragma once
// Position of the moon from a truncated lunar theory (the periodic terms of the longitude,
// latitude and distance with the nutation in longitude), and its apparent altitude above an
// observer's horizon.

#include "scheduling/TimeScales.h"

#include <cstdint>
#include <variant>

namespace Astro {

// One angle either as sexagesimal parts or as a decimal value in degrees (hours for right
// ascension in the sexagesimal form).
struct SexagesimalAngle {
    int wholeUnits = 0;
    int minutes = 0;
    double seconds = 0.0;
};
using Angle = std::variant<SexagesimalAngle, double>;

struct LunarPosition {
    Angle rightAscension = 0.0; // degrees
    Angle declination = 0.0;    // degrees
    double distanceKm = 0.0;

    // Decimal degrees of either form. Throws std::bad_variant_access for a valueless angle.
    double rightAscensionDegrees() const;
    double declinationDegrees() const;
};

// Geocentric ecliptic coordinates with the nutation in longitude applied.
struct LunarEclipticPosition {
    double longitude = 0.0; // lambda, degrees
    double latitude = 0.0;  // beta, degrees
    double distanceKm = 0.0;
    double trueObliquity = 0.0; // degrees
};

// Observer: latitude north positive, longitude WEST positive, both degrees.
struct Observer {
    double latitude = 0.0;
    double longitudeWest = 0.0;
};

// Julian centuries since J2000.0 of a dynamical instant.
double julianCenturies(TimeTypes::DynamicalClock::time_point t);
double julianDay(TimeTypes::DynamicalClock::time_point t);

LunarEclipticPosition moonEclipticPosition(TimeTypes::DynamicalClock::time_point t);
LunarPosition moonPosition(TimeTypes::DynamicalClock::time_point t);

// The apparent topocentric altitude of the moon's centre, in degrees, with parallax and
// atmospheric refraction.
double moonAltitude(TimeTypes::DynamicalClock::time_point t, const Observer& observer,
                    const LeapSecondTable& table = LeapSecondTable::system());

// Atmospheric refraction in degrees for a true altitude in degrees.
double refractionDegrees(double altitude);

} // namespace Astro

namespace Astro::LunarSeries {
// The summed periodic terms (longitude and latitude in 1e-6 degree, distance in metres), with
// the additive terms of Venus, Jupiter and the flattening of the Earth included.
struct Sums {
    double longitude = 0.0;
    double latitude = 0.0;
    double distance = 0.0;
};
Sums sums(double julianCenturies);
} // namespace Astro::LunarSeries
