#include "nimbet_widgets/input/DeltaSpinBox.h"

#include <QtWidgets/QLineEdit>

#include <climits>
#include <cmath>

namespace {

const QString degreeSign = QStringLiteral("\u00B0");

// Whole degrees into -179..180.
int wrapDegrees(int a)
{
    long long v = a;
    if (v <= -180)
        v += (((-180 - v) / 360) + 1) * 360;
    return int(((v + 179) % 360 + 360) % 360 - 179);
}

} // namespace

DeltaSpinBox::DeltaSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setKeyboardTracking(false);
}

void DeltaSpinBox::setMultipleValues(bool on)
{
    const int state = on ? 1 : 0;
    if (state == m_multipleValues)
        return;
    const bool blocked = blockSignals(true);
    m_multipleValues = state;
    if (on) {
        m_savedSuffix = suffix();
        setSuffix(QString());
        // Any value the user then types counts as a change.
        setValue(INT_MAX);
        lineEdit()->clear();
    } else {
        // Setting the suffix rebuilds the field from the value.
        setSuffix(m_savedSuffix);
        m_savedSuffix.clear();
    }
    blockSignals(blocked);
}

QSize DeltaSpinBox::sizeHint() const
{
    m_sizing = true;
    const QSize hint = QSpinBox::sizeHint();
    m_sizing = false;
    return hint;
}

void DeltaSpinBox::stepBy(int steps)
{
    if (m_multipleValues) {
        emit valueStepped(steps);
        return;
    }
    QSpinBox::stepBy(steps);
}

QAbstractSpinBox::StepEnabled DeltaSpinBox::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}

QString DeltaSpinBox::textFromValue(int value) const
{
    if (m_multipleValues && !m_sizing)
        return QString();
    return QSpinBox::textFromValue(value);
}

DeltaDoubleSpinBox::DeltaDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    setKeyboardTracking(false);
}

void DeltaDoubleSpinBox::setMultipleValues(bool on)
{
    const int state = on ? 1 : 0;
    if (state == m_multipleValues)
        return;
    const bool blocked = blockSignals(true);
    m_multipleValues = state;
    if (on) {
        m_savedSuffix = suffix();
        setSuffix(QString());
        lineEdit()->clear();
    } else {
        setSuffix(m_savedSuffix);
        m_savedSuffix.clear();
    }
    blockSignals(blocked);
}

QSize DeltaDoubleSpinBox::sizeHint() const
{
    m_sizing = true;
    const QSize hint = QDoubleSpinBox::sizeHint();
    m_sizing = false;
    return hint;
}

QSize DeltaDoubleSpinBox::minimumSizeHint() const
{
    m_sizing = true;
    const QSize hint = QDoubleSpinBox::minimumSizeHint();
    m_sizing = false;
    return hint;
}

void DeltaDoubleSpinBox::stepBy(int steps)
{
    if (m_multipleValues) {
        emit valueStepped(double(steps));
        return;
    }
    QDoubleSpinBox::stepBy(steps);
}

QAbstractSpinBox::StepEnabled DeltaDoubleSpinBox::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}

QString DeltaDoubleSpinBox::textFromValue(double value) const
{
    if (m_multipleValues && !m_sizing)
        return QString();
    return QDoubleSpinBox::textFromValue(value);
}

RotationSpinBox::RotationSpinBox(QWidget* parent) : DeltaSpinBox(parent)
{
    setRange(-360, 360);
    setWrapping(true);
    setSuffix(degreeSign);
}

int RotationSpinBox::valueFromText(const QString& text) const
{
    const int value = DeltaSpinBox::valueFromText(text);
    if (value >= -179 && value <= 180)
        return value;
    return wrapDegrees(value);
}

QString RotationSpinBox::textFromValue(int value) const
{
    if (isSizing())
        return DeltaSpinBox::textFromValue(-360);
    if (hasMultipleValues())
        return QString();
    return DeltaSpinBox::textFromValue(wrapDegrees(value));
}

RotationDoubleSpinBox::RotationDoubleSpinBox(QWidget* parent) : DeltaDoubleSpinBox(parent)
{
    setRange(-360, 360);
    setWrapping(true);
    setSuffix(degreeSign);
}

double RotationDoubleSpinBox::valueFromText(const QString& text) const
{
    double value = DeltaDoubleSpinBox::valueFromText(text);
    if (!std::isfinite(value))
        return 0;
    value = std::fmod(value, 360.0);
    if (value < 0)
        value += 360;
    if (value >= 360)
        value -= 360;
    return value;
}

QString RotationDoubleSpinBox::textFromValue(double value) const
{
    if (isSizing())
        return DeltaDoubleSpinBox::textFromValue(-360);
    if (hasMultipleValues())
        return QString();
    if (std::isfinite(value)) {
        value = std::fmod(value, 360.0);
        if (value <= -180)
            value += 360;
        if (value > 180)
            value -= 360;
    }
    return DeltaDoubleSpinBox::textFromValue(value);
}
