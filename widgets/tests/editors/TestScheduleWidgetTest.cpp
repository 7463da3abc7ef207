// The RDM test schedule editor offscreen over a real project database and the real undo
// controller: every edit is one command with its own undo text, the host's reload shows what is
// stored, and values the controls cannot show are never written back.

#include "widgets/RecurrenceMaskEditor.h"
#include "widgets/TestScheduleWidget.h"

#include "appengine/ArchiveCommand.h"
#include "commands/RdmTestScheduleCommands.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "nimbet_widgets/containers/ShrinkWrappedStackedWidget.h"
#include "output/RdmProjectProperties.h"
#include "util/TestSchedule.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTimeEdit>

#include <gtest/gtest.h>

namespace {

using Scheduling::RecurrenceRule;
using Scheduling::RecurrenceType;

QPoint cellCentre(const RecurrenceMaskEditor& grid, int cell)
{
    const QSize size = grid.cellSize();
    const int c = grid.columnCount();
    return {(cell % c) * (size.width() + 3) + size.width() / 2, (cell / c) * (size.height() + 3) + size.height() / 2};
}

class ScheduleEditor : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        UndoController::instance().clear();
        store(TestSchedule{QTime(3, 0), RecurrenceRule::weekly(Scheduling::Monday)});
        widget.show();
        reload();
        // The host reloads the stored schedule after every change of the project.
        QObject::connect(&UndoController::instance().stack(), &QUndoStack::indexChanged, &widget, [this] { reload(); });
    }
    void TearDown() override
    {
        UndoController::instance().clear();
        ProjectDatabase::TearDown();
    }
    void store(const TestSchedule& schedule)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr existing = Archive::editObject(RdmProjectProperties::ArrayId, RdmProjectProperties::ObjectId);
        if (auto* settings = existing.as<RdmProjectProperties>()) {
            settings->setTestSchedule(RdmProjectProperties::ProjectWide, schedule);
        } else {
            auto* created = new RdmProjectProperties;
            created->setTestSchedule(RdmProjectProperties::ProjectWide, schedule);
            Archive::ObjectPtr p(created);
            Archive::ObjectId id = RdmProjectProperties::ObjectId;
            Archive::addObject(RdmProjectProperties::ArrayId, id, p);
        }
        t.commit();
    }
    TestSchedule stored() const
    {
        const Archive::ConstObjectPtr<RdmProjectProperties> settings(
            Archive::getObject(RdmProjectProperties::ArrayId, RdmProjectProperties::ObjectId));
        return *settings->getTestSchedule(RdmProjectProperties::ProjectWide);
    }
    void reload() { widget.setSchedule(-1, stored()); }
    QStringList undoTexts() const
    {
        QStringList texts;
        const QUndoStack& stack = UndoController::instance().stack();
        for (int i = 0; i < stack.count(); ++i)
            texts << stack.text(i);
        return texts;
    }
    void chooseKind(RecurrenceType type)
    {
        QComboBox* repeat = widget.repeatBox();
        repeat->setCurrentIndex(repeat->findData(QVariant::fromValue(type)));
    }
    void click(RecurrenceMaskEditor* grid, int cell)
    {
        QCoreApplication::processEvents(); // the page just shown gets its geometry
        ASSERT_TRUE(grid->isVisible());
        QTest::mouseClick(grid, Qt::LeftButton, {}, cellCentre(*grid, cell));
    }

    TestScheduleWidget widget;
};

TEST_F(ScheduleEditor, AFreshEditorOffersSixKinds)
{
    TestScheduleWidget fresh;
    EXPECT_EQ(fresh.testId(), -1);
    EXPECT_EQ(fresh.repeatBox()->count(), 6);
    EXPECT_EQ(fresh.repeatBox()->currentIndex(), -1);
    EXPECT_EQ(fresh.pages()->count(), 6);
    EXPECT_EQ(fresh.pages()->currentIndex(), int(TestScheduleWidget::DailyPage));
    fresh.show();
    EXPECT_EQ(fresh.titleLabel()->text(), QStringLiteral("Test Schedule"));
    fresh.setTitle(QStringLiteral("RDM Test Schedule"));
    EXPECT_EQ(fresh.titleLabel()->text(), QStringLiteral("RDM Test Schedule"));
}

TEST_F(ScheduleEditor, EachEditIsOneCommandWithItsText)
{
    EXPECT_EQ(widget.pages()->currentIndex(), int(TestScheduleWidget::WeeklyPage));
    click(widget.weekDayGrid(), 2); // add Wednesday
    EXPECT_EQ(stored().rule.weeklyDays(), Scheduling::Monday | Scheduling::Wednesday);

    widget.frequencyBox(TestScheduleWidget::WeeklyPage)->setValue(3);
    EXPECT_EQ(stored().rule.frequency(), 3);

    widget.timeEdit()->setTime(QTime(4, 30));
    widget.timeEdit()->setTime(QTime(4, 31));
    EXPECT_EQ(stored().timeOfDay, QTime(4, 31));

    chooseKind(RecurrenceType::MonthlyByDate);
    EXPECT_EQ(stored().rule.type(), RecurrenceType::MonthlyByDate);
    EXPECT_EQ(widget.pages()->currentIndex(), int(TestScheduleWidget::MonthlyOnDatePage));
    click(widget.monthDayGrid(), 14);
    EXPECT_EQ(stored().rule.dayOfMonth(), 15);
    EXPECT_EQ(widget.monthDayGrid()->mask(), 1u << 14);
    click(widget.monthDayGrid(), 14); // already the day: no command
    EXPECT_EQ(widget.monthDayGrid()->mask(), 1u << 14);

    EXPECT_EQ(undoTexts(), (QStringList{"Set RDM test weekly days", "Set RDM test recurrence frequency",
                                        "Set RDM test time", "Set RDM test time", "Set RDM test schedule",
                                        "Set RDM test monthly date"}));

    chooseKind(RecurrenceType::YearlyByDay);
    widget.yearlyWeekBox()->setCurrentIndex(widget.yearlyWeekBox()->findData(QVariant::fromValue(Scheduling::Last)));
    click(widget.weekDayMonthGrid(), 11);
    EXPECT_EQ(stored().rule.yearlyOnWeekDaysOfMonths(),
              quint32(0x800) | (quint32(Scheduling::Monday) << 16) | (quint32(Scheduling::Last) << 24));
    chooseKind(RecurrenceType::MonthlyByDay);
    widget.monthlyWeekDayBox()->setCurrentIndex(
        widget.monthlyWeekDayBox()->findData(QVariant::fromValue(Scheduling::Friday)));
    EXPECT_EQ(stored().rule.monthlyOnWeekDaysAndWeeks(), quint16(Scheduling::Friday | (Scheduling::First << 8)));
    chooseKind(RecurrenceType::YearlyByDate);
    click(widget.dateMonthGrid(), 0);
    widget.dateBox()->setValue(9);
    EXPECT_EQ(stored().rule.yearlyOnDateOfMonths(), quint32(0x001) | (quint32(9) << 16));
    EXPECT_EQ(undoTexts().mid(6), (QStringList{"Set RDM test schedule", "Set RDM test yearly monthly weekdays",
                                               "Set RDM test yearly monthly weekdays", "Set RDM test schedule",
                                               "Set RDM test monthly week days", "Set RDM test schedule",
                                               "Set RDM test yearly month date", "Set RDM test yearly month date"}));

    // Undo walks back one field at a time.
    UndoController::instance().stack().undo();
    EXPECT_EQ(stored().rule.yearlyOnDateOfMonths(), quint32(0x001) | (quint32(1) << 16));
}

TEST_F(ScheduleEditor, KindsRememberTheirValues)
{
    widget.frequencyBox(TestScheduleWidget::WeeklyPage)->setValue(2);
    click(widget.weekDayGrid(), 4); // Monday and Friday
    chooseKind(RecurrenceType::MonthlyByDate);
    EXPECT_EQ(widget.frequencyBox(TestScheduleWidget::MonthlyOnDatePage)->value(), 1);
    widget.frequencyBox(TestScheduleWidget::MonthlyOnDatePage)->setValue(5);
    chooseKind(RecurrenceType::Weekly);
    EXPECT_EQ(stored().rule.type(), RecurrenceType::Weekly);
    EXPECT_EQ(stored().rule.weeklyDays(), Scheduling::Monday | Scheduling::Friday);
    EXPECT_EQ(stored().rule.frequency(), 2);
    EXPECT_EQ(widget.weekDayGrid()->mask(), 0x11u);
    EXPECT_EQ(widget.frequencyBox(TestScheduleWidget::DailyPage)->value(), 2);
}

TEST_F(ScheduleEditor, StoredValuesTheControlsCannotShowShowAsNothing)
{
    // Day 0 of a monthly rule selects the first cell.
    store(TestSchedule{QTime(1, 0), RecurrenceRule::monthlyByDate(0)});
    reload();
    EXPECT_EQ(widget.monthDayGrid()->mask(), 1u);

    // Months 12-15 and a day above 31 of a yearly rule: nothing shown, nothing written back.
    RecurrenceRule odd;
    odd.setYearlyOnDateOfMonths(0xF002, 40);
    const bool dayKept = odd.yearlyDay() == 40;
    store(TestSchedule{QTime(1, 0), odd});
    reload();
    EXPECT_EQ(widget.dateMonthGrid()->mask(), 0x002u);
    if (dayKept) {
        EXPECT_TRUE(widget.dateBox()->text().isEmpty());
    }
    EXPECT_EQ(UndoController::instance().stack().count(), 0);
    EXPECT_EQ(stored().rule, odd);

    // Once and Yearly hide the pages and leave the repeat box without an entry.
    for (const RecurrenceRule& rule : {RecurrenceRule(), RecurrenceRule::yearly()}) {
        store(TestSchedule{QTime(1, 0), rule});
        reload();
        EXPECT_FALSE(widget.pages()->isVisible());
        EXPECT_EQ(widget.repeatBox()->currentIndex(), -1);
    }
    store(TestSchedule{QTime(1, 0), RecurrenceRule::daily(4)});
    reload();
    EXPECT_TRUE(widget.pages()->isVisible());
    EXPECT_EQ(widget.frequencyBox(TestScheduleWidget::YearlyOnWeekDayPage)->value(), 4);
}

TEST_F(ScheduleEditor, CommandsRefuseWithoutASchedule)
{
    SetRdmTestTimeCommand other(7, QTime(1, 2)); // no schedule for universe 7
    EXPECT_FALSE(other.prepare());
    SetRdmTestTimeCommand same(-1, stored().timeOfDay);
    EXPECT_FALSE(same.prepare());
    SetRdmTestTimeCommand change(-1, QTime(1, 2));
    EXPECT_TRUE(change.prepare());
}

} // namespace

namespace {

TEST_F(ScheduleEditor, AFocusedFieldLeavesQuietly)
{
    auto* editor = new TestScheduleWidget;
    editor->setSchedule(-1, stored());
    editor->show();
    QApplication::setActiveWindow(editor);
    QSpinBox* frequency = editor->frequencyBox(TestScheduleWidget::WeeklyPage);
    frequency->setFocus();
    QTest::keyClick(frequency, Qt::Key_End);
    QTest::keyClicks(frequency, QStringLiteral("7"));
    const int commands = UndoController::instance().stack().count();
    delete editor;
    EXPECT_LE(UndoController::instance().stack().count(), commands + 1);
}

} // namespace
