// Test schedules and space locations through the real streams: the null time, the upgrade of
// yearly rules in old files, and the stored bytes of an empty space location.

#include "util/TestSchedule.h"

#include "model/ProjectSettings.h"
#include "model/tests/ModelTestSupport.h"
#include "testsupport/Golden.h"

#include <gtest/gtest.h>

using ModelTest::Form;
using ModelTest::Stored;
using Scheduling::RecurrenceType;

namespace {

// A schedule as an older program wrote it: a time, then the rule block in the form of that version.
Stored storedSchedule(quint16 version, const QTime& time, RecurrenceType type, quint16 frequency)
{
    return Stored(Form::Binary, version, [=](OutStream& out) {
        out << time;
        out.openTag(652, true);
        out << quint8(type);
        if (version > 684 || type == RecurrenceType::Daily)
            out << frequency;
        out.closeTag(652);
    });
}

} // namespace

TEST(TestSchedule, ReadsOldAndNullValues)
{
    struct Case {
        quint16 version;
        QTime time;
        RecurrenceType type;
        quint16 frequency;
        QTime expectedTime;
        RecurrenceType expectedType;
        quint16 expectedFrequency;
    };
    const Case cases[] = {
        {CurrentStreamVersion, QTime(), RecurrenceType::Once, 1, QTime(0, 0), RecurrenceType::Once, 1},
        {684, QTime(3, 30), RecurrenceType::Yearly, 1, QTime(3, 30), RecurrenceType::YearlyByDate, 1},
        {685, QTime(3, 30), RecurrenceType::Yearly, 4, QTime(3, 30), RecurrenceType::Yearly, 4},
        {684, QTime(1, 0), RecurrenceType::Daily, 0, QTime(1, 0), RecurrenceType::Daily, 1},
        {684, QTime(1, 0), RecurrenceType::Daily, 3, QTime(1, 0), RecurrenceType::Daily, 3},
    };
    for (const Case& c : cases) {
        const auto schedule = storedSchedule(c.version, c.time, c.type, c.frequency).readFields<TestSchedule>();
        EXPECT_EQ(schedule.timeOfDay, c.expectedTime) << c.version;
        EXPECT_EQ(schedule.rule.type(), c.expectedType) << c.version;
        EXPECT_EQ(schedule.rule.frequency(), c.expectedFrequency) << c.version;
    }
    const auto upgraded = storedSchedule(684, QTime(3, 30), RecurrenceType::Yearly, 1).readFields<TestSchedule>();
    EXPECT_EQ(upgraded.rule.monthsOfYearlyOnDateOfMonths(), 0);
    EXPECT_EQ(upgraded.rule.dayOfYearlyOnDateOfMonths(), 0);
}

TEST(TestSchedule, RoundTripsInBothForms)
{
    for (Form form : ModelTest::BothForms) {
        TestSchedule schedule;
        schedule.timeOfDay = QTime(22, 15);
        schedule.rule.setType(RecurrenceType::YearlyByDay);
        schedule.rule.setMonthsOfYearlyOnWeekDaysOfMonths(0x0801);
        schedule.rule.setWeekDaysOfYearlyOnWeekDaysOfMonths(0x41);
        schedule.rule.setWeeksOfYearlyOnWeekDaysOfMonths(0x10);
        schedule.rule.setFrequency(2);
        EXPECT_EQ(ModelTest::recordRoundTrip(schedule, form), schedule) << ModelTest::formName(form);
    }
    // A truncated rule block is a stream error.
    const Stored cut(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        out << QTime(1, 0);
        out.openTag(652, true);
        out << quint8(RecurrenceType::Weekly);
    });
    EXPECT_NE(ModelTest::failureText([&] { cut.readFields<TestSchedule>(); }), "no exception");
}

TEST(SpaceLocation, EmptyLocationBytes)
{
    const SpaceLocation empty;
    const QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { empty.write(out); });
    EXPECT_BYTES_EQ(bytes, TestSupport::hexBytes("FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    const Stored stored(Form::Binary, CurrentStreamVersion, [&](OutStream& out) { empty.write(out); });
    EXPECT_EQ(stored.readFields<SpaceLocation>(), empty);
}
