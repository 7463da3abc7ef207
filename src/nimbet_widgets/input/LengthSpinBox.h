#pragma once
// A length field: the program keeps lengths in whole millimetres, the user sees and types them in
// the display unit of a shared length strategy. Every length field sharing a strategy switches its
// range, suffix, decimals and shown value when the strategy's unit changes.

#include "nimbet_core/LengthUnit.h"
#include "nimbet_widgets/input/NimbetDoubleSpinBox.h"
#include "nimbet_widgets/input/ProxyWidget.h"

#include <memory>

class LengthSpinBox : public ProxyWidget<NimbetDoubleSpinBox> {
    Q_OBJECT
public:
    explicit LengthSpinBox(std::shared_ptr<Nimbet::LengthStrategy> strategy, QWidget* parent = nullptr);
    ~LengthSpinBox() override;

    const std::shared_ptr<Nimbet::LengthStrategy>& strategy() const { return m_strategy; }
    NimbetDoubleSpinBox* spinBox() const { return widget(); }

    // Millimetres, always a whole number.
    double value() const { return m_value; }
    void setValue(double millimetres);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    void setRange(double minimum, double maximum);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void updateRange();
    void updateSuffix();
    // Empties the field (no value shown); the stored value stays.
    void clear();

signals:
    void valueChanged(double millimetres);
    void valueStepped(double millimetres);

private:
    void applyStrategy();
    void onInnerValueChanged(double value);
    void onInnerValueStepped(double steps);
    void onUnitChanged();
    double toDisplay(double millimetres) const;

    std::shared_ptr<Nimbet::LengthStrategy> m_strategy;
    double m_minimum = 0;
    double m_maximum = 1000;
    double m_value = 0;
};
