// The engine's sun times (what its triggers and astronomical timelines read) against the
// project model's calculator set from the same project: one calculator, the same times.

#include "playback/tests/EngineProjectSupport.h"

#include "model/LocationData.h"
#include "model/ProjectProperties.h"
#include "scheduling/SunTimes.h"
#include "testsupport/Environment.h"

using namespace EngineTest;

namespace {

class EngineSunTimes : public EngineProjectTest {};

LocationData zurich()
{
    LocationData l;
    l.latitude = GeoCoord::fromParts(false, 47, 22, 0);
    l.longitude = GeoCoord::fromParts(false, 8, 33, 0);
    l.utcOffset = 60;
    l.dstEnabled = true;
    l.dstStart = DstTransitionRule{3, 0, 0, DstRule::Utc, 60};
    l.dstEnd = DstTransitionRule{10, 0, 0, DstRule::Utc, 60};
    return l;
}

SystemDateTime noonOf(const QDate& d)
{
    SystemDateTime v;
    v.year = std::uint8_t(d.year() - 2000);
    v.month = std::uint8_t(d.month() - 1);
    v.day = std::uint8_t(d.day() - 1);
    v.hour = 12;
    v.minute = 0;
    v.second = 0;
    v.weekday = std::uint8_t(d.dayOfWeek() % 7);
    return v;
}

} // namespace

TEST_F(EngineSunTimes, TheEngineAndTheModelGiveTheSameTimesEveryDay)
{
    // The computer keeps the project's own time, as on the site.
    TestSupport::ScopedTimeZone zone("Europe/Zurich");
    ProjectProperties properties;
    properties.setLocation(zurich());
    ASSERT_EQ(add(0, properties, 0), 0u);
    engine.activate(QStringLiteral("/p"));
    run();

    AstronomicalEventCalculator model;
    setCalculatorLocationFromProject(model);
    ASSERT_TRUE(model.usesCustomZone());

    const AstronomicalEvent events[] = {AstronomicalEvent::Sunrise,   AstronomicalEvent::Sunset,
                                        AstronomicalEvent::CivilDawn, AstronomicalEvent::CivilDusk,
                                        AstronomicalEvent::NauticalDawn, AstronomicalEvent::NauticalDusk};
    int compared = 0;
    for (QDate day(2026, 1, 1); day.year() == 2026; day = day.addDays(1)) {
        const QDateTime noon(day, QTime(12, 0));
        const QDateTime fromModel[] = {model.sunrise(noon),   model.sunset(noon),       model.civilDawn(noon),
                                       model.civilDusk(noon), model.nauticalDawn(noon), model.nauticalDusk(noon)};
        for (int i = 0; i < 6; ++i) {
            const SystemDateTime fromEngine = engine.astronomicalEvents().eventTime(events[i], noonOf(day));
            const SystemDateTime processWide = Astro::sunEventTime(events[i], noonOf(day));
            ASSERT_EQ(fromEngine.isValid(), fromModel[i].isValid()) << day.toString(Qt::ISODate).toStdString();
            if (!fromEngine.isValid())
                continue;
            const QDateTime m = fromModel[i];
            EXPECT_EQ(QDate(2000 + fromEngine.year, fromEngine.month + 1, fromEngine.day + 1), m.date());
            EXPECT_EQ(QTime(fromEngine.hour, fromEngine.minute, fromEngine.second), m.time())
                << day.toString(Qt::ISODate).toStdString() << " event " << i;
            EXPECT_EQ(processWide, fromEngine);
            ++compared;
        }
    }
    EXPECT_GT(compared, 6 * 300);
    engine.stop();

    // The day takes the solar values of the day after it: 31 December 2025 at the equator and
    // Greenwich gives the times of the 1 January row, in whole minutes taken down.
    TestSupport::ScopedTimeZone utc("UTC");
    engine.astronomicalEvents().setLatitudeLongitude(GeoCoord::fromParts(false, 0, 0, 0), GeoCoord::fromParts(false, 0, 0, 0));
    const SystemDateTime rise = engine.astronomicalEvents().eventTime(AstronomicalEvent::Sunrise, noonOf(QDate(2025, 12, 31)));
    const SystemDateTime set = engine.astronomicalEvents().eventTime(AstronomicalEvent::Sunset, noonOf(QDate(2025, 12, 31)));
    EXPECT_EQ(rise.hour * 3600 + rise.minute * 60, 21540);
    EXPECT_EQ(set.hour * 3600 + set.minute * 60, 65160);
}
