#include "nimbet_widgets/input/SliderSpinBoxHelper.h"

#include "nimbet_widgets/input/NimbetSlider.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QSpinBox>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int clampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    return int(std::clamp<double>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Linear mapping of value from [fromMin, fromMax] onto [toMin, toMax], rounded, in 64 bits so that
// wide ranges do not overflow; an empty source range gives the target minimum.
int mapInteger(int value, int fromMin, int fromMax, int toMin, int toMax)
{
    const qint64 fromSpan = qint64(fromMax) - fromMin;
    const qint64 toSpan = qint64(toMax) - toMin;
    if (fromSpan <= 0)
        return toMin;
    return clampToInt(toMin + ((qint64(value) - fromMin) * toSpan + fromSpan / 2) / fromSpan);
}

// Leaves the slider's no-value state; a value equal to the slider's current one would not.
void showSliderValue(QAbstractSlider* slider)
{
    if (auto* nimbet = dynamic_cast<NimbetSlider*>(slider))
        nimbet->setMultipleValues(false);
}

void showSliderNoValue(QAbstractSlider* slider)
{
    if (auto* nimbet = dynamic_cast<NimbetSlider*>(slider))
        nimbet->showMultipleValues();
}
// Both widgets show no value, without a signal from either.
template <typename SpinBox>
void clearPair(QAbstractSlider* slider, SpinBox* spinBox)
{
    {
        const QSignalBlocker blocker(spinBox);
        spinBox->setValue(spinBox->minimum());
        spinBox->clear();
    }
    const QSignalBlocker blocker(slider);
    slider->setValue(slider->minimum());
    showSliderNoValue(slider);
}
} // namespace

SliderSpinBoxHelper::SliderSpinBoxHelper(QAbstractSlider* slider, QSpinBox* spinBox, QObject* parent)
    : AbstractSliderSpinBoxHelper(parent), m_slider(slider), m_spinBox(spinBox)
{
    connect(slider, &QAbstractSlider::valueChanged, this, &SliderSpinBoxHelper::onSliderChanged);
    connect(spinBox, &QSpinBox::valueChanged, this, &SliderSpinBoxHelper::onSpinChanged);
}

int SliderSpinBoxHelper::sliderToSpin(int sliderPosition) const
{
    return mapInteger(sliderPosition, m_sliderMinimum, m_sliderMaximum, m_spinMinimum, m_spinMaximum);
}

int SliderSpinBoxHelper::spinToSlider(int spinValue) const
{
    return mapInteger(spinValue, m_spinMinimum, m_spinMaximum, m_sliderMinimum, m_sliderMaximum);
}

void SliderSpinBoxHelper::onSliderChanged(int position)
{
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(sliderToSpin(position));
    }
    emit valueChanged(position);
}

void SliderSpinBoxHelper::onSpinChanged(int value)
{
    const int position = spinToSlider(value);
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(position);
        showSliderValue(m_slider);
    }
    emit valueChanged(position);
}

void SliderSpinBoxHelper::setRange(int sliderMinimum, int sliderMaximum, int spinMinimum, int spinMaximum)
{
    if (sliderMinimum == m_sliderMinimum && sliderMaximum == m_sliderMaximum && spinMinimum == m_spinMinimum &&
        spinMaximum == m_spinMaximum)
        return;
    if (sliderMinimum != m_sliderMinimum || sliderMaximum != m_sliderMaximum) {
        m_sliderMinimum = sliderMinimum;
        m_sliderMaximum = sliderMaximum;
        // Not blocked: a value the new range clamps reaches the spin box through the handler.
        m_slider->setRange(sliderMinimum, sliderMaximum);
    }
    m_spinMinimum = spinMinimum;
    m_spinMaximum = spinMaximum;
    const int spinValue = sliderToSpin(m_slider->value());
    const QSignalBlocker blocker(m_spinBox);
    m_spinBox->setRange(spinMinimum, spinMaximum);
    m_spinBox->setValue(spinValue);
}

void SliderSpinBoxHelper::setPageStep(int spinStep)
{
    // A step is a distance: the position it reaches from the minimum, less the slider minimum.
    m_slider->setPageStep(spinToSlider(clampToInt(qint64(m_spinMinimum) + spinStep)) - m_sliderMinimum);
}

void SliderSpinBoxHelper::setValue(int sliderPosition)
{
    showSliderValue(m_slider);
    m_slider->setValue(sliderPosition);
    m_spinBox->setValue(sliderToSpin(m_slider->value()));
}

void SliderSpinBoxHelper::clear()
{
    clearPair(m_slider, m_spinBox);
}

void SliderSpinBoxHelper::setEnabled(bool enabled)
{
    m_slider->setEnabled(enabled);
    m_spinBox->setEnabled(enabled);
}

SliderDoubleSpinBoxHelper::SliderDoubleSpinBoxHelper(QAbstractSlider* slider, QDoubleSpinBox* spinBox,
                                                     QObject* parent)
    : AbstractSliderSpinBoxHelper(parent), m_slider(slider), m_spinBox(spinBox)
{
    connect(slider, &QAbstractSlider::valueChanged, this, &SliderDoubleSpinBoxHelper::onSliderChanged);
    connect(spinBox, &QDoubleSpinBox::valueChanged, this, &SliderDoubleSpinBoxHelper::onSpinChanged);
}

double SliderDoubleSpinBoxHelper::sliderToSpin(int sliderPosition) const
{
    const double sliderSpan = double(m_sliderMaximum) - m_sliderMinimum;
    if (sliderSpan <= 0)
        return m_spinMinimum;
    return (double(sliderPosition) - m_sliderMinimum) * (m_spinMaximum - m_spinMinimum) / sliderSpan + m_spinMinimum;
}

int SliderDoubleSpinBoxHelper::spinToSlider(double spinValue) const
{
    const double spinSpan = m_spinMaximum - m_spinMinimum;
    if (!(spinSpan > 0))
        return m_sliderMinimum;
    const double sliderSpan = double(m_sliderMaximum) - m_sliderMinimum;
    return clampToInt(m_sliderMinimum + std::trunc((spinSpan / 2 + sliderSpan * (spinValue - m_spinMinimum)) / spinSpan));
}

void SliderDoubleSpinBoxHelper::onSliderChanged(int position)
{
    onSpinChanged(sliderToSpin(position));
}

void SliderDoubleSpinBoxHelper::onSpinChanged(double value)
{
    const bool snapping = m_valueStep != 1.0 && m_valueStep > 0 && std::isfinite(m_valueStep);
    // std::round rounds halves away from zero.
    const double used = snapping ? std::round(value / m_valueStep) * m_valueStep : value;
    const int position = spinToSlider(used);
    {
        const QSignalBlocker spinBlocker(m_spinBox);
        const QSignalBlocker sliderBlocker(m_slider);
        m_spinBox->setValue(used);
        m_slider->setValue(position);
        showSliderValue(m_slider);
    }
    emit valueChanged(position);
}

void SliderDoubleSpinBoxHelper::setRange(int sliderMinimum, int sliderMaximum, double spinMinimum,
                                         double spinMaximum)
{
    if (sliderMinimum == m_sliderMinimum && sliderMaximum == m_sliderMaximum && spinMinimum == m_spinMinimum &&
        spinMaximum == m_spinMaximum)
        return;
    if (sliderMinimum != m_sliderMinimum || sliderMaximum != m_sliderMaximum) {
        m_sliderMinimum = sliderMinimum;
        m_sliderMaximum = sliderMaximum;
        m_slider->setRange(sliderMinimum, sliderMaximum);
    }
    m_spinMinimum = spinMinimum;
    m_spinMaximum = spinMaximum;
    const double spinValue = sliderToSpin(m_slider->value());
    const QSignalBlocker blocker(m_spinBox);
    m_spinBox->setRange(spinMinimum, spinMaximum);
    m_spinBox->setValue(spinValue);
}

void SliderDoubleSpinBoxHelper::setSingleStep(double step)
{
    m_spinBox->setSingleStep(step);
    m_slider->setPageStep(spinToSlider(step + m_spinMinimum) - m_sliderMinimum);
}

void SliderDoubleSpinBoxHelper::setValueStep(double step)
{
    if (step == m_valueStep)
        return;
    m_valueStep = step;
    onSpinChanged(sliderToSpin(m_slider->value()));
}

void SliderDoubleSpinBoxHelper::setValue(int sliderPosition)
{
    showSliderValue(m_slider);
    m_slider->setValue(sliderPosition);
    if (!m_spinBox->hasFocus())
        m_spinBox->setValue(sliderToSpin(m_slider->value()));
}

void SliderDoubleSpinBoxHelper::clear()
{
    clearPair(m_slider, m_spinBox);
}

void SliderDoubleSpinBoxHelper::setEnabled(bool enabled)
{
    m_slider->setEnabled(enabled);
    m_spinBox->setEnabled(enabled);
}
