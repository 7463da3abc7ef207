#pragma once
// Edits one stored RDM test schedule: the time of day of the tests and the recurrence rule of the
// days they run on. The widget is its own rule edit model: it keeps a working copy of the rule
// (with remembered values per kind) and turns every user edit into exactly one undo command for
// its test id. The host loads the stored schedule back after each change, so the controls end up
// showing what is stored; the page of the rule's kind is chosen only then.

#include "nimbet_widgets/TranslatableWidget.h"
#include "scheduling/RecurrenceRuleEditModel.h"
#include "scheduling/editor/RecurrenceRuleEditor.h"

#include <array>

class MonthDayMaskEditor;
class MonthMaskEditor;
class QComboBox;
class QLabel;
class QSpinBox;
class QTimeEdit;
class ShrinkWrappedStackedWidget;
class WeekDayMaskEditor;
struct TestSchedule;

class TestScheduleWidget : public Scheduling::RecurrenceRuleEditModel,
                           public TranslatableWidget<Scheduling::RecurrenceRuleEditor> {
public:
    // Pages in the order they are stacked.
    enum Page { DailyPage, WeeklyPage, MonthlyOnDatePage, MonthlyOnWeekDayPage, YearlyOnDatePage, YearlyOnWeekDayPage };

    explicit TestScheduleWidget(QWidget* parent = nullptr);
    ~TestScheduleWidget() override;

    // Adopts the id and the stored schedule; shows the page of the rule's kind, or no page for
    // Once, Yearly and unknown kinds.
    void setSchedule(int testId, const TestSchedule& schedule);
    void setTitle(const QString& title);
    int testId() const { return m_testId; }

    void retranslate() override;

    QLabel* titleLabel() const { return m_title; }
    QTimeEdit* timeEdit() const { return m_time; }
    QComboBox* repeatBox() const { return m_repeat; }
    ShrinkWrappedStackedWidget* pages() const { return m_pages; }
    QSpinBox* frequencyBox(Page page) const { return m_frequency[page]; }
    WeekDayMaskEditor* weekDayGrid() const { return m_weekDays; }
    MonthDayMaskEditor* monthDayGrid() const { return m_monthDays; }
    MonthMaskEditor* dateMonthGrid() const { return m_dateMonths; }
    MonthMaskEditor* weekDayMonthGrid() const { return m_weekDayMonths; }
    QSpinBox* dateBox() const { return m_date; }
    QComboBox* monthlyWeekBox() const { return m_monthlyWeek; }
    QComboBox* monthlyWeekDayBox() const { return m_monthlyWeekDay; }
    QComboBox* yearlyWeekDayBox() const { return m_yearlyWeekDay; }
    QComboBox* yearlyWeekBox() const { return m_yearlyWeek; }

protected:
    void commitType(Scheduling::RecurrenceType type) override;
    void commitWeeklyDays(Scheduling::DayFlags days) override;
    void commitMonthlyOnWeekDays(quint16 daysAndWeeks) override;
    void commitDayOfMonth(quint8 day) override;
    void commitYearlyOnDateOfMonths(quint32 monthsAndDay) override;
    void commitYearlyOnWeekDaysOfMonths(quint32 monthsDaysAndWeeks) override;
    void commitFrequency(quint16 frequency) override;

private:
    QWidget* buildPage(Page page);
    void wireGrids();

    int m_testId = -1;
    QLabel* m_title;
    QLabel* m_timeLabel;
    QTimeEdit* m_time;
    QLabel* m_repeatLabel;
    QComboBox* m_repeat;
    ShrinkWrappedStackedWidget* m_pages;
    std::array<QSpinBox*, 6> m_frequency{};
    std::array<QLabel*, 6> m_everyLabels{};
    std::array<QLabel*, 6> m_unitLabels{};
    std::array<QLabel*, 2> m_onLabels{};
    QLabel* m_dateLabel = nullptr;
    WeekDayMaskEditor* m_weekDays = nullptr;
    MonthDayMaskEditor* m_monthDays = nullptr;
    MonthMaskEditor* m_dateMonths = nullptr;
    MonthMaskEditor* m_weekDayMonths = nullptr;
    QSpinBox* m_date = nullptr;
    QComboBox* m_monthlyWeek = nullptr;
    QComboBox* m_monthlyWeekDay = nullptr;
    QComboBox* m_yearlyWeekDay = nullptr;
    QComboBox* m_yearlyWeek = nullptr;
};
