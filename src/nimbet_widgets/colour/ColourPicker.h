#pragma once
// The kit's full colour chooser: a hue/saturation wheel with vertical intensity, temperature and
// alpha sliders; a column of component sliders in the RGB or CMY model; and the palette library.
// A spin box beside every component row takes typed values. Given several colours, it shows the
// components on which they agree, leaves the others blank and marks every colour on the wheel.
//
// Levels are 0-1 floats; infinity means "no value" (the colours disagree or none is given).

#include "nimbet_widgets/colour/ColourSlider.h"
#include "painting/CheckerBrush.h"
#include "painting/RGBData.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QSpinBox>

#include <array>
#include <vector>

class ColourPaletteLibraryWidget;
class HSPicker;
class HSPickerOverlay;
class MultipleHSOverlay;
class QAction;
class QActionGroup;
class QLabel;
class QPropertyAnimation;
class QStackedWidget;
class QToolButton;

// The spin box of one component; typed values are committed on Return or when the focus leaves.
class ColourSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit ColourSpinBox(ColourSlider::Component component, QWidget* parent = nullptr);

    ColourSlider::Component component() const { return m_component; }
    int lastValue() const { return m_lastValue; }
    // Shows a value as if it had been emitted, without emitting.
    void showValue(int value);

    void stepBy(int steps) override;

signals:
    void colourChanged(ColourSlider::Component component, int value);

public slots:
    void clear() override;

protected slots:
    void emitColour();

private:
    ColourSlider::Component m_component;
    int m_lastValue = -1;
};

// A framed colour patch; a release on it reports a complete colour.
class ColourLabel : public QFrame {
    Q_OBJECT
public:
    explicit ColourLabel(QWidget* parent = nullptr);
    explicit ColourLabel(const RGBData& colour, QWidget* parent = nullptr);

    RGBData colour() const { return m_colour; }
    void setColour(const RGBData& colour);

signals:
    void clicked(const RGBData& colour);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    RGBData m_colour;
    CheckerBrush m_checker{10};
};

class ColourPicker : public QWidget {
    Q_OBJECT
public:
    enum View : int { PickerView = 0, SlidersView = 1, PaletteView = 2 };
    Q_ENUM(View)
    enum Mode : int { HsiMode = 0, RgbMode = 1, CmyMode = 2, PaletteMode = 3 };
    enum Option { AlphaOption = 1, TemperatureOption = 2 };

    // Which controls take their values from the levels.
    enum RefreshBit : unsigned {
        RedSlider = 0x00001,
        RedSpinBox = 0x00100,
        WheelMarker = 0x10000,
        IntensityVertical = 0x20000,
        TemperatureVertical = 0x40000,
        AlphaVertical = 0x80000,
        BaseControls = 0x33F3F,
        TemperatureControls = 0x44040,
        AlphaControls = 0x88080,
    };

    explicit ColourPicker(QWidget* parent = nullptr);
    ~ColourPicker() override;

    RGBData colour() const { return m_colour; }
    View view() const { return m_view; }
    Mode mode() const { return m_mode; }
    ColourModel colourModel() const { return m_colourModel; }
    unsigned options() const { return m_options; }
    bool palettesAvailable() const { return m_palettesAvailable; }
    // The level of a component (Red to Temperature, no Cyan-Yellow); infinity for no value.
    float level(ColourSlider::Component component) const;

    void setOption(Option option, bool on);
    QWidget* linkTabOrder(QWidget* before, QWidget* after);
    void addOverlay(HSPickerOverlay* overlay);

    HSPicker* wheel() const { return m_hsPicker; }
    MultipleHSOverlay* multipleOverlay() const { return m_overlay; }
    ColourPaletteLibraryWidget* paletteLibrary() const { return m_library; }

public slots:
    void setColour(const RGBData& colour);
    void setColours(const std::vector<RGBData>& colours);
    void setColourModel(ColourModel colourModel);
    void setView(View view);

signals:
    void colourChanged(const RGBData& colour);
    void colourModelChanged(ColourModel colourModel);
    void viewChanged(ColourPicker::View view);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void onModeActionTriggered(QAction* action);
    void handleLevelChange(ColourSlider::Component component, float level);
    void handleSpinBox(ColourSlider::Component component, int value);
    void handleColourPicker(uint hue, uint saturation);
    void handlePalette(const RGBData& colour);
    void saveColourToPalette();
    void setPaletteEditEnabled(bool on);

private:
    // Rows in level order.
    enum Row { RedRow, GreenRow, BlueRow, HueRow, SaturationRow, IntensityRow, TemperatureRow, AlphaRow, RowCount };

    void setMode(Mode mode);
    void updateColourFromLevels();
    void refreshControls(unsigned mask);
    void updatePaletteAvailability();
    void playSaveEffect();
    void levelsFromRgb();
    void rgbFromLevels();
    void setViewAndNotify(View view);
    unsigned setColourMask() const;
    static bool hasValue(float level);

    std::array<QLabel*, RowCount> m_labels{};
    std::array<ColourSlider*, RowCount> m_sliders{};
    std::array<ColourSpinBox*, RowCount> m_spinBoxes{};
    HSPicker* m_hsPicker = nullptr;
    ColourSlider* m_intensityVertical = nullptr;
    ColourSlider* m_temperatureVertical = nullptr;
    ColourSlider* m_alphaVertical = nullptr;
    QToolButton* m_pickerButton = nullptr;
    QToolButton* m_slidersButton = nullptr;
    QAction* m_hsiAction = nullptr;
    QAction* m_rgbAction = nullptr;
    QAction* m_cmyAction = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_slidersPage = nullptr;
    QToolButton* m_palettesButton = nullptr;
    QAction* m_paletteAction = nullptr;
    ColourPaletteLibraryWidget* m_library = nullptr;
    QToolButton* m_saveButton = nullptr;
    QAction* m_saveAction = nullptr;
    QToolButton* m_editButton = nullptr;
    QAction* m_editAction = nullptr;
    ColourLabel* m_flyingLabel = nullptr;
    QPropertyAnimation* m_flyingAnimation = nullptr;
    ColourLabel* m_colourLabel = nullptr;
    MultipleHSOverlay* m_overlay = nullptr;
    QActionGroup* m_modeGroup = nullptr;

    std::array<float, RowCount> m_levels{};
    RGBData m_colour;
    View m_view = View(-1);
    Mode m_mode = Mode(-1);
    ColourModel m_colourModel = ColourModel::Rgb;
    bool m_palettesAvailable = false;
    unsigned m_options = 0;
};
