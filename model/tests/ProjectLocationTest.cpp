// The project's location as the sun-time calculator reads it from a project database, and the
// date formats taken from the system locale.
#include "scheduling/SunTimes.h"
#include "model/LocationData.h"
#include "model/ProjectProperties.h"

#include "ModelTestSupport.h"
#include "archive/ArchiveAccess.h"
#include "testsupport/Environment.h"
#include "testsupport/QtPrinters.h"

namespace {

TEST(LocaleData, DefaultsFollowTheSystemLocale)
{
    struct Case {
        const char* locale;
        const char* format;
        bool twelveHour;
    };
    // en_GB: dd/MM/yyyy and HH:mm; en_US: M/d/yy and h:mm AP; de_DE: dd.MM.yy; ja_JP: yyyy/MM/dd.
    const Case cases[] = {
        {"en_GB", "dd/MM/yyyy", false},
        {"en_US", "MM/dd/yyyy", true},
        {"de_DE", "MM/dd/yyyy", false},
        {"ja_JP", "MM/dd/yyyy", false},
    };
    for (const Case& c : cases) {
        const TestSupport::ScopedLocale locale(c.locale);
        const LocaleData made;
        EXPECT_EQ(made.dateFormat, QString::fromLatin1(c.format)) << c.locale;
        EXPECT_EQ(made.twelveHourClock, c.twelveHour) << c.locale;
    }
}

class ProjectDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const Archive::ArrayDefinition table[] = {
            {0, Archive::STORAGE_BINARY, QStringLiteral("misc"), 64},
            {-1, 0, QString(), 0},
        };
        Archive::DatabaseConfig config;
        config.applicationName = QStringLiteral("Orchelin tests");
        config.streamVersion = CurrentStreamVersion;
        m_db = Archive::createDatabase(config, table);
        Archive::setCurrentDatabase(m_db);
    }
    void TearDown() override
    {
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }
    void storeProperties(const LocationData& location)
    {
        Archive::EditTransaction t(m_db);
        auto* properties = new ProjectProperties();
        properties->setLocation(location);
        Archive::ObjectPtr p(properties);
        Archive::ObjectId wanted = 0;
        Archive::addObject(0, wanted, p, m_db);
        t.commit();
    }
    int m_db = -1;
};

TEST_F(ProjectDatabase, CalculatorTakesTheProjectsLocationAndZone)
{
    AstronomicalEventCalculator calc;
    setCalculatorLocationFromProject(calc, m_db);
    EXPECT_FALSE(calc.hasLocation()); // no properties object

    LocationData sydney;
    sydney.latitude = GeoCoord::fromParts(true, 33, 52, 0);
    sydney.longitude = GeoCoord::fromParts(false, 151, 12, 0);
    sydney.utcOffset = 600;
    sydney.dstEnabled = true;
    sydney.dstStart.month = 10;
    sydney.dstStart.weekday = 7;
    sydney.dstStart.day = 1;
    sydney.dstStart.minutes = 120;
    sydney.dstEnd.month = 4;
    sydney.dstEnd.weekday = 7;
    sydney.dstEnd.day = 1;
    sydney.dstEnd.minutes = 180;
    storeProperties(sydney);
    setCalculatorLocationFromProject(calc, m_db);
    ASSERT_TRUE(calc.hasLocation());
    ASSERT_TRUE(calc.usesCustomZone());
    EXPECT_EQ(calc.customZone().offset(), 600);

    // Sydney in January: summer time, sunrise about 05:50 and sunset about 20:10 local.
    const QDateTime rise = calc.sunrise(QDateTime(QDate(2026, 1, 15), QTime(12, 0)));
    const QDateTime set = calc.sunset(QDateTime(QDate(2026, 1, 15), QTime(12, 0)));
    EXPECT_EQ(rise.offsetFromUtc(), 11 * 3600);
    EXPECT_EQ(rise.date(), QDate(2026, 1, 15));
    EXPECT_NEAR(QTime(5, 50).secsTo(rise.time()), 0, 15 * 60);
    EXPECT_NEAR(QTime(20, 10).secsTo(set.time()), 0, 15 * 60);
    // In July: standard time.
    EXPECT_EQ(calc.sunrise(QDateTime(QDate(2026, 7, 15), QTime(12, 0))).offsetFromUtc(), 10 * 3600);
    // The conversions of the zone, both ways.
    const QDateTime local(QDate(2026, 1, 15), QTime(9, 30));
    EXPECT_EQ(calc.toUtc(local), QDateTime(QDate(2026, 1, 14), QTime(22, 30), Qt::UTC));
    EXPECT_EQ(calc.toLocal(calc.toUtc(local)).time(), QTime(9, 30));
}

} // namespace
