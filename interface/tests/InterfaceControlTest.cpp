// Controls: button functions, slider units, IR slots, factories, theme changes and stored forms
// at the old versions that changed them, through the real streams and registry.

#include "interface/InterfaceControl.h"
#include "interface/InterfaceTheme.h"

#include "model/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace Interface;
using ModelTest::BothForms;
using ModelTest::Form;
using ModelTest::Stored;

namespace {

class ControlForms : public ::testing::TestWithParam<Form> {};
INSTANTIATE_TEST_SUITE_P(Forms, ControlForms, ::testing::ValuesIn(BothForms),
                         [](const auto& info) { return ModelTest::formName(info.param); });

void writeBase(OutStream& out)
{
    out << quint32(7) << QRect(1, 2, 30, 40) << QStringLiteral("key") << QStringLiteral("cap") << QString();
}

} // namespace

TEST(InterfaceButton, FunctionChangesFollowTheRules)
{
    InterfaceButton b;
    EXPECT_EQ(b.getTargetPageId(), 0xFFFFFFFFu);
    EXPECT_EQ(b.getLevel(), -1);

    b.setButtonFunction(ButtonFunction::NextPage);
    b.setPageTransition(PageTransition::PanLeft);
    b.setTransitionDuration(500);
    b.setButtonFunction(ButtonFunction::Back);
    EXPECT_EQ(b.getPageTransition(), PageTransition::PanLeft);
    EXPECT_EQ(b.getTransitionDuration(), 500u);

    b.setButtonFunction(ButtonFunction::SetBrightness);
    EXPECT_EQ(b.getLevel(), 100);
    EXPECT_EQ(b.getTransitionDuration(), 0xFFFFFFFFu);
    b.setLevel(40);
    b.setButtonFunction(ButtonFunction::SetBrightness);
    EXPECT_EQ(b.getLevel(), 40);
    b.setLevel(150);
    EXPECT_EQ(b.getLevel(), 100);
    b.setButtonFunction(ButtonFunction::PreviousPage);
    EXPECT_EQ(b.getPageTransition(), PageTransition::PanLeft);
    EXPECT_EQ(b.getTransitionDuration(), 200u);

    b.setButtonFunction(ButtonFunction::GoToPage);
    EXPECT_EQ(b.getTargetPageId(), 0xFFFFFFFFu);
    EXPECT_EQ(b.getPageTransition(), PageTransition::PanLeft); // kept from the previous page change
    b.setTargetPageId(12);
    b.setButtonFunction(ButtonFunction::GoToPage);
    EXPECT_EQ(b.getTargetPageId(), 12u);
    EXPECT_EQ(b.getLevel(), -1);

    b.setButtonFunction(ButtonFunction::NextPage);
    b.setButtonFunction(ButtonFunction::GoToPage);
    EXPECT_EQ(b.getTargetPageId(), 0xFFFFFFFFu);

    InterfaceButton fresh;
    fresh.setButtonFunction(ButtonFunction::GoToPage);
    EXPECT_EQ(fresh.getPageTransition(), PageTransition::PanRight);
    EXPECT_EQ(fresh.getTransitionDuration(), 200u);
    fresh.setButtonFunction(ButtonFunction::None);
    fresh.setTargetPageId(5);
    EXPECT_EQ(fresh.getTargetPageId(), 0xFFFFFFFFu);
    EXPECT_EQ(fresh.getPageTransition(), PageTransition::Snap);
}

TEST_P(ControlForms, ButtonStoresOnlyTheParametersOfItsFunction)
{
    struct Case {
        ButtonFunction function;
        int parameterBytes;
    };
    const Case cases[] = {{ButtonFunction::None, 0}, {ButtonFunction::GoToPage, 9}, {ButtonFunction::NextPage, 5},
                          {ButtonFunction::Back, 5}, {ButtonFunction::SetBrightness, 1}, {ButtonFunction::Lock, 0}};
    const QByteArray none = ModelTest::emitted(CurrentStreamVersion, [](OutStream& out) { InterfaceButton().write(out); });
    for (const Case& c : cases) {
        InterfaceButton b;
        b.setButtonFunction(c.function);
        b.setTargetPageId(3);
        b.setIrSlot(InterfaceControl::ButtonPress, 4);
        const QByteArray bytes = ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { b.write(out); });
        EXPECT_EQ(bytes.size(), none.size() + c.parameterBytes) << int(c.function);
        auto back = ModelTest::roundTrip(b, GetParam());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getButtonFunction(), c.function);
        EXPECT_EQ(back->getTargetPageId(), b.getTargetPageId());
        EXPECT_EQ(back->getTransitionDuration(), b.getTransitionDuration());
        EXPECT_EQ(back->getLevel(), b.getLevel());
        EXPECT_EQ(back->getIrSlot(InterfaceControl::ButtonPress), 4);
    }
    InterfaceButton zero;
    auto back = ModelTest::roundTrip(zero, GetParam());
    back->setButtonFunction(ButtonFunction::GoToPage);
    EXPECT_EQ(back->getTargetPageId(), 0xFFFFFFFFu);
    EXPECT_EQ(back->getPageTransition(), PageTransition::PanRight);
    EXPECT_EQ(back->getTransitionDuration(), 200u);
}

TEST(InterfaceButton, OldStreamsAndClampedLevel)
{
    // Version 50: word wrap as a byte, no alignments; a stored level of 150.
    struct Case {
        quint8 wrap;
        bool expected;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{9, false}}) {
        const Stored old(Form::Binary, 50, [&](OutStream& out) {
            writeBase(out);
            out << quint32(2) << quint8(1) << quint32(600) << quint32(100) << quint8(6) << quint8(150);
            out << quint8(3) << quint32(18) << c.wrap;
        });
        const auto b = old.readFields<InterfaceButton>();
        EXPECT_EQ(b.getWordWrap(), c.expected) << int(c.wrap);
        EXPECT_EQ(b.getLevel(), 100);
        EXPECT_EQ(b.getActuation(), InterfaceButton::Maintained);
        EXPECT_EQ(b.getHeldTimeout(), 600u);
        EXPECT_EQ(b.getCaptionTextHorizontalAlignment(), Qt::AlignHCenter);
        EXPECT_EQ(b.getGeometry(), QRect(1, 2, 30, 40));
        EXPECT_EQ(b.getControlKey(), QStringLiteral("key"));
    }
    // A truncated record is a stream error, never a half-read control.
    const Stored cut(Form::Binary, CurrentStreamVersion, [&](OutStream& out) {
        writeBase(out);
        out << quint32(2);
    });
    EXPECT_NE(ModelTest::failureText([&] {
        cut.read([](InStream& in) {
            InterfaceButton b;
            b.read(in);
            in.checkRead();
        });
    }),
              "no exception");
}

TEST(InterfaceSlider, UnitsAndRanges)
{
    InterfaceSlider s;
    EXPECT_EQ(s.getUnit(), InterfaceSlider::Percent);
    s.setUnit(InterfaceSlider::EightBit);
    EXPECT_EQ(s.getMaximum(), 255);
    EXPECT_TRUE(s.getValueSuffix().isEmpty());
    s.setMinimum(5);
    s.setUnit(InterfaceSlider::NoUnit);
    EXPECT_EQ(s.getMinimum(), 5);
    EXPECT_EQ(s.getMaximum(), 255);
    s.setUnit(InterfaceSlider::Percent);
    EXPECT_EQ(s.getMinimum(), 0);
    EXPECT_EQ(s.getMaximum(), 100);
    EXPECT_EQ(s.getValueSuffix(), QStringLiteral("%"));
}

TEST(InterfaceSlider, OldStreamsReadTheirUnitAndStart)
{
    struct Case {
        quint16 version;
        quint8 unit;
        QString suffix;
        qint32 maximum;
        quint8 expectedUnit;
        QString expectedSuffix;
        quint8 expectedStart;
    };
    const Case cases[] = {
        {CurrentStreamVersion, 0, QString(), 255, 1, QString(), 200},
        {CurrentStreamVersion, 0, QStringLiteral("%"), 100, 2, QStringLiteral("%"), 200},
        {CurrentStreamVersion, 0, QStringLiteral("%%"), 100, 0, QStringLiteral("%%"), 200},
        {CurrentStreamVersion, 2, QStringLiteral("pc"), 100, 2, QStringLiteral("pc"), 200},
        {82, 2, QStringLiteral("pc"), 100, 2, QStringLiteral("%"), 200},
        {52, 2, QString(), 100, 2, QStringLiteral("%"), 0},
    };
    for (const Case& c : cases) {
        const Stored old(Form::Binary, c.version, [&](OutStream& out) {
            writeBase(out);
            out << true << c.unit << c.suffix << qint32(0) << c.maximum << qint32(9);
            if (c.version >= 53)
                out << quint8(200);
            out << quint8(1) << quint8(2) << quint32(12) << quint32(13);
            if (c.version >= 51)
                out << true;
            else
                out << quint8(1);
            out << 0.3 << quint32(4);
            if (c.version >= 79)
                out << qint32(1) << qint32(32) << qint32(2) << qint32(64);
        });
        const auto s = old.readFields<InterfaceSlider>();
        EXPECT_EQ(s.getUnit(), c.expectedUnit) << c.version << " " << c.suffix.toStdString();
        EXPECT_EQ(s.getValueSuffix(), c.expectedSuffix) << c.version;
        EXPECT_EQ(s.getStartupValue(), c.expectedStart) << c.version;
        EXPECT_EQ(s.getIrSlot(InterfaceControl::SliderDecrement), 2);
        EXPECT_EQ(s.getLegacyValue(), 9);
        EXPECT_TRUE(s.getWordWrap());
        if (c.version >= 79)
            EXPECT_EQ(s.getValueTextVerticalAlignment(), Qt::AlignBottom);
        else
            EXPECT_EQ(s.getValueTextVerticalAlignment(), Qt::AlignVCenter);
    }
}

TEST(InterfaceControl, IrSlotsAndDuplicates)
{
    InterfaceButton b;
    b.setIrSlot(InterfaceControl::ButtonPress, 3);
    EXPECT_EQ(b.getIrSlot(InterfaceControl::SliderIncrement), 255);
    EXPECT_EQ(std::unique_ptr<InterfaceButton>(b.clone())->getIrSlot(1), 3);
    EXPECT_EQ(std::unique_ptr<InterfaceButton>(b.duplicate())->getIrSlot(1), 255);

    InterfaceSlider s;
    s.setIrSlot(2, 5);
    s.setIrSlot(3, 6);
    std::unique_ptr<InterfaceSlider> d(s.duplicate());
    EXPECT_EQ(d->getIrSlot(2), 255);
    EXPECT_EQ(d->getIrSlot(3), 255);
    EXPECT_EQ(std::unique_ptr<InterfaceSlider>(s.clone())->getIrSlot(3), 6);

    InterfaceLabel l;
    l.setIrSlot(1, 4);
    EXPECT_EQ(l.getIrSlot(1), 255);

    l.objectId = 42;
    EXPECT_EQ(l.qmlObjectId(), QStringLiteral("control42"));
    EXPECT_EQ(std::unique_ptr<InterfaceLabel>(l.clone())->objectId, Archive::INVALID_OBJECT);
}

TEST(InterfaceControl, FactoriesMakeControlsFromAttributes)
{
    for (int type = 1; type <= 6; ++type) {
        const InterfaceControlFactory* factory = getInterfaceControlFactory(type);
        ASSERT_NE(factory, nullptr) << type;
        EXPECT_EQ(int(factory->controlType()), type);
        std::unique_ptr<InterfaceControl> c(factory->create({{QStringLiteral("CAPTION"), QStringLiteral("Hi")}}));
        EXPECT_EQ(int(c->controlType()), type);
        EXPECT_EQ(c->getCaption(), QStringLiteral("Hi"));
    }
    EXPECT_EQ(getInterfaceControlFactory(0), nullptr);
    EXPECT_EQ(getInterfaceControlFactory(7), nullptr);

    const InterfaceControlFactory* sliders = getInterfaceControlFactory(2);
    std::unique_ptr<InterfaceControl> made(
        sliders->create({{QStringLiteral("Unit"), QStringLiteral("PERCENT")}, {QStringLiteral("caption"), QStringLiteral("Level")}}));
    auto* slider = dynamic_cast<InterfaceSlider*>(made.get());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getUnit(), InterfaceSlider::Percent);
    EXPECT_EQ(slider->getCaption(), QStringLiteral("Level"));
    std::unique_ptr<InterfaceControl> eight(sliders->create({{QStringLiteral("unit"), QStringLiteral("8Bit")}}));
    EXPECT_EQ(static_cast<InterfaceSlider*>(eight.get())->getMaximum(), 255);
    std::unique_ptr<InterfaceControl> other(sliders->create({{QStringLiteral("unit"), QStringLiteral("furlongs")}}));
    EXPECT_EQ(static_cast<InterfaceSlider*>(other.get())->getUnit(), InterfaceSlider::Percent);
}

TEST(InterfaceControl, ThemeChangesTakeDefaultsTheUserKept)
{
    InterfaceTheme a;
    a.setDefaultItemProperty(ThemedItemType::Button, QStringLiteral("fontSize"), 12);
    InterfaceTheme b;
    b.setDefaultItemProperty(ThemedItemType::Button, QStringLiteral("fontSize"), 14);
    b.setDefaultItemProperty(ThemedItemType::Button, QStringLiteral("wordWrap"), true);
    InterfaceTheme none;

    InterfaceButton kept;
    kept.setFontSize(12);
    kept.themeChanged(&b, &a);
    EXPECT_EQ(kept.getFontSize(), 14u);
    EXPECT_FALSE(kept.getWordWrap()); // a had no word wrap default

    InterfaceButton user;
    user.setFontSize(20);
    user.themeChanged(&b, &a);
    EXPECT_EQ(user.getFontSize(), 20u);

    InterfaceButton unchanged;
    unchanged.setFontSize(12);
    unchanged.themeChanged(&none, &a);
    EXPECT_EQ(unchanged.getFontSize(), 12u);
    unchanged.themeChanged(nullptr, &a);
    EXPECT_EQ(unchanged.getFontSize(), 12u);

    InterfaceButton created;
    created.themeChanged(&b, nullptr);
    EXPECT_EQ(created.getFontSize(), 14u);
    EXPECT_TRUE(created.getWordWrap());

    InterfaceTheme sliderTheme;
    sliderTheme.setDefaultItemProperty(ThemedItemType::Slider, QStringLiteral("handleSize"), 0.4);
    sliderTheme.setDefaultItemProperty(ThemedItemType::Slider, QStringLiteral("valueTextVerticalAlignment"), 32);
    InterfaceSlider slider;
    slider.themeChanged(&sliderTheme, nullptr);
    EXPECT_DOUBLE_EQ(slider.getHandleSize(), 0.4);
    EXPECT_EQ(slider.getValueTextVerticalAlignment(), Qt::AlignTop);
}

TEST_P(ControlForms, EveryControlTypeRoundTripsThroughTheRegistry)
{
    InterfaceColourPicker picker;
    picker.setStartupColour(QStringLiteral("#102030"));
    picker.setLegacyColour(QStringLiteral("red"));
    picker.setSpacing(9);
    auto p = ModelTest::roundTrip(picker, GetParam());
    EXPECT_EQ(p->getStartupColour(), QStringLiteral("#102030"));
    EXPECT_EQ(p->getLegacyColour(), QStringLiteral("red"));
    EXPECT_EQ(p->getSpacing(), 9u);

    InterfaceKeypad keypad;
    keypad.setMaxDigits(6);
    keypad.hideCharacters(false);
    keypad.setButtonTextStyle(TextStyle::Sunken);
    auto k = ModelTest::roundTrip(keypad, GetParam());
    EXPECT_EQ(k->getMaxDigits(), 6);
    EXPECT_FALSE(k->isHidingCharacters());
    EXPECT_EQ(k->getButtonTextStyle(), TextStyle::Sunken);

    InterfaceLabel label;
    label.setFontSize(30);
    label.setCaptionTextHorizontalAlignment(Qt::AlignRight);
    auto l = ModelTest::roundTrip(label, GetParam());
    EXPECT_EQ(l->getFontSize(), 30u);
    EXPECT_EQ(l->getCaptionTextHorizontalAlignment(), Qt::AlignRight);

    InterfaceClock clock;
    clock.setDigital(1);
    clock.setPageId(77);
    auto c = ModelTest::roundTrip(clock, GetParam());
    EXPECT_TRUE(c->isDigital());
    EXPECT_EQ(c->getPageId(), 77u);

    InterfaceSlider slider;
    slider.setHandleSize(0.35);
    slider.setStartupValue(17);
    auto s = ModelTest::roundTrip(slider, GetParam());
    EXPECT_DOUBLE_EQ(s->getHandleSize(), 0.35);
    EXPECT_EQ(s->getStartupValue(), 17);
}

TEST(InterfaceColourPicker, OldStreamKeepsWhiteAndIndicatorRadius)
{
    const Stored old(Form::Binary, 52, [](OutStream& out) {
        writeBase(out);
        out << QStringLiteral("blue") << quint32(11) << false << quint32(6);
    });
    const auto p = old.readFields<InterfaceColourPicker>();
    EXPECT_EQ(p.getStartupColour(), QStringLiteral("#ffffff"));
    EXPECT_EQ(p.getLegacyColour(), QStringLiteral("blue"));
    EXPECT_DOUBLE_EQ(colourPickerIndicatorRadius(HardwareType::U), 4.7);
    EXPECT_DOUBLE_EQ(colourPickerIndicatorRadius(HardwareType::V), 4.0);
    EXPECT_DOUBLE_EQ(colourPickerIndicatorRadius(HardwareType::T), 2.5);
}
