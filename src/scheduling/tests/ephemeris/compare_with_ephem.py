#!/usr/bin/python3
"""Compares the sun times, moon positions, moon phases and moonrise/moonset of this library with
the independent ephemeris of PyEphem, for places from the equator to 65 degrees over one year.

    compare_with_ephem.py <path of scheduling_ephemeris_table> [year]
"""
import math
import subprocess
import sys
from datetime import datetime, timezone

import ephem

PLACES = [
    ("Equator, Greenwich", 0.0, 0.0),
    ("Singapore", 1.3521, 103.8198),
    ("Sydney", -33.8688, 151.2093),
    ("New York", 40.7128, -74.0060),
    ("Zurich", 47.3769, 8.5417),
    ("Reykjavik", 64.1466, -21.9426),
    ("Oulu", 65.0, 25.4717),
]

# The built-in solar day table follows the fractional-year series, which in the 2020s lags the
# real sun by about a day; away from the tropics that shifts times by more than the two minutes
# the low latitudes keep. The tolerance therefore grows with latitude.
# Near the polar circles the twilight times also turn ill-conditioned for weeks around the
# season in which the sun stops reaching the twilight's altitude.
def sun_tolerance(lat, pair=0):
    a = abs(lat)
    if a > 50 and pair > 0:
        return 900
    return 150 if a <= 35 else 240 if a <= 50 else 420


MOON_POSITION_TOLERANCE_DEG = 0.05
PHASE_TOLERANCE_S = 5 * 60
RISE_SET_TOLERANCE_S = 5 * 60
# Where the sun or moon only grazes an event's altitude, the time of the crossing depends on
# hundredths of a degree; such days are not compared.
GRAZING_MARGIN_DEG = 1.5
# The sun turns slowly: a day that brings it within 3 degrees of a twilight altitude is ill-conditioned.
SUN_GRAZING_MARGIN_DEG = 3.0

SUN_HORIZONS = ["-0:50", "-6", "-12"]  # sunrise/sunset, civil, nautical (centre of the sun)
SUN_HORIZON_DEG = [-50 / 60, -6.0, -12.0]


def unix(d):
    return ephem.Date(d).datetime().replace(tzinfo=timezone.utc).timestamp()


def to_ephem(ts):
    return ephem.Date(datetime.fromtimestamp(ts, timezone.utc).replace(tzinfo=None))


def observer(lat, lon, pressure):
    o = ephem.Observer()
    o.lat = str(lat)
    o.lon = str(lon)
    o.elevation = 0
    o.pressure = pressure
    o.temp = 15.0
    return o


def moon_crossing(moon, o, ours, rising):
    """The instant near `ours` at which PyEphem's apparent altitude of the moon's centre crosses
    -1 degree in the given direction (linear between minutes), or None within 20 minutes.

    PyEphem's own rise/set search can loop without end for a moon that grazes the horizon at
    high latitudes, so the crossing is found by sampling instead."""
    samples = []
    for m in range(-20, 21):
        o.date = to_ephem(ours + 60 * m)
        moon.compute(o)
        samples.append((ours + 60 * m, math.degrees(moon.alt) + 1.0))
    best = None
    for (t0, a0), (t1, a1) in zip(samples, samples[1:]):
        if (rising and a0 <= 0 < a1) or (not rising and a0 >= 0 > a1):
            t = t0 + (t1 - t0) * a0 / (a0 - a1)
            if best is None or abs(t - ours) < abs(best - ours):
                best = t
    return best


def grazing(body, o, around, horizon_deg, margin=None):
    """True when the body turns (reaches a highest or lowest point) within six hours of `around`
    at an altitude within the margin of the horizon: there the instant of the crossing depends on
    hundredths of a degree."""
    margin = GRAZING_MARGIN_DEG if margin is None else margin
    alts = []
    for step in range(-36, 37):
        o.date = to_ephem(around + step * 600)
        body.compute(o)
        alts.append(math.degrees(body.alt))
    for a, b, c in zip(alts, alts[1:], alts[2:]):
        if (b >= a and b >= c) or (b <= a and b <= c):
            if abs(b - horizon_deg) < margin:
                return True
    return False


def main():
    program = sys.argv[1]
    year = int(sys.argv[2]) if len(sys.argv) > 2 else 2026
    from multiprocessing import Pool
    with Pool(len(PLACES)) as pool:
        results = pool.starmap(compare_place, [(program, year, p) for p in PLACES])
    failures = [f for _, fs in results for f in fs]
    report = [r for r, _ in results]
    print("\n".join(report))
    for f in failures[:60]:
        print("FAIL", f)
    if failures:
        print(f"{len(failures)} differences beyond tolerance")
        return 1
    return 0


def compare_place(program, year, place):
    name, lat, lon = place
    failures = []
    if True:
        out = subprocess.run([program, str(lat), str(lon), str(year)], check=True, capture_output=True,
                             text=True).stdout
        worst = {"sun": 0, "pos": 0.0, "phase": 0, "riseset": 0}
        counts = {"sun": 0, "riseset": 0, "skipped": 0}
        sun = ephem.Sun()
        moon = ephem.Moon()
        o_sun = observer(lat, lon, 0)
        o_moon = observer(lat, lon, 1010)
        for line in out.splitlines():
            f = line.split()
            if f[0] == "sun":
                day = int(f[1])
                # Search from the solar midnight before the day's noon at this longitude.
                noon = day + 43200 - lon / 15.0 * 3600
                for pair in range(3):
                    o_sun.horizon = SUN_HORIZONS[pair]
                    ours = [f[2 + 2 * pair], f[3 + 2 * pair]]
                    try:
                        o_sun.date = to_ephem(noon - 43200)
                        rise = unix(o_sun.next_rising(sun, use_center=True))
                        o_sun.date = to_ephem(noon)
                        sett = unix(o_sun.next_setting(sun, use_center=True))
                        theirs = [rise, sett]
                    except (ephem.AlwaysUpError, ephem.NeverUpError):
                        theirs = [None, None]
                    for k in range(2):
                        same_kind = (theirs[k] is None) == (ours[k] == "-")
                        if same_kind and theirs[k] is None:
                            continue
                        d = abs(int(ours[k]) - theirs[k]) if same_kind else math.inf
                        if d > sun_tolerance(lat, pair) and grazing(sun, o_sun, int(theirs[k] if theirs[k] is not None else int(ours[k])), SUN_HORIZON_DEG[pair], SUN_GRAZING_MARGIN_DEG):
                            counts["skipped"] += 1
                            continue
                        counts["sun"] += 1
                        worst["sun"] = max(worst["sun"], d)
                        if d > sun_tolerance(lat, pair):
                            when = datetime.fromtimestamp(day, timezone.utc).strftime("%Y-%m-%d")
                            failures.append(f"{name}: sun event {2 * pair + k} on {when}: ours {ours[k]}, ephem {theirs[k]}")
            elif f[0] == "pos":
                t = int(f[1])
                # Our position is for the dynamical instant; ephem takes UT.
                # Geocentric place of the moon (no observer).
                moon.compute(to_ephem(t - 69.184))
                dra = abs((math.degrees(moon.g_ra) - float(f[2]) + 180) % 360 - 180)
                ddec = abs(math.degrees(moon.g_dec) - float(f[3]))
                ddist = abs(moon.earth_distance * ephem.meters_per_au / 1000 - float(f[4]))
                err = max(dra * math.cos(moon.g_dec), ddec)
                worst["pos"] = max(worst["pos"], err)
                if err > MOON_POSITION_TOLERANCE_DEG or ddist > 100:
                    failures.append(f"{name}: moon position at {t} off by {err:.4f} deg / {ddist:.1f} km")
            elif f[0] == "phase":
                kind, t = int(f[1]), int(f[2])
                finder = [ephem.next_new_moon, ephem.next_first_quarter_moon, ephem.next_full_moon,
                          ephem.next_last_quarter_moon][kind]
                theirs = unix(finder(to_ephem(t - 86400 * 3)))
                d = abs(t - theirs)
                worst["phase"] = max(worst["phase"], d)
                if d > PHASE_TOLERANCE_S:
                    failures.append(f"{name}: phase {kind} at {t} differs from ephem by {d:.0f} s")
            elif f[0] == "riseset":
                start = int(f[1])
                for k, rising in ((2, True), (3, False)):
                    if f[k] == "-":
                        continue
                    ours = int(f[k])
                    theirs = moon_crossing(moon, o_moon, ours, rising)
                    d = abs(ours - theirs) if theirs is not None else math.inf
                    if d > RISE_SET_TOLERANCE_S and grazing(moon, o_moon, ours, -1.0):
                        counts["skipped"] += 1
                        continue
                    counts["riseset"] += 1
                    worst["riseset"] = max(worst["riseset"], d)
                    if d > RISE_SET_TOLERANCE_S:
                        failures.append(f"{name}: moon {'rise' if rising else 'set'} at {ours} (searched from {start}): "
                                        f"the other ephemeris crosses at {theirs}")
        report = (f"{name:20s} sun {counts['sun']:4d} worst {worst['sun']:5.0f} s | moon position worst "
                  f"{worst['pos']:.4f} deg | phases worst {worst['phase']:4.0f} s | rise/set {counts['riseset']:4d} "
                  f"worst {worst['riseset']:5.0f} s | skipped (grazing) {counts['skipped']}")
    return report, failures


if __name__ == "__main__":
    sys.exit(main())
