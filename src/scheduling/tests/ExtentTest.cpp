#include "scheduling/event/Extent.h"
#include "scheduling/event/ExtentStream.h"

#include "archive/BinaryStream.h"

#include <QtCore/QBuffer>

#include <gtest/gtest.h>

#include <functional>

using namespace Scheduling;

namespace {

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

void readBack(const QByteArray& bytes, quint16 version, const std::function<void(InStream&)>& body)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    in.setVersion(version);
    body(in);
    in.checkRead();
    EXPECT_TRUE(buffer.atEnd());
}

RecurrenceRule roundTrip(const RecurrenceRule& rule)
{
    const QByteArray bytes = written(CurrentStreamVersion, [&](OutStream& out) { writeRule(out, rule); });
    RecurrenceRule back;
    readBack(bytes, CurrentStreamVersion, [&](InStream& in) { back = readRule(in); });
    return back;
}

} // namespace

TEST(Extent, StartDateMovesEndDate)
{
    Extent extent;
    EXPECT_TRUE(extent.isNull());
    extent.setStartDate(QDate(2024, 6, 10));
    extent.setStartTime(QTime(20, 0));
    extent.setEndDateTime(QDateTime(QDate(2024, 6, 11), QTime(2, 0)));
    extent.setStartDate(QDate(2024, 6, 20));
    EXPECT_EQ(extent.endDate(), QDate(2024, 6, 21));
    EXPECT_TRUE(extent.coversDate(QDate(2024, 6, 21)));
    EXPECT_FALSE(extent.coversDate(QDate(2024, 6, 22)));
    EXPECT_FALSE(extent.coversDate(QDate(2024, 6, 19)));

    extent.setDuration(7200);
    EXPECT_EQ(extent.durationEnd(), QDateTime(QDate(2024, 6, 20), QTime(22, 0)));
    EXPECT_EQ(extent.endTime(), QTime(22, 0));
    EXPECT_FALSE(extent.endDateTime().isValid());
    extent.setEndDate(QDate(2024, 6, 22));
    EXPECT_EQ(extent.getEndType(), EventEndType::DateTime);
    EXPECT_EQ(extent.endTime(), QTime(0, 0));

    extent.setStartEvent({SunEvent::Sunset, -600});
    EXPECT_TRUE(extent.startTime().isNull());
    EXPECT_EQ(extent.startEvent().event, SunEvent::Sunset);
    EXPECT_EQ(endTypeName(EventEndType::Astronomical), "Astronomical Event");
}

TEST(ExtentDeathTest, DurationEndOfAnotherEndTypeIsFatal)
{
    Extent extent;
    EXPECT_DEATH(extent.durationEnd(), "getEndType\\(\\) == EventEndType::Duration");
}

TEST(RecurrenceEnd, ValidityAndEquality)
{
    EXPECT_FALSE(RecurrenceEnd::fromCount(0).isValid());
    EXPECT_FALSE(RecurrenceEnd::fromCount(-1).isValid());
    EXPECT_TRUE(RecurrenceEnd::fromCount(3).isValid());
    EXPECT_TRUE(RecurrenceEnd::foreverEnd().isValid());
    EXPECT_EQ(RecurrenceEnd::foreverEnd().count(), -1);
    EXPECT_FALSE(RecurrenceEnd::fromDate(QDate()).isValid());
    EXPECT_EQ(RecurrenceEnd::foreverEnd(), RecurrenceEnd::foreverEnd());
    EXPECT_NE(RecurrenceEnd::fromCount(3), RecurrenceEnd::fromCount(4));
    RecurrenceEnd end = RecurrenceEnd::fromCount(3);
    end.setType(RecurrenceEnd::Date);
    EXPECT_TRUE(end.untilDate().isNull());
    EXPECT_EQ(recurrenceEndName(RecurrenceEnd::Count), "Number of times");
}

TEST(DateRange, ContainsAndExpand)
{
    const DateRange backwards{QDate(2024, 5, 3), QDate(2024, 5, 1)};
    EXPECT_FALSE(backwards.contains(QDate(2024, 5, 2)));
    DateRangeSet set;
    set.insertRange({QDate(2024, 5, 2), QDate(2024, 5, 4)});
    set.insertRange({QDate(2024, 5, 1), QDate(2024, 5, 3)});
    set.insertRange(backwards);
    EXPECT_EQ(set.expandToDates(),
              QList<QDate>({QDate(2024, 5, 1), QDate(2024, 5, 2), QDate(2024, 5, 3), QDate(2024, 5, 4)}));
    EXPECT_TRUE(set.anyContains(QDate(2024, 5, 4)));
    EXPECT_FALSE(set.anyContains(QDate(2024, 5, 5)));
    set.insertDate(QDate(2024, 6, 1));
    EXPECT_TRUE(set.anyContains(QDate(2024, 6, 1)));
    set.eraseDate(QDate(2024, 6, 1));
    EXPECT_FALSE(set.anyContains(QDate(2024, 6, 1)));
}

TEST(RuleStream, RoundTripsEveryType)
{
    RecurrenceRule weekly = RecurrenceRule::weekly(Monday | Friday);
    weekly.setFrequency(3);
    const RecurrenceRule rules[] = {
        RecurrenceRule(), RecurrenceRule::daily(9), weekly,
        RecurrenceRule::monthlyByDay(Second | Last, Sunday), RecurrenceRule::monthlyByDate(31),
        RecurrenceRule::yearly(), RecurrenceRule::yearlyByDate(0x0801, 29, 4),
        RecurrenceRule::yearlyByDay(0x0102, Tuesday, Third, 2),
    };
    for (const RecurrenceRule& rule : rules)
        EXPECT_EQ(roundTrip(rule), rule) << recurrenceTypeName(rule.type()).toStdString();
}

TEST(RuleStream, OldLayouts)
{
    // Version 684: no frequency field, except a Daily rule's own, where 0 reads as 1.
    struct Case {
        quint16 version;
        std::function<void(OutStream&)> body;
        RecurrenceRule expected;
        bool valid;
    } cases[] = {
        {684, [](OutStream& out) { out.openTag(RuleBlockId, true); out << quint8(1) << quint16(0); out.closeTag(RuleBlockId); },
         RecurrenceRule::daily(1), true},
        {684, [](OutStream& out) { out.openTag(RuleBlockId, true); out << quint8(1) << quint16(6); out.closeTag(RuleBlockId); },
         RecurrenceRule::daily(6), true},
        {684, [](OutStream& out) { out.openTag(RuleBlockId, true); out << quint8(4) << quint8(40); out.closeTag(RuleBlockId); },
         RecurrenceRule::monthlyByDate(0), false},
        {684, [](OutStream& out) { out.openTag(RuleBlockId, true); out << quint8(2) << quint8(Tuesday); out.closeTag(RuleBlockId); },
         RecurrenceRule::weekly(Tuesday), true},
        {583, [](OutStream& out) { out.openTag(LegacyRuleBlockId, true); out << quint8(7); out.closeTag(LegacyRuleBlockId); },
         RecurrenceRule(), true},
        {583, [](OutStream& out) { out.openTag(LegacyRuleBlockId, true); out << quint8(0) << quint16(3); out.closeTag(LegacyRuleBlockId); },
         RecurrenceRule::daily(3), true},
        {583, [](OutStream& out) { out.openTag(LegacyRuleBlockId, true); out << quint8(2) << quint8(Monday) << quint8(First); out.closeTag(LegacyRuleBlockId); },
         RecurrenceRule::monthlyByDay(First, Monday), true},
        {583, [](OutStream& out) { out.openTag(LegacyRuleBlockId, true); out << quint8(4); out.closeTag(LegacyRuleBlockId); },
         RecurrenceRule::yearly(), true},
    };
    for (const Case& c : cases) {
        RecurrenceRule back;
        readBack(written(c.version, c.body), c.version, [&](InStream& in) { back = readRule(in); });
        EXPECT_EQ(back, c.expected);
        EXPECT_EQ(back.isValid(), c.valid);
    }
}

TEST(RuleStream, TypeOutOfRangeIsInvalid)
{
    RecurrenceRule back;
    const QByteArray bytes = written(CurrentStreamVersion, [](OutStream& out) {
        out.openTag(RuleBlockId, true);
        out << quint8(200) << quint16(1);
        out.closeTag(RuleBlockId);
    });
    readBack(bytes, CurrentStreamVersion, [&](InStream& in) { back = readRule(in); });
    EXPECT_FALSE(back.isValid());
    EXPECT_FALSE(step(back, QDate(2024, 1, 1), QDate(2024, 1, 1), 1).isValid());
    EXPECT_FALSE(matches(back, QDate(2024, 1, 1), QDate(2024, 1, 1)));
}

TEST(ExtentStream, RoundTripsAndOldLayouts)
{
    Extent extent;
    extent.setStartDate(QDate(2024, 3, 1));
    extent.setStartEvent({SunEvent::CivilDusk, 90});
    extent.setEndEvent({SunEvent::NauticalDawn, -30});
    extent.setEndDate(QDate(2024, 3, 2));
    Extent back;
    readBack(written(CurrentStreamVersion, [&](OutStream& out) { writeExtent(out, extent); }),
             CurrentStreamVersion, [&](InStream& in) { readExtent(in, back); });
    EXPECT_EQ(back, extent);

    Extent timed;
    timed.setStartDate(QDate(2024, 3, 1));
    timed.setStartTime(QTime(8, 30));
    timed.setEndDateTime(QDateTime(QDate(2024, 3, 1), QTime(9, 15)));
    Extent timedBack;
    readBack(written(CurrentStreamVersion, [&](OutStream& out) { writeExtent(out, timed); }),
             CurrentStreamVersion, [&](InStream& in) { readExtent(in, timedBack); });
    EXPECT_EQ(timedBack, timed);

    // Version 299: offsets are minutes in 32 bits.
    Extent old;
    readBack(written(299, [](OutStream& out) {
                 out.openTag(ExtentBlockId, true);
                 out << QDate(2010, 1, 1) << true << quint8(SunEvent::Sunrise) << qint32(-15)
                     << quint8(EventEndType::Duration) << qint64(600);
                 out.closeTag(ExtentBlockId);
             }),
             299, [&](InStream& in) { readExtent(in, old); });
    EXPECT_EQ(old.startEvent().offsetSeconds, -900);
    EXPECT_EQ(old.duration(), 600);

    // Version 367 inline form: a date-time end, and an astronomical end read and dropped.
    Extent inlineDt;
    readBack(written(367, [](OutStream& out) {
                 out << QDate(2010, 1, 1) << false << QTime(10, 0) << quint8(EventEndType::DateTime)
                     << QDateTime(QDate(2010, 1, 1), QTime(11, 0));
             }),
             367, [&](InStream& in) { readLegacyExtent(in, inlineDt); });
    EXPECT_EQ(inlineDt.endDateTime(), QDateTime(QDate(2010, 1, 1), QTime(11, 0)));
    Extent inlineAstro;
    readBack(written(367, [](OutStream& out) {
                 out << QDate(2010, 1, 1) << false << QTime(10, 0) << quint8(EventEndType::Astronomical)
                     << quint8(SunEvent::Sunset) << qint64(0);
             }),
             367, [&](InStream& in) { readLegacyExtent(in, inlineAstro); });
    EXPECT_EQ(inlineAstro.getEndType(), EventEndType::Auto);

    // A damaged end type is kept and its end getters give nothing.
    Extent damaged;
    readBack(written(CurrentStreamVersion, [](OutStream& out) {
                 out.openTag(ExtentBlockId, true);
                 out << QDate(2010, 1, 1) << false << QTime(10, 0) << quint8(9);
                 out.closeTag(ExtentBlockId);
             }),
             CurrentStreamVersion, [&](InStream& in) { readExtent(in, damaged); });
    EXPECT_FALSE(damaged.endDate().isValid());
    EXPECT_FALSE(damaged.endTime().isValid());
    EXPECT_FALSE(damaged == damaged);

    DateRange range;
    readBack(written(CurrentStreamVersion, [](OutStream& out) {
                 writeDateRange(out, {QDate(2024, 1, 1), QDate(2024, 1, 5)});
             }),
             CurrentStreamVersion, [&](InStream& in) { range = readDateRange(in); });
    EXPECT_EQ(range, (DateRange{QDate(2024, 1, 1), QDate(2024, 1, 5)}));
}
