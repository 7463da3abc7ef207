// The recurrence-rule edit model: remembered values per kind of rule, the signals each edit
// announces, the commit hooks it calls and taking over a stored rule.

#include "scheduling/RecurrenceRuleEditModel.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

namespace {

using namespace Scheduling;

// Records every announcement and every commit, in order, as short texts.
class RecordingModel : public RecurrenceRuleEditModel {
public:
    RecordingModel()
    {
        RecurrenceRulePropertySignals* s = propertySignals();
        auto log = [this](const char* name) {
            return [this, name](auto value) { events << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(qulonglong(value)); };
        };
        QObject::connect(s, &RecurrenceRulePropertySignals::typeChanged, s, log("type"));
        QObject::connect(s, &RecurrenceRulePropertySignals::weeklyDaysChanged, s, log("weeklyDays"));
        QObject::connect(s, &RecurrenceRulePropertySignals::monthlyOnWeekDaysChanged, s, log("monthlyDays"));
        QObject::connect(s, &RecurrenceRulePropertySignals::monthlyOnWeeksChanged, s, log("monthlyWeeks"));
        QObject::connect(s, &RecurrenceRulePropertySignals::dayOfMonthChanged, s, log("dayOfMonth"));
        QObject::connect(s, &RecurrenceRulePropertySignals::monthsOfYearlyOnDateOfMonthsChanged, s, log("ydMonths"));
        QObject::connect(s, &RecurrenceRulePropertySignals::dayOfYearlyOnDateOfMonthsChanged, s, log("ydDay"));
        QObject::connect(s, &RecurrenceRulePropertySignals::frequencyChanged, s, log("frequency"));
        QObject::connect(s, &RecurrenceRulePropertySignals::weekDaysOfYearlyOnWeekDaysOfMonthsChanged, s, log("ywDays"));
        QObject::connect(s, &RecurrenceRulePropertySignals::weeksOfYearlyOnWeekDaysOfMonthsChanged, s, log("ywWeeks"));
        QObject::connect(s, &RecurrenceRulePropertySignals::monthsOfYearlyOnWeekDaysOfMonthsChanged, s, log("ywMonths"));
    }

    void commitType(RecurrenceType type) override { commit("type", quint32(type)); }
    void commitWeeklyDays(DayFlags days) override { commit("weeklyDays", days); }
    void commitMonthlyOnWeekDays(quint16 pair) override { commit("monthly", pair); }
    void commitDayOfMonth(quint8 day) override { commit("dayOfMonth", day); }
    void commitYearlyOnDateOfMonths(quint32 pair) override { commit("yearlyByDate", pair); }
    void commitYearlyOnWeekDaysOfMonths(quint32 triple) override { commit("yearlyByDay", triple); }
    void commitFrequency(quint16 frequency) override { commit("frequency", frequency); }

    QStringList take()
    {
        QStringList out = events;
        events.clear();
        return out;
    }

    QStringList events;

private:
    void commit(const char* name, quint32 value)
    {
        events << QStringLiteral("commit %1 %2").arg(QLatin1String(name)).arg(value, 0, 16);
    }
};

TEST(RecurrenceRuleEditModel, SwitchingKindsRestoresDaysAndFrequencyWithOneCommitPerSwitch)
{
    RecordingModel model;
    model.setType(RecurrenceType::Weekly);
    EXPECT_EQ(model.take(), (QStringList{"weeklyDays 1", "frequency 1", "type 2", "commit type 2"}));
    model.setWeeklyDays(Tuesday | Friday);
    model.setFrequency(3);
    EXPECT_EQ(model.take(), (QStringList{"weeklyDays 18", "commit weeklyDays 12", "frequency 3", "commit frequency 3"}));

    model.setType(RecurrenceType::Daily);
    EXPECT_EQ(model.take(), (QStringList{"frequency 1", "type 1", "commit type 1"}));
    EXPECT_EQ(model.rule(), RecurrenceRule::daily(1));
    model.setFrequency(5);
    model.take();

    model.setType(RecurrenceType::Weekly);
    EXPECT_EQ(model.take(), (QStringList{"weeklyDays 18", "frequency 3", "type 2", "commit type 2"}));
    RecurrenceRule weekly = RecurrenceRule::weekly(Tuesday | Friday);
    weekly.setFrequency(3);
    EXPECT_EQ(model.rule(), weekly);

    model.setType(RecurrenceType::Daily);
    EXPECT_EQ(model.take(), (QStringList{"frequency 5", "type 1", "commit type 1"}));
    EXPECT_EQ(model.rule(), RecurrenceRule::daily(5));

    // Switching to the kind the rule already has does nothing.
    model.setType(RecurrenceType::Daily);
    EXPECT_TRUE(model.take().isEmpty());
}

TEST(RecurrenceRuleEditModel, FirstSwitchToEachKindRestoresItsInitialValues)
{
    struct Case {
        RecurrenceType type;
        QStringList restored;
    };
    const Case cases[] = {
        {RecurrenceType::Weekly, {"weeklyDays 1"}},
        {RecurrenceType::MonthlyByDay, {"monthlyDays 1", "monthlyWeeks 1"}},
        {RecurrenceType::MonthlyByDate, {"dayOfMonth 0"}},
        {RecurrenceType::YearlyByDate, {"ydMonths 0", "ydDay 1"}},
        {RecurrenceType::YearlyByDay, {"ywMonths 0", "ywWeeks 1", "ywDays 1"}},
        {RecurrenceType::Yearly, {}},
        {RecurrenceType(9), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        RecordingModel model;
        model.setType(c.type);
        QStringList expected = c.restored;
        expected << "frequency 1" << QStringLiteral("type %1").arg(int(c.type))
                 << QStringLiteral("commit type %1").arg(int(c.type), 0, 16);
        EXPECT_EQ(model.take(), expected);
        EXPECT_EQ(model.rule().type(), c.type);
        EXPECT_EQ(model.rule().frequency(), 1);
    }
}

TEST(RecurrenceRuleEditModel, DataEditsAnnounceTheWholeGroupAndCommitItPacked)
{
    RecordingModel model;
    model.setType(RecurrenceType::MonthlyByDay);
    model.take();
    model.setMonthlyOnWeeks(Last);
    EXPECT_EQ(model.take(), (QStringList{"monthlyDays 1", "monthlyWeeks 16", "commit monthly 1001"}));
    model.setMonthlyOnWeekDays(Sunday);
    EXPECT_EQ(model.take(), (QStringList{"monthlyDays 64", "monthlyWeeks 16", "commit monthly 1040"}));
    EXPECT_EQ(model.rule(), RecurrenceRule::monthlyByDay(Last, Sunday));
    // The value the rule already holds: nothing.
    model.setMonthlyOnWeekDays(Sunday);
    EXPECT_TRUE(model.take().isEmpty());

    model.setType(RecurrenceType::YearlyByDate);
    model.setFrequency(2);
    model.take();
    model.setMonthsOfYearlyOnDateOfMonths(0x0801);
    model.setDayOfYearlyOnDateOfMonths(31);
    EXPECT_EQ(model.take(), (QStringList{"ydMonths 2049", "ydDay 1", "commit yearlyByDate 10801", "ydMonths 2049",
                                         "ydDay 31", "commit yearlyByDate 1f0801"}));
    EXPECT_EQ(model.rule(), RecurrenceRule::yearlyByDate(0x0801, 31, 2));

    model.setType(RecurrenceType::YearlyByDay);
    model.take();
    model.setWeekDaysOfYearlyOnWeekDaysOfMonths(Saturday);
    EXPECT_EQ(model.take(), (QStringList{"ywMonths 0", "ywWeeks 1", "ywDays 32", "commit yearlyByDay 1200000"}));

    // Back to the earlier kinds: their edited values return.
    model.setType(RecurrenceType::YearlyByDate);
    EXPECT_EQ(model.rule(), RecurrenceRule::yearlyByDate(0x0801, 31, 2));
    model.setType(RecurrenceType::MonthlyByDay);
    EXPECT_EQ(model.rule(), RecurrenceRule::monthlyByDay(Last, Sunday));
}

TEST(RecurrenceRuleEditModel, OnceAndYearlyTakeAFrequencyWithoutRememberingIt)
{
    RecordingModel model;
    model.setType(RecurrenceType::Yearly);
    model.setFrequency(4);
    EXPECT_EQ(model.rule().frequency(), 4);
    EXPECT_EQ(model.rememberedFrequency(RecurrenceType::Yearly), 1);
    model.setType(RecurrenceType::Daily);
    model.setType(RecurrenceType::Yearly);
    EXPECT_EQ(model.rule().frequency(), 1);
    EXPECT_EQ(model.rememberedFrequency(RecurrenceType::Once), 1);
    EXPECT_EQ(model.rememberedFrequency(RecurrenceType(8)), 1);
}

TEST(RecurrenceRuleEditModel, TakingOverTheStoredRuleAnnouncesChangesOnlyAndNeverCommits)
{
    RecordingModel model;
    model.setRule(RecurrenceRule());
    EXPECT_TRUE(model.take().isEmpty());

    RecurrenceRule stored = RecurrenceRule::weekly(Monday | Sunday);
    stored.setFrequency(2);
    model.setRule(stored);
    EXPECT_EQ(model.take(), (QStringList{"type 2", "frequency 2", "weeklyDays 65"}));
    EXPECT_EQ(model.rule(), stored);
    model.setRule(stored);
    EXPECT_TRUE(model.take().isEmpty());

    // What came from the stored rule is remembered for that kind.
    model.setType(RecurrenceType::Daily);
    model.setType(RecurrenceType::Weekly);
    EXPECT_EQ(model.rule(), stored);
    model.take();

    const RecurrenceRule yearly = RecurrenceRule::yearlyByDate(0x0004, 29, 3);
    model.setRule(yearly);
    EXPECT_EQ(model.take(), (QStringList{"type 6", "frequency 3", "ydMonths 4", "ydDay 29"}));
    EXPECT_EQ(model.rule(), yearly);

    // A stored rule of another kind with frequency 1 still moves a frequency control that showed
    // the previous kind's frequency.
    model.setType(RecurrenceType::Daily);
    model.setFrequency(5);
    model.take();
    model.setRule(RecurrenceRule::monthlyByDate(12));
    EXPECT_EQ(model.take(), (QStringList{"type 4", "frequency 1", "dayOfMonth 12"}));
}

TEST(RecurrenceRuleEditModel, AllSignalsGoOutInTheirOrderWithTheGettersValues)
{
    RecordingModel model;
    model.setRule(RecurrenceRule::monthlyByDay(Second, Wednesday));
    model.take();
    model.emitAllSignals();
    EXPECT_EQ(model.take(), (QStringList{"type 3", "frequency 1", "weeklyDays 0", "monthlyDays 4", "monthlyWeeks 2",
                                         "dayOfMonth 0", "ydMonths 0", "ydDay 0", "ywMonths 0", "ywWeeks 0",
                                         "ywDays 0"}));
}

} // namespace
