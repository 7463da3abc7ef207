#include "browser/BrowserScrollTracker.h"

#include <QtWidgets/QAbstractSlider>

void BrowserScrollTracker::addSlider(QAbstractSlider* slider)
{
    if (!slider || holds(slider))
        return;
    m_sliders.insert(slider);
    slider->setValue(m_value);
    connect(slider, &QAbstractSlider::valueChanged, this, &BrowserScrollTracker::onSliderValue);
    connect(this, &BrowserScrollTracker::valueChanged, slider, &QAbstractSlider::setValue);
    connect(slider, &QObject::destroyed, this, [this, slider] { m_sliders.erase(slider); });
}

void BrowserScrollTracker::removeSlider(QAbstractSlider* slider)
{
    if (!holds(slider))
        return;
    m_sliders.erase(slider);
    disconnect(slider, nullptr, this, nullptr);
    disconnect(this, nullptr, slider, nullptr);
}

void BrowserScrollTracker::setSingleStep(int step)
{
    for (QAbstractSlider* slider : m_sliders)
        slider->setSingleStep(step);
}

void BrowserScrollTracker::setPageStep(int step)
{
    for (QAbstractSlider* slider : m_sliders)
        slider->setPageStep(step);
}

void BrowserScrollTracker::setRange(int minimum, int maximum)
{
    for (QAbstractSlider* slider : m_sliders) {
        slider->setRange(minimum, maximum);
        slider->setValue(m_value);
    }
}

void BrowserScrollTracker::onSliderValue(int value)
{
    // An equal value is the echo of our own emission: it ends here.
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(value);
}
