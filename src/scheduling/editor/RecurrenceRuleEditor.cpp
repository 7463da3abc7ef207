#include "scheduling/editor/RecurrenceRuleEditor.h"

#include <QtCore/QVariant>
#include <QtGui/QIcon>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QSpinBox>

#include <bit>

namespace Scheduling {

namespace {

// Every frequency a rule can hold, so a stored one shows as it is.
constexpr int MaxFrequency = 0xFFFF;

// Shows the item whose data is the value, or no selection when no item has it.
template <class T>
void selectData(QComboBox* combo, T value)
{
    int found = -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i).value<T>() == value) {
            found = i;
            break;
        }
    }
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(found);
}

// A weekday or week combo shows a value only when it names exactly one flag.
template <class Flag>
void selectFlag(QComboBox* combo, unsigned value)
{
    if (std::popcount(value & 0xFFu) != 1) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(-1);
        return;
    }
    selectData(combo, Flag(value));
}

// Calls the setter with the data of the item the user chose.
template <class T, class Setter>
void connectUserChange(QComboBox* combo, QObject* context, Setter setter)
{
    QObject::connect(combo, &QComboBox::currentIndexChanged, context, [combo, setter](int index) {
        if (index >= 0)
            setter(combo->itemData(index).value<T>());
    });
}

template <class Flag>
void addFlagItems(QComboBox* combo, unsigned flags, QString (*name)(quint8))
{
    for (unsigned f = flags; f != 0; f &= f - 1) {
        const Flag flag = Flag(f & (~f + 1));
        combo->addItem(QIcon(), name(quint8(flag)), QVariant::fromValue(flag));
    }
}

QString dayName(quint8 flag) { return dayFlagName(flag); }
QString weekName(quint8 flag) { return weekFlagName(flag); }

} // namespace

RecurrenceRuleEditor::RecurrenceRuleEditor(RecurrenceRulePropertyInterface* properties, QWidget* parent)
    : QWidget(parent)
    , m_properties(properties)
{
}

RecurrenceRuleEditor::~RecurrenceRuleEditor() = default;

// User changes reach the interface only while the editor, which holds the interface pointer,
// exists; announcements reach a control only while that control exists, so a control deleted
// before its parent leaves nothing behind.

QComboBox* RecurrenceRuleEditor::createTypeComboBox(QWidget* parent, const QList<RecurrenceType>& types)
{
    auto* combo = new QComboBox(ownerOf(parent));
    QList<RecurrenceType> offered = types;
    if (offered.isEmpty()) {
        for (int t = int(RecurrenceType::Once); t <= int(RecurrenceType::YearlyByDay); ++t)
            offered.append(RecurrenceType(t));
    }
    for (const RecurrenceType type : offered)
        combo->addItem(QIcon(), recurrenceTypeName(type), QVariant::fromValue(type));
    RecurrenceRulePropertyInterface* properties = m_properties;
    connectUserChange<RecurrenceType>(combo, this, [properties](RecurrenceType type) { properties->setType(type); });
    connect(properties->propertySignals(), &RecurrenceRulePropertySignals::typeChanged, combo,
            [combo](RecurrenceType type) { selectData(combo, type); });
    return combo;
}

QComboBox* RecurrenceRuleEditor::createMonthlyWeekDayComboBox(QWidget* parent, DayFlags days)
{
    auto* combo = new QComboBox(ownerOf(parent));
    addFlagItems<DayFlag>(combo, days == 0 ? AllDays : days & AllDays, dayName);
    RecurrenceRulePropertyInterface* properties = m_properties;
    connectUserChange<DayFlag>(combo, this, [properties](DayFlag day) { properties->setMonthlyOnWeekDays(day); });
    connect(properties->propertySignals(), &RecurrenceRulePropertySignals::monthlyOnWeekDaysChanged, combo,
            [combo](DayFlags value) { selectFlag<DayFlag>(combo, value); });
    return combo;
}

QComboBox* RecurrenceRuleEditor::createMonthlyWeekComboBox(QWidget* parent, WeekFlags weeks)
{
    auto* combo = new QComboBox(ownerOf(parent));
    addFlagItems<WeekFlag>(combo, weeks == 0 ? 0x1Fu : weeks & 0x1Fu, weekName);
    RecurrenceRulePropertyInterface* properties = m_properties;
    connectUserChange<WeekFlag>(combo, this, [properties](WeekFlag week) { properties->setMonthlyOnWeeks(week); });
    connect(properties->propertySignals(), &RecurrenceRulePropertySignals::monthlyOnWeeksChanged, combo,
            [combo](WeekFlags value) { selectFlag<WeekFlag>(combo, value); });
    return combo;
}

QComboBox* RecurrenceRuleEditor::createYearlyWeekDayComboBox(QWidget* parent, DayFlags days)
{
    auto* combo = new QComboBox(ownerOf(parent));
    addFlagItems<DayFlag>(combo, days == 0 ? AllDays : days & AllDays, dayName);
    RecurrenceRulePropertyInterface* properties = m_properties;
    connectUserChange<DayFlag>(combo, this,
                               [properties](DayFlag day) { properties->setWeekDaysOfYearlyOnWeekDaysOfMonths(day); });
    connect(properties->propertySignals(), &RecurrenceRulePropertySignals::weekDaysOfYearlyOnWeekDaysOfMonthsChanged,
            combo, [combo](DayFlags value) { selectFlag<DayFlag>(combo, value); });
    return combo;
}

QComboBox* RecurrenceRuleEditor::createYearlyWeekComboBox(QWidget* parent, WeekFlags weeks)
{
    auto* combo = new QComboBox(ownerOf(parent));
    addFlagItems<WeekFlag>(combo, weeks == 0 ? 0x1Fu : weeks & 0x1Fu, weekName);
    RecurrenceRulePropertyInterface* properties = m_properties;
    connectUserChange<WeekFlag>(combo, this,
                                [properties](WeekFlag week) { properties->setWeeksOfYearlyOnWeekDaysOfMonths(week); });
    connect(properties->propertySignals(), &RecurrenceRulePropertySignals::weeksOfYearlyOnWeekDaysOfMonthsChanged,
            combo, [combo](WeekFlags value) { selectFlag<WeekFlag>(combo, value); });
    return combo;
}

QSpinBox* RecurrenceRuleEditor::createFrequencySpinBox(QWidget* parent)
{
    auto* spin = new QSpinBox(ownerOf(parent));
    spin->setRange(1, MaxFrequency);
    RecurrenceRulePropertyInterface* properties = m_properties;
    connect(spin, &QSpinBox::valueChanged, this, [properties](int value) { properties->setFrequency(quint16(value)); });
    connect(properties->propertySignals(), &RecurrenceRulePropertySignals::frequencyChanged, spin, [spin](quint16 value) {
        const QSignalBlocker blocker(spin);
        spin->setValue(value);
    });
    return spin;
}

} // namespace Scheduling
