#include "testsupport/Environment.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace TestSupport;

TEST(Environment, TestsRunInUtcByDefault)
{
    ASSERT_NE(std::getenv("TZ"), nullptr);
    EXPECT_STREQ(std::getenv("TZ"), "UTC");
}

TEST(Environment, ScopedTimeZoneChangesLocalTimeAndRestores)
{
    const QDateTime utc(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC);
    {
        ScopedTimeZone zone("Australia/Sydney");
        EXPECT_EQ(utc.toLocalTime().time().hour(), 22); // AEST, no daylight saving in July
    }
    EXPECT_EQ(utc.toLocalTime().time().hour(), 12);
}

TEST(Environment, ScopedLocaleSetsQtDefault)
{
    {
        ScopedLocale locale("de_DE");
        EXPECT_EQ(QLocale().toString(1.5), QStringLiteral("1,5"));
    }
    EXPECT_EQ(QLocale().toString(1.5), QStringLiteral("1.5"));
}
