// Date-time masks, serial strings and the preset template numbers: the value records triggers,
// conditions and actions are built from.

#include "programming/DateTimeMask.h"
#include "programming/PresetTemplateState.h"
#include "programming/SerialString.h"

#include "model/tests/ModelTestSupport.h"
#include "testsupport/Golden.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using ModelTest::BothForms;
using ModelTest::Form;
using ModelTest::Stored;

DateTimeMask everyFullHour()
{
    DateTimeMask mask;
    mask.setTime(-1, 0, 0);
    mask.setDate(-1, -1, -1);
    mask.setWeekday(7, true, true);
    return mask;
}

TEST(DateTimeMask, PrintsEachComponentCompactly)
{
    DateTimeMask mask = everyFullHour();
    EXPECT_TRUE(mask.isValid());
    EXPECT_EQ(mask.toText(), "(* - * - * - * - * - 0 - 0)");

    mask.setMonth(1, true, true);
    mask.setMonth(2);
    mask.setMonth(3);
    mask.setMonth(5);
    mask.setYear(2024, true, true);
    mask.setWorkingWeek();
    mask.setDay(1, true, true);
    mask.setDay(3);
    mask.setDay(4);
    mask.setDay(31);
    mask.setSecond(58, true);
    mask.setSecond(59, true);
    EXPECT_EQ(mask.toText(), "(2024 - 1-3,5 - 1,3-4,31 - 1-5 - * - 0 - 0,58-59)");
    EXPECT_TRUE(mask.isWorkingWeek());

    mask.setMonth(-1, false);
    EXPECT_EQ(mask.toText(), "(2024 - ? - 1,3-4,31 - 1-5 - * - 0 - 0,58-59)");
    EXPECT_FALSE(mask.isValid());
    EXPECT_FALSE(DateTimeMask().isValid());
    EXPECT_EQ(DateTimeMask().toText(), "(? - ? - ? - ? - ? - ? - ?)");
}

TEST(DateTimeMask, SettersTakeTheirAllValuesAndRefuseOthers)
{
    DateTimeMask mask;
    mask.setYear(1999);
    for (int year = 2000; year <= 2099; ++year)
        EXPECT_TRUE(mask.hasYear(year));
    mask.setYear(2024, true, true);
    EXPECT_TRUE(mask.hasYear(2024));
    EXPECT_FALSE(mask.hasYear(2023));
    EXPECT_FALSE(mask.hasYear(2025));
    EXPECT_EQ(mask.setWeekday(7), -1);
    EXPECT_EQ(mask.setWeekday(3, false), 3);
    EXPECT_FALSE(mask.hasWeekday(3));
    mask.setDay(0);
    mask.setMonth(0, true, true);
    EXPECT_TRUE(mask.hasDay(31));
    EXPECT_TRUE(mask.hasMonth(12));

    // Values out of range are the caller's fault: refused, nothing changes.
    const DateTimeMask before = mask;
    EXPECT_THROW(mask.setSecond(60), std::out_of_range);
    EXPECT_THROW(mask.setMinute(-2), std::out_of_range);
    EXPECT_THROW(mask.setHour(24, true, true), std::out_of_range);
    EXPECT_THROW(mask.setWeekday(8, true, true), std::out_of_range);
    EXPECT_THROW(mask.setDay(32, true, true), std::out_of_range);
    EXPECT_THROW(mask.setMonth(13), std::out_of_range);
    EXPECT_THROW(mask.setYear(2100, true, true), std::out_of_range);
    EXPECT_THROW(mask.setYear(1998), std::out_of_range);
    EXPECT_THROW(mask.setTime(12, 60, 0), std::out_of_range);
    EXPECT_THROW(mask.setDate(2030, 2, 32), std::out_of_range);
    EXPECT_EQ(mask, before);
}

TEST(DateTimeMask, MatchesMomentsComponentByComponent)
{
    DateTimeMask mask = everyFullHour();
    mask.setWorkingWeek();
    using M = DateTimeMask::Moment;
    // second, minute, hour, weekday, day from 0, month from 0, year from 2000
    EXPECT_TRUE(mask.matches(M{0, 0, 13, 1, 14, 5, 24}));
    EXPECT_FALSE(mask.matches(M{1, 0, 13, 1, 14, 5, 24}));
    EXPECT_FALSE(mask.matches(M{0, 30, 13, 1, 14, 5, 24}));
    EXPECT_FALSE(mask.matches(M{0, 0, 13, 0, 14, 5, 24}));
    // Components outside their ranges never match (and are never used as an index).
    const M outOfRange[] = {{60, 0, 0, 1, 0, 0, 0}, {0, 60, 0, 1, 0, 0, 0}, {0, 0, 24, 1, 0, 0, 0},
                            {0, 0, 0, 7, 0, 0, 0},  {0, 0, 0, 1, 31, 0, 0}, {0, 0, 0, 1, 0, 12, 0},
                            {0, 0, 0, 1, 0, 0, 100}, {255, 255, 255, 255, 255, 255, 255}};
    mask.setMinute(-1);
    mask.setSecond(-1);
    mask.setWeekday(7);
    for (const M& moment : outOfRange)
        EXPECT_FALSE(mask.matches(moment));
    EXPECT_TRUE(mask.matches(M{59, 59, 23, 6, 30, 11, 99}));
}

TEST(DateTimeMask, StoresThirtyNineBytes)
{
    const DateTimeMask mask = everyFullHour();
    const QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { mask.write(out); });
    EXPECT_BYTES_EQ(bytes, TestSupport::hexBytes("01 00 00 00 00 00 00 00 "   // seconds: 0
                                                 "01 00 00 00 00 00 00 00 "   // minutes: 0
                                                 "FF FF FF "                  // hours: all 24
                                                 "7F "                        // weekdays
                                                 "FF FF FF 7F "               // days 1-31
                                                 "FF 0F "                     // months
                                                 "FF FF FF FF FF FF FF FF FF FF FF FF 0F")); // years
    ASSERT_EQ(bytes.size(), DateTimeMask::StoredSize);

    // Bits beyond a component's size are ignored on reading.
    const Stored stray(Form::Binary, CurrentStreamVersion, [](OutStream& out) {
        for (const char* hex : {"01 00 00 00 00 00 00 F0", "01 00 00 00 00 00 00 F0", "FF FF FF", "FF",
                                "FF FF FF FF", "FF FF", "FF FF FF FF FF FF FF FF FF FF FF FF FF"}) {
            for (char c : TestSupport::hexBytes(hex))
                out << quint8(c);
        }
    });
    EXPECT_EQ(stray.readFields<DateTimeMask>(), mask);

    for (const Form form : BothForms) {
        SCOPED_TRACE(ModelTest::formName(form));
        DateTimeMask odd;
        odd.setDate(2031, 2, 29);
        odd.setTime(23, 59, 7);
        odd.setWeekday(0);
        odd.setWeekday(6);
        EXPECT_EQ(ModelTest::recordRoundTrip(odd, form), odd);
    }
}

TEST(SerialString, EmptyStringAndWildcardsOfEveryVersion)
{
    const QByteArray empty = ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) { SerialString().write(out); });
    const QByteArray emptyVector = ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) {
        out.openTag(ClassCode::Vector, true);
        out << quint32(0);
        out.closeTag(ClassCode::Vector);
    });
    EXPECT_BYTES_EQ(empty, emptyVector + emptyVector);

    // Before version 87 a wildcard has no extra count.
    const Stored old(Form::Binary, 86, [](OutStream& out) {
        out.openTag(ClassCode::Vector, true);
        out << quint32(2) << quint8('A') << quint8('B');
        out.closeTag(ClassCode::Vector);
        out.openTag(ClassCode::Vector, true);
        out << quint32(1);
        out.openTag(TriggerWildcard::ArchiveTypeId, true);
        out << quint8(1) << quint16(1) << quint16(3) << quint16(4);
        out.closeTag(TriggerWildcard::ArchiveTypeId);
        out.closeTag(ClassCode::Vector);
    });
    const SerialString read = old.readFields<SerialString>();
    EXPECT_EQ(read.toByteArray(), "AB");
    ASSERT_EQ(read.wildcards.size(), 1u);
    EXPECT_EQ(read.wildcards[0], (TriggerWildcard{1, 1, 3, 0, 4}));

    SerialString full(QByteArray("\x01pos=\xff", 6));
    full.wildcards = {{3, 5, TriggerWildcard::OpenLength, 12, 0}, {2, 0, 2, 0, TriggerWildcard::NoVariable}};
    for (const Form form : BothForms)
        EXPECT_EQ(ModelTest::recordRoundTrip(full, form), full);
}

TEST(SerialString, Latin1TextBecomesUtf8)
{
    SerialString text(QByteArray("caf\xe9", 4));
    text.wildcards = {{0, 3, 1, 0, 2}};
    text.convertLatin1ToUtf8();
    EXPECT_EQ(text.toByteArray(), QByteArray("caf\xc3\xa9", 5));
    EXPECT_EQ(text.wildcards.size(), 1u);
}

TEST(PresetTemplateState, NumbersAndStoredMap)
{
    PresetTemplateState state;
    EXPECT_EQ(state.nextNumber(), 0);
    const QUuid a = QUuid::createUuidV5(QUuid(), QStringLiteral("a"));
    const QUuid b = QUuid::createUuidV5(QUuid(), QStringLiteral("b"));
    const QUuid c = QUuid::createUuidV5(QUuid(), QStringLiteral("c"));
    state.numbers = {{a, 0}, {b, 5}, {c, 2}};
    EXPECT_EQ(state.nextNumber(), 6);
    for (const Form form : BothForms) {
        const auto back = ModelTest::roundTrip(state, form);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->numbers, state.numbers);
    }
    state.numbers = {{a, 65535}};
    EXPECT_EQ(state.nextNumber(), 0);

    // A uuid stored twice keeps its last number.
    const Stored twice(Form::Binary, CurrentStreamVersion, [&](OutStream& out) {
        out.openTag(ClassCode::Map, true);
        out << quint32(2) << a << quint16(3) << a << quint16(9);
        out.closeTag(ClassCode::Map);
    });
    const auto read = twice.readFields<PresetTemplateState>();
    EXPECT_EQ(read.numbers, (std::map<QUuid, quint16>{{a, 9}}));
}

} // namespace
