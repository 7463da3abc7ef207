#pragma once
// The form behind the gradient tools' "Random..." popover: the settings of the random gradient
// generator (base colour, hue, saturation, brightness and position variance, stop count) and its
// seed. The gradient is a pure function of the settings, so moving a slider reshapes one random
// gradient; only Generate (or generateRandomGradient) draws a new seed.
//
// Edit codes of gradientCreated: 0x100001 base colour, 0x100002 hue variance, 0x100004
// saturation variance, 0x100008 brightness variance, 0x100010 position variance, 0x100020 stop
// count, 0x180000 new seed or reset.

#include "model/GradientStops.h"
#include "nimbet_core/SystemRandom.h"
#include "nimbet_widgets/TranslatableWidget.h"

#include <memory>

class ColourButton;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QSlider;
class QSpinBox;
class QToolButton;
class QPushButton;
class SliderDoubleSpinBoxHelper;

struct RandomGradientSettings {
    qint32 seed = 1;
    RGBData colour{255, 0, 0, 255, RGBData::CompleteColour};
    double hueVariance = 0.2;
    double saturationVariance = 0.4;
    double brightnessVariance = 0.0;
    int stopCount = 4;
    double positionVariance = 0.5;

    friend bool operator==(const RandomGradientSettings&, const RandomGradientSettings&) = default;
};

// The stops the settings give.
GradientStops generateRandomGradientStops(const RandomGradientSettings& settings);

namespace Ui {
// The form, built in code.
class RandomGradientStopsWidget {
public:
    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);

    QGridLayout* gridLayout = nullptr;
    QLabel* colourLabel = nullptr;
    ColourButton* colourButton = nullptr;
    QToolButton* randomColourButton = nullptr;
    QLabel* hueVarianceLabel = nullptr;
    QSlider* hueVarianceSlider = nullptr;
    QDoubleSpinBox* hueVarianceSpinBox = nullptr;
    QLabel* saturationVarianceLabel = nullptr;
    QSlider* saturationVarianceSlider = nullptr;
    QDoubleSpinBox* saturationVarianceSpinBox = nullptr;
    QLabel* brightnessVarianceLabel = nullptr;
    QSlider* brightnessVarianceSlider = nullptr;
    QDoubleSpinBox* brightnessVarianceSpinBox = nullptr;
    QLabel* stopCountLabel = nullptr;
    QSpinBox* stopCountEdit = nullptr;
    QLabel* positionVarianceLabel = nullptr;
    QSlider* positionVarianceSlider = nullptr;
    QDoubleSpinBox* positionVarianceSpinBox = nullptr;
    QPushButton* resetButton = nullptr;
    QPushButton* generateButton = nullptr;
};
} // namespace Ui

class RandomGradientStopsWidget : public TranslatableWidget<QWidget, Ui::RandomGradientStopsWidget> {
    Q_OBJECT
public:
    static constexpr unsigned int ColourEdit = 0x100001;
    static constexpr unsigned int HueVarianceEdit = 0x100002;
    static constexpr unsigned int SaturationVarianceEdit = 0x100004;
    static constexpr unsigned int BrightnessVarianceEdit = 0x100008;
    static constexpr unsigned int PositionVarianceEdit = 0x100010;
    static constexpr unsigned int StopCountEdit = 0x100020;
    static constexpr unsigned int NewSeed = 0x180000;

    // randomDevice: the source of new seeds and colours (the system's random device by default).
    explicit RandomGradientStopsWidget(QWidget* parent = nullptr,
                                       const QString& randomDevice = SystemRandomDevice::defaultPath());
    ~RandomGradientStopsWidget() override;

    const RandomGradientSettings& settings() const { return m_settings; }
    // The form's controls.
    const Ui::RandomGradientStopsWidget& controls() const { return *m_ui; }

    // Opens the shared colour picker on the colour button; every colour picked regenerates.
    void editColour();
    // A colour differing in any byte is stored, shown and regenerates (0x100001).
    void setColour(const RGBData& colour);
    // Shows the settings, every control's signals blocked.
    void updateControls(const RandomGradientSettings& settings);
    // A random opaque colour from 24 random bits.
    RGBData randomColour();

public slots:
    // A new random colour (shown, not reported alone), then a new seed as Generate.
    void generateRandomGradient();

signals:
    void gradientCreated(const GradientStops& gradientStops, unsigned int field = unsigned(-1));

private:
    void generate();
    void reset();
    void emitGradient(unsigned int field);
    // Stores the variance and regenerates when it differs from the stored one.
    void takeVariance(double RandomGradientSettings::*field, double value, unsigned int code);
    void takeStopCount(int count);

    Ui::RandomGradientStopsWidget* m_ui;
    SystemRandomDevice m_random;
    RandomGradientSettings m_settings;
    std::unique_ptr<SliderDoubleSpinBoxHelper> m_hue;
    std::unique_ptr<SliderDoubleSpinBoxHelper> m_saturation;
    std::unique_ptr<SliderDoubleSpinBoxHelper> m_brightness;
    std::unique_ptr<SliderDoubleSpinBoxHelper> m_position;
};
