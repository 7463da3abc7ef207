#pragma once
// A widget that makes controls bound to any implementation of the recurrence-rule property
// interface: the kind of rule, the weekday and week of the monthly and yearly kinds, and the
// frequency. A user change of a control calls the interface's setter; a change announced by the
// interface updates the control without calling back. The editor neither shows nor hides
// controls by kind: that is the host's layout.

#include "scheduling/RecurrenceRuleEditModel.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class QComboBox;
class QSpinBox;

namespace Scheduling {

class RecurrenceRuleEditor : public QWidget {
    Q_OBJECT
public:
    // Keeps the interface pointer; does not own the interface.
    explicit RecurrenceRuleEditor(RecurrenceRulePropertyInterface* properties, QWidget* parent = nullptr);
    ~RecurrenceRuleEditor() override;

    // Controls belong to their Qt parent: the given widget, or the editor when none is given.
    // An empty list or set offers every kind, every weekday (Monday first) or every week
    // (First to Last).
    QComboBox* createTypeComboBox(QWidget* parent = nullptr, const QList<RecurrenceType>& types = {});
    QComboBox* createMonthlyWeekDayComboBox(QWidget* parent = nullptr, DayFlags days = 0);
    QComboBox* createMonthlyWeekComboBox(QWidget* parent = nullptr, WeekFlags weeks = 0);
    QComboBox* createYearlyWeekDayComboBox(QWidget* parent = nullptr, DayFlags days = 0);
    QComboBox* createYearlyWeekComboBox(QWidget* parent = nullptr, WeekFlags weeks = 0);
    // Frequencies from 1 up: a frequency of 0 would make the rule never occur.
    QSpinBox* createFrequencySpinBox(QWidget* parent = nullptr);

    RecurrenceRulePropertyInterface* properties() const { return m_properties; }

private:
    QWidget* ownerOf(QWidget* parent) { return parent != nullptr ? parent : this; }

    RecurrenceRulePropertyInterface* m_properties;
};

} // namespace Scheduling
