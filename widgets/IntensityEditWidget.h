#pragma once
// Level editors that show their level either in raw levels or in percent, following the
// "intensity unit" preference (1 percent, anything else levels) in every open editor at once:
// - IntensityEditWidget: a spin box and an intensity slider for a 16-bit level with an adjustable
//   maximum (255 by default);
// - DirectParameterWidget: one emitter's 8-bit level of a direct colour, with the emitter's name
//   and a slider tinted in its colour.

#include "model/Gradient.h"

#include <QtWidgets/QWidget>

class ColourSlider;
class Preferences;
class QLabel;
class QSpinBox;

class IntensityEditWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultMaximum = 255;
    static constexpr int UnitPercent = 1;

    // The preferences default to the application's (applicationPreferences()).
    explicit IntensityEditWidget(QWidget* parent = nullptr, Preferences* preferences = nullptr);
    ~IntensityEditWidget() override;

    quint16 value() const { return m_value; }
    int maximum() const { return m_maximum; }
    int unit() const { return m_unit; }
    QSpinBox* spinBox() const { return m_spinBox; }
    ColourSlider* slider() const { return m_slider; }

    // Shows the value without emitting; a value above the maximum shows no value at all.
    void setValue(quint16 value);
    // 0 to 65535. The shown number is then taken as if typed, which may emit valueChanged.
    void setMaximum(int maximum);
    // The slider shows the gradient instead of the intensity ramp.
    void setGradient(const Gradient::Stops& stops);
    // before, spin box, slider, after; returns after, or the slider when after is null.
    QWidget* chainTabOrder(QWidget* before, QWidget* after);

signals:
    void sliderPressed();
    void sliderReleased();
    void valueChanged(quint16 value);
    void editingFinished();

private:
    void onSliderMoved(float level);
    void onSpinBoxChanged(int number);
    void setUnit(int unit);
    // number / range, 0 for an empty range.
    static float fraction(int number, int range);

    Preferences* m_preferences;
    QSpinBox* m_spinBox;
    ColourSlider* m_slider;
    quint16 m_value = 0;
    int m_unit = 0;
    int m_maximum = DefaultMaximum;
};

class DirectParameterWidget : public QWidget {
    Q_OBJECT
public:
    explicit DirectParameterWidget(QWidget* parent = nullptr, Preferences* preferences = nullptr);
    ~DirectParameterWidget() override;

    QString name() const { return m_name; }
    quint8 level() const { return m_level; }
    int unit() const { return m_unit; }
    QLabel* label() const { return m_label; }
    QSpinBox* spinBox() const { return m_spinBox; }
    ColourSlider* slider() const { return m_slider; }

    // Shows the name and tints the slider in the emitter's colour (white for unknown emitters).
    void setName(const QString& name);
    // Shows the level without emitting.
    void setLevel(quint8 level);
    // A level with its multi-selection state: 2 all selected objects share it, else no common value.
    void setValue(quint8 level, int state);
    // No value shown; the level reads 0.
    void clear();

signals:
    void levelChanged();

private:
    void onSliderMoved(float level);
    void onSpinBoxChanged(int number);
    void setUnit(int unit);

    Preferences* m_preferences;
    QLabel* m_label;
    ColourSlider* m_slider;
    QSpinBox* m_spinBox;
    QString m_name;
    quint8 m_level = 0;
    int m_unit = 0;
};
