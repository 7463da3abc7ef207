#include "scheduling/LunarEphemeris.h"

#include <algorithm>
#include <cmath>

namespace Astro {

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

double sinDeg(double x) { return std::sin(x * kDegToRad); }
double cosDeg(double x) { return std::cos(x * kDegToRad); }
double tanDeg(double x) { return std::tan(x * kDegToRad); }

double normalise(double x)
{
    return x - 360.0 * std::floor(x / 360.0);
}

struct LongitudeDistanceTerm {
    std::int8_t d, m, mp, f;
    std::int32_t sumL; // 1e-6 degree, sine
    std::int32_t sumR; // metres, cosine
};

struct LatitudeTerm {
    std::int8_t d, m, mp, f;
    std::int32_t sumB; // 1e-6 degree, sine
};

// Periodic terms for the longitude and distance of the moon (Meeus, Astronomical Algorithms,
// 2nd ed., Table 47.A), in the published row order.
constexpr LongitudeDistanceTerm kLongitudeDistance[60] = {
    {0, 0, 1, 0, 6288774, -20905355}, {2, 0, -1, 0, 1274027, -3699111},
    {2, 0, 0, 0, 658314, -2955968},   {0, 0, 2, 0, 213618, -569925},
    {0, 1, 0, 0, -185116, 48888},     {0, 0, 0, 2, -114332, -3149},
    {2, 0, -2, 0, 58793, 246158},     {2, -1, -1, 0, 57066, -152138},
    {2, 0, 1, 0, 53322, -170733},     {2, -1, 0, 0, 45758, -204586},
    {0, 1, -1, 0, -40923, -129620},   {1, 0, 0, 0, -34720, 108743},
    {0, 1, 1, 0, -30383, 104755},     {2, 0, 0, -2, 15327, 10321},
    {0, 0, 1, 2, -12528, 0},          {0, 0, 1, -2, 10980, 79661},
    {4, 0, -1, 0, 10675, -34782},     {0, 0, 3, 0, 10034, -23210},
    {4, 0, -2, 0, 8548, -21636},      {2, 1, -1, 0, -7888, 24208},
    {2, 1, 0, 0, -6766, 30824},       {1, 0, -1, 0, -5163, -8379},
    {1, 1, 0, 0, 4987, -16675},       {2, -1, 1, 0, 4036, -12831},
    {2, 0, 2, 0, 3994, -10445},       {4, 0, 0, 0, 3861, -11650},
    {2, 0, -3, 0, 3665, 14403},       {0, 1, -2, 0, -2689, -7003},
    {2, 0, -1, 2, -2602, 0},          {2, -1, -2, 0, 2390, 10056},
    {1, 0, 1, 0, -2348, 6322},        {2, -2, 0, 0, 2236, -9884},
    {0, 1, 2, 0, -2120, 5751},        {0, 2, 0, 0, -2069, 0},
    {2, -2, -1, 0, 2048, -4950},      {2, 0, 1, -2, -1773, 4130},
    {2, 0, 0, 2, -1595, 0},           {4, -1, -1, 0, 1215, -3958},
    {0, 0, 2, 2, -1110, 0},           {3, 0, -1, 0, -892, 3258},
    {2, 1, 1, 0, -810, 2616},         {4, -1, -2, 0, 759, -1897},
    {0, 2, -1, 0, -713, -2117},       {2, 2, -1, 0, -700, 2354},
    {2, 1, -2, 0, 691, 0},            {2, -1, 0, -2, 596, 0},
    {4, 0, 1, 0, 549, -1423},         {0, 0, 4, 0, 537, -1117},
    {4, -1, 0, 0, 520, -1571},        {1, 0, -2, 0, -487, -1739},
    {2, 1, 0, -2, -399, 0},           {0, 0, 2, -2, -381, -4421},
    {1, 1, 1, 0, 351, 0},             {3, 0, -2, 0, -340, 0},
    {4, 0, -3, 0, 330, 0},            {2, -1, 2, 0, 327, 0},
    {0, 2, 1, 0, -323, 1165},         {1, 1, -1, 0, 299, 0},
    {2, 0, 3, 0, 294, 0},             {2, 0, -1, -2, 0, 8752},
};

// Periodic terms for the latitude of the moon (Meeus, Table 47.B), in the published row order.
constexpr LatitudeTerm kLatitude[60] = {
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602}, {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237},
    {2, 0, -1, 1, 55413},  {2, 0, -1, -1, 46271}, {2, 0, 0, 1, 32573},  {0, 0, 2, 1, 17198},
    {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},  {2, -1, 0, -1, 8216},  {2, 0, -2, -1, 4324},
    {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359}, {2, -1, -1, 1, 2463},  {2, -1, 0, 1, 2211},
    {2, -1, -1, -1, 2065}, {0, 1, -1, -1, -1870}, {4, 0, -1, -1, 1828}, {0, 1, 0, 1, -1794},
    {0, 0, 0, 3, -1749},   {0, 1, -1, 1, -1565}, {1, 0, 0, 1, -1491},   {0, 1, 1, 1, -1475},
    {0, 1, 1, -1, -1410},  {0, 1, 0, -1, -1344}, {1, 0, 0, -1, -1335},  {0, 0, 3, 1, 1107},
    {4, 0, 0, -1, 1021},   {4, 0, -1, 1, 833},   {0, 0, 1, -3, 777},    {4, 0, -2, 1, 671},
    {2, 0, 0, -3, 607},    {2, 0, 2, -1, 596},   {2, -1, 1, -1, 491},   {2, 0, -2, 1, -451},
    {0, 0, 3, -1, 439},    {2, 0, 2, 1, 422},    {2, 0, -3, -1, 421},   {2, 1, -1, 1, -366},
    {2, 1, 0, 1, -351},    {4, 0, 0, 1, 331},    {2, -1, 1, 1, 315},    {2, -2, 0, -1, 302},
    {0, 0, 1, 3, -283},    {2, 1, 1, -1, -229},  {1, 1, 0, -1, 223},    {1, 1, 0, 1, 223},
    {0, 1, -2, -1, -220},  {2, 1, -1, -1, -220}, {1, 0, 1, 1, -185},    {2, -1, -2, -1, 181},
    {0, 1, 2, 1, -177},    {4, 0, -2, -1, 176},  {4, -1, -1, -1, 166},  {1, 0, 1, -1, -164},
    {4, 0, 1, -1, 132},    {1, 0, -1, -1, -119}, {4, -1, 0, -1, 115},   {2, -2, 0, 1, 107},
};

struct Arguments {
    double lp, d, m, mp, f, a1, a2, a3, e;
};

Arguments fundamentalArguments(double t)
{
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    Arguments a;
    a.lp = normalise(218.3164477 + 481267.88123421 * t - 0.0015786 * t2 + t3 / 538841.0 - t4 / 65194000.0);
    a.d = normalise(297.8501921 + 445267.1114034 * t - 0.0018819 * t2 + t3 / 545868.0 - t4 / 113065000.0);
    a.m = normalise(357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000.0);
    a.mp = normalise(134.9633964 + 477198.8675055 * t + 0.0087414 * t2 + t3 / 69699.0 - t4 / 14712000.0);
    a.f = normalise(93.2720950 + 483202.0175233 * t - 0.0036539 * t2 - t3 / 3526000.0 + t4 / 863310000.0);
    a.a1 = normalise(119.75 + 131.849 * t);
    a.a2 = normalise(53.09 + 479264.29 * t);
    a.a3 = normalise(313.45 + 481266.484 * t);
    a.e = normalise(1.0 - 0.002516 * t - 0.0000074 * t2);
    return a;
}

double eccentricityFactor(int mMultiplier, double e)
{
    switch (mMultiplier) {
    case 1:
    case -1:
        return e;
    case 2:
    case -2:
        return e * e;
    default:
        return 1.0;
    }
}

struct Nutation {
    double longitude;  // arcseconds
    double obliquity;  // arcseconds
};

Nutation nutation(double t)
{
    const double omega = normalise(125.04452 - 1934.136261 * t + 0.0020708 * t * t + t * t * t / 450000.0);
    const double ls = normalise(280.4665 + 36000.7698 * t);
    const double lm = normalise(218.3165 + 481267.8813 * t);
    return {-17.20 * sinDeg(omega) - 1.32 * sinDeg(2 * ls) - 0.23 * sinDeg(2 * lm) + 0.21 * sinDeg(2 * omega),
            9.20 * cosDeg(omega) + 0.57 * cosDeg(2 * ls) + 0.10 * cosDeg(2 * lm) - 0.09 * cosDeg(2 * omega)};
}

double meanObliquity(double t)
{
    return 23.43929 - 0.013004166666666666 * t - 1.638888888888889e-7 * t * t
           + 5.036111111111111e-7 * t * t * t;
}

// JD = (ms + 210866760000000) / 86400000, the sum taken in whole milliseconds.
double daysSinceJ2000(TimeTypes::DynamicalClock::time_point t)
{
    const std::int64_t ms = t.time_since_epoch().count() + 210866760000000LL;
    return double(ms) / 86400000.0 - 2451545.0;
}

double toDegrees(const Angle& a, double unitScale)
{
    if (const double* d = std::get_if<double>(&a))
        return *d;
    const SexagesimalAngle& s = std::get<SexagesimalAngle>(a);
    return (s.wholeUnits + s.minutes / 60.0 + s.seconds / 3600.0) * unitScale;
}

} // namespace

double LunarPosition::rightAscensionDegrees() const
{
    return toDegrees(rightAscension, 15.0);
}

double LunarPosition::declinationDegrees() const
{
    return toDegrees(declination, 1.0);
}

double julianDay(TimeTypes::DynamicalClock::time_point t)
{
    return daysSinceJ2000(t) + 2451545.0;
}

double julianCenturies(TimeTypes::DynamicalClock::time_point t)
{
    return daysSinceJ2000(t) / 36525.0;
}

namespace {

// cos and sin of the multiples 0..4 of one angle, so that every term's argument is a product of
// rotations instead of a trigonometric call (the search for moonrise evaluates the series once
// per simulated minute).
struct Multiples {
    double c[5];
    double s[5];

    explicit Multiples(double degrees)
    {
        c[0] = 1.0;
        s[0] = 0.0;
        c[1] = cosDeg(degrees);
        s[1] = sinDeg(degrees);
        for (int k = 2; k < 5; ++k) {
            c[k] = c[k - 1] * c[1] - s[k - 1] * s[1];
            s[k] = s[k - 1] * c[1] + c[k - 1] * s[1];
        }
    }
    // Multiplies (c, s) by the rotation of k times the angle, k in -4..4.
    void rotate(double& cr, double& sr, int k) const
    {
        const int n = k < 0 ? -k : k;
        const double kc = c[n];
        const double ks = k < 0 ? -s[n] : s[n];
        const double nc = cr * kc - sr * ks;
        sr = sr * kc + cr * ks;
        cr = nc;
    }
};

struct TermRotation {
    double cosArg;
    double sinArg;
};

TermRotation rotationOf(const Multiples& d, const Multiples& m, const Multiples& mp, const Multiples& f,
                        int kd, int km, int kmp, int kf)
{
    double c = 1.0, s = 0.0;
    d.rotate(c, s, kd);
    m.rotate(c, s, km);
    mp.rotate(c, s, kmp);
    f.rotate(c, s, kf);
    return {c, s};
}

} // namespace

LunarSeries::Sums LunarSeries::sums(double t)
{
    const Arguments a = fundamentalArguments(t);
    const Multiples d(a.d), m(a.m), mp(a.mp), f(a.f);
    Sums s;
    for (const LongitudeDistanceTerm& term : kLongitudeDistance) {
        const TermRotation r = rotationOf(d, m, mp, f, term.d, term.m, term.mp, term.f);
        const double factor = eccentricityFactor(term.m, a.e);
        s.longitude += term.sumL * factor * r.sinArg;
        s.distance += term.sumR * factor * r.cosArg;
    }
    for (const LatitudeTerm& term : kLatitude) {
        const TermRotation r = rotationOf(d, m, mp, f, term.d, term.m, term.mp, term.f);
        s.latitude += term.sumB * eccentricityFactor(term.m, a.e) * r.sinArg;
    }
    s.longitude += 3958 * sinDeg(a.a1) + 1962 * sinDeg(a.lp - a.f) + 318 * sinDeg(a.a2);
    s.latitude += -2235 * sinDeg(a.lp) + 382 * sinDeg(a.a3) + 175 * sinDeg(a.a1 - a.f)
                  + 175 * sinDeg(a.a1 + a.f) + 127 * sinDeg(a.lp - a.mp) - 115 * sinDeg(a.lp + a.mp);
    return s;
}

LunarEclipticPosition moonEclipticPosition(TimeTypes::DynamicalClock::time_point tp)
{
    const double t = julianCenturies(tp);
    const Arguments a = fundamentalArguments(t);
    const LunarSeries::Sums s = LunarSeries::sums(t);
    const Nutation n = nutation(t);
    LunarEclipticPosition p;
    p.longitude = a.lp + s.longitude / 1e6 + n.longitude / 3600.0;
    p.latitude = s.latitude / 1e6;
    p.distanceKm = 385000.56 + s.distance / 1000.0;
    p.trueObliquity = meanObliquity(t) + n.obliquity / 3600.0;
    return p;
}

LunarPosition moonPosition(TimeTypes::DynamicalClock::time_point tp)
{
    const LunarEclipticPosition e = moonEclipticPosition(tp);
    const double u = sinDeg(e.longitude) * cosDeg(e.trueObliquity) - tanDeg(e.latitude) * sinDeg(e.trueObliquity);
    const double cosLambda = cosDeg(e.longitude);
    double alpha = std::atan(u / cosLambda) * kRadToDeg;
    if (cosLambda < 0)
        alpha += 180.0;
    else if (cosLambda > 0 && u < 0)
        alpha += 360.0;
    const double delta = std::asin(sinDeg(e.latitude) * cosDeg(e.trueObliquity)
                                   + cosDeg(e.latitude) * sinDeg(e.trueObliquity) * sinDeg(e.longitude))
                         * kRadToDeg;
    LunarPosition p;
    p.rightAscension = alpha;
    p.declination = delta;
    p.distanceKm = e.distanceKm;
    return p;
}

double refractionDegrees(double altitude)
{
    // Saemundsson's formula gives arcminutes. Below about -1.9 degrees its argument turns back
    // and the result would fall again towards a pole at -5.11 degrees, which has no physical
    // meaning; the refraction there is held at its value at the turning point so that the
    // apparent altitude keeps rising with the true one.
    constexpr double kLowest = -1.9;
    const double h = altitude < kLowest ? kLowest : altitude;
    // Near the zenith the formula dips a few thousandths of an arcminute below zero.
    return std::max(0.0, 1.02 / tanDeg(h + 10.3 / (h + 5.11)) / 60.0);
}

double moonAltitude(TimeTypes::DynamicalClock::time_point t, const Observer& observer,
                    const LeapSecondTable& table)
{
    using Clock = TimeTypes::DynamicalClock;
    const std::int64_t utc = t.time_since_epoch().count() - dynamicalMinusUtcMs(t, table);
    const LunarPosition pos = moonPosition(t);
    const double alpha = pos.rightAscensionDegrees();
    const double delta = pos.declinationDegrees();

    const Clock::time_point tt = utcToDynamical(utc, table);
    const double d = daysSinceJ2000(tt);
    const double jc = d / 36525.0;
    const double theta0 = normalise(280.46061837 + 360.98564736629 * d + 0.000387933 * jc * jc
                                    - jc * jc * jc / 38710000.0);
    const double hourAngle = normalise(theta0 - observer.longitudeWest - alpha);

    const double h = std::asin(cosDeg(hourAngle) * cosDeg(observer.latitude) * cosDeg(delta)
                               + sinDeg(delta) * sinDeg(observer.latitude))
                     * kRadToDeg;
    const double sinParallax = std::sin((8.794 / 3600.0) * kDegToRad / (pos.distanceKm / 149597870.7));
    const double parallax = std::asin(cosDeg(h) * sinParallax) * kRadToDeg;
    return h - parallax + refractionDegrees(h - parallax);
}

} // namespace Astro
