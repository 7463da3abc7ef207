#!/usr/bin/env python3
"""Writes the city list shipped in astronomy/geo/citylist.txt from the system time-zone database.

Every zone of zone1970.tab gives one city (its principal place) with its coordinates and
country (iso3166.tab). The standard UTC offset and the daylight-saving rule set come from the
zone's own transitions in a reference year, matched to the minute against the named rule sets of
astronomy/geo/dstrules.txt as the program reckons them (daylight saving is one hour). A zone whose
daylight saving no rule set expresses is listed in the offset it keeps for most of the year,
without daylight saving, and named on the output. A few places that the time-zone database does not name, or names
without accents, are added or corrected from the small table below with surveyed coordinates.

Usage: scripts/generate-geo-lists.py [zoneinfo folder] [output file]
"""

import datetime
import os
import sys
import zoneinfo

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ZONEINFO = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/zoneinfo"
OUTPUT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "astronomy", "geo", "citylist.txt")
RULES = os.path.join(ROOT, "astronomy", "geo", "dstrules.txt")
YEAR = 2026

# Country names as the program shows them where they differ from iso3166.tab.
COUNTRY_NAMES = {"CI": "Ivory Coast"}

# Places added or corrected: city -> (country, latitude, longitude, hours, rule set).
PLACES = {
    "Aachen": ("Germany", 50.77664, 6.08342, 1, "EU"),
    "Adelaide": ("Australia", -34.92866, 138.59863, 9.5, "Australia"),
    "Abidjan": ("Ivory Coast", 5.35444, -4.00167, 0, ""),
    "Zürich": ("Switzerland", 47.36667, 8.55, 1, "EU"),
}
RENAMED = {"Zurich": "Zürich"}

# Rule sets named after one country are tried first for that country's zones and last for the
# others; the general ones ("EU", "US") come in between.
SET_COUNTRIES = {
    "Australia": "AU", "Azerbaijan": "AZ", "Chatham": "NZ", "Chile": "CL", "Egypt": "EG", "Moldova": "MD", "Cuba": "CU", "Fiji": "FJ", "Haiti": "HT",
    "Israel": "IL", "Jordan": "JO", "Lebanon": "LB", "Namibia": "NA", "New Zealand": "NZ",
    "Paraguay": "PY", "Syria": "SY", "Uruguay": "UY",
}

# Zones whose daylight saving the rule sets cannot express, written at the end of a run.
INEXPRESSIBLE = []

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
WEEKDAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]


def rule_date(month_text, day_text, year):
    month = MONTHS.index(month_text) + 1
    if day_text.startswith("last"):
        weekday = WEEKDAYS.index(day_text[4:7])
        day = datetime.date(year + (month == 12), month % 12 + 1, 1) - datetime.timedelta(days=1)
        while day.weekday() != weekday:
            day -= datetime.timedelta(days=1)
        return day
    weekday = WEEKDAYS.index(day_text[:3])
    day = datetime.date(year, month, int(day_text[5:]))
    while day.weekday() != weekday:
        day += datetime.timedelta(days=1)
    return day


def rule_instant(rule, year, standard_minutes, is_end):
    """The UTC instant of a transition as the program reckons it: a time with "u" is UTC, one
    with "s" local standard time, one without a suffix the local wall clock (standard time at the
    start, daylight-saving time at the end)."""
    month, day, time = rule
    clock = time[-1] if time[-1] in "us" else ""
    hours, minutes = time.rstrip("us").split(":")
    moment = datetime.datetime.combine(rule_date(month, day, year), datetime.time(0), tzinfo=datetime.timezone.utc)
    moment += datetime.timedelta(hours=int(hours), minutes=int(minutes))
    if clock == "u":
        return moment
    shift = standard_minutes + (60 if clock == "" and is_end else 0)
    return moment - datetime.timedelta(minutes=shift)


def rule_sets():
    sets = {}
    with open(RULES, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 7 or fields[0] in sets:
                continue
            sets[fields[0]] = (tuple(fields[1:4]), tuple(fields[4:7]))
    return sets


def degrees(text):
    sign = -1 if text[0] == "-" else 1
    digits = text[1:]
    width = 2 if len(digits) in (4, 6) else 3
    d, rest = int(digits[:width]), digits[width:]
    m = int(rest[:2])
    s = int(rest[2:4]) if len(rest) >= 4 else 0
    return sign * (d + m / 60 + s / 3600)


def split_coordinates(text):
    for i in range(1, len(text)):
        if text[i] in "+-":
            return degrees(text[:i]), degrees(text[i:])
    raise ValueError(text)


def offset_minutes(tz, moment):
    return int(moment.astimezone(tz).utcoffset().total_seconds() // 60)


def transitions(zone):
    """The zone's offsets in the reference year and its changes: (UTC instant to the minute,
    offset before, offset after)."""
    tz = zoneinfo.ZoneInfo(zone)
    begin = datetime.datetime(YEAR, 1, 1, tzinfo=datetime.timezone.utc)
    changes = []
    previous = offset_minutes(tz, begin)
    offsets = {previous}
    for hour in range(1, 366 * 24):
        moment = begin + datetime.timedelta(hours=hour)
        current = offset_minutes(tz, moment)
        offsets.add(current)
        if current != previous:
            low, high = moment - datetime.timedelta(hours=1), moment
            while high - low > datetime.timedelta(minutes=1):
                middle = low + (high - low) / 2
                middle = middle.replace(second=0, microsecond=0)
                if middle <= low:
                    break
                if offset_minutes(tz, middle) == previous:
                    low = middle
                else:
                    high = middle
            changes.append((high, previous, current))
        previous = current
    return sorted(offsets), changes


def matching_set(sets, standard, changes, country):
    """The rule set whose transitions fall on the zone's changes to the minute, or None: the sets
    of the zone's own country first, then the general ones, then those of other countries."""
    def order(item):
        owner = SET_COUNTRIES.get(item[0])
        return (0 if owner == country else 1 if owner is None else 2, item[0])
    for name, (start, end) in sorted(sets.items(), key=order):
        wanted = []
        for moment, before, after in changes:
            is_start = after == standard + 60 and before == standard
            is_end = before == standard + 60 and after == standard
            if not (is_start or is_end):
                return None
            rule = start if is_start else end
            wanted.append(rule_instant(rule, YEAR, standard, is_end) == moment)
        if wanted and all(wanted):
            return name
    return None


def main():
    countries = {}
    with open(os.path.join(ZONEINFO, "iso3166.tab"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, name = line.rstrip("\n").split("\t")[:2]
            countries[code] = COUNTRY_NAMES.get(code, name)
    sets = rule_sets()
    rows = {}
    with open(os.path.join(ZONEINFO, "zone1970.tab"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            codes, coordinates, zone = fields[0].split(","), fields[1], fields[2]
            city = zone.rsplit("/", 1)[-1].replace("_", " ")
            city = RENAMED.get(city, city)
            latitude, longitude = split_coordinates(coordinates)
            offsets, changes = transitions(zone)
            name = ""
            if len(offsets) == 1:
                standard = offsets[0]
            elif len(offsets) == 2 and offsets[1] - offsets[0] == 60:
                standard = offsets[0]
                name = matching_set(sets, standard, changes, codes[0]) or ""
            else:
                standard = None
            if standard is None or (len(offsets) > 1 and not name):
                # Daylight saving the program's rules cannot express (another amount than one
                # hour, dates that follow another calendar): listed in the offset in force for
                # most of the year, without daylight saving.
                tz = zoneinfo.ZoneInfo(zone)
                begin = datetime.datetime(YEAR, 1, 1, 12, tzinfo=datetime.timezone.utc)
                days = [offset_minutes(tz, begin + datetime.timedelta(days=i)) for i in range(365)]
                standard = max(set(days), key=days.count)
                name = ""
                INEXPRESSIBLE.append(zone)
            hours = standard / 60
            rows[city] = (countries.get(codes[0], codes[0]), latitude, longitude, hours, name)
    rows.update(PLACES)
    with open(OUTPUT, "w", encoding="utf-8", newline="\n") as out:
        for city in sorted(rows):
            country, latitude, longitude, hours, name = rows[city]
            out.write("%s\t%s\t%s\t%s\t%s\t%s\n" % (city, country, "%.5f" % latitude,
                                                    "%.5f" % longitude, "%g" % hours, name))
    for zone in INEXPRESSIBLE:
        print("listed without daylight saving:", zone)


if __name__ == "__main__":
    main()
