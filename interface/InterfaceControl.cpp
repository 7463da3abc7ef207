#include "interface/InterfaceControl.h"

#include "interface/InterfaceTheme.h"
#include "model/ArchiveTypes.h"

#include "archive/Stream.h"

#include <algorithm>
#include <memory>
#include <type_traits>

using Interface::ButtonFunction;
using Interface::PageTransition;
using Interface::ThemedItemType;

MODEL_REGISTER_CLASS(InterfaceButton)
MODEL_REGISTER_CLASS(InterfaceSlider)
MODEL_REGISTER_CLASS(InterfaceColourPicker)
MODEL_REGISTER_CLASS(InterfaceKeypad)
MODEL_REGISTER_CLASS(InterfaceLabel)
MODEL_REGISTER_CLASS(InterfaceClock)

AbstractInterfaceRenderer::~AbstractInterfaceRenderer() = default;
RenderableInterfaceObject::~RenderableInterfaceObject() = default;
ThemedInterfaceObject::~ThemedInterfaceObject() = default;
void ThemedInterfaceObject::themeChanged(const InterfaceTheme*, const InterfaceTheme*) {}
InterfaceControlFactory::~InterfaceControlFactory() = default;

namespace {

// Stream versions from which fields exist.
constexpr quint16 AlignmentsSince = 79;
constexpr quint16 BoolWordWrapSince = 51;
constexpr quint16 StartupValueSince = 53;
constexpr quint16 LastUnitWithoutSuffix = 82;

void readAlignment(InStream& in, Qt::Alignment& alignment)
{
    qint32 v = 0;
    in >> v;
    alignment = Qt::Alignment(v);
}

void writeAlignment(OutStream& out, Qt::Alignment alignment)
{
    out << qint32(alignment.toInt());
}

void readAlignments(InStream& in, std::initializer_list<Qt::Alignment*> alignments)
{
    if (in.version() < AlignmentsSince)
        return;
    for (Qt::Alignment* a : alignments)
        readAlignment(in, *a);
}

// Old streams kept word wrap as a byte: 0 and 2 off, 1 on, anything else unknown.
void readWordWrap(InStream& in, bool& wordWrap)
{
    if (in.version() >= BoolWordWrapSince) {
        in >> wordWrap;
        return;
    }
    quint8 v = 0;
    in >> v;
    if (v == 0 || v == 2)
        wordWrap = false;
    else if (v == 1)
        wordWrap = true;
}

// One themed property: asks the theme and stores the new default through `store`.
template <class Store>
void follow(const InterfaceTheme* newTheme, const InterfaceTheme* previousTheme, ThemedItemType type,
            const char* name, const QVariant& current, Store store)
{
    if (!newTheme)
        return;
    QVariant result;
    if (getChangedThemeDefault(*newTheme, previousTheme, type, QString::fromLatin1(name), current, result))
        store(result);
}

QVariant alignmentValue(Qt::Alignment a)
{
    return QVariant(int(a.toInt()));
}

} // namespace

// ---- InterfaceControl ----

QString InterfaceControl::qmlObjectId() const
{
    return QStringLiteral("control%1").arg(objectId);
}

quint8 InterfaceControl::getIrSlot(int) const
{
    return NoIrSlot;
}

void InterfaceControl::setIrSlot(int, quint8) {}

void InterfaceControl::readBase(InStream& in)
{
    in >> m_pageId >> m_geometry >> m_controlKey >> m_caption >> m_startupSkin;
}

void InterfaceControl::writeBase(OutStream& out) const
{
    out << m_pageId << m_geometry << m_controlKey << m_caption << m_startupSkin;
}

// ---- InterfaceButton ----

bool InterfaceButton::hasTransition(ButtonFunction function)
{
    return function == ButtonFunction::NextPage || function == ButtonFunction::PreviousPage
           || function == ButtonFunction::GoToPage || function == ButtonFunction::Back;
}

void InterfaceButton::setButtonFunction(ButtonFunction function)
{
    const ButtonFunction old = m_buttonFunction;
    m_buttonFunction = function;
    PageTransition transition = PageTransition::PanRight;
    switch (function) {
    case ButtonFunction::PreviousPage:
    case ButtonFunction::Back:
        transition = PageTransition::PanLeft;
        break;
    case ButtonFunction::GoToPage:
        if (old != ButtonFunction::GoToPage)
            m_targetPageId = 0xFFFFFFFFu;
        break;
    case ButtonFunction::NextPage:
        break;
    case ButtonFunction::SetBrightness:
        if (old != ButtonFunction::SetBrightness)
            m_level = 100;
        return;
    default:
        return;
    }
    if (!hasTransition(old)) {
        m_pageTransition = transition;
        m_transitionDuration = 200;
    }
}

quint32 InterfaceButton::getTargetPageId() const
{
    return m_buttonFunction == ButtonFunction::GoToPage ? m_targetPageId : 0xFFFFFFFFu;
}

void InterfaceButton::setTargetPageId(quint32 pageId)
{
    if (m_buttonFunction == ButtonFunction::GoToPage)
        m_targetPageId = pageId;
}

PageTransition InterfaceButton::getPageTransition() const
{
    return hasTransition(m_buttonFunction) ? m_pageTransition : PageTransition::Snap;
}

void InterfaceButton::setPageTransition(PageTransition transition)
{
    if (hasTransition(m_buttonFunction))
        m_pageTransition = transition;
}

quint32 InterfaceButton::getTransitionDuration() const
{
    return hasTransition(m_buttonFunction) ? m_transitionDuration : 0xFFFFFFFFu;
}

void InterfaceButton::setTransitionDuration(quint32 ms)
{
    if (hasTransition(m_buttonFunction))
        m_transitionDuration = ms;
}

qint32 InterfaceButton::getLevel() const
{
    return m_buttonFunction == ButtonFunction::SetBrightness ? qint32(m_level) : -1;
}

void InterfaceButton::setLevel(quint8 percent)
{
    if (m_buttonFunction == ButtonFunction::SetBrightness)
        m_level = std::min<quint8>(percent, 100);
}

quint8 InterfaceButton::getIrSlot(int kind) const
{
    return kind == ButtonPress ? m_irSlot : NoIrSlot;
}

void InterfaceButton::setIrSlot(int kind, quint8 slot)
{
    if (kind == ButtonPress)
        m_irSlot = slot;
}

InterfaceButton* InterfaceButton::duplicate() const
{
    auto* copy = clone();
    copy->m_irSlot = NoIrSlot;
    return copy;
}

void InterfaceButton::read(InStream& in)
{
    readBase(in);
    qint32 actuation = 0;
    quint8 actuationByte = 0;
    quint8 function = 0;
    in >> m_imageKey >> actuationByte >> m_heldTimeout >> m_repeatInterval >> function;
    actuation = actuationByte;
    m_actuation = Actuation(actuation);
    m_buttonFunction = ButtonFunction(function);
    quint8 byte = 0;
    switch (m_buttonFunction) {
    case ButtonFunction::GoToPage:
        in >> m_targetPageId >> byte >> m_transitionDuration;
        m_pageTransition = PageTransition(byte);
        break;
    case ButtonFunction::NextPage:
    case ButtonFunction::PreviousPage:
    case ButtonFunction::Back:
        in >> byte >> m_transitionDuration;
        m_pageTransition = PageTransition(byte);
        break;
    case ButtonFunction::SetBrightness:
        in >> byte;
        m_level = std::min<quint8>(byte, 100);
        break;
    default:
        break;
    }
    in >> m_irSlot >> m_fontSize;
    readWordWrap(in, m_wordWrap);
    readAlignments(in, {&m_captionH, &m_captionV});
}

void InterfaceButton::write(OutStream& out) const
{
    writeBase(out);
    out << m_imageKey << quint8(m_actuation) << m_heldTimeout << m_repeatInterval << quint8(m_buttonFunction);
    switch (m_buttonFunction) {
    case ButtonFunction::GoToPage:
        out << m_targetPageId << quint8(m_pageTransition) << m_transitionDuration;
        break;
    case ButtonFunction::NextPage:
    case ButtonFunction::PreviousPage:
    case ButtonFunction::Back:
        out << quint8(m_pageTransition) << m_transitionDuration;
        break;
    case ButtonFunction::SetBrightness:
        out << m_level;
        break;
    default:
        break;
    }
    out << m_irSlot << m_fontSize << m_wordWrap;
    writeAlignment(out, m_captionH);
    writeAlignment(out, m_captionV);
}

void InterfaceButton::themeChanged(const InterfaceTheme* n, const InterfaceTheme* p)
{
    const ThemedItemType t = ThemedItemType::Button;
    follow(n, p, t, "fontSize", QVariant(m_fontSize), [&](const QVariant& v) { m_fontSize = v.toUInt(); });
    follow(n, p, t, "captionTextHorizontalAlignment", alignmentValue(m_captionH),
           [&](const QVariant& v) { m_captionH = Qt::Alignment(v.toInt()); });
    follow(n, p, t, "captionTextVerticalAlignment", alignmentValue(m_captionV),
           [&](const QVariant& v) { m_captionV = Qt::Alignment(v.toInt()); });
    follow(n, p, t, "wordWrap", QVariant(m_wordWrap), [&](const QVariant& v) { m_wordWrap = v.toBool(); });
}

// ---- InterfaceSlider ----

void InterfaceSlider::setUnit(quint8 unit)
{
    m_unit = unit;
    if (unit == Percent) {
        m_minimum = 0;
        m_maximum = 100;
        m_valueSuffix = QStringLiteral("%");
    } else if (unit == EightBit) {
        m_minimum = 0;
        m_maximum = 255;
        m_valueSuffix.clear();
    }
}

quint8 InterfaceSlider::getIrSlot(int kind) const
{
    if (kind == SliderIncrement)
        return m_incrementIrSlot;
    if (kind == SliderDecrement)
        return m_decrementIrSlot;
    return NoIrSlot;
}

void InterfaceSlider::setIrSlot(int kind, quint8 slot)
{
    if (kind == SliderIncrement)
        m_incrementIrSlot = slot;
    else if (kind == SliderDecrement)
        m_decrementIrSlot = slot;
}

InterfaceSlider* InterfaceSlider::duplicate() const
{
    auto* copy = clone();
    copy->m_incrementIrSlot = NoIrSlot;
    copy->m_decrementIrSlot = NoIrSlot;
    return copy;
}

void InterfaceSlider::read(InStream& in)
{
    readBase(in);
    in >> m_showValue >> m_unit >> m_valueSuffix >> m_minimum >> m_maximum >> m_legacyValue;
    if (in.version() >= StartupValueSince)
        in >> m_startupValue;
    else
        m_startupValue = 0;
    in >> m_incrementIrSlot >> m_decrementIrSlot >> m_captionFontSize >> m_valueFontSize;
    readWordWrap(in, m_wordWrap);
    in >> m_handleSize >> m_spacing;
    readAlignments(in, {&m_captionH, &m_captionV, &m_valueH, &m_valueV});

    if (in.version() <= LastUnitWithoutSuffix && m_unit == Percent)
        m_valueSuffix = QStringLiteral("%");
    // Sliders stored without a unit but with one of the two unit ranges take that unit.
    if (m_unit == NoUnit && m_minimum == 0) {
        if (m_maximum == 100 && m_valueSuffix == QStringLiteral("%"))
            m_unit = Percent;
        else if (m_maximum == 255 && m_valueSuffix.isEmpty())
            m_unit = EightBit;
    }
}

void InterfaceSlider::write(OutStream& out) const
{
    writeBase(out);
    out << m_showValue << m_unit << m_valueSuffix << m_minimum << m_maximum << m_legacyValue << m_startupValue
        << m_incrementIrSlot << m_decrementIrSlot << m_captionFontSize << m_valueFontSize << m_wordWrap
        << m_handleSize << m_spacing;
    for (Qt::Alignment a : {m_captionH, m_captionV, m_valueH, m_valueV})
        writeAlignment(out, a);
}

void InterfaceSlider::themeChanged(const InterfaceTheme* n, const InterfaceTheme* p)
{
    const ThemedItemType t = ThemedItemType::Slider;
    follow(n, p, t, "captionFontSize", QVariant(m_captionFontSize),
           [&](const QVariant& v) { m_captionFontSize = v.toUInt(); });
    follow(n, p, t, "valueFontSize", QVariant(m_valueFontSize), [&](const QVariant& v) { m_valueFontSize = v.toUInt(); });
    follow(n, p, t, "wordWrap", QVariant(m_wordWrap), [&](const QVariant& v) { m_wordWrap = v.toBool(); });
    follow(n, p, t, "handleSize", QVariant(m_handleSize), [&](const QVariant& v) { m_handleSize = v.toDouble(); });
    follow(n, p, t, "spacing", QVariant(m_spacing), [&](const QVariant& v) { m_spacing = v.toUInt(); });
    follow(n, p, t, "captionTextHorizontalAlignment", alignmentValue(m_captionH),
           [&](const QVariant& v) { m_captionH = Qt::Alignment(v.toInt()); });
    follow(n, p, t, "captionTextVerticalAlignment", alignmentValue(m_captionV),
           [&](const QVariant& v) { m_captionV = Qt::Alignment(v.toInt()); });
    follow(n, p, t, "valueTextHorizontalAlignment", alignmentValue(m_valueH),
           [&](const QVariant& v) { m_valueH = Qt::Alignment(v.toInt()); });
    follow(n, p, t, "valueTextVerticalAlignment", alignmentValue(m_valueV),
           [&](const QVariant& v) { m_valueV = Qt::Alignment(v.toInt()); });
}

// ---- InterfaceColourPicker ----

double colourPickerIndicatorRadius(HardwareType type)
{
    switch (type) {
    case HardwareType::U:
        return 4.7;
    case HardwareType::V:
        return 4.0;
    default:
        return 2.5;
    }
}

void InterfaceColourPicker::read(InStream& in)
{
    readBase(in);
    in >> m_legacyColour;
    if (in.version() >= StartupValueSince)
        in >> m_startupColour;
    in >> m_captionFontSize >> m_wordWrap >> m_spacing;
    readAlignments(in, {&m_captionH, &m_captionV});
}

void InterfaceColourPicker::write(OutStream& out) const
{
    writeBase(out);
    out << m_legacyColour << m_startupColour << m_captionFontSize << m_wordWrap << m_spacing;
    writeAlignment(out, m_captionH);
    writeAlignment(out, m_captionV);
}

void InterfaceColourPicker::themeChanged(const InterfaceTheme* n, const InterfaceTheme* p)
{
    const ThemedItemType t = ThemedItemType::ColourPicker;
    follow(n, p, t, "captionFontSize", QVariant(m_captionFontSize),
           [&](const QVariant& v) { m_captionFontSize = v.toUInt(); });
    follow(n, p, t, "captionTextHorizontalAlignment", alignmentValue(m_captionH),
           [&](const QVariant& v) { m_captionH = Qt::Alignment(v.toInt()); });
    follow(n, p, t, "captionTextVerticalAlignment", alignmentValue(m_captionV),
           [&](const QVariant& v) { m_captionV = Qt::Alignment(v.toInt()); });
    follow(n, p, t, "wordWrap", QVariant(m_wordWrap), [&](const QVariant& v) { m_wordWrap = v.toBool(); });
    follow(n, p, t, "spacing", QVariant(m_spacing), [&](const QVariant& v) { m_spacing = v.toUInt(); });
}

// ---- InterfaceKeypad ----

void InterfaceKeypad::read(InStream& in)
{
    readBase(in);
    quint8 display = 0;
    quint8 buttons = 0;
    in >> m_maxDigits >> m_hideCharacters >> display >> buttons;
    m_displayTextStyle = Interface::TextStyle(display);
    m_buttonTextStyle = Interface::TextStyle(buttons);
    readAlignments(in, {&m_captionH, &m_captionV});
}

void InterfaceKeypad::write(OutStream& out) const
{
    writeBase(out);
    out << m_maxDigits << m_hideCharacters << quint8(m_displayTextStyle) << quint8(m_buttonTextStyle);
    writeAlignment(out, m_captionH);
    writeAlignment(out, m_captionV);
}

void InterfaceKeypad::themeChanged(const InterfaceTheme* n, const InterfaceTheme* p)
{
    const ThemedItemType t = ThemedItemType::Keypad;
    follow(n, p, t, "displayTextStyle", QVariant(int(m_displayTextStyle)),
           [&](const QVariant& v) { m_displayTextStyle = Interface::TextStyle(v.toInt()); });
    follow(n, p, t, "buttonTextStyle", QVariant(int(m_buttonTextStyle)),
           [&](const QVariant& v) { m_buttonTextStyle = Interface::TextStyle(v.toInt()); });
    follow(n, p, t, "captionTextHorizontalAlignment", alignmentValue(m_captionH),
           [&](const QVariant& v) { m_captionH = Qt::Alignment(v.toInt()); });
    follow(n, p, t, "captionTextVerticalAlignment", alignmentValue(m_captionV),
           [&](const QVariant& v) { m_captionV = Qt::Alignment(v.toInt()); });
}

// ---- InterfaceLabel ----

void InterfaceLabel::read(InStream& in)
{
    readBase(in);
    in >> m_fontSize >> m_wordWrap;
    readAlignments(in, {&m_captionH, &m_captionV});
}

void InterfaceLabel::write(OutStream& out) const
{
    writeBase(out);
    out << m_fontSize << m_wordWrap;
    writeAlignment(out, m_captionH);
    writeAlignment(out, m_captionV);
}

void InterfaceLabel::themeChanged(const InterfaceTheme* n, const InterfaceTheme* p)
{
    const ThemedItemType t = ThemedItemType::Label;
    follow(n, p, t, "fontSize", QVariant(m_fontSize), [&](const QVariant& v) { m_fontSize = v.toUInt(); });
    follow(n, p, t, "captionTextHorizontalAlignment", alignmentValue(m_captionH),
           [&](const QVariant& v) { m_captionH = Qt::Alignment(v.toInt()); });
    follow(n, p, t, "captionTextVerticalAlignment", alignmentValue(m_captionV),
           [&](const QVariant& v) { m_captionV = Qt::Alignment(v.toInt()); });
    follow(n, p, t, "wordWrap", QVariant(m_wordWrap), [&](const QVariant& v) { m_wordWrap = v.toBool(); });
}

// ---- InterfaceClock ----

void InterfaceClock::read(InStream& in)
{
    readBase(in);
    in >> m_digital >> m_captionFontSize >> m_spacing;
    readAlignments(in, {&m_captionH, &m_captionV});
}

void InterfaceClock::write(OutStream& out) const
{
    writeBase(out);
    out << m_digital << m_captionFontSize << m_spacing;
    writeAlignment(out, m_captionH);
    writeAlignment(out, m_captionV);
}

void InterfaceClock::themeChanged(const InterfaceTheme* n, const InterfaceTheme* p)
{
    const ThemedItemType t = ThemedItemType::Clock;
    follow(n, p, t, "captionFontSize", QVariant(m_captionFontSize),
           [&](const QVariant& v) { m_captionFontSize = v.toUInt(); });
    follow(n, p, t, "captionTextHorizontalAlignment", alignmentValue(m_captionH),
           [&](const QVariant& v) { m_captionH = Qt::Alignment(v.toInt()); });
    follow(n, p, t, "captionTextVerticalAlignment", alignmentValue(m_captionV),
           [&](const QVariant& v) { m_captionV = Qt::Alignment(v.toInt()); });
    follow(n, p, t, "spacing", QVariant(m_spacing), [&](const QVariant& v) { m_spacing = v.toUInt(); });
}

// ---- Factories ----

template <class Control, Interface::ControlType N>
Control* TypedInterfaceControlFactory<Control, N>::create(const Attributes& attributes) const
{
    auto control = std::make_unique<Control>();
    for (const auto& [name, value] : attributes) {
        const QString key = name.toLower();
        if (key == QStringLiteral("caption")) {
            control->setCaption(value);
        } else if constexpr (std::is_same_v<Control, InterfaceSlider>) {
            if (key == QStringLiteral("unit")) {
                const QString unit = value.toLower();
                if (unit == QStringLiteral("8bit"))
                    control->setUnit(InterfaceSlider::EightBit);
                else if (unit == QStringLiteral("percent"))
                    control->setUnit(InterfaceSlider::Percent);
            }
        }
    }
    return control.release();
}

namespace {
const TypedInterfaceControlFactory<InterfaceButton, Interface::ControlType::Button> buttonFactory;
const TypedInterfaceControlFactory<InterfaceSlider, Interface::ControlType::Slider> sliderFactory;
const TypedInterfaceControlFactory<InterfaceColourPicker, Interface::ControlType::ColourPicker> pickerFactory;
const TypedInterfaceControlFactory<InterfaceKeypad, Interface::ControlType::Keypad> keypadFactory;
const TypedInterfaceControlFactory<InterfaceLabel, Interface::ControlType::Label> labelFactory;
const TypedInterfaceControlFactory<InterfaceClock, Interface::ControlType::Clock> clockFactory;
} // namespace

const InterfaceControlFactory* getInterfaceControlFactory(int controlType)
{
    switch (Interface::ControlType(controlType)) {
    case Interface::ControlType::Button:
        return &buttonFactory;
    case Interface::ControlType::Slider:
        return &sliderFactory;
    case Interface::ControlType::ColourPicker:
        return &pickerFactory;
    case Interface::ControlType::Keypad:
        return &keypadFactory;
    case Interface::ControlType::Label:
        return &labelFactory;
    case Interface::ControlType::Clock:
        return &clockFactory;
    }
    return nullptr;
}
