#pragma once
// The controls of touch-interface pages: buttons, sliders, colour pickers, keypads, labels and
// clocks. Each control sits on one page (array 26 holds them), has a rectangle there, a key by
// which show-control logic addresses it, a caption and a start skin, and follows the theme of its
// interface for the properties the user has not changed. Control factories make new controls of
// a type with their defaults and a few attributes.

#include "archive/ObjectBase.h"
#include "interface/InterfaceRenderer.h"
#include "interface/InterfaceTypes.h"

#include <QtCore/QRect>
#include <QtCore/QString>

#include <map>

class InStream;
class OutStream;

inline constexpr quint32 InterfaceControlArrayId = 26;
inline constexpr int InterfaceControlArrayCapacity = 163840;

class InterfaceControl : public Archive::ObjectBase, public ThemedInterfaceObject {
public:
    static constexpr quint32 ArchiveTypeId = 137;
    static constexpr quint8 NoIrSlot = 255;
    // The kinds of infrared slot a control can have.
    enum IrSlotKind { ButtonPress = 1, SliderIncrement = 2, SliderDecrement = 3 };

    InterfaceControl() = default;

    void read(InStream& in) override = 0;
    void write(OutStream& out) const override = 0;
    quint32 typeId() const override = 0;
    InterfaceControl* clone() const override = 0;
    // A copy like clone, with every IR slot unassigned.
    virtual InterfaceControl* duplicate() const = 0;
    virtual Interface::ControlType controlType() const = 0;
    // "control" followed by the object id in decimal.
    virtual QString qmlObjectId() const;
    virtual quint8 getIrSlot(int kind) const;
    virtual void setIrSlot(int kind, quint8 slot);

    quint32 getPageId() const { return m_pageId; }
    void setPageId(quint32 pageId) { m_pageId = pageId; }
    const QRect& getGeometry() const { return m_geometry; }
    void setGeometry(const QRect& geometry) { m_geometry = geometry; }
    const QString& getControlKey() const { return m_controlKey; }
    void setControlKey(const QString& key) { m_controlKey = key; }
    const QString& getCaption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    const QString& getStartupSkin() const { return m_startupSkin; }
    void setStartupSkin(const QString& skin) { m_startupSkin = skin; }

protected:
    InterfaceControl(const InterfaceControl&) = default;
    void readBase(InStream& in);
    void writeBase(OutStream& out) const;

private:
    quint32 m_pageId = 0xFFFFFFFFu;
    QRect m_geometry;
    QString m_controlKey;
    QString m_caption;
    QString m_startupSkin;
};

inline constexpr Qt::Alignment DefaultHorizontalAlignment = Qt::AlignHCenter;
inline constexpr Qt::Alignment DefaultVerticalAlignment = Qt::AlignVCenter;

class InterfaceButton : public InterfaceControl {
public:
    static constexpr quint32 ArchiveTypeId = 138;
    enum Actuation : qint32 { Momentary = 0, Maintained = 1 };

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    InterfaceButton* clone() const override { return new InterfaceButton(*this); }
    InterfaceButton* duplicate() const override;
    Interface::ControlType controlType() const override { return Interface::ControlType::Button; }
    quint8 getIrSlot(int kind) const override;
    void setIrSlot(int kind, quint8 slot) override;
    void accept(AbstractInterfaceRenderer& renderer) const override { renderer.render(*this); }
    void themeChanged(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme) override;

    quint32 getImageKey() const { return m_imageKey; }
    void setImageKey(quint32 key) { m_imageKey = key; }
    Actuation getActuation() const { return m_actuation; }
    void setActuation(Actuation actuation) { m_actuation = actuation; }
    unsigned int getHeldTimeout() const { return m_heldTimeout; }
    void setHeldTimeout(unsigned int ms) { m_heldTimeout = ms; }
    unsigned int getRepeatInterval() const { return m_repeatInterval; }
    void setRepeatInterval(unsigned int ms) { m_repeatInterval = ms; }

    Interface::ButtonFunction getButtonFunction() const { return m_buttonFunction; }
    // Changes the function and gives the parameters of the new function their values: a new
    // go-to-page function has no target, a page change keeps the transition of an earlier page
    // change or takes its own default, a new set-brightness function sets 100 %.
    void setButtonFunction(Interface::ButtonFunction function);
    // The parameters answer only for the functions that have them (-1 or 0 otherwise), and their
    // setters store only for those functions.
    quint32 getTargetPageId() const;
    void setTargetPageId(quint32 pageId);
    Interface::PageTransition getPageTransition() const;
    void setPageTransition(Interface::PageTransition transition);
    quint32 getTransitionDuration() const;
    void setTransitionDuration(quint32 ms);
    qint32 getLevel() const;
    // Levels above 100 are taken as 100.
    void setLevel(quint8 percent);

    unsigned int getFontSize() const { return m_fontSize; }
    void setFontSize(unsigned int size) { m_fontSize = size; }
    bool getWordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap) { m_wordWrap = wrap; }
    Qt::Alignment getCaptionTextHorizontalAlignment() const { return m_captionH; }
    void setCaptionTextHorizontalAlignment(Qt::Alignment a) { m_captionH = a; }
    Qt::Alignment getCaptionTextVerticalAlignment() const { return m_captionV; }
    void setCaptionTextVerticalAlignment(Qt::Alignment a) { m_captionV = a; }

    // Whether a function carries a page transition (next, previous, go to page, back).
    static bool hasTransition(Interface::ButtonFunction function);

private:
    quint32 m_imageKey = 0xFFFFFFFFu;
    Actuation m_actuation = Momentary;
    quint32 m_heldTimeout = 500;
    quint32 m_repeatInterval = 200;
    Interface::ButtonFunction m_buttonFunction = Interface::ButtonFunction::None;
    quint32 m_targetPageId = 0xFFFFFFFFu;
    Interface::PageTransition m_pageTransition = Interface::PageTransition::Snap;
    quint32 m_transitionDuration = 0;
    quint8 m_level = 100;
    quint8 m_irSlot = NoIrSlot;
    quint32 m_fontSize = 16;
    bool m_wordWrap = false;
    Qt::Alignment m_captionH = DefaultHorizontalAlignment;
    Qt::Alignment m_captionV = DefaultVerticalAlignment;
};

class InterfaceSlider : public InterfaceControl {
public:
    static constexpr quint32 ArchiveTypeId = 139;
    enum Unit : quint8 { NoUnit = 0, EightBit = 1, Percent = 2 };

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    InterfaceSlider* clone() const override { return new InterfaceSlider(*this); }
    InterfaceSlider* duplicate() const override;
    Interface::ControlType controlType() const override { return Interface::ControlType::Slider; }
    quint8 getIrSlot(int kind) const override;
    void setIrSlot(int kind, quint8 slot) override;
    void accept(AbstractInterfaceRenderer& renderer) const override { renderer.render(*this); }
    void themeChanged(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme) override;

    bool isShowingValue() const { return m_showValue; }
    void setShowValue(bool show) { m_showValue = show; }
    quint8 getUnit() const { return m_unit; }
    // Percent sets the range 0 to 100 with the suffix "%", 8 bit the range 0 to 255 with no suffix;
    // any other unit only stores the number.
    void setUnit(quint8 unit);
    const QString& getValueSuffix() const { return m_valueSuffix; }
    void setValueSuffix(const QString& suffix) { m_valueSuffix = suffix; }
    qint32 getMinimum() const { return m_minimum; }
    void setMinimum(qint32 v) { m_minimum = v; }
    qint32 getMaximum() const { return m_maximum; }
    void setMaximum(qint32 v) { m_maximum = v; }
    qint32 getLegacyValue() const { return m_legacyValue; }
    void setLegacyValue(qint32 v) { m_legacyValue = v; }
    unsigned char getStartupValue() const { return m_startupValue; }
    void setStartupValue(unsigned char v) { m_startupValue = v; }
    unsigned int getCaptionFontSize() const { return m_captionFontSize; }
    void setCaptionFontSize(unsigned int size) { m_captionFontSize = size; }
    unsigned int getValueFontSize() const { return m_valueFontSize; }
    void setValueFontSize(unsigned int size) { m_valueFontSize = size; }
    bool getWordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap) { m_wordWrap = wrap; }
    double getHandleSize() const { return m_handleSize; }
    void setHandleSize(double size) { m_handleSize = size; }
    unsigned int getSpacing() const { return m_spacing; }
    void setSpacing(unsigned int spacing) { m_spacing = spacing; }
    Qt::Alignment getCaptionTextHorizontalAlignment() const { return m_captionH; }
    void setCaptionTextHorizontalAlignment(Qt::Alignment a) { m_captionH = a; }
    Qt::Alignment getCaptionTextVerticalAlignment() const { return m_captionV; }
    void setCaptionTextVerticalAlignment(Qt::Alignment a) { m_captionV = a; }
    Qt::Alignment getValueTextHorizontalAlignment() const { return m_valueH; }
    void setValueTextHorizontalAlignment(Qt::Alignment a) { m_valueH = a; }
    Qt::Alignment getValueTextVerticalAlignment() const { return m_valueV; }
    void setValueTextVerticalAlignment(Qt::Alignment a) { m_valueV = a; }

private:
    bool m_showValue = false;
    quint8 m_unit = Percent;
    QString m_valueSuffix = QStringLiteral("%");
    qint32 m_minimum = 0;
    qint32 m_maximum = 100;
    qint32 m_legacyValue = 0;
    quint8 m_startupValue = 255;
    quint8 m_incrementIrSlot = NoIrSlot;
    quint8 m_decrementIrSlot = NoIrSlot;
    quint32 m_captionFontSize = 11;
    quint32 m_valueFontSize = 11;
    bool m_wordWrap = false;
    double m_handleSize = 0.2;
    quint32 m_spacing = 6;
    Qt::Alignment m_captionH = DefaultHorizontalAlignment;
    Qt::Alignment m_captionV = DefaultVerticalAlignment;
    Qt::Alignment m_valueH = DefaultHorizontalAlignment;
    Qt::Alignment m_valueV = DefaultVerticalAlignment;
};

class InterfaceColourPicker : public InterfaceControl {
public:
    static constexpr quint32 ArchiveTypeId = 140;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    InterfaceColourPicker* clone() const override { return new InterfaceColourPicker(*this); }
    InterfaceColourPicker* duplicate() const override { return clone(); }
    Interface::ControlType controlType() const override { return Interface::ControlType::ColourPicker; }
    void accept(AbstractInterfaceRenderer& renderer) const override { renderer.render(*this); }
    void themeChanged(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme) override;

    const QString& getLegacyColour() const { return m_legacyColour; }
    void setLegacyColour(const QString& colour) { m_legacyColour = colour; }
    const QString& getStartupColour() const { return m_startupColour; }
    void setStartupColour(const QString& colour) { m_startupColour = colour; }
    unsigned int getCaptionFontSize() const { return m_captionFontSize; }
    void setCaptionFontSize(unsigned int size) { m_captionFontSize = size; }
    bool getWordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap) { m_wordWrap = wrap; }
    unsigned int getSpacing() const { return m_spacing; }
    void setSpacing(unsigned int spacing) { m_spacing = spacing; }
    Qt::Alignment getCaptionTextHorizontalAlignment() const { return m_captionH; }
    void setCaptionTextHorizontalAlignment(Qt::Alignment a) { m_captionH = a; }
    Qt::Alignment getCaptionTextVerticalAlignment() const { return m_captionV; }
    void setCaptionTextVerticalAlignment(Qt::Alignment a) { m_captionV = a; }

private:
    QString m_legacyColour;
    QString m_startupColour = QStringLiteral("#ffffff");
    quint32 m_captionFontSize = 11;
    bool m_wordWrap = false;
    quint32 m_spacing = 6;
    Qt::Alignment m_captionH = DefaultHorizontalAlignment;
    Qt::Alignment m_captionV = DefaultVerticalAlignment;
};

// The radius of the colour wheel's indicator on a panel of the given hardware type letter.
double colourPickerIndicatorRadius(HardwareType type);

class InterfaceKeypad : public InterfaceControl {
public:
    static constexpr quint32 ArchiveTypeId = 141;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    InterfaceKeypad* clone() const override { return new InterfaceKeypad(*this); }
    InterfaceKeypad* duplicate() const override { return clone(); }
    Interface::ControlType controlType() const override { return Interface::ControlType::Keypad; }
    void accept(AbstractInterfaceRenderer& renderer) const override { renderer.render(*this); }
    void themeChanged(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme) override;

    int getMaxDigits() const { return m_maxDigits; }
    void setMaxDigits(int digits) { m_maxDigits = digits; }
    bool isHidingCharacters() const { return m_hideCharacters; }
    void hideCharacters(bool hide) { m_hideCharacters = hide; }
    Interface::TextStyle getDisplayTextStyle() const { return m_displayTextStyle; }
    void setDisplayTextStyle(Interface::TextStyle style) { m_displayTextStyle = style; }
    Interface::TextStyle getButtonTextStyle() const { return m_buttonTextStyle; }
    void setButtonTextStyle(Interface::TextStyle style) { m_buttonTextStyle = style; }
    Qt::Alignment getCaptionTextHorizontalAlignment() const { return m_captionH; }
    void setCaptionTextHorizontalAlignment(Qt::Alignment a) { m_captionH = a; }
    Qt::Alignment getCaptionTextVerticalAlignment() const { return m_captionV; }
    void setCaptionTextVerticalAlignment(Qt::Alignment a) { m_captionV = a; }

private:
    qint32 m_maxDigits = 4;
    bool m_hideCharacters = true;
    Interface::TextStyle m_displayTextStyle = Interface::TextStyle::Normal;
    Interface::TextStyle m_buttonTextStyle = Interface::TextStyle::Normal;
    Qt::Alignment m_captionH = DefaultHorizontalAlignment;
    Qt::Alignment m_captionV = DefaultVerticalAlignment;
};

class InterfaceLabel : public InterfaceControl {
public:
    static constexpr quint32 ArchiveTypeId = 142;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    InterfaceLabel* clone() const override { return new InterfaceLabel(*this); }
    InterfaceLabel* duplicate() const override { return clone(); }
    Interface::ControlType controlType() const override { return Interface::ControlType::Label; }
    void accept(AbstractInterfaceRenderer& renderer) const override { renderer.render(*this); }
    void themeChanged(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme) override;

    unsigned int getFontSize() const { return m_fontSize; }
    void setFontSize(unsigned int size) { m_fontSize = size; }
    bool getWordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap) { m_wordWrap = wrap; }
    Qt::Alignment getCaptionTextHorizontalAlignment() const { return m_captionH; }
    void setCaptionTextHorizontalAlignment(Qt::Alignment a) { m_captionH = a; }
    Qt::Alignment getCaptionTextVerticalAlignment() const { return m_captionV; }
    void setCaptionTextVerticalAlignment(Qt::Alignment a) { m_captionV = a; }

private:
    quint32 m_fontSize = 16;
    bool m_wordWrap = false;
    Qt::Alignment m_captionH = DefaultHorizontalAlignment;
    Qt::Alignment m_captionV = DefaultVerticalAlignment;
};

class InterfaceClock : public InterfaceControl {
public:
    static constexpr quint32 ArchiveTypeId = 143;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    InterfaceClock* clone() const override { return new InterfaceClock(*this); }
    InterfaceClock* duplicate() const override { return clone(); }
    Interface::ControlType controlType() const override { return Interface::ControlType::Clock; }
    void accept(AbstractInterfaceRenderer& renderer) const override { renderer.render(*this); }
    void themeChanged(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme) override;

    // 0 an analogue clock, any other value a digital one.
    quint32 getDigital() const { return m_digital; }
    void setDigital(quint32 digital) { m_digital = digital; }
    bool isDigital() const { return m_digital != 0; }
    unsigned int getCaptionFontSize() const { return m_captionFontSize; }
    void setCaptionFontSize(unsigned int size) { m_captionFontSize = size; }
    unsigned int getSpacing() const { return m_spacing; }
    void setSpacing(unsigned int spacing) { m_spacing = spacing; }
    Qt::Alignment getCaptionTextHorizontalAlignment() const { return m_captionH; }
    void setCaptionTextHorizontalAlignment(Qt::Alignment a) { m_captionH = a; }
    Qt::Alignment getCaptionTextVerticalAlignment() const { return m_captionV; }
    void setCaptionTextVerticalAlignment(Qt::Alignment a) { m_captionV = a; }

private:
    quint32 m_digital = 0;
    quint32 m_captionFontSize = 11;
    quint32 m_spacing = 6;
    Qt::Alignment m_captionH = DefaultHorizontalAlignment;
    Qt::Alignment m_captionV = DefaultVerticalAlignment;
};

// Makes new controls of one type with their defaults and a few attributes (a caption; for
// sliders a unit, "8bit" or "percent"; names and values compared without case).
class InterfaceControlFactory {
public:
    using Attributes = std::map<QString, QString>;
    virtual ~InterfaceControlFactory();
    virtual Interface::ControlType controlType() const = 0;
    // A new control owned by the caller.
    virtual InterfaceControl* create(const Attributes& attributes) const = 0;
};

template <class Control, Interface::ControlType N>
class TypedInterfaceControlFactory : public InterfaceControlFactory {
public:
    Interface::ControlType controlType() const override { return N; }
    Control* create(const Attributes& attributes) const override;
};

// The factory of control types 1 to 6; null for any other number.
const InterfaceControlFactory* getInterfaceControlFactory(int controlType);
