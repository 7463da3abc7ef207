#include "astronomy/GeoLists.h"

#include "scheduling/UtcOffsetRule.h"
#include "testsupport/Environment.h"
#include "testsupport/TempDir.h"

#include <QtCore/QFile>

#include <QtCore/QTextStream>

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <set>

namespace {

const QString Geo = QStringLiteral(":/geo");

int cityRow(const CityModel& model, const QString& display)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.data(model.index(row, 0)).toString() == display)
            return row;
    return -1;
}

} // namespace

TEST(GeoLists, CitySampleRows)
{
    const CityModel model(Geo);
    ASSERT_GT(model.rowCount(), 300);
    struct Case {
        QString display;
        GeoCoord latitude;
        GeoCoord longitude;
        int offset;
        QString ruleSet;
    } cases[] = {
        {"Aachen, Germany", geoCoordFromDecimal(50.77664), geoCoordFromDecimal(6.08342), 60, "EU"},
        {"Adelaide, Australia", GeoCoord::fromParts(true, 34, 55, 43), GeoCoord::fromParts(false, 138, 35, 55), 570, "Australia"},
        {"Abidjan, Ivory Coast", geoCoordFromDecimal(5.35444), geoCoordFromDecimal(-4.00167), 0, ""},
        {"Zürich, Switzerland", geoCoordFromDecimal(47.36667), geoCoordFromDecimal(8.55), 60, "EU"},
    };
    for (const Case& c : cases) {
        const int row = cityRow(model, c.display);
        ASSERT_GE(row, 0) << c.display.toStdString();
        const QModelIndex index = model.index(row, 0);
        EXPECT_EQ(model.data(index, CityModel::LatitudeRole).value<GeoCoord>(), c.latitude);
        EXPECT_EQ(model.data(index, CityModel::LongitudeRole).value<GeoCoord>(), c.longitude);
        EXPECT_EQ(model.data(index, CityModel::OffsetRole).toInt(), c.offset);
        EXPECT_EQ(model.data(index, CityModel::RuleSetRole).toString(), c.ruleSet);
        EXPECT_EQ(model.indexOfLocation(c.latitude, c.longitude).row(), row);
    }
    const QModelIndex abidjan = model.index(cityRow(model, "Abidjan, Ivory Coast"), 0);
    EXPECT_FALSE(model.data(abidjan, CityModel::DstRulesRole).isValid());
    const QModelIndex aachen = model.index(cityRow(model, "Aachen, Germany"), 0);
    EXPECT_EQ(model.data(aachen, CityModel::DstRulesRole).value<DstRules>(), model.dstRules("EU"));
    EXPECT_FALSE(model.data(aachen, Qt::UserRole + 9).isValid());
    EXPECT_FALSE(model.data(model.index(model.rowCount(), 0)).isValid());

    // Every rule set a city names is one the rule table holds.
    for (const CityEntry& city : model.cities()) {
        if (!city.ruleSet.isEmpty()) {
            EXPECT_NE(model.dstRules(city.ruleSet), DstRules()) << city.city.toStdString();
        }
    }
}

TEST(GeoLists, RuleSets)
{
    const CityModel model(Geo);
    const DstRules eu = model.dstRules("EU");
    EXPECT_EQ(eu.start, (DstRule{3, 0, 0, 2, 60}));
    EXPECT_EQ(eu.end, (DstRule{10, 0, 0, 2, 60}));
    EXPECT_EQ(model.dstRules("Jordan").start, (DstRule{3, 4, 0, 0, 1440}));
    const DstRule israel = model.dstRules("Israel").start;
    EXPECT_EQ(israel.weekday, 5);
    EXPECT_EQ(israel.day, 23);
    EXPECT_EQ(model.dstRules("Mexico"), DstRules());
    EXPECT_EQ(model.dstRules("Australia").start, (DstRule{10, 0, 1, 1, 120}));
    EXPECT_EQ(parseDstRule("Dec", "lastSat", "24:00u"), (DstRule{12, 6, 0, 2, 1440}));
    EXPECT_EQ(parseDstRule("Sep", "lastSun", "2:45s"), (DstRule{9, 0, 0, 1, 165}));
    // Every field is checked: an unknown name, a day or time out of range, or stray text.
    const char* bad[][3] = {
        {"Foo", "lastSun", "1:00"}, {"Dec", "lastXyz", "1:00"}, {"Dec", "lastSunday", "1:00"},
        {"Dec", "Sun>=0", "1:00"}, {"Dec", "Sun>=32", "1:00"}, {"Dec", "Sun>=99999999999", "1:00"},
        {"Dec", "Xyz>=8", "1:00"}, {"Dec", "Sun", "1:00"}, {"Dec", "lastSun", "1:xx"},
        {"Dec", "lastSun", "7"}, {"Dec", "lastSun", "24:01"}, {"Dec", "lastSun", "99999999999:00"},
        {"Dec", "lastSun", "1:60"}, {"Dec", "lastSun", "1:5"}, {"Dec", "lastSun", "-1:00"},
    };
    for (const auto& b : bad)
        EXPECT_FALSE(parseDstRule(b[0], b[1], b[2])) << b[0] << ' ' << b[1] << ' ' << b[2];
}

TEST(GeoLists, CoordinateConversion)
{
    EXPECT_EQ(geoCoordFromDecimal(-34.92866), GeoCoord::fromParts(true, 34, 55, 43));
    EXPECT_EQ(geoCoordFromDecimal(138.59863), GeoCoord::fromParts(false, 138, 35, 55));
    EXPECT_EQ(geoCoordFromDecimal(0.0), GeoCoord::fromParts(false, 0, 0, 0));
}

TEST(GeoLists, TimeZones)
{
    const TimeZoneModel model(Geo);
    EXPECT_EQ(model.rowCount(), 67);
    struct Case {
        int offset;
        QString ruleSet;
        QString text;
    } cases[] = {
        {-210, "US", "(UTC-03:30) Newfoundland and Labrador"},
        {345, "", "(UTC+05:45) Kathmandu"},
        {0, "EU", "(UTC) Greenwich Mean Time: Dublin, Edinburgh, Lisbon, London"},
        {-720, "", "(UTC-12:00) International Date Line West"},
    };
    for (const Case& c : cases) {
        const QModelIndex index = model.indexOf(c.offset, c.ruleSet);
        ASSERT_TRUE(index.isValid()) << c.text.toStdString();
        EXPECT_EQ(model.data(index).toString(), c.text);
        EXPECT_EQ(model.data(index, TimeZoneModel::OffsetRole).toInt(), c.offset);
        EXPECT_EQ(model.data(index, TimeZoneModel::RuleSetRole).toString(), c.ruleSet);
    }
    EXPECT_FALSE(model.indexOf(-210, "us").isValid());
}

// Malformed lines are skipped, a repeated (offset, rule set) pair keeps its first row, and a
// missing folder leaves the models empty.
TEST(GeoLists, MalformedAndMissingFiles)
{
    TestSupport::TempDir dir;
    auto put = [&](const QString& name, const QByteArray& text) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    put("citylist.txt", "Good\tLand\t1.5\t2.5\t1\tEU\nno tabs here\nBad\tLand\tnorth\t2\t1\t\n"
                        "Also\tLand\t-1\t-2\t-3.5\t\n");
    put("dstrules.txt", "EU\tMar\tlastSun\t1:00u\tOct\tlastSun\t1:00u\nEU\tApr\tlastSun\t1:00\tOct\tlastSun\t1:00\nshort\tline\n");
    put("timeoffsets.txt", "1\tEU\tOne\n1\tEU\tOne again\nx\t\tBad\n-1\t\tMinus one\n");
    const CityModel cities(dir.path());
    EXPECT_EQ(cities.rowCount(), 2);
    EXPECT_EQ(cities.data(cities.index(1, 0), CityModel::OffsetRole).toInt(), -210);
    EXPECT_EQ(cities.dstRules("EU").start.month, 3);
    const TimeZoneModel zones(dir.path());
    EXPECT_EQ(zones.rowCount(), 2);
    EXPECT_EQ(zones.data(zones.indexOf(60, "EU")).toString(), "(UTC+01:00) One");

    // Numbers are decimal numbers within their range: an exponent, a value too large for any
    // integer, a latitude past the pole, a longitude past 180 degrees or an offset of a day or
    // more drops the line.
    put("citylist.txt", "Exp\tLand\t5e61\t2\t1\t\nExp2\tLand\t1\t2\t1e1\t\n"
                        "Huge\tLand\t1\t2\t99999999999999999999\t\nPole\tLand\t90.5\t2\t1\t\n"
                        "East\tLand\t1\t180.01\t1\t\nDay\tLand\t1\t2\t24\t\nLong\tLand\t1\t2\t-24.5\t\n"
                        "Edge\tLand\t-90\t-180\t-23.75\t\n");
    put("dstrules.txt", "A\tMar\tlastSun\t1:00u\tOct\tSun>=40\t1:00u\nB\tMar\tlastSun\t25:00\tOct\tlastSun\t1:00\n"
                        "C\tMar\tlastSun\t1:00\tOct\tlastSun\t1:00\n");
    put("timeoffsets.txt", "5e61\t\tExp\n1e1\t\tExp\n99999999999\t\tHuge\n14\t\tKiritimati\n");
    const CityModel bounded(dir.path());
    ASSERT_EQ(bounded.rowCount(), 1);
    EXPECT_EQ(bounded.cities()[0].city, "Edge");
    EXPECT_EQ(bounded.cities()[0].latitude, GeoCoord::fromParts(true, 90, 0, 0));
    EXPECT_EQ(bounded.cities()[0].longitude, GeoCoord::fromParts(true, 180, 0, 0));
    EXPECT_EQ(bounded.cities()[0].offsetMinutes, -1425);
    EXPECT_EQ(bounded.dstRules("A"), DstRules());
    EXPECT_EQ(bounded.dstRules("B"), DstRules());
    EXPECT_EQ(bounded.dstRules("C").start.month, 3);
    const TimeZoneModel boundedZones(dir.path());
    ASSERT_EQ(boundedZones.rowCount(), 1);
    EXPECT_TRUE(boundedZones.indexOf(840, "").isValid());

    const CityModel none(dir.filePath("missing"));
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(none.dstRules("EU"), DstRules());
}

// The time zone a project gets from a listed city (its offset and rule set, daylight saving one
// hour) keeps the same local time as the system's time-zone database, 2026 to 2030, for every
// city. The few places whose daylight saving the rules cannot express are listed in the offset
// they keep for most of the year, without daylight saving.
TEST(GeoLists, EveryCityKeepsTheTimeOfTheZoneDatabase)
{
    const std::set<QString> withoutDaylightSaving = {"Casablanca", "El Aaiun", "Gaza", "Hebron", "Lord Howe", "Troll"};
    std::map<QString, QByteArray> zones = {{"Aachen", "Europe/Berlin"}, {"Zürich", "Europe/Zurich"}};
    QFile table(QStringLiteral("/usr/share/zoneinfo/zone1970.tab"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly)) << "the system time-zone database (tzdata) is missing";
    QTextStream lines(&table);
    lines.setEncoding(QStringConverter::Utf8);
    while (!lines.atEnd()) {
        const QString line = lines.readLine();
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (line.startsWith(QLatin1Char('#')) || fields.size() < 3)
            continue;
        QString city = fields[2].section(QLatin1Char('/'), -1).replace(QLatin1Char('_'), QLatin1Char(' '));
        zones.emplace(city, fields[2].toUtf8());
    }

    const CityModel model(Geo);
    const std::time_t begin = 1767225600; // 2026-01-01 00:00 UTC
    const std::time_t end = 1924992000;   // 2031-01-01 00:00 UTC
    int checked = 0;
    for (const CityEntry& city : model.cities()) {
        SCOPED_TRACE(city.city.toStdString());
        const auto zone = zones.find(city.city);
        ASSERT_NE(zone, zones.end()) << "no zone for the city";
        TestSupport::ScopedTimeZone pinned(zone->second.constData());
        const DstRules rules = model.dstRules(city.ruleSet);
        const UtcOffsetRule ours(city.offsetMinutes, rules.start, rules.end);
        auto system = [](std::time_t t) {
            std::tm fields{};
            localtime_r(&t, &fields);
            return qint32(fields.tm_gmtoff / 60);
        };
        auto model = [&](std::time_t t) { return ours.offsetAt(QDateTime::fromSecsSinceEpoch(t, Qt::UTC)); };

        if (withoutDaylightSaving.count(city.city) != 0) {
            EXPECT_TRUE(city.ruleSet.isEmpty());
            std::set<qint32> seen;
            for (std::time_t t = begin; t < end; t += 86400)
                seen.insert(system(t));
            EXPECT_GT(seen.size(), 1u) << "the zone keeps one offset: list it with its rules";
            EXPECT_EQ(seen.count(city.offsetMinutes), 1u);
            continue;
        }
        // Day by day; a day on which either clock changes is compared every quarter of an hour
        // (every change of both falls on a quarter hour).
        int mismatches = 0;
        std::time_t firstMismatch = 0;
        for (std::time_t day = begin; day < end; day += 86400) {
            const bool steady = system(day) == model(day) && system(day) == system(day + 86400)
                                && model(day) == model(day + 86400);
            for (std::time_t t = day; t < day + 86400; t += steady ? 86400 : 900) {
                if (system(t) != model(t)) {
                    if (mismatches++ == 0)
                        firstMismatch = t;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << "first at " << firstMismatch << " (UTC seconds): the system says "
                                 << system(firstMismatch) << " min, the list " << model(firstMismatch) << " min";
        ++checked;
    }
    EXPECT_GT(checked, 300);
}
