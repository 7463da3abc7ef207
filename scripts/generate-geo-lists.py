#!/usr/bin/env python3
"""Writes the city list shipped in astronomy/geo/citylist.txt from the system time-zone database.

Every zone of zone1970.tab gives one city (its principal place) with its coordinates and
country (iso3166.tab). The standard UTC offset and the daylight-saving rule set come from the
zone's own transitions in a reference year, matched by date against the named rule sets of
astronomy/geo/dstrules.txt. A few places that the time-zone database does not name, or names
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
YEAR = 2025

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

# Rule sets named after one country serve only that country's zones; the others ("EU", "US")
# serve every zone whose transitions fall on their dates.
SET_COUNTRIES = {
    "Australia": "AU", "Azerbaijan": "AZ", "Chile": "CL", "Cuba": "CU", "Fiji": "FJ", "Haiti": "HT",
    "Israel": "IL", "Jordan": "JO", "Lebanon": "LB", "Namibia": "NA", "New Zealand": "NZ",
    "Paraguay": "PY", "Syria": "SY", "Uruguay": "UY",
}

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


def rule_sets():
    sets = {}
    with open(RULES, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 7 or fields[0] in sets:
                continue
            sets[fields[0]] = (rule_date(fields[1], fields[2], YEAR), rule_date(fields[4], fields[5], YEAR))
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


def transitions(zone):
    """Standard offset in hours and the local dates daylight saving starts and ends."""
    tz = zoneinfo.ZoneInfo(zone)
    day = datetime.datetime(YEAR, 1, 1, 12, tzinfo=datetime.timezone.utc)
    offsets = []
    for i in range(366):
        moment = day + datetime.timedelta(days=i)
        offsets.append((moment, moment.astimezone(tz).utcoffset()))
    standard = min(o for _, o in offsets)
    start = end = None
    for (_, before), (moment, after) in zip(offsets, offsets[1:]):
        if before == standard and after != standard:
            start = (moment - datetime.timedelta(days=1)).astimezone(tz).date()
        elif before != standard and after == standard:
            end = (moment - datetime.timedelta(days=1)).astimezone(tz).date()
    return standard.total_seconds() / 3600, start, end


def close(a, b):
    return a is not None and abs((a - b).days) <= 1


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
            hours, start, end = transitions(zone)
            name = ""
            if start is not None and end is not None:
                # Sets of the zone's own country first.
                for set_name, (set_start, set_end) in sorted(
                        sets.items(), key=lambda item: item[0] not in SET_COUNTRIES):
                    owner = SET_COUNTRIES.get(set_name)
                    if owner is not None and owner != codes[0]:
                        continue
                    if close(start, set_start) and close(end, set_end):
                        name = set_name
                        break
            rows[city] = (countries.get(codes[0], codes[0]), latitude, longitude, hours, name)
    rows.update(PLACES)
    with open(OUTPUT, "w", encoding="utf-8", newline="\n") as out:
        for city in sorted(rows):
            country, latitude, longitude, hours, name = rows[city]
            out.write("%s\t%s\t%s\t%s\t%s\t%s\n" % (city, country, "%.5f" % latitude,
                                                    "%.5f" % longitude, "%g" % hours, name))


if __name__ == "__main__":
    main()
