#include "widgets/UserNumberSpinBox.h"

#include "appengine/usage_tracker/UsageTracker.h"

#include <QtWidgets/QLineEdit>

UserNumberSpinBox::UserNumberSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setRange(1, Maximum);
}

bool UserNumberSpinBox::isNumberAvailable(int number) const
{
    if (number < minimum() || number > maximum())
        return false;
    if (m_arrayId < 0 || number == m_ownNumber)
        return true;
    return UsageTracker::isNumberFree(quint32(m_arrayId), quint32(number), quint32(m_scope));
}

int UserNumberSpinBox::nextAvailable(int from, bool up) const
{
    for (int n = up ? from + 1 : from - 1; n >= minimum() && n <= maximum(); n += up ? 1 : -1)
        if (isNumberAvailable(n))
            return n;
    return 0;
}

QAbstractSpinBox::StepEnabled UserNumberSpinBox::stepEnabled() const
{
    // An empty box (no common number) can still be stepped from its value.
    if (text().isEmpty() && m_arrayId >= 0)
        return StepUpEnabled | StepDownEnabled;
    return QSpinBox::stepEnabled();
}

void UserNumberSpinBox::stepBy(int steps)
{
    if (m_arrayId < 0) {
        QSpinBox::stepBy(steps);
        return;
    }
    int number = value();
    for (int i = 0; i < std::abs(steps); ++i) {
        const int next = nextAvailable(number, steps > 0);
        if (next == 0)
            break;
        number = next;
    }
    if (number == value() && !text().isEmpty())
        return;
    setValue(number);
    emit editingFinished();
    selectAll();
}

void UserNumberSpinBox::focusOutEvent(QFocusEvent* event)
{
    if (m_arrayId >= 0 && !text().isEmpty()) {
        interpretText();
        if (!isNumberAvailable(value()) && m_ownNumber > 0)
            setValue(m_ownNumber);
    }
    QSpinBox::focusOutEvent(event);
}
