#include "util/scheduling/Event.h"

#include "archive/BinaryStream.h"
#include "scheduling/event/ExtentStream.h"

#include <QtCore/QBuffer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Scheduling;

namespace {

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

QByteArray written(quint16 version, const std::function<void(OutStream&)>& body)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    BinaryOutStream out(version);
    out.setDevice(&buffer);
    body(out);
    return bytes;
}

template <class T>
std::unique_ptr<T> readObject(const QByteArray& bytes, quint16 version)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    in.setVersion(version);
    auto object = std::make_unique<T>();
    object->read(in);
    in.checkRead();
    EXPECT_TRUE(buffer.atEnd());
    return object;
}

Extent timed(const QDate& date, const QTime& start, qint64 seconds)
{
    Extent extent;
    extent.setStartDate(date);
    extent.setStartTime(start);
    extent.setDuration(seconds);
    return extent;
}

Event dailyEvent(const QDate& start, const RecurrenceEnd& end)
{
    Event event;
    event.setBaseExtent(timed(start, QTime(20, 0), 3600));
    event.setRule(RecurrenceRule::daily(1));
    event.setEnd(end);
    return event;
}

} // namespace

TEST(Event, NewEventRoundTripsWithoutEndOrExclusions)
{
    const Event fresh;
    EXPECT_EQ(fresh.customValue, 0xFFFFFFFFu);
    EXPECT_TRUE(fresh.baseExtent().isNull());
    const QByteArray bytes = written(CurrentStreamVersion, [&](OutStream& out) { fresh.write(out); });
    const auto back = readObject<Event>(bytes, CurrentStreamVersion);
    EXPECT_EQ(back->baseExtent(), fresh.baseExtent());
    EXPECT_EQ(back->rule(), fresh.rule());
    EXPECT_EQ(back->end(), fresh.end());
    EXPECT_EQ(back->customValue, fresh.customValue);
    // Extent block, empty override map, rule block, custom value: no end and no exclusions.
    const QByteArray noTail = written(CurrentStreamVersion, [&](OutStream& out) {
        writeExtent(out, Extent());
        out.openTag(8, true);
        out << quint32(0);
        out.closeTag(8);
        writeRule(out, RecurrenceRule());
        out << quint32(0xFFFFFFFFu);
    });
    EXPECT_EQ(bytes, noTail);
}

TEST(Event, FullEventRoundTripsAndClones)
{
    Tamsk::SchedulingEvent event;
    event.setBaseExtent(timed(d(2024, 6, 1), QTime(21, 0), 1800));
    RecurrenceRule rule = RecurrenceRule::weekly(Saturday | Sunday);
    rule.setFrequency(2);
    event.setRule(rule);
    event.setEnd(RecurrenceEnd::fromCount(10));
    event.exclusions().insertRange({d(2024, 6, 15), d(2024, 6, 16)});
    event.detachOccurrence(d(2024, 6, 2)).setStartTime(QTime(22, 0));
    event.customValue = 5;
    event.customValue2 = 6;
    const QByteArray bytes = written(CurrentStreamVersion, [&](OutStream& out) { event.write(out); });
    const auto back = readObject<Tamsk::SchedulingEvent>(bytes, CurrentStreamVersion);
    EXPECT_EQ(back->rule(), event.rule());
    EXPECT_EQ(back->end(), event.end());
    EXPECT_EQ(back->exclusions(), event.exclusions());
    EXPECT_EQ(back->overrides(), event.overrides());
    EXPECT_EQ(back->customValue, 5u);
    EXPECT_EQ(back->customValue2, 6u);
    std::unique_ptr<Tamsk::SchedulingEvent> copy(back->clone());
    EXPECT_EQ(copy->overrides(), event.overrides());
    EXPECT_EQ(copy->typeId(), 509u);
}

TEST(Event, OldStreams)
{
    // Version 386: excluded single dates; version 377: no second custom value.
    const QByteArray bytes = written(377, [](OutStream& out) {
        out << d(2010, 5, 1) << false << QTime(9, 0) << quint8(EventEndType::Duration) << qint64(60);
        out.openTag(LegacyRuleBlockId, true);
        out << quint8(0) << quint16(1);
        out.closeTag(LegacyRuleBlockId);
        out << quint8(RecurrenceEnd::Forever);
        out.openTag(9, true);
        out << quint32(2) << d(2010, 5, 3) << d(2010, 5, 5);
        out.closeTag(9);
        out << quint32(7);
    });
    const auto event = readObject<Tamsk::SchedulingEvent>(bytes, 377);
    EXPECT_EQ(event->rule(), RecurrenceRule::daily(1));
    EXPECT_EQ(event->customValue, 7u);
    EXPECT_EQ(event->customValue2, 47u);
    DateRangeSet expected;
    expected.insertRange({d(2010, 5, 3), d(2010, 5, 3)});
    expected.insertRange({d(2010, 5, 5), d(2010, 5, 5)});
    EXPECT_EQ(event->exclusions(), expected);
    EXPECT_EQ(event->baseExtent().duration(), 60);
}

TEST(Event, DamagedEndTypeIsNormalisedAndWritable)
{
    const QByteArray bytes = written(CurrentStreamVersion, [](OutStream& out) {
        writeExtent(out, timed(d(2024, 1, 1), QTime(8, 0), 60));
        out.openTag(8, true);
        out << quint32(0);
        out.closeTag(8);
        writeRule(out, RecurrenceRule::daily(1));
        out << quint8(9);
        out.openTag(9, true);
        out << quint32(0);
        out.closeTag(9);
        out << quint32(1);
    });
    const auto event = readObject<Event>(bytes, CurrentStreamVersion);
    EXPECT_EQ(event->end().type(), RecurrenceEnd::Forever);
    const QByteArray again = written(CurrentStreamVersion, [&](OutStream& out) { event->write(out); });
    EXPECT_FALSE(again.isEmpty());
}

TEST(Event, OccurrenceOnDates)
{
    Event event = dailyEvent(d(2024, 6, 1), RecurrenceEnd::foreverEnd());
    event.exclusions().insertRange({d(2024, 6, 1), d(2024, 6, 3)});
    EXPECT_EQ(event.occurrenceOn(d(2024, 6, 1)).seriesDate, d(2024, 6, 1));
    EXPECT_FALSE(event.occurrenceOn(d(2024, 6, 2)).seriesDate.isValid());
    EXPECT_FALSE(event.occurrenceOn(d(2024, 5, 31)).seriesDate.isValid());
    event.detachOccurrence(d(2024, 6, 10)).setStartDate(d(2024, 6, 12));
    const Occurrence moved = event.occurrenceOn(d(2024, 6, 12));
    EXPECT_EQ(moved.seriesDate, d(2024, 6, 10));
    EXPECT_EQ(moved.extent.startDate(), d(2024, 6, 12));
    EXPECT_FALSE(event.occurrenceOn(d(2024, 6, 10)).seriesDate.isValid());
    EXPECT_EQ(event.occurrenceOn(d(2024, 6, 20)).extent.startDate(), d(2024, 6, 20));
}

TEST(Event, YearlySpanOverNewYear)
{
    Event event;
    Extent extent;
    extent.setStartDate(d(2024, 12, 31));
    extent.setStartTime(QTime(22, 0));
    extent.setEndDateTime(QDateTime(d(2025, 1, 2), QTime(1, 0)));
    event.setBaseExtent(extent);
    event.setRule(RecurrenceRule::yearly());
    const Occurrence occurrence = event.occurrenceOn(d(2026, 12, 31));
    EXPECT_EQ(occurrence.extent.endDate(), d(2027, 1, 2));
}

// "Number of times" counts the start as the first occurrence, in every query alike.
TEST(Event, CountMeansOccurrencesIncludingTheFirst)
{
    struct Case {
        const char* what;
        RecurrenceRule rule;
        QDate start;
        int count;
        QList<QDate> dates;
    } cases[] = {
        {"start on the pattern", RecurrenceRule::daily(1), d(2024, 6, 1), 3,
         {d(2024, 6, 1), d(2024, 6, 2), d(2024, 6, 3)}},
        // 1 June 2024 is a Saturday; the rule is Mondays.
        {"start off the pattern", RecurrenceRule::weekly(Monday), d(2024, 6, 1), 3,
         {d(2024, 6, 1), d(2024, 6, 3), d(2024, 6, 10)}},
        {"one", RecurrenceRule::daily(2), d(2024, 6, 1), 1, {d(2024, 6, 1)}},
        {"yearly by date", RecurrenceRule::yearlyByDate(0x0001 | 0x0040, 1, 1), d(2024, 1, 1), 4,
         {d(2024, 1, 1), d(2024, 7, 1), d(2025, 1, 1), d(2025, 7, 1)}},
    };
    for (const Case& c : cases) {
        Event event;
        event.setBaseExtent(timed(c.start, QTime(8, 0), 60));
        event.setRule(c.rule);
        event.setEnd(RecurrenceEnd::fromCount(c.count));
        EXPECT_EQ(event.occurrencesWithStart(QDate(), d(2026, 1, 1)), c.dates) << c.what;
        EXPECT_EQ(event.countOccurrences(QDate(), d(2026, 1, 1)), c.count) << c.what;
        EXPECT_EQ(event.seriesEndDate(), c.dates.last()) << c.what;
        EXPECT_TRUE(event.occurrenceOn(c.dates.last()).seriesDate.isValid()) << c.what;
        EXPECT_FALSE(event.occurrenceOn(step(c.rule, c.dates.last(), c.start, 1)).seriesDate.isValid())
            << c.what;
        EXPECT_EQ(event.lastOccurrence(QDate(), d(2026, 1, 1)), c.dates.last()) << c.what;
    }
}

TEST(Event, WindowOccurrences)
{
    const Event endless = dailyEvent(d(2024, 6, 1), RecurrenceEnd::foreverEnd());
    EXPECT_TRUE(endless.occurrences(QDate(), QDate(), -1).isEmpty());
    EXPECT_EQ(endless.occurrences(QDate(), QDate(), 3),
              QList<QDate>({d(2024, 6, 1), d(2024, 6, 2), d(2024, 6, 3)}));
    // A Forever series never runs past the window's end, whatever the count asked for.
    EXPECT_EQ(endless.occurrences(d(2024, 6, 10), d(2024, 6, 12), 5),
              QList<QDate>({d(2024, 6, 10), d(2024, 6, 11)}));

    Event until = dailyEvent(d(2024, 6, 1), RecurrenceEnd::fromDate(d(2024, 6, 4)));
    until.exclusions().insertDate(d(2024, 6, 2));
    EXPECT_EQ(until.occurrences(QDate(), QDate(), -1),
              QList<QDate>({d(2024, 6, 1), d(2024, 6, 3), d(2024, 6, 4)}));
    EXPECT_EQ(until.lastOccurrence(d(2024, 6, 1), d(2024, 6, 30)), d(2024, 6, 4));

    // An extent whose end is not after its start produces nothing.
    Event backwards = dailyEvent(d(2024, 6, 1), RecurrenceEnd::foreverEnd());
    Extent bad = backwards.baseExtent();
    bad.setEndDateTime(QDateTime(d(2024, 6, 1), QTime(19, 0)));
    backwards.setBaseExtent(bad);
    EXPECT_TRUE(backwards.occurrences(QDate(), d(2024, 7, 1)).isEmpty());
    EXPECT_FALSE(backwards.eventIsValid());

    Event autoEnd = dailyEvent(d(2024, 6, 1), RecurrenceEnd::foreverEnd());
    Extent a;
    a.setStartDate(d(2024, 6, 1));
    a.setStartTime(QTime(10, 0));
    autoEnd.setBaseExtent(a);
    EXPECT_EQ(EventSeries::extentSeconds(a), 1800);
    EXPECT_TRUE(autoEnd.eventIsValid());
}

TEST(Event, Conversions)
{
    const SystemDateTime value = toSystemDateTime(d(2024, 1, 7), QTime(13, 5, 9));
    const quint8 expected[] = {9, 5, 13, 0, 6, 0, 24};
    const quint8 got[] = {value.second, value.minute, value.hour, value.weekday,
                          value.day, value.month, value.year};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(got[i], expected[i]) << "byte " << i;
    EXPECT_EQ(sunEventFromTrigger(2), SunEvent::None);
    EXPECT_EQ(sunEventToTrigger(SunEvent::None), 2);
    for (int kind : {0, 1, 3, 4, 5, 6})
        EXPECT_EQ(sunEventToTrigger(sunEventFromTrigger(kind)), kind);
    EXPECT_EQ(sunEventFromTriggerMinutes(1, -5).offsetSeconds, -300);
    EXPECT_TRUE(isOnWeekdayOfWeek(d(2024, 2, 29), Thursday, Last));
    EXPECT_FALSE(isOnWeekdayOfWeek(d(2024, 2, 22), Thursday, Last));
    EXPECT_TRUE(isMultipleOfDays(d(2024, 1, 1), d(2024, 1, 10), 3));
    EXPECT_TRUE(isSameDayOfYear(d(2020, 2, 29), d(2024, 2, 29)));
}

TEST(Event, SetRuleGivesAnOpenDateEndADay)
{
    Event event;
    event.setBaseExtent(timed(d(2024, 6, 1), QTime(8, 0), 60));
    RecurrenceEnd end;
    end.setType(RecurrenceEnd::Date);
    event.setEnd(end);
    event.setRule(RecurrenceRule::weekly(Monday));
    EXPECT_EQ(event.end().untilDate(), d(2024, 6, 2));
}
