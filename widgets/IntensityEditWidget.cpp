#include "widgets/IntensityEditWidget.h"

#include "appengine/BrevixPreferences.h"
#include "model/fixtures/HueComponents.h"
#include "nimbet_widgets/colour/ColourSlider.h"
#include "widgets/ApplicationPreferences.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint32 UnitId = BrevixPreferences::IntensityUnit;

int unitFrom(const QVariant& value)
{
    return value.toInt() == IntensityEditWidget::UnitPercent ? IntensityEditWidget::UnitPercent : 0;
}

// Slider levels arrive as 0-1 floats; anything outside (or not a number) is held to the range.
double clampedLevel(float level)
{
    return std::isnan(level) ? 0.0 : std::clamp(double(level), 0.0, 1.0);
}

} // namespace

// ---- IntensityEditWidget ----------------------------------------------------------------------

IntensityEditWidget::IntensityEditWidget(QWidget* parent, Preferences* preferences)
    : QWidget(parent), m_preferences(preferences ? preferences : applicationPreferences()),
      m_spinBox(new QSpinBox(this)), m_slider(new ColourSlider(ColourSlider::Intensity, Qt::Horizontal, this))
{
    m_spinBox->setObjectName(QStringLiteral("intensitySpinBox"));
    m_spinBox->setRange(0, m_maximum);
    m_slider->setObjectName(QStringLiteral("intensitySlider"));
    m_slider->setColour(Qt::white);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spinBox);
    layout->addWidget(m_slider);
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(m_spinBox);

    connect(m_slider, qOverload<float>(&ColourSlider::levelChanged), this, &IntensityEditWidget::onSliderMoved);
    connect(m_spinBox, &QSpinBox::valueChanged, this, &IntensityEditWidget::onSpinBoxChanged);
    connect(m_spinBox, &QSpinBox::editingFinished, this, &IntensityEditWidget::editingFinished);
    connect(m_slider, &ColourSlider::pressed, this, &IntensityEditWidget::sliderPressed);
    connect(m_slider, &ColourSlider::released, this, &IntensityEditWidget::sliderReleased);

    setUnit(unitFrom(m_preferences->value(UnitId)));
    connect(m_preferences, &Preferences::valueChanged, this, [this](quint32 id, const QVariant& value) {
        if (id == UnitId)
            setUnit(unitFrom(value));
    });
}

IntensityEditWidget::~IntensityEditWidget() = default;

float IntensityEditWidget::fraction(int number, int range)
{
    return range > 0 ? float(number) / float(range) : 0.0f;
}

void IntensityEditWidget::onSliderMoved(float level)
{
    const double x = clampedLevel(level);
    int shown = 0;
    int value = 0;
    if (m_unit == UnitPercent) {
        shown = int(x * 100.0);
        value = (shown * m_maximum + 50) / 100;
    } else {
        shown = value = int(double(m_maximum) * x);
    }
    if (value == m_value)
        return;
    m_value = quint16(value);
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(shown);
    }
    emit valueChanged(m_value);
}

void IntensityEditWidget::onSpinBoxChanged(int number)
{
    const int value = m_unit == UnitPercent ? (number * m_maximum + 50) / 100 : number;
    if (value == m_value)
        return;
    m_value = quint16(std::clamp(value, 0, 0xFFFF));
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setLevel(m_unit == UnitPercent ? fraction(number, 100) : fraction(number, m_maximum));
    }
    emit valueChanged(m_value);
}

void IntensityEditWidget::setValue(quint16 value)
{
    if (value == m_value)
        return;
    m_value = value;
    const QSignalBlocker spinBlocker(m_spinBox);
    const QSignalBlocker sliderBlocker(m_slider);
    if (int(value) > m_maximum) {
        m_spinBox->setValue(0);
        m_spinBox->clear();
        m_slider->clearLevel();
        return;
    }
    // A maximum of 0 only holds the value 0, shown as 0.
    const int shown = m_unit == UnitPercent && m_maximum > 0 ? (m_maximum / 2 + int(value) * 100) / m_maximum
                                                             : int(value);
    m_spinBox->setValue(shown);
    m_slider->setLevel(fraction(value, m_maximum));
}

void IntensityEditWidget::setMaximum(int maximum)
{
    maximum = std::clamp(maximum, 0, 0xFFFF);
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    if (m_unit != UnitPercent) {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setRange(0, maximum);
    }
    onSpinBoxChanged(m_spinBox->value());
}

void IntensityEditWidget::setGradient(const Gradient::Stops& stops)
{
    m_slider->setComponent(ColourSlider::Temperature);
    m_slider->setGradientStops(toGradientStops(stops));
    m_slider->setObjectName(QStringLiteral("gradientSlider"));
}

QWidget* IntensityEditWidget::chainTabOrder(QWidget* before, QWidget* after)
{
    if (before)
        QWidget::setTabOrder(before, m_spinBox);
    QWidget::setTabOrder(m_spinBox, m_slider);
    if (after)
        QWidget::setTabOrder(m_slider, after);
    return after ? after : m_slider;
}

void IntensityEditWidget::setUnit(int unit)
{
    if (unit == m_unit)
        return;
    m_unit = unit;
    const QSignalBlocker spinBlocker(m_spinBox);
    const QSignalBlocker sliderBlocker(m_slider);
    const int number = m_spinBox->value();
    int converted = 0;
    if (unit == UnitPercent) {
        converted = m_maximum > 0 ? number * 100 / m_maximum : 0;
        m_spinBox->setRange(0, 100);
        m_spinBox->setSuffix(QStringLiteral("%"));
    } else {
        converted = (number * m_maximum + 50) / 100;
        m_spinBox->setRange(0, m_maximum);
        m_spinBox->setSuffix(QString());
    }
    m_spinBox->setValue(converted);
    m_slider->setLevel(unit == UnitPercent ? fraction(converted, 100) : fraction(converted, m_maximum));
}

// ---- DirectParameterWidget --------------------------------------------------------------------

DirectParameterWidget::DirectParameterWidget(QWidget* parent, Preferences* preferences)
    : QWidget(parent), m_preferences(preferences ? preferences : applicationPreferences()), m_label(new QLabel(this)),
      m_slider(new ColourSlider(ColourSlider::Intensity, Qt::Horizontal, this)), m_spinBox(new QSpinBox(this))
{
    m_slider->setObjectName(QStringLiteral("hueTableParameterSlider"));
    m_slider->setColour(Qt::white);
    m_spinBox->setObjectName(QStringLiteral("hueTableParameterSpinBox"));
    m_spinBox->setRange(0, 255);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label, 0, 0, 1, 2);
    layout->addWidget(m_slider, 1, 0);
    layout->addWidget(m_spinBox, 1, 1);

    connect(m_slider, qOverload<float>(&ColourSlider::levelChanged), this, &DirectParameterWidget::onSliderMoved);
    connect(m_spinBox, &QSpinBox::valueChanged, this, &DirectParameterWidget::onSpinBoxChanged);

    setUnit(unitFrom(m_preferences->value(UnitId)));
    connect(m_preferences, &Preferences::valueChanged, this, [this](quint32 id, const QVariant& value) {
        if (id == UnitId)
            setUnit(unitFrom(value));
    });
}

DirectParameterWidget::~DirectParameterWidget() = default;

void DirectParameterWidget::setName(const QString& name)
{
    m_name = name;
    m_label->setText(name);
    const std::optional<HueComponent> component = findHueComponent(name);
    m_slider->setColour(component ? hueComponentColour(*component) : QColor(Qt::white));
}

void DirectParameterWidget::onSliderMoved(float level)
{
    m_level = quint8(int(clampedLevel(level) * 255.0));
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(m_unit == IntensityEditWidget::UnitPercent ? (m_level * 100 + 127) / 255 : m_level);
    }
    emit levelChanged();
}

void DirectParameterWidget::onSpinBoxChanged(int number)
{
    const int level = m_unit == IntensityEditWidget::UnitPercent ? (number * 255 + 50) / 100 : number;
    m_level = quint8(std::clamp(level, 0, 255));
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setLevel(float(m_level) / 255.0f);
    }
    emit levelChanged();
}

void DirectParameterWidget::setLevel(quint8 level)
{
    m_level = level;
    const QSignalBlocker spinBlocker(m_spinBox);
    const QSignalBlocker sliderBlocker(m_slider);
    m_spinBox->setValue(m_unit == IntensityEditWidget::UnitPercent ? (level * 100 + 127) / 255 : level);
    m_slider->setLevel(float(level) / 255.0f);
}

void DirectParameterWidget::setValue(quint8 level, int state)
{
    if (state == 2)
        setLevel(level);
    else
        clear();
}

void DirectParameterWidget::clear()
{
    m_level = 0;
    const QSignalBlocker spinBlocker(m_spinBox);
    const QSignalBlocker sliderBlocker(m_slider);
    m_spinBox->setValue(0);
    m_spinBox->clear();
    m_slider->setLevel(0.0f);
    m_slider->clearLevel();
}

void DirectParameterWidget::setUnit(int unit)
{
    if (unit == m_unit)
        return;
    m_unit = unit;
    const QSignalBlocker blocker(m_spinBox);
    const int number = m_spinBox->value();
    if (unit == IntensityEditWidget::UnitPercent) {
        m_spinBox->setRange(0, 100);
        m_spinBox->setValue(number * 100 / 255);
        m_spinBox->setSuffix(QStringLiteral("%"));
    } else {
        m_spinBox->setRange(0, 255);
        m_spinBox->setValue((number * 255 + 50) / 100);
        m_spinBox->setSuffix(QString());
    }
}
