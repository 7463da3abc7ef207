#pragma once
// Couplers that show one quantity on a slider and on a spin box with different ranges: both
// widgets follow each other through a linear mapping, and every user change is reported as the
// slider position. The couplers own neither widget.

#include <QtCore/QObject>

class QAbstractSlider;
class QDoubleSpinBox;
class QSpinBox;

class AbstractSliderSpinBoxHelper : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Sets the slider position and shows the matching spin value.
    virtual void setValue(int sliderPosition) = 0;
    // Shows no value in both widgets, without a change signal from either.
    virtual void clear() = 0;
    virtual void setEnabled(bool enabled) = 0;

signals:
    void valueChanged(int absoluteValue);
};

// Couples a slider with an integer spin box.
class SliderSpinBoxHelper : public AbstractSliderSpinBoxHelper {
    Q_OBJECT
public:
    SliderSpinBoxHelper(QAbstractSlider* slider, QSpinBox* spinBox, QObject* parent = nullptr);

    void setRange(int sliderMinimum, int sliderMaximum, int spinMinimum, int spinMaximum);
    void setRange(int minimum, int maximum) { setRange(minimum, maximum, minimum, maximum); }
    // The slider's page step, given in spin units.
    void setPageStep(int spinStep);

    void setValue(int sliderPosition) override;
    void clear() override;
    void setEnabled(bool enabled) override;

    int sliderToSpin(int sliderPosition) const;
    int spinToSlider(int spinValue) const;

private:
    void onSliderChanged(int position);
    void onSpinChanged(int value);

    QAbstractSlider* m_slider;
    QSpinBox* m_spinBox;
    int m_sliderMinimum = 0;
    int m_sliderMaximum = 0;
    int m_spinMinimum = 0;
    int m_spinMaximum = 0;
};

// Couples a slider with a real-number spin box, optionally snapping the value to a step.
class SliderDoubleSpinBoxHelper : public AbstractSliderSpinBoxHelper {
    Q_OBJECT
public:
    SliderDoubleSpinBoxHelper(QAbstractSlider* slider, QDoubleSpinBox* spinBox, QObject* parent = nullptr);

    void setRange(int sliderMinimum, int sliderMaximum, double spinMinimum, double spinMaximum);
    // The spin box's single step, and the slider's page step as the position it maps to.
    void setSingleStep(double step);
    // Values snap to multiples of the step; exactly 1.0 (or a step that is not a positive number)
    // means no snapping.
    void setValueStep(double step);

    void setValue(int sliderPosition) override;
    void clear() override;
    void setEnabled(bool enabled) override;

    double sliderToSpin(int sliderPosition) const;
    int spinToSlider(double spinValue) const;

private:
    void onSliderChanged(int position);
    void onSpinChanged(double value);

    QAbstractSlider* m_slider;
    QDoubleSpinBox* m_spinBox;
    int m_sliderMinimum = 0;
    int m_sliderMaximum = 0;
    double m_spinMinimum = 0.0;
    double m_spinMaximum = 0.0;
    double m_valueStep = 1.0;
};
