#include "nimbet_widgets/colour/ColourPicker.h"

#include "nimbet_widgets/colour/ColourIcons.h"
#include "nimbet_widgets/colour/ColourPalette.h"
#include "nimbet_widgets/colour/ColourPaletteLibraryWidget.h"
#include "nimbet_widgets/colour/HSPicker.h"
#include "nimbet_core/HsiColour.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPropertyAnimation>
#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

constexpr float NoValue = std::numeric_limits<float>::infinity();

int spinValue(float level)
{
    return int(level * 255.0f + 0.5f);
}

int hueSpinValue(float level)
{
    return int(level * 360.0f + 0.5f) % 360;
}

// Restores a widget's signal blocking as it was.
struct BlockSignals {
    explicit BlockSignals(QObject* o)
        : object(o)
        , previous(o->blockSignals(true))
    {
    }
    ~BlockSignals() { object->blockSignals(previous); }
    QObject* object;
    bool previous;
};

} // namespace

// ColourSpinBox

ColourSpinBox::ColourSpinBox(ColourSlider::Component component, QWidget* parent)
    : QSpinBox(parent)
    , m_component(component)
{
    if (component == ColourSlider::Hue) {
        setRange(0, 359);
        setWrapping(true);
    } else {
        setRange(0, 255);
    }
    setKeyboardTracking(false);
    connect(this, &QAbstractSpinBox::editingFinished, this, &ColourSpinBox::emitColour);
}

void ColourSpinBox::showValue(int value)
{
    BlockSignals block(this);
    setValue(value);
    m_lastValue = value;
}

void ColourSpinBox::stepBy(int steps)
{
    QSpinBox::stepBy(steps);
    if (steps != 0)
        emitColour();
}

void ColourSpinBox::clear()
{
    QSpinBox::clear();
    m_lastValue = -1;
}

void ColourSpinBox::emitColour()
{
    if (m_lastValue == -1 && lineEdit()->text().isEmpty())
        return;
    if (value() == m_lastValue)
        return;
    m_lastValue = value();
    emit colourChanged(m_component, m_lastValue);
}

// ColourLabel

ColourLabel::ColourLabel(QWidget* parent)
    : ColourLabel(RGBData(), parent)
{
}

ColourLabel::ColourLabel(const RGBData& colour, QWidget* parent)
    : QFrame(parent)
    , m_colour(colour)
{
    RGBData::registerMetaTypes();
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

void ColourLabel::setColour(const RGBData& colour)
{
    m_colour = colour;
    update();
}

void ColourLabel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int f = frameWidth();
    const QRect inner = rect().adjusted(f, f, -f, -f);
    if (!m_colour.isComplete()) {
        painter.fillRect(inner, m_checker);
        return;
    }
    if (m_colour.alpha != 255)
        painter.fillRect(inner, m_checker);
    painter.fillRect(inner, m_colour.toColor());
}

void ColourLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()) && m_colour.isComplete())
        emit clicked(m_colour);
}

// ColourPicker

ColourPicker::ColourPicker(QWidget* parent)
    : QWidget(parent)
{
    RGBData::registerMetaTypes();
    ensureNimbetIcons();
    m_levels.fill(NoValue);

    ColourPaletteModel* palettes = ColourPaletteModel::instance();
    m_palettesAvailable = palettes->rowCount() > 0;
    connect(palettes, &QAbstractItemModel::rowsInserted, this, &ColourPicker::updatePaletteAvailability);
    connect(palettes, &QAbstractItemModel::rowsRemoved, this, &ColourPicker::updatePaletteAvailability);
    connect(palettes, &QAbstractItemModel::modelReset, this, &ColourPicker::updatePaletteAvailability);

    static const ColourSlider::Component components[RowCount] = {
        ColourSlider::Red,       ColourSlider::Green,     ColourSlider::Blue,        ColourSlider::Hue,
        ColourSlider::Saturation, ColourSlider::Intensity, ColourSlider::Temperature, ColourSlider::Alpha};
    static const char* const names[RowCount] = {"red",       "green",     "blue",        "hue",
                                                "saturation", "intensity", "temperature", "alpha"};
    for (int row = 0; row < RowCount; ++row) {
        auto* label = new QLabel(ColourSlider::componentLabel(components[row]), this);
        label->setAlignment(Qt::AlignCenter);
        m_labels[row] = label;
        auto* slider = new ColourSlider(components[row], Qt::Horizontal, this);
        slider->setObjectName(row == TemperatureRow ? QStringLiteral("temperatureslider")
                                                    : QString::fromLatin1(names[row]) + QStringLiteral("Slider"));
        connect(slider, qOverload<ColourSlider::Component, float>(&ColourSlider::levelChanged), this,
                &ColourPicker::handleLevelChange);
        m_sliders[row] = slider;
        auto* spinBox = new ColourSpinBox(components[row], this);
        spinBox->setObjectName(QString::fromLatin1(names[row]) + QStringLiteral("SpinBox"));
        connect(spinBox, &ColourSpinBox::colourChanged, this, &ColourPicker::handleSpinBox);
        m_spinBoxes[row] = spinBox;
    }
    m_sliders[TemperatureRow]->setGradientStops(ColourSlider::temperatureStops());

    m_hsPicker = new HSPicker(this);
    m_hsPicker->setObjectName(QStringLiteral("hsPicker"));
    connect(m_hsPicker, &HSPicker::colourSelectInProgress, this, &ColourPicker::handleColourPicker);
    m_overlay = new MultipleHSOverlay(this);
    m_hsPicker->addOverlay(m_overlay);
    const auto vertical = [this](ColourSlider::Component component, const char* name) {
        auto* slider = new ColourSlider(component, Qt::Vertical, this);
        slider->setObjectName(QString::fromLatin1(name));
        connect(slider, qOverload<ColourSlider::Component, float>(&ColourSlider::levelChanged), this,
                &ColourPicker::handleLevelChange);
        return slider;
    };
    m_intensityVertical = vertical(ColourSlider::Intensity, "intensityVerticalSlider");
    m_temperatureVertical = vertical(ColourSlider::Temperature, "temperatureVerticalSlider");
    m_temperatureVertical->setGradientStops(ColourSlider::temperatureStops());
    m_alphaVertical = vertical(ColourSlider::Alpha, "alphaVerticalSlider");

    for (QWidget* w : {static_cast<QWidget*>(m_labels[AlphaRow]), static_cast<QWidget*>(m_sliders[AlphaRow]),
                       static_cast<QWidget*>(m_alphaVertical), static_cast<QWidget*>(m_spinBoxes[AlphaRow]),
                       static_cast<QWidget*>(m_labels[TemperatureRow]),
                       static_cast<QWidget*>(m_sliders[TemperatureRow]),
                       static_cast<QWidget*>(m_temperatureVertical),
                       static_cast<QWidget*>(m_spinBoxes[TemperatureRow])})
        w->hide();

    m_library = new ColourPaletteLibraryWidget(this);
    connect(m_library, &ColourPaletteLibraryWidget::colourSelected, this, &ColourPicker::handlePalette);

    m_modeGroup = new QActionGroup(this);
    m_modeGroup->setExclusive(true);
    const auto modeAction = [this](const QString& text, const char* icon, int data, const char* name) {
        auto* action = new QAction(QIcon(QStringLiteral("nimbet:/nimbet_widgets/icons/colour_picker/") + QLatin1String(icon)),
                                   text, this);
        action->setCheckable(true);
        action->setData(data);
        action->setObjectName(QString::fromLatin1(name));
        m_modeGroup->addAction(action);
        return action;
    };
    m_hsiAction = modeAction(tr("HSI"), "hs_picker.svg", HsiMode, "hsAction");
    m_rgbAction = modeAction(tr("RGB"), "rgb_sliders.svg", RgbMode, "rgbAction");
    m_cmyAction = modeAction(tr("CMY"), "cmy_sliders.svg", CmyMode, "cmyAction");
    m_paletteAction = modeAction(tr("Palette"), "palettes.svg", PaletteMode, "paletteAction");
    connect(m_modeGroup, &QActionGroup::triggered, this, &ColourPicker::onModeActionTriggered);

    m_pickerButton = new QToolButton(this);
    m_pickerButton->setObjectName(QStringLiteral("pickerButton"));
    m_pickerButton->setDefaultAction(m_hsiAction);
    m_slidersButton = new QToolButton(this);
    m_slidersButton->setObjectName(QStringLiteral("slidersButton"));
    m_slidersButton->setDefaultAction(m_colourModel == ColourModel::Rgb ? m_rgbAction : m_cmyAction);
    auto* slidersMenu = new QMenu(m_slidersButton);
    slidersMenu->addAction(m_rgbAction);
    slidersMenu->addAction(m_cmyAction);
    m_slidersButton->setMenu(slidersMenu);
    m_slidersButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_palettesButton = new QToolButton(this);
    m_palettesButton->setObjectName(QStringLiteral("palettesButton"));
    m_palettesButton->setDefaultAction(m_paletteAction);
    m_palettesButton->setVisible(m_palettesAvailable);

    m_saveAction = new QAction(tr("Save"), this);
    m_saveAction->setToolTip(tr("Save to palette"));
    m_saveAction->setEnabled(false);
    connect(m_saveAction, &QAction::triggered, this, &ColourPicker::saveColourToPalette);
    m_saveButton = new QToolButton(this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setDefaultAction(m_saveAction);
    m_saveButton->setVisible(m_palettesAvailable);
    m_editAction = new QAction(tr("Edit"), this);
    m_editAction->setToolTip(tr("Edit palette"));
    m_editAction->setCheckable(true);
    connect(m_editAction, &QAction::toggled, this, &ColourPicker::setPaletteEditEnabled);
    m_editButton = new QToolButton(this);
    m_editButton->setObjectName(QStringLiteral("editButton"));
    m_editButton->setDefaultAction(m_editAction);
    m_editButton->setVisible(m_palettesAvailable);

    m_colourLabel = new ColourLabel(this);
    m_colourLabel->setObjectName(QStringLiteral("colourLabel"));
    m_colourLabel->setFixedSize(40, 40);

    m_stack = new QStackedWidget(this);
    m_slidersPage = new QWidget();
    auto* grid = new QGridLayout(m_slidersPage);
    grid->setContentsMargins(0, 0, 0, 0);
    static const int gridRows[RowCount] = {0, 1, 2, 4, 5, 6, 8, 9};
    for (int row = 0; row < RowCount; ++row) {
        grid->addWidget(m_labels[row], gridRows[row], 0);
        grid->addWidget(m_sliders[row], gridRows[row], 1);
        grid->addWidget(m_spinBoxes[row], gridRows[row], 2);
    }
    grid->setRowStretch(10, 1);
    grid->addWidget(m_hsPicker, 0, 3, 11, 1);
    grid->addWidget(m_intensityVertical, 0, 4, 11, 1);
    grid->addWidget(m_temperatureVertical, 0, 5, 11, 1);
    grid->addWidget(m_alphaVertical, 0, 6, 11, 1);
    m_stack->addWidget(m_slidersPage);
    m_stack->addWidget(m_library);

    auto* side = new QVBoxLayout();
    side->setSpacing(4);
    side->addWidget(m_pickerButton);
    side->addWidget(m_slidersButton);
    side->addWidget(m_palettesButton);
    side->addStretch(1);
    side->addWidget(m_saveButton);
    side->addWidget(m_editButton);
    side->addWidget(m_colourLabel);
    auto* main = new QHBoxLayout(this);
    main->setSpacing(4);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(m_stack, 1);
    main->addLayout(side);

    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);

    setColour(RGBData(0, 0, 0, 255, RGBData::CompleteColour));
    m_hsiAction->trigger();
}

ColourPicker::~ColourPicker()
{
    // The palette registry outlives the picker; its signals must not reach a half-destroyed one.
    disconnect(ColourPaletteModel::instance(), nullptr, this, nullptr);
}

bool ColourPicker::hasValue(float level)
{
    return !std::isinf(level);
}

float ColourPicker::level(ColourSlider::Component component) const
{
    switch (component) {
    case ColourSlider::Red: return m_levels[RedRow];
    case ColourSlider::Green: return m_levels[GreenRow];
    case ColourSlider::Blue: return m_levels[BlueRow];
    case ColourSlider::Hue: return m_levels[HueRow];
    case ColourSlider::Saturation: return m_levels[SaturationRow];
    case ColourSlider::Intensity: return m_levels[IntensityRow];
    case ColourSlider::Temperature: return m_levels[TemperatureRow];
    case ColourSlider::Alpha: return m_levels[AlphaRow];
    default: return NoValue;
    }
}

void ColourPicker::levelsFromRgb()
{
    if (!hasValue(m_levels[RedRow]) || !hasValue(m_levels[GreenRow]) || !hasValue(m_levels[BlueRow]))
        return;
    rgbToHsi(m_levels[RedRow], m_levels[GreenRow], m_levels[BlueRow], m_levels[HueRow], m_levels[SaturationRow],
             m_levels[IntensityRow]);
}

void ColourPicker::rgbFromLevels()
{
    hsiToRgb(m_levels[HueRow], m_levels[SaturationRow], m_levels[IntensityRow], m_levels[RedRow],
             m_levels[GreenRow], m_levels[BlueRow]);
}

void ColourPicker::updateColourFromLevels()
{
    RGBData c = m_colour;
    quint8 flags = c.flags();
    quint8* bytes[3] = {&c.red, &c.green, &c.blue};
    const quint8 bits[3] = {RGBData::HasRed, RGBData::HasGreen, RGBData::HasBlue};
    for (int i = 0; i < 3; ++i) {
        if (hasValue(m_levels[i])) {
            *bytes[i] = RGBData::byteFromLevel(m_levels[i]);
            flags |= bits[i];
        }
    }
    if (m_options & AlphaOption) {
        if (hasValue(m_levels[AlphaRow])) {
            c.alpha = RGBData::byteFromLevel(m_levels[AlphaRow]);
            flags |= RGBData::HasAlpha;
        }
    } else {
        c.alpha = 255;
        flags |= RGBData::HasAlpha;
    }
    if (m_options & TemperatureOption) {
        if (hasValue(m_levels[TemperatureRow])) {
            c.setTemperature(RGBData::byteFromLevel(m_levels[TemperatureRow]));
            flags |= RGBData::HasTemperature;
        }
    } else {
        c.setTemperature(RGBData::NeutralTemperature);
        flags |= RGBData::HasTemperature;
    }
    c.setFlags(flags);
    if (c == m_colour)
        return;
    m_colour = c;
    m_overlay->clear();
    emit colourChanged(m_colour);
}

void ColourPicker::refreshControls(unsigned mask)
{
    const bool cmy = m_colourModel == ColourModel::Cmy;
    for (int row = 0; row < RowCount; ++row) {
        const float level = m_levels[row];
        const bool invert = cmy && row <= BlueRow;
        if (mask & (RedSlider << row)) {
            if (hasValue(level))
                m_sliders[row]->setLevel(invert ? 1.0f - level : level);
            else
                m_sliders[row]->clearLevel();
        }
        if (mask & (RedSpinBox << row)) {
            ColourSpinBox* box = m_spinBoxes[row];
            if (!hasValue(level)) {
                BlockSignals block(box);
                box->setValue(0);
                box->clear();
            } else {
                const float shown = invert ? 1.0f - level : level;
                box->showValue(row == HueRow ? hueSpinValue(shown) : spinValue(shown));
            }
        }
    }
    if (mask & WheelMarker) {
        if (m_colour.has(RGBData::HasRgb) && hasValue(m_levels[HueRow]) && hasValue(m_levels[SaturationRow]))
            m_hsPicker->setHueSaturation(uint(m_levels[HueRow] * 360.0f), uint(m_levels[SaturationRow] * 255.0f));
        else
            m_hsPicker->clearSelection();
    }
    const std::pair<unsigned, std::pair<ColourSlider*, Row>> verticals[] = {
        {IntensityVertical, {m_intensityVertical, IntensityRow}},
        {TemperatureVertical, {m_temperatureVertical, TemperatureRow}},
        {AlphaVertical, {m_alphaVertical, AlphaRow}}};
    for (const auto& [bit, slider] : verticals) {
        if (!(mask & bit))
            continue;
        if (hasValue(m_levels[slider.second]))
            slider.first->setLevel(m_levels[slider.second]);
        else
            slider.first->clearLevel();
    }
    const QColor reference = m_colour.toColor();
    for (int row = RedRow; row <= IntensityRow; ++row)
        m_sliders[row]->setColour(reference);
    m_intensityVertical->setColour(reference);
    if (m_options & AlphaOption) {
        m_sliders[AlphaRow]->setColour(reference);
        m_alphaVertical->setColour(reference);
    }
    m_colourLabel->setColour(m_colour);
    m_saveAction->setEnabled(m_colour.isComplete());
}

void ColourPicker::handleLevelChange(ColourSlider::Component component, float x)
{
    const QObject* from = sender();
    unsigned mask = BaseControls;
    switch (component) {
    case ColourSlider::Red:
    case ColourSlider::Green:
    case ColourSlider::Blue:
    case ColourSlider::Cyan:
    case ColourSlider::Magenta:
    case ColourSlider::Yellow: {
        const bool inverted = component >= ColourSlider::Cyan;
        const int row = inverted ? component - ColourSlider::Cyan : component;
        m_levels[row] = inverted ? 1.0f - x : x;
        levelsFromRgb();
        mask = BaseControls & ~(RedSlider << row);
        break;
    }
    case ColourSlider::Hue:
        if (!hasValue(m_levels[HueRow])) {
            if (m_levels[SaturationRow] == 0.0f)
                m_levels[SaturationRow] = 1.0f;
            if (m_levels[IntensityRow] == 0.0f)
                m_levels[IntensityRow] = 1.0f;
        }
        m_levels[HueRow] = x;
        if (!hasValue(m_levels[SaturationRow]))
            m_levels[SaturationRow] = 0.0f;
        if (!hasValue(m_levels[IntensityRow]))
            m_levels[IntensityRow] = 1.0f;
        rgbFromLevels();
        mask = 0x33F37;
        break;
    case ColourSlider::Saturation:
        m_levels[SaturationRow] = x;
        if (!hasValue(m_levels[HueRow]))
            m_levels[HueRow] = 0.0f;
        if (!hasValue(m_levels[IntensityRow]))
            m_levels[IntensityRow] = 1.0f;
        rgbFromLevels();
        mask = 0x33F2F;
        break;
    case ColourSlider::Intensity:
        m_levels[IntensityRow] = x;
        if (!hasValue(m_levels[HueRow]))
            m_levels[HueRow] = 0.0f;
        if (!hasValue(m_levels[SaturationRow]))
            m_levels[SaturationRow] = 0.0f;
        rgbFromLevels();
        mask = from == m_intensityVertical ? 0x13F3F : 0x33F1F;
        break;
    case ColourSlider::Alpha:
        m_levels[AlphaRow] = x;
        mask = from == m_alphaVertical ? 0x08080 : 0x88000;
        break;
    case ColourSlider::Temperature:
        m_levels[TemperatureRow] = x;
        mask = from == m_temperatureVertical ? 0x04040 : 0x44000;
        break;
    default: break;
    }
    updateColourFromLevels();
    refreshControls(mask);
}

void ColourPicker::handleSpinBox(ColourSlider::Component component, int value)
{
    unsigned mask = BaseControls;
    switch (component) {
    case ColourSlider::Red:
    case ColourSlider::Green:
    case ColourSlider::Blue: {
        const int row = component;
        m_levels[row] = m_colourModel == ColourModel::Cmy ? float(255 - value) / 255.0f : float(value) / 255.0f;
        levelsFromRgb();
        mask = BaseControls & ~(RedSpinBox << row);
        break;
    }
    case ColourSlider::Hue:
        m_levels[HueRow] = float(value) / 360.0f;
        if (!hasValue(m_levels[SaturationRow]))
            m_levels[SaturationRow] = 0.0f;
        if (!hasValue(m_levels[IntensityRow]))
            m_levels[IntensityRow] = 1.0f;
        rgbFromLevels();
        mask = 0x3373F;
        break;
    case ColourSlider::Saturation:
        m_levels[SaturationRow] = float(value) / 255.0f;
        if (!hasValue(m_levels[HueRow]))
            m_levels[HueRow] = 0.0f;
        if (!hasValue(m_levels[IntensityRow]))
            m_levels[IntensityRow] = 1.0f;
        rgbFromLevels();
        mask = 0x32F3F;
        break;
    case ColourSlider::Intensity:
        m_levels[IntensityRow] = float(value) / 255.0f;
        if (!hasValue(m_levels[HueRow]))
            m_levels[HueRow] = 0.0f;
        if (!hasValue(m_levels[SaturationRow]))
            m_levels[SaturationRow] = 0.0f;
        rgbFromLevels();
        mask = 0x31F3F;
        break;
    case ColourSlider::Alpha:
        m_levels[AlphaRow] = float(value) / 255.0f;
        mask = 0x80080;
        break;
    case ColourSlider::Temperature:
        m_levels[TemperatureRow] = float(value) / 255.0f;
        mask = 0x40040;
        break;
    default: break;
    }
    updateColourFromLevels();
    refreshControls(mask);
}

void ColourPicker::handleColourPicker(uint hue, uint saturation)
{
    unsigned mask = 0x11F1F;
    if (!m_colour.has(RGBData::HasRgb) || !hasValue(m_levels[IntensityRow]) || m_levels[IntensityRow] == 0.0f) {
        m_levels[IntensityRow] = 1.0f;
        mask = BaseControls;
    }
    m_levels[HueRow] = float(hue) / 360.0f;
    m_levels[SaturationRow] = float(std::min(saturation, 255u)) / 255.0f;
    rgbFromLevels();
    updateColourFromLevels();
    refreshControls(mask);
}

unsigned ColourPicker::setColourMask() const
{
    unsigned mask = (m_options & TemperatureOption) ? 0x77F7Fu : unsigned(BaseControls);
    if (m_options & AlphaOption)
        mask |= AlphaControls;
    return mask;
}

void ColourPicker::setColour(const RGBData& colour)
{
    const RGBData before = m_colour;
    m_colour = colour;
    if (!(m_options & AlphaOption)) {
        m_colour.alpha = 255;
        m_colour.setFlags(m_colour.flags() | RGBData::HasAlpha);
    }
    const quint8 bytes[5] = {m_colour.red, m_colour.green, m_colour.blue, m_colour.temperature(), m_colour.alpha};
    const quint8 bits[5] = {RGBData::HasRed, RGBData::HasGreen, RGBData::HasBlue, RGBData::HasTemperature,
                            RGBData::HasAlpha};
    const Row rows[5] = {RedRow, GreenRow, BlueRow, TemperatureRow, AlphaRow};
    for (int i = 0; i < 5; ++i)
        m_levels[rows[i]] = m_colour.has(bits[i]) ? RGBData::levelFromByte(bytes[i]) : NoValue;
    if (m_colour.has(RGBData::HasRgb))
        levelsFromRgb();
    else
        m_levels[HueRow] = m_levels[SaturationRow] = m_levels[IntensityRow] = NoValue;
    refreshControls(setColourMask());
    m_overlay->clear();
    if (m_colour != before)
        emit colourChanged(m_colour);
}

void ColourPicker::setColours(const std::vector<RGBData>& colours)
{
    m_levels.fill(NoValue);
    m_colour = RGBData();
    bool first = true;
    for (const RGBData& colour : colours) {
        if (!colour.isComplete()) {
            m_levels.fill(NoValue);
            m_colour = RGBData();
            break;
        }
        std::array<float, RowCount> levels{};
        levels[RedRow] = RGBData::levelFromByte(colour.red);
        levels[GreenRow] = RGBData::levelFromByte(colour.green);
        levels[BlueRow] = RGBData::levelFromByte(colour.blue);
        levels[AlphaRow] = RGBData::levelFromByte(colour.alpha);
        levels[TemperatureRow] = RGBData::levelFromByte(colour.temperature());
        rgbToHsi(levels[RedRow], levels[GreenRow], levels[BlueRow], levels[HueRow], levels[SaturationRow],
                 levels[IntensityRow]);
        if (first) {
            m_colour = colour;
            m_levels = levels;
            first = false;
            continue;
        }
        if (!(m_colour == colour))
            m_colour = RGBData();
        for (int row = 0; row < RowCount; ++row) {
            if (m_levels[row] != levels[row])
                m_levels[row] = NoValue;
        }
    }
    unsigned mask = (m_options & TemperatureOption) ? 0x77F7Fu : unsigned(BaseControls);
    if (m_options & AlphaOption) {
        mask |= AlphaControls;
    } else if (m_colour.isComplete()) {
        m_colour.alpha = 255;
    }
    if (!m_colour.isComplete()) {
        m_overlay->setColours(colours);
        m_hsPicker->clearSelection();
        mask &= ~unsigned(WheelMarker);
    } else {
        m_overlay->clear();
    }
    refreshControls(mask);
}

void ColourPicker::setColourModel(ColourModel colourModel)
{
    if (colourModel == m_colourModel)
        return;
    m_colourModel = colourModel;
    const bool cmy = colourModel == ColourModel::Cmy;
    for (int row = RedRow; row <= BlueRow; ++row) {
        BlockSignals blockSlider(m_sliders[row]);
        BlockSignals blockBox(m_spinBoxes[row]);
        const auto component = ColourSlider::Component(cmy ? ColourSlider::Cyan + row : row);
        m_labels[row]->setText(ColourSlider::componentLabel(component));
        m_sliders[row]->setComponent(component);
        const float level = m_levels[row];
        if (!hasValue(level)) {
            m_sliders[row]->clearLevel();
            m_spinBoxes[row]->setValue(0);
            m_spinBoxes[row]->clear();
        } else {
            const float shown = cmy ? 1.0f - level : level;
            m_sliders[row]->setLevel(shown);
            m_spinBoxes[row]->showValue(spinValue(shown));
        }
    }
    QAction* defaultAction = cmy ? m_cmyAction : m_rgbAction;
    m_slidersButton->setDefaultAction(defaultAction);
    if (m_view == SlidersView)
        defaultAction->trigger();
    emit colourModelChanged(colourModel);
}

void ColourPicker::setView(View view)
{
    if (view == m_view)
        return;
    switch (view) {
    case PaletteView:
        if (m_palettesAvailable)
            m_paletteAction->trigger();
        break;
    case SlidersView: (m_colourModel == ColourModel::Rgb ? m_rgbAction : m_cmyAction)->trigger(); break;
    case PickerView: m_hsiAction->trigger(); break;
    }
}

void ColourPicker::onModeActionTriggered(QAction* action)
{
    setMode(Mode(action->data().toInt()));
}

void ColourPicker::setViewAndNotify(View view)
{
    if (view == m_view)
        return;
    m_view = view;
    emit viewChanged(view);
}

void ColourPicker::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    switch (mode) {
    case PaletteMode:
        if (!m_palettesAvailable)
            return;
        m_mode = mode;
        m_editButton->show();
        m_saveButton->hide();
        m_stack->setCurrentWidget(m_library);
        setViewAndNotify(PaletteView);
        break;
    case RgbMode:
    case CmyMode:
        m_mode = mode;
        m_hsPicker->hide();
        m_intensityVertical->hide();
        m_temperatureVertical->hide();
        m_alphaVertical->hide();
        for (int row = RedRow; row <= IntensityRow; ++row)
            m_sliders[row]->show();
        m_sliders[TemperatureRow]->setVisible(m_options & TemperatureOption);
        m_sliders[AlphaRow]->setVisible(m_options & AlphaOption);
        setColourModel(mode == RgbMode ? ColourModel::Rgb : ColourModel::Cmy);
        m_editAction->setChecked(false);
        m_editButton->hide();
        m_saveButton->setVisible(m_palettesAvailable);
        m_stack->setCurrentWidget(m_slidersPage);
        setViewAndNotify(SlidersView);
        break;
    case HsiMode:
        m_mode = mode;
        for (ColourSlider* slider : m_sliders)
            slider->hide();
        m_hsPicker->show();
        m_intensityVertical->show();
        m_temperatureVertical->setVisible(m_options & TemperatureOption);
        m_alphaVertical->setVisible(m_options & AlphaOption);
        m_editAction->setChecked(false);
        m_editButton->hide();
        m_saveButton->setVisible(m_palettesAvailable);
        m_stack->setCurrentWidget(m_slidersPage);
        setViewAndNotify(PickerView);
        break;
    default: m_mode = mode; break;
    }
}

void ColourPicker::setOption(Option option, bool on)
{
    const unsigned before = m_options;
    m_options = on ? (m_options | option) : (m_options & ~unsigned(option));
    const unsigned changed = before ^ m_options;
    const auto apply = [&](Row row, ColourSlider* verticalSlider, unsigned refreshMask) {
        m_labels[row]->setVisible(on);
        m_spinBoxes[row]->setVisible(on);
        m_sliders[row]->setVisible(on && m_view == SlidersView);
        verticalSlider->setVisible(on && m_view == PickerView);
        if (!on) {
            updateColourFromLevels();
            refreshControls(refreshMask);
        }
    };
    if (changed & AlphaOption)
        apply(AlphaRow, m_alphaVertical, AlphaControls);
    if (changed & TemperatureOption)
        apply(TemperatureRow, m_temperatureVertical, TemperatureControls);
}

QWidget* ColourPicker::linkTabOrder(QWidget* before, QWidget* after)
{
    QList<QWidget*> chain;
    if (before)
        chain.append(before);
    for (ColourSpinBox* box : m_spinBoxes)
        chain.append(box);
    chain << m_pickerButton << m_slidersButton << m_palettesButton;
    if (after)
        chain.append(after);
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    return after ? after : m_palettesButton;
}

void ColourPicker::addOverlay(HSPickerOverlay* overlay)
{
    m_hsPicker->addOverlay(overlay);
}

void ColourPicker::handlePalette(const RGBData& colour)
{
    setColour(colour);
}

void ColourPicker::saveColourToPalette()
{
    if (!m_colour.isComplete())
        return;
    m_library->saveColour(m_colour);
    playSaveEffect();
}

void ColourPicker::playSaveEffect()
{
    if (!m_flyingLabel) {
        m_flyingLabel = new ColourLabel(this);
        m_flyingLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_flyingLabel->hide();
        m_flyingAnimation = new QPropertyAnimation(m_flyingLabel, "geometry", this);
        m_flyingAnimation->setDuration(400);
        m_flyingAnimation->setEasingCurve(QEasingCurve::OutQuint);
        connect(m_flyingAnimation, &QPropertyAnimation::finished, m_flyingLabel, &QWidget::hide);
    }
    m_flyingLabel->setColour(m_colour);
    m_flyingAnimation->stop();
    m_flyingAnimation->setStartValue(m_colourLabel->geometry());
    m_flyingAnimation->setEndValue(m_palettesButton->geometry());
    m_flyingLabel->setGeometry(m_colourLabel->geometry());
    m_flyingLabel->show();
    m_flyingLabel->raise();
    m_flyingAnimation->start();
}

void ColourPicker::setPaletteEditEnabled(bool on)
{
    m_library->setEditEnabled(on);
}

void ColourPicker::updatePaletteAvailability()
{
    m_palettesAvailable = ColourPaletteModel::instance()->rowCount() > 0;
    m_palettesButton->setVisible(m_palettesAvailable);
    m_saveButton->setVisible(m_palettesAvailable && m_view != PaletteView);
    if (isVisible() && !m_palettesAvailable && m_view == PaletteView)
        m_hsiAction->trigger();
}

void ColourPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_palettesAvailable && m_view == PaletteView)
        m_hsiAction->trigger();
}

void ColourPicker::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_editAction->setChecked(false);
}
