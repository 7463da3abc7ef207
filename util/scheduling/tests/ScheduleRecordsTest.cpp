// The registry makes the scheduling values for their type ids, and a value written as a
// polymorphic slot has exactly the bytes of the block its owners write.

#include "util/scheduling/ScheduleRecords.h"

#include "model/tests/ModelTestSupport.h"
#include "scheduling/event/ExtentStream.h"
#include "testsupport/Golden.h"

using namespace Scheduling;
using ModelTest::BothForms;
using ModelTest::Form;

namespace {

template <class T>
T madeValue(quint32 id)
{
    std::unique_ptr<Archive::ObjectBase> made(Archive::createObject(id));
    auto* record = dynamic_cast<Model::RecordObject<T>*>(made.get());
    EXPECT_NE(record, nullptr) << id;
    EXPECT_EQ(made->typeId(), id);
    return record != nullptr ? record->value : T{};
}

Extent sampleExtent()
{
    Extent extent;
    extent.setStartDate(QDate(2024, 6, 10));
    extent.setStartEvent({SunEvent::Sunset, -900});
    extent.setEndDate(QDate(2024, 6, 11));
    extent.setEndTime(QTime(2, 30));
    return extent;
}

TEST(ScheduleRecords, TheRegistryMakesDefaultValuesForTheirIds)
{
    EXPECT_EQ(madeValue<RecurrenceRule>(652), RecurrenceRule());
    EXPECT_EQ(madeValue<LegacyRuleRecord>(364).rule, RecurrenceRule());
    EXPECT_TRUE(madeValue<ExtentRecord>(516).extent.isNull());
    const DateRange range = madeValue<DateRangeRecord>(518).range;
    EXPECT_TRUE(range.first.isNull());
    EXPECT_TRUE(range.last.isNull());
}

TEST(ScheduleRecords, ASlotHasTheBytesOfTheOwnersBlockAndReadsBack)
{
    RecurrenceRule rule = RecurrenceRule::yearlyByDay(0x0101, Friday, Last, 2);
    const Model::RecordObject<RecurrenceRule> ruleObject(rule);
    const Model::RecordObject<ExtentRecord> extentObject(ExtentRecord{sampleExtent()});
    const DateRange range{QDate(2024, 5, 3), QDate(2024, 5, 5)};
    const Model::RecordObject<DateRangeRecord> rangeObject(DateRangeRecord{range});

    const auto slot = [](const Archive::ObjectBase& object) {
        return ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { Model::writeObject(out, &object); });
    };
    EXPECT_BYTES_EQ(slot(ruleObject), ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { writeRule(out, rule); }));
    EXPECT_BYTES_EQ(slot(extentObject),
                    ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { writeExtent(out, sampleExtent()); }));
    EXPECT_BYTES_EQ(slot(rangeObject), ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { writeDateRange(out, range); }));
    // Type 7, frequency 2, months 0x0101, Friday, Last.
    EXPECT_BYTES_EQ(slot(ruleObject), TestSupport::hexBytes("028C 07 0002 0101 10 10"));

    for (const Form form : BothForms) {
        SCOPED_TRACE(ModelTest::formName(form));
        EXPECT_EQ(ModelTest::roundTrip(ruleObject, form)->value, rule);
        EXPECT_EQ(ModelTest::roundTrip(extentObject, form)->value.extent, sampleExtent());
        EXPECT_EQ(ModelTest::roundTrip(rangeObject, form)->value.range, range);
    }
}

TEST(ScheduleRecords, TheOldRuleLayoutReadsAsItsOwnersReadItAndWritesWhatItCan)
{
    struct Case {
        QByteArray fields;
        RecurrenceRule rule;
    };
    const Case cases[] = {
        {TestSupport::hexBytes("00 0003"), RecurrenceRule::daily(3)},
        {TestSupport::hexBytes("01 15"), RecurrenceRule::weekly(Monday | Wednesday | Friday)},
        {TestSupport::hexBytes("02 02 10"), RecurrenceRule::monthlyByDay(Last, Tuesday)},
        {TestSupport::hexBytes("03 1F"), RecurrenceRule::monthlyByDate(31)},
        {TestSupport::hexBytes("04"), RecurrenceRule::yearly()},
        {TestSupport::hexBytes("05"), RecurrenceRule()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.toHex().toStdString());
        const ModelTest::Stored stored(Form::Binary, 500, [&](OutStream& out) {
            out.openTag(364, true);
            for (const char byte : c.fields)
                out << quint8(byte);
            out.closeTag(364);
        });
        const std::unique_ptr<Archive::ObjectBase> made = stored.readSlot();
        const auto* record = dynamic_cast<Model::RecordObject<LegacyRuleRecord>*>(made.get());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->value.rule, c.rule);
        stored.read([&](InStream& in) { EXPECT_EQ(readLegacyRule(in), c.rule); });
        EXPECT_BYTES_EQ(ModelTest::emitted(500, [&](OutStream& out) { record->value.write(out); }), c.fields);
    }
    // A kind the old layout does not have is written as Once.
    const LegacyRuleRecord yearlyByDate{RecurrenceRule::yearlyByDate(0x0001, 1, 1)};
    EXPECT_BYTES_EQ(ModelTest::emitted(500, [&](OutStream& out) { yearlyByDate.write(out); }), TestSupport::hexBytes("05"));
}

} // namespace
