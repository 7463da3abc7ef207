#include "nimbet_widgets/input/LengthSpinBox.h"

#include <QtCore/QSignalBlocker>

#include <cmath>

LengthSpinBox::LengthSpinBox(std::shared_ptr<Nimbet::LengthStrategy> strategy, QWidget* parent)
    : ProxyWidget<NimbetDoubleSpinBox>(parent), m_strategy(std::move(strategy))
{
    if (!m_strategy)
        m_strategy = std::make_shared<Nimbet::DefaultLengthStrategy>();
    NimbetDoubleSpinBox* box = widget();
    box->setOption(NimbetDoubleSpinBox::TrimTrailingZeros, true);
    setFocusProxy(box);
    applyStrategy();
    connect(m_strategy.get(), &Nimbet::LengthStrategy::unitChanged, this, &LengthSpinBox::onUnitChanged);
    connect(box, &QDoubleSpinBox::valueChanged, this, &LengthSpinBox::onInnerValueChanged);
    connect(box, &NimbetDoubleSpinBox::valueStepped, this, &LengthSpinBox::onInnerValueStepped);
}

LengthSpinBox::~LengthSpinBox() = default;

double LengthSpinBox::toDisplay(double millimetres) const
{
    return Nimbet::lengthFromMillimeters(m_strategy->unit(), millimetres);
}

void LengthSpinBox::applyStrategy()
{
    NimbetDoubleSpinBox* box = widget();
    const QSignalBlocker blocker(box);
    const int decimals = m_strategy->decimals();
    // Decimals first: the spin box rounds its range and value to them.
    box->setDecimals(decimals);
    box->setRange(toDisplay(m_minimum), toDisplay(m_maximum));
    box->setSuffix(m_strategy->unitSymbol());
    box->setSingleStep(1.0 / std::pow(10.0, decimals));
}

void LengthSpinBox::setValue(double millimetres)
{
    const QSignalBlocker blocker(this);
    widget()->setValue(toDisplay(millimetres));
    // Stored as given (the inner box reports nothing when its value did not change, and a coarse
    // unit shows the length rounded).
    m_value = std::round(millimetres);
}

void LengthSpinBox::setRange(double minimum, double maximum)
{
    if (minimum == m_minimum && maximum == m_maximum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    const QSignalBlocker blocker(this);
    widget()->setRange(toDisplay(m_minimum), toDisplay(m_maximum));
}

void LengthSpinBox::setMinimum(double minimum)
{
    setRange(minimum, m_maximum);
}

void LengthSpinBox::setMaximum(double maximum)
{
    setRange(m_minimum, maximum);
}

void LengthSpinBox::updateRange()
{
    widget()->setRange(toDisplay(m_minimum), toDisplay(m_maximum));
}

void LengthSpinBox::updateSuffix()
{
    widget()->setSuffix(m_strategy->unitSymbol());
}

void LengthSpinBox::clear()
{
    widget()->clear();
}

void LengthSpinBox::onInnerValueChanged(double value)
{
    m_value = std::round(Nimbet::lengthToMillimeters(m_strategy->unit(), value));
    emit valueChanged(m_value);
}

void LengthSpinBox::onInnerValueStepped(double steps)
{
    double step = 10;
    switch (m_strategy->unit()) {
    case Nimbet::LengthUnit::Feet:
    case Nimbet::LengthUnit::Inches: step = 25.4; break;
    case Nimbet::LengthUnit::Meters: step = 100; break;
    default: break;
    }
    emit valueStepped(steps * step);
}

void LengthSpinBox::onUnitChanged()
{
    const QSignalBlocker blocker(this);
    NimbetDoubleSpinBox* box = widget();
    const bool empty = box->isEmpty();
    // A coarser unit shows the length rounded; the stored length itself must not change.
    const double stored = m_value;
    applyStrategy();
    if (empty)
        box->clear();
    else
        box->setValue(toDisplay(stored));
    m_value = stored;
    updateGeometry();
}
