#include "astronomy/GeoLists.h"

#include "testsupport/TempDir.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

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
    EXPECT_EQ(parseDstRule("Foo", "Bar", "7"), DstRule());
    EXPECT_EQ(parseDstRule("Dec", "lastXyz", "1:xx"), (DstRule{12, 0, 0, 0, 60}));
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

    const CityModel none(dir.filePath("missing"));
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(none.dstRules("EU"), DstRules());
}
