#include "widgets/RandomGradientStopsWidget.h"

#include "nimbet_widgets/colour/ColourButton.h"
#include "nimbet_widgets/input/SliderSpinBoxHelper.h"
#include "painting/DpiScaled.h"
#include "widgets/ColourPickerWidget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtGui/QIcon>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int SliderMaximum = 2147483647;
constexpr int MinimumStops = 2;
constexpr int MaximumStops = 16;

int sliderPosition(double variance)
{
    return int(std::lround(std::clamp(variance, 0.0, 1.0) * SliderMaximum));
}

} // namespace

GradientStops generateRandomGradientStops(const RandomGradientSettings& settings)
{
    RandomGradientParameters parameters;
    parameters.seed = settings.seed;
    parameters.stopCount = quint32(std::clamp(settings.stopCount, MinimumStops, MaximumStops));
    parameters.positionVariance = settings.positionVariance;
    parameters.baseColour = settings.colour;
    parameters.hueVariance = settings.hueVariance;
    parameters.saturationVariance = settings.saturationVariance;
    parameters.brightnessVariance = settings.brightnessVariance;
    return randomStops(parameters);
}

void Ui::RandomGradientStopsWidget::setupUi(QWidget* form)
{
    gridLayout = new QGridLayout(form);
    int row = 0;
    const auto label = [&](QLabel*& l) {
        l = new QLabel(form);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        gridLayout->addWidget(l, row, 0);
    };
    const auto varianceRow = [&](QLabel*& l, QSlider*& slider, QDoubleSpinBox*& spin, const char* name) {
        label(l);
        auto* line = new QHBoxLayout();
        slider = new QSlider(Qt::Horizontal, form);
        slider->setObjectName(QStringLiteral("%1Slider").arg(QLatin1String(name)));
        spin = new QDoubleSpinBox(form);
        spin->setObjectName(QStringLiteral("%1SpinBox").arg(QLatin1String(name)));
        line->addWidget(slider);
        line->addWidget(spin);
        gridLayout->addLayout(line, row++, 1);
    };

    label(colourLabel);
    auto* colourLine = new QHBoxLayout();
    colourButton = new ColourButton(form);
    colourButton->setObjectName(QStringLiteral("colourButton"));
    randomColourButton = new QToolButton(form);
    randomColourButton->setObjectName(QStringLiteral("randomColourButton"));
    colourLine->addWidget(colourButton);
    colourLine->addWidget(randomColourButton);
    colourLine->addStretch();
    gridLayout->addLayout(colourLine, row++, 1);

    varianceRow(hueVarianceLabel, hueVarianceSlider, hueVarianceSpinBox, "hueVariance");
    varianceRow(saturationVarianceLabel, saturationVarianceSlider, saturationVarianceSpinBox, "saturationVariance");
    varianceRow(brightnessVarianceLabel, brightnessVarianceSlider, brightnessVarianceSpinBox, "brightnessVariance");

    label(stopCountLabel);
    auto* countLine = new QHBoxLayout();
    stopCountEdit = new QSpinBox(form);
    stopCountEdit->setObjectName(QStringLiteral("stopCountEdit"));
    countLine->addWidget(stopCountEdit);
    countLine->addStretch();
    gridLayout->addLayout(countLine, row++, 1);

    varianceRow(positionVarianceLabel, positionVarianceSlider, positionVarianceSpinBox, "positionVariance");

    auto* buttons = new QHBoxLayout();
    resetButton = new QPushButton(form);
    resetButton->setObjectName(QStringLiteral("resetButton"));
    generateButton = new QPushButton(form);
    generateButton->setObjectName(QStringLiteral("generateButton"));
    buttons->addWidget(resetButton);
    buttons->addStretch();
    buttons->addWidget(generateButton);
    gridLayout->addLayout(buttons, row, 0, 1, 2);
    retranslateUi(form);
}

void Ui::RandomGradientStopsWidget::retranslateUi(QWidget*)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("RandomGradientStopsWidget", text); };
    colourLabel->setText(tr("Colour"));
    hueVarianceLabel->setText(tr("Hue variance"));
    saturationVarianceLabel->setText(tr("Saturation variance"));
    brightnessVarianceLabel->setText(tr("Brightness variance"));
    stopCountLabel->setText(tr("Stop count"));
    positionVarianceLabel->setText(tr("Position variance"));
    resetButton->setText(tr("Reset"));
    generateButton->setText(tr("Generate"));
    randomColourButton->setToolTip(tr("Generate random colour"));
}

RandomGradientStopsWidget::RandomGradientStopsWidget(QWidget* parent, const QString& randomDevice)
    : TranslatableWidget(parent)
    , m_ui(form())
    , m_random(randomDevice)
{
    Ui::RandomGradientStopsWidget& ui = *m_ui;
    ui.colourButton->setColour(m_settings.colour);
    ui.randomColourButton->setAutoRaise(true);
    ui.randomColourButton->setIcon(QIcon(QStringLiteral("vlmr:/icons/randomise.svg")));

    const auto couple = [&](QSlider* slider, QDoubleSpinBox* spin) {
        auto helper = std::make_unique<SliderDoubleSpinBoxHelper>(slider, spin);
        helper->setRange(0, SliderMaximum, 0.0, 100.0);
        slider->setMinimumWidth(dpiScaled(200));
        return helper;
    };
    m_hue = couple(ui.hueVarianceSlider, ui.hueVarianceSpinBox);
    m_saturation = couple(ui.saturationVarianceSlider, ui.saturationVarianceSpinBox);
    m_brightness = couple(ui.brightnessVarianceSlider, ui.brightnessVarianceSpinBox);
    m_position = couple(ui.positionVarianceSlider, ui.positionVarianceSpinBox);
    ui.stopCountEdit->setRange(MinimumStops, MaximumStops);
    ui.resetButton->hide();

    updateControls(m_settings);

    const auto connectVariance = [this](SliderDoubleSpinBoxHelper* helper, QDoubleSpinBox* spin,
                                        double RandomGradientSettings::*field, unsigned int code) {
        connect(helper, &AbstractSliderSpinBoxHelper::valueChanged, this,
                [this, field, code](int position) { takeVariance(field, double(position) / SliderMaximum, code); });
        connect(spin, &QDoubleSpinBox::editingFinished, this,
                [this, spin, field, code] { takeVariance(field, spin->value() / 100.0, code); });
    };
    connectVariance(m_hue.get(), ui.hueVarianceSpinBox, &RandomGradientSettings::hueVariance, HueVarianceEdit);
    connectVariance(m_saturation.get(), ui.saturationVarianceSpinBox, &RandomGradientSettings::saturationVariance,
                    SaturationVarianceEdit);
    connectVariance(m_brightness.get(), ui.brightnessVarianceSpinBox, &RandomGradientSettings::brightnessVariance,
                    BrightnessVarianceEdit);
    connectVariance(m_position.get(), ui.positionVarianceSpinBox, &RandomGradientSettings::positionVariance,
                    PositionVarianceEdit);
    connect(ui.stopCountEdit, &QSpinBox::valueChanged, this, &RandomGradientStopsWidget::takeStopCount);
    connect(ui.stopCountEdit, &QSpinBox::editingFinished, this,
            [this] { takeStopCount(m_ui->stopCountEdit->value()); });
    connect(ui.colourButton, &QPushButton::clicked, this, &RandomGradientStopsWidget::editColour);
    connect(ui.randomColourButton, &QToolButton::clicked, this, [this] { setColour(randomColour()); });
    connect(ui.resetButton, &QPushButton::clicked, this, &RandomGradientStopsWidget::reset);
    connect(ui.generateButton, &QPushButton::clicked, this, &RandomGradientStopsWidget::generate);
}

RandomGradientStopsWidget::~RandomGradientStopsWidget() = default;

void RandomGradientStopsWidget::updateControls(const RandomGradientSettings& settings)
{
    Ui::RandomGradientStopsWidget& ui = *m_ui;
    const auto setVariance = [](SliderDoubleSpinBoxHelper* helper, QSlider* slider, QDoubleSpinBox* spin, double v) {
        const QSignalBlocker blockHelper(helper);
        const QSignalBlocker blockSlider(slider);
        const QSignalBlocker blockSpin(spin);
        helper->setValue(sliderPosition(v));
    };
    setVariance(m_hue.get(), ui.hueVarianceSlider, ui.hueVarianceSpinBox, settings.hueVariance);
    setVariance(m_saturation.get(), ui.saturationVarianceSlider, ui.saturationVarianceSpinBox,
                settings.saturationVariance);
    setVariance(m_brightness.get(), ui.brightnessVarianceSlider, ui.brightnessVarianceSpinBox,
                settings.brightnessVariance);
    setVariance(m_position.get(), ui.positionVarianceSlider, ui.positionVarianceSpinBox, settings.positionVariance);
    {
        const QSignalBlocker block(ui.stopCountEdit);
        ui.stopCountEdit->setValue(settings.stopCount);
    }
    const QSignalBlocker block(ui.colourButton);
    ui.colourButton->setColour(settings.colour);
}

void RandomGradientStopsWidget::emitGradient(unsigned int field)
{
    emit gradientCreated(generateRandomGradientStops(m_settings), field);
}

void RandomGradientStopsWidget::takeVariance(double RandomGradientSettings::*field, double value, unsigned int code)
{
    value = std::clamp(value, 0.0, 1.0);
    if (m_settings.*field == value)
        return;
    m_settings.*field = value;
    emitGradient(code);
}

void RandomGradientStopsWidget::takeStopCount(int count)
{
    if (m_settings.stopCount == count)
        return;
    m_settings.stopCount = count;
    emitGradient(StopCountEdit);
}

void RandomGradientStopsWidget::editColour()
{
    ColourPickerWidget::show(m_ui->colourButton, Qt::BottomEdge, [this](const RGBData& c) { setColour(c); }, {}, false,
                             false, this);
}

void RandomGradientStopsWidget::setColour(const RGBData& colour)
{
    if (colour == m_settings.colour)
        return;
    m_settings.colour = colour;
    {
        const QSignalBlocker block(m_ui->colourButton);
        m_ui->colourButton->setColour(colour);
    }
    emitGradient(ColourEdit);
}

RGBData RandomGradientStopsWidget::randomColour()
{
    const quint32 bits = m_random.generate32();
    return RGBData(quint8(bits >> 16), quint8(bits >> 8), quint8(bits), 255, RGBData::CompleteColour);
}

void RandomGradientStopsWidget::generate()
{
    qint32 seed = qint32(m_random.generate32());
    if (seed == 0)
        seed = 1;
    if (seed == m_settings.seed)
        return;
    m_settings.seed = seed;
    emitGradient(NewSeed);
}

void RandomGradientStopsWidget::generateRandomGradient()
{
    m_settings.colour = randomColour();
    {
        const QSignalBlocker block(m_ui->colourButton);
        m_ui->colourButton->setColour(m_settings.colour);
    }
    generate();
}

void RandomGradientStopsWidget::reset()
{
    m_settings.hueVariance = 0.2;
    m_settings.saturationVariance = 0.4;
    m_settings.brightnessVariance = 0.0;
    m_settings.stopCount = 4;
    m_settings.positionVariance = 0.5;
    updateControls(m_settings);
    emitGradient(NewSeed);
}
