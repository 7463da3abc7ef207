#include "widgets/TestScheduleWidget.h"

#include "widgets/RecurrenceMaskEditor.h"
#include "widgets/style/BrevixStyle.h"

#include "commands/RdmTestScheduleCommands.h"
#include "nimbet_widgets/containers/ShrinkWrappedStackedWidget.h"
#include "util/TestSchedule.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTimeEdit>

using Scheduling::DayFlags;
using Scheduling::MonthFlags;
using Scheduling::RecurrenceRulePropertySignals;
using Scheduling::RecurrenceType;

namespace {
constexpr int LastDayOfMonth = 31;
constexpr quint32 MonthBits = 0x0FFF;

// One row of a page: the widgets at the left, an expanding spacer after them.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    auto* line = new QHBoxLayout;
    for (QWidget* widget : widgets)
        line->addWidget(widget);
    line->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return line;
}

// Pushes one command; a refused one is deleted unpushed.
void push(ArchiveCommand* command) { UndoController::instance().push(command); }

int pageOfType(RecurrenceType type)
{
    switch (type) {
    case RecurrenceType::Daily: return TestScheduleWidget::DailyPage;
    case RecurrenceType::Weekly: return TestScheduleWidget::WeeklyPage;
    case RecurrenceType::MonthlyByDay: return TestScheduleWidget::MonthlyOnWeekDayPage;
    case RecurrenceType::MonthlyByDate: return TestScheduleWidget::MonthlyOnDatePage;
    case RecurrenceType::YearlyByDate: return TestScheduleWidget::YearlyOnDatePage;
    case RecurrenceType::YearlyByDay: return TestScheduleWidget::YearlyOnWeekDayPage;
    case RecurrenceType::Once:
    case RecurrenceType::Yearly: break;
    }
    return -1;
}
} // namespace

TestScheduleWidget::TestScheduleWidget(QWidget* parent)
    : Scheduling::RecurrenceRuleEditModel(),
      TranslatableWidget<Scheduling::RecurrenceRuleEditor>(static_cast<Scheduling::RecurrenceRulePropertyInterface*>(this),
                                                           parent),
      m_title(new QLabel(this)), m_timeLabel(new QLabel(this)), m_time(new QTimeEdit(this)),
      m_repeatLabel(new QLabel(this)),
      m_repeat(createTypeComboBox(this, {RecurrenceType::Daily, RecurrenceType::Weekly, RecurrenceType::MonthlyByDay,
                                         RecurrenceType::MonthlyByDate, RecurrenceType::YearlyByDate,
                                         RecurrenceType::YearlyByDay})),
      m_pages(new ShrinkWrappedStackedWidget(this))
{
    m_title->setFont(BrevixStyle::headingFont);
    auto* main = new QGridLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(m_title, 0, 0);
    auto* header = new QHBoxLayout;
    header->addWidget(m_timeLabel);
    header->addWidget(m_time);
    header->addWidget(m_repeatLabel);
    header->addWidget(m_repeat);
    main->addLayout(header, 1, 0);
    main->addWidget(m_pages, 2, 0);
    for (int page = DailyPage; page <= YearlyOnWeekDayPage; ++page)
        m_pages->addWidget(buildPage(Page(page)));

    wireGrids();
    connect(m_time, &QTimeEdit::timeChanged, this,
            [this](const QTime& time) { push(new SetRdmTestTimeCommand(m_testId, time)); });
    // Every control shows the working copy.
    emitAllSignals();
}

// A control that has the focus finishes its edit while the window goes away: by then the edit must
// no longer reach the widget (nor push a command).
TestScheduleWidget::~TestScheduleWidget()
{
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

QWidget* TestScheduleWidget::buildPage(Page page)
{
    auto* widget = new QWidget(m_pages);
    auto* grid = new QGridLayout(widget);
    grid->setContentsMargins(0, 0, 0, 0);
    auto label = [widget] { return new QLabel(widget); };
    m_frequency[page] = createFrequencySpinBox(widget);
    m_everyLabels[page] = label();
    m_unitLabels[page] = label();
    QHBoxLayout* frequencyRow = row({m_everyLabels[page], m_frequency[page], m_unitLabels[page]});
    bool endsInSpacer = false;
    switch (page) {
    case DailyPage: grid->addLayout(frequencyRow, 0, 0); break;
    case WeeklyPage:
        m_weekDays = new WeekDayMaskEditor(widget);
        grid->addLayout(row({m_weekDays}), 0, 0);
        grid->addLayout(frequencyRow, 1, 0);
        break;
    case MonthlyOnDatePage:
        m_monthDays = new MonthDayMaskEditor(widget);
        grid->addLayout(row({m_monthDays}), 0, 0);
        grid->addLayout(frequencyRow, 1, 0);
        endsInSpacer = true;
        break;
    case MonthlyOnWeekDayPage:
        m_onLabels[0] = label();
        m_monthlyWeek = createMonthlyWeekComboBox(widget);
        m_monthlyWeekDay = createMonthlyWeekDayComboBox(widget);
        grid->addLayout(row({m_onLabels[0], m_monthlyWeek, m_monthlyWeekDay}), 0, 0);
        grid->addLayout(frequencyRow, 1, 0);
        break;
    case YearlyOnDatePage:
        m_dateMonths = new MonthMaskEditor(widget);
        m_dateLabel = label();
        m_date = new QSpinBox(widget);
        m_date->setRange(0, LastDayOfMonth);
        grid->addLayout(row({m_dateMonths}), 0, 0);
        grid->addLayout(row({m_dateLabel, m_date}), 1, 0);
        grid->addLayout(frequencyRow, 2, 0);
        endsInSpacer = true;
        break;
    case YearlyOnWeekDayPage:
        m_weekDayMonths = new MonthMaskEditor(widget);
        m_onLabels[1] = label();
        m_yearlyWeekDay = createYearlyWeekDayComboBox(widget);
        m_yearlyWeek = createYearlyWeekComboBox(widget);
        grid->addLayout(row({m_weekDayMonths}), 0, 0);
        grid->addLayout(row({m_onLabels[1], m_yearlyWeekDay, m_yearlyWeek}), 1, 0);
        grid->addLayout(frequencyRow, 2, 0);
        endsInSpacer = true;
        break;
    }
    if (endsInSpacer)
        grid->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    return widget;
}

void TestScheduleWidget::wireGrids()
{
    RecurrenceRulePropertySignals* model = propertySignals();
    // Grid updates from the model are quiet (setMask blocks the grid's signals).
    connect(m_weekDays, &RecurrenceMaskEditor::buttonClicked, this,
            [this] { setWeeklyDays(DayFlags(m_weekDays->mask() & Scheduling::AllDays)); });
    connect(model, &RecurrenceRulePropertySignals::weeklyDaysChanged, m_weekDays,
            [this](DayFlags days) { m_weekDays->setMask(days & Scheduling::AllDays); });

    // The month-day grid is a single choice: a click selects that day alone.
    connect(m_monthDays, &RecurrenceMaskEditor::buttonClicked, this, [this](int cell) {
        m_monthDays->setMask(quint32(1) << cell);
        setDayOfMonth(quint8(cell + 1));
    });
    connect(model, &RecurrenceRulePropertySignals::dayOfMonthChanged, m_monthDays, [this](quint8 day) {
        // Day 0 shows the first cell; a day the grid does not have shows none.
        m_monthDays->setMask(day > LastDayOfMonth ? 0u : quint32(1) << (std::max<int>(day, 1) - 1));
    });

    connect(m_dateMonths, &RecurrenceMaskEditor::buttonClicked, this,
            [this] { setMonthsOfYearlyOnDateOfMonths(MonthFlags(m_dateMonths->mask() & MonthBits)); });
    connect(model, &RecurrenceRulePropertySignals::monthsOfYearlyOnDateOfMonthsChanged, m_dateMonths,
            [this](MonthFlags months) { m_dateMonths->setMask(months & MonthBits); });
    connect(m_weekDayMonths, &RecurrenceMaskEditor::buttonClicked, this,
            [this] { setMonthsOfYearlyOnWeekDaysOfMonths(MonthFlags(m_weekDayMonths->mask() & MonthBits)); });
    connect(model, &RecurrenceRulePropertySignals::monthsOfYearlyOnWeekDaysOfMonthsChanged, m_weekDayMonths,
            [this](MonthFlags months) { m_weekDayMonths->setMask(months & MonthBits); });

    connect(m_date, &QSpinBox::valueChanged, this, [this](int day) { setDayOfYearlyOnDateOfMonths(quint8(day)); });
    connect(model, &RecurrenceRulePropertySignals::dayOfYearlyOnDateOfMonthsChanged, m_date, [this](quint8 day) {
        const QSignalBlocker blocker(m_date);
        if (day > LastDayOfMonth)
            m_date->clear(); // a day the box cannot hold shows as nothing and is not written back
        else
            m_date->setValue(day);
    });
}

void TestScheduleWidget::setSchedule(int testId, const TestSchedule& schedule)
{
    m_testId = testId;
    {
        const QSignalBlocker blocker(m_time);
        m_time->setTime(schedule.timeOfDay);
    }
    setRule(schedule.rule);
    const int page = pageOfType(schedule.rule.type());
    if (page < 0) {
        m_pages->hide();
        return;
    }
    m_pages->setCurrentIndex(page);
    m_pages->show();
}

void TestScheduleWidget::setTitle(const QString& title) { m_title->setText(title); }

void TestScheduleWidget::retranslate()
{
    m_title->setText(QWidget::tr("Test Schedule"));
    m_timeLabel->setText(QWidget::tr("Time"));
    m_repeatLabel->setText(QWidget::tr("Repeat"));
    static const char* const units[] = {QT_TRANSLATE_NOOP("QWidget", "Days"),   QT_TRANSLATE_NOOP("QWidget", "Weeks"),
                                        QT_TRANSLATE_NOOP("QWidget", "Months"), QT_TRANSLATE_NOOP("QWidget", "Months"),
                                        QT_TRANSLATE_NOOP("QWidget", "Years"),  QT_TRANSLATE_NOOP("QWidget", "Years")};
    for (std::size_t i = 0; i < m_everyLabels.size(); ++i) {
        m_everyLabels[i]->setText(QWidget::tr("Every"));
        m_unitLabels[i]->setText(QWidget::tr(units[i]));
    }
    for (QLabel* on : m_onLabels)
        on->setText(QWidget::tr("On"));
    m_dateLabel->setText(QWidget::tr("Date"));
}

void TestScheduleWidget::commitType(RecurrenceType)
{
    push(new SetRdmRecurrenceTypeCommand(m_testId, rule()));
}

void TestScheduleWidget::commitWeeklyDays(DayFlags days) { push(new SetRdmWeeklyDaysCommand(m_testId, days)); }

void TestScheduleWidget::commitMonthlyOnWeekDays(quint16 daysAndWeeks)
{
    push(new SetRdmMonthlyWeekDaysCommand(m_testId, daysAndWeeks));
}

void TestScheduleWidget::commitDayOfMonth(quint8 day) { push(new SetRdmMonthlyDateCommand(m_testId, day)); }

void TestScheduleWidget::commitYearlyOnDateOfMonths(quint32 monthsAndDay)
{
    push(new SetRdmYearlyOnDateOfMonthsCommand(m_testId, monthsAndDay));
}

void TestScheduleWidget::commitYearlyOnWeekDaysOfMonths(quint32 monthsDaysAndWeeks)
{
    push(new SetRdmYearlyOnWeekDaysOfMonthsCommand(m_testId, monthsDaysAndWeeks));
}

void TestScheduleWidget::commitFrequency(quint16 frequency)
{
    push(new SetRdmRecurrenceFrequencyCommand(m_testId, frequency));
}
