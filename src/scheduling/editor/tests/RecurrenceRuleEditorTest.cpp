// The recurrence-rule editor with real widgets: controls bound to an edit model, user changes
// reaching the model, model changes shown without calling back, and a host that commits each
// user edit once.

#include "scheduling/editor/RecurrenceRuleEditor.h"

#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QSpinBox>

#include <memory>

namespace {

using namespace Scheduling;

// A host as the test-schedule editors build it: the editor widget and the edit model in one
// object, each commit hook counted as one stored edit. The model part comes first so that it
// exists when the editor part takes its address.
class Host : public RecurrenceRuleEditModel, public RecurrenceRuleEditor {
public:
    Host()
        : RecurrenceRuleEditor(this)
    {
    }

    void commitType(RecurrenceType type) override { commits << QStringLiteral("type %1").arg(int(type)); }
    void commitWeeklyDays(DayFlags days) override { commits << QStringLiteral("weeklyDays %1").arg(days); }
    void commitMonthlyOnWeekDays(quint16 pair) override { commits << QStringLiteral("monthly %1").arg(pair, 0, 16); }
    void commitYearlyOnWeekDaysOfMonths(quint32 t) override { commits << QStringLiteral("yearlyByDay %1").arg(t, 0, 16); }
    void commitFrequency(quint16 frequency) override { commits << QStringLiteral("frequency %1").arg(frequency); }

    QStringList commits;
};

int indexOfData(QComboBox* combo, RecurrenceType type)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).value<RecurrenceType>() == type)
            return i;
    return -1;
}

QStringList texts(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

TEST(RecurrenceRuleEditor, SwitchingKindsInTheComboRestoresDaysAndFrequencyOneCommitPerSwitch)
{
    Host host;
    QComboBox* type = host.createTypeComboBox();
    QSpinBox* frequency = host.createFrequencySpinBox();
    EXPECT_EQ(type->parent(), &host);
    EXPECT_EQ(texts(type), (QStringList{"Once", "Daily", "Weekly", "Monthly (by day)", "Monthly (by date)", "Yearly",
                                        "Yearly (by date)", "Yearly (by day)"}));
    host.emitAllSignals();
    EXPECT_EQ(type->currentIndex(), 0);
    EXPECT_EQ(frequency->value(), 1);

    type->setCurrentIndex(indexOfData(type, RecurrenceType::Weekly));
    host.setWeeklyDays(Monday | Thursday);
    frequency->setValue(2);
    EXPECT_EQ(host.commits, (QStringList{"type 2", "weeklyDays 9", "frequency 2"}));
    host.commits.clear();

    type->setCurrentIndex(indexOfData(type, RecurrenceType::Daily));
    EXPECT_EQ(frequency->value(), 1);
    frequency->setValue(5);
    type->setCurrentIndex(indexOfData(type, RecurrenceType::Weekly));
    EXPECT_EQ(frequency->value(), 2);
    RecurrenceRule weekly = RecurrenceRule::weekly(Monday | Thursday);
    weekly.setFrequency(2);
    EXPECT_EQ(host.rule(), weekly);
    type->setCurrentIndex(indexOfData(type, RecurrenceType::Daily));
    EXPECT_EQ(frequency->value(), 5);
    EXPECT_EQ(host.rule(), RecurrenceRule::daily(5));
    // Three switches, three commits of the kind; the restored values are not committed again.
    EXPECT_EQ(host.commits, (QStringList{"type 1", "frequency 5", "type 2", "type 1"}));

    // A stored rule taken over moves the controls without calling back.
    host.commits.clear();
    host.setRule(RecurrenceRule::monthlyByDate(12));
    EXPECT_EQ(type->currentIndex(), indexOfData(type, RecurrenceType::MonthlyByDate));
    EXPECT_EQ(frequency->value(), 1);
    EXPECT_TRUE(host.commits.isEmpty());
}

TEST(RecurrenceRuleEditor, AYearlyFrequencySetInTheEditorIsHonouredByTheRule)
{
    Host host;
    QComboBox* type = host.createTypeComboBox();
    QSpinBox* frequency = host.createFrequencySpinBox();
    host.emitAllSignals();
    type->setCurrentIndex(indexOfData(type, RecurrenceType::Yearly));
    frequency->setValue(2);
    const RecurrenceRule rule = host.rule();
    ASSERT_EQ(rule.type(), RecurrenceType::Yearly);
    ASSERT_EQ(rule.frequency(), 2);
    const QDate start(2024, 3, 10);
    EXPECT_FALSE(matches(rule, QDate(2025, 3, 10), start));
    EXPECT_TRUE(matches(rule, QDate(2026, 3, 10), start));
    EXPECT_EQ(step(rule, start, start, 1), QDate(2026, 3, 10));
    EXPECT_EQ(step(rule, start, start, 3), QDate(2030, 3, 10));
    EXPECT_EQ(step(rule, QDate(2030, 3, 10), start, -1), QDate(2028, 3, 10));
}

TEST(RecurrenceRuleEditor, WeekdayAndWeekCombosListTheirFlagsAndShowSingleValuesOnly)
{
    Host host;
    QWidget page;
    QComboBox* days = host.createMonthlyWeekDayComboBox(&page);
    QComboBox* weeks = host.createMonthlyWeekComboBox(&page);
    QComboBox* someDays = host.createYearlyWeekDayComboBox(nullptr, Friday | Tuesday);
    QComboBox* yearlyWeeks = host.createYearlyWeekComboBox();
    EXPECT_EQ(days->parent(), &page);
    EXPECT_EQ(someDays->parent(), &host);
    EXPECT_EQ(texts(days), (QStringList{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}));
    EXPECT_EQ(days->itemData(6).value<DayFlag>(), Sunday);
    EXPECT_EQ(texts(weeks), (QStringList{"First", "Second", "Third", "Fourth", "Last"}));
    EXPECT_EQ(texts(someDays), (QStringList{"Tuesday", "Friday"}));

    host.setType(RecurrenceType::MonthlyByDay);
    EXPECT_EQ(days->currentText(), "Monday");
    EXPECT_EQ(weeks->currentText(), "First");
    host.commits.clear();
    weeks->setCurrentIndex(4);
    days->setCurrentIndex(2);
    EXPECT_EQ(host.rule(), RecurrenceRule::monthlyByDay(Last, Wednesday));
    EXPECT_EQ(host.commits, (QStringList{"monthly 1001", "monthly 1004"}));

    // Two days at once (a stored rule) cannot be shown by a single-choice combo.
    host.setRule(RecurrenceRule::monthlyByDay(Last, Monday | Friday));
    EXPECT_EQ(days->currentIndex(), -1);
    EXPECT_EQ(weeks->currentText(), "Last");

    host.setType(RecurrenceType::YearlyByDay);
    EXPECT_EQ(someDays->currentIndex(), -1); // Monday is not offered
    EXPECT_EQ(yearlyWeeks->currentText(), "First");
    someDays->setCurrentIndex(1);
    yearlyWeeks->setCurrentIndex(1);
    EXPECT_EQ(host.rule().weekDaysOfYearlyOnWeekDaysOfMonths(), Friday);
    EXPECT_EQ(host.rule().weeksOfYearlyOnWeekDaysOfMonths(), Second);

    // Item data of another meta-type is converted.
    days->addItem(QStringLiteral("as number"), QVariant(int(Saturday)));
    host.setType(RecurrenceType::MonthlyByDay);
    days->setCurrentIndex(days->count() - 1);
    EXPECT_EQ(host.rule().monthlyOnWeekDays(), Saturday);
}

TEST(RecurrenceRuleEditor, ATypeComboWithoutTheModelsKindShowsNoSelection)
{
    Host host;
    const QList<RecurrenceType> offered{RecurrenceType::Daily, RecurrenceType::Weekly, RecurrenceType::MonthlyByDay,
                                        RecurrenceType::MonthlyByDate, RecurrenceType::YearlyByDate,
                                        RecurrenceType::YearlyByDay};
    QComboBox* type = host.createTypeComboBox(nullptr, offered);
    ASSERT_EQ(type->count(), 6);
    type->setCurrentIndex(1);
    EXPECT_EQ(host.rule().type(), RecurrenceType::Weekly);
    host.setType(RecurrenceType::Once);
    EXPECT_EQ(type->currentIndex(), -1);
    host.setType(RecurrenceType::YearlyByDay);
    EXPECT_EQ(type->currentIndex(), 5);
    EXPECT_EQ(host.commits, (QStringList{"type 2", "type 0", "type 7"}));
}

TEST(RecurrenceRuleEditor, ControlsDeletedBeforeTheirParentOrTheEditorLeaveNoBinding)
{
    RecurrenceRuleEditModel model;
    QWidget page;
    auto editor = std::make_unique<RecurrenceRuleEditor>(&model);
    QComboBox* days = editor->createMonthlyWeekDayComboBox(&page);
    QComboBox* type = editor->createTypeComboBox(&page);
    QSpinBox* frequency = editor->createFrequencySpinBox(&page);
    delete days;
    delete frequency;
    model.setType(RecurrenceType::MonthlyByDay);
    model.setFrequency(3);
    EXPECT_EQ(type->currentIndex(), int(RecurrenceType::MonthlyByDay));

    // Without the editor, user changes no longer reach the model; announcements still show.
    editor.reset();
    type->setCurrentIndex(int(RecurrenceType::Daily));
    EXPECT_EQ(model.rule().type(), RecurrenceType::MonthlyByDay);
    model.setType(RecurrenceType::Weekly);
    EXPECT_EQ(type->currentIndex(), int(RecurrenceType::Weekly));
}

} // namespace
