// Pages, interface fonts, configurations and page switchers: their operations, the examples of
// their size rules and their stored forms at the old versions that changed them.

#include "interface/InterfaceConfiguration.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"
#include "interface/InterfacePageSwitcher.h"
#include "interface/InterfaceTheme.h"

#include "model/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace Interface;
using ModelTest::BothForms;
using ModelTest::Form;
using ModelTest::Stored;

namespace {

class PageForms : public ::testing::TestWithParam<Form> {};
INSTANTIATE_TEST_SUITE_P(Forms, PageForms, ::testing::ValuesIn(BothForms),
                         [](const auto& info) { return ModelTest::formName(info.param); });

Gradient twoStops()
{
    Gradient g;
    g.setStops({GradientStop{0.0, RGBData(255, 0, 0)}, GradientStop{1.0, RGBData(0, 0, 255)}});
    return g;
}

void writePageTail(OutStream& out, quint16 version, const std::vector<quint32>& controls)
{
    out << quint32(2) << QStringLiteral("#123456");
    Gradient().write(out);
    out << quint32(0xFFFFFFFF) << quint32(5) << quint8(2);
    if (version >= 440)
        Model::writeVector(out, controls);
    else
        Model::writeSet(out, std::set<quint32>(controls.begin(), controls.end()));
    out << quint32(8) << quint32(3) << QStringLiteral("Grid");
    NavigationButtons nav;
    nav.position = Position::Bottom;
    nav.functions = {ButtonFunction::PreviousPage, ButtonFunction::NextPage};
    Model::writeRecord(out, nav);
}

} // namespace

TEST(InterfaceRegistry, MakesTheModelClassesByTheirIds)
{
    const std::pair<int, const char*> classes[] = {
        {138, "InterfaceButton"}, {139, "InterfaceSlider"}, {140, "InterfaceColourPicker"},
        {141, "InterfaceKeypad"}, {142, "InterfaceLabel"}, {143, "InterfaceClock"},
        {144, "NavigationButtons"}, {145, "InterfacePage"}, {146, "InterfacePageSwitcher"},
        {136, "InterfaceConfiguration"}, {295, "InterfaceFont"},
    };
    for (const auto& [id, name] : classes) {
        std::unique_ptr<Archive::ObjectBase> made(DirectoryTransponderBase::createObject(id));
        ASSERT_NE(made, nullptr) << id;
        EXPECT_EQ(int(made->typeId()), id);
        EXPECT_EQ(DirectoryTransponderBase::className(id), QString::fromLatin1(name));
    }
    EXPECT_NE(ModelTest::failureText([] { delete DirectoryTransponderBase::createObject(137); }), "no exception");
}

TEST(InterfacePage, BackgroundColourAndGradientExcludeEachOther)
{
    InterfacePage page;
    page.setBackgroundColour(QStringLiteral("#000000"));
    page.setBackgroundGradient(twoStops());
    EXPECT_TRUE(page.getBackgroundColour().isEmpty());
    EXPECT_EQ(page.getGradientRotation(), 0u);
    page.setGradientRotation(45);
    page.setBackgroundGradient(twoStops());
    EXPECT_EQ(page.getGradientRotation(), 45u);
    page.setBackgroundGradient(Gradient());
    EXPECT_EQ(page.getBackgroundColour(), QStringLiteral("#ffffff"));
    page.setBackgroundGradient(twoStops());
    page.setBackgroundColour(QStringLiteral("red"));
    EXPECT_TRUE(page.getBackgroundGradient().isNull());
    EXPECT_EQ(page.getGradientRotation(), 0xFFFFFFFFu);

    page.addControl(4);
    page.addControl(2);
    page.addControl(4);
    EXPECT_EQ(page.getControlIds(), (std::vector<quint32>{4, 2}));
    page.removeControl(9);
    page.removeControl(4);
    EXPECT_EQ(page.getControlIds(), (std::vector<quint32>{2}));
}

TEST_P(PageForms, PageRoundTrip)
{
    InterfacePage page;
    page.setUserName(QStringLiteral("Main\nroom"));
    page.setUserNumber(4);
    page.setBackgroundGradient(twoStops());
    page.setControlIds({9, 3, 5});
    NavigationButtons nav;
    nav.position = Position::Top;
    nav.alignment = Alignment::Center;
    nav.functions = {ButtonFunction::Back};
    page.setNavigationButtons(nav);
    auto back = ModelTest::roundTrip(page, GetParam());
    EXPECT_EQ(back->getUserName(), QStringLiteral("Main room"));
    EXPECT_EQ(back->getControlIds(), (std::vector<quint32>{9, 3, 5}));
    EXPECT_EQ(back->getBackgroundGradient(), twoStops());
    EXPECT_EQ(back->getNavigationButtons(), nav);
}

TEST(InterfacePage, OldStreams)
{
    // Version 439 stored the controls as a set; version 299 the name and number flat; version 40
    // an extra number; version 2 no number.
    const quint16 versions[] = {439, 299, 40, 2};
    // (439 with the framed user id.)
    for (quint16 v : versions) {
        const Stored old(Form::Binary, v, [&](OutStream& out) {
            if (v >= 300) {
                Model::writeRecord(out, UserObjectId(6, QStringLiteral("Lobby")));
            } else {
                out << QStringLiteral("Lobby");
                if (v >= 3)
                    out << quint32(6);
            }
            if (v <= 40)
                out << qint32(-3);
            writePageTail(out, v, {9, 3, 5});
        });
        const auto page = old.readFields<InterfacePage>();
        EXPECT_EQ(page.getUserName(), QStringLiteral("Lobby")) << v;
        EXPECT_EQ(page.getUserNumber(), v >= 3 ? 6 : 0) << v;
        EXPECT_EQ(page.getControlIds(), (std::vector<quint32>{3, 5, 9})) << v;
        EXPECT_EQ(page.getLayoutName(), QStringLiteral("Grid"));
        EXPECT_EQ(page.getNavigationButtons().functions.size(), 2u);
        EXPECT_EQ(page.getBackgroundImageScaling(), Scaling::ZoomToFit);
    }
}

TEST_P(PageForms, InterfaceFonts)
{
    InterfaceFont font;
    font.setFamily(QStringLiteral("Sans"));
    font.setNumber(3);
    font.setSlot(FontSlot::Italic);
    font.setResourceId(QUuid::createUuid());
    font.setPath(QStringLiteral("/f/sans.ttf"));
    auto back = ModelTest::roundTrip(font, GetParam());
    EXPECT_EQ(back->getSlot(), FontSlot::Italic);
    EXPECT_EQ(back->getResourceId(), font.getResourceId());
    EXPECT_EQ(back->getPath(), font.getPath());

    const Stored old(Form::Binary, 119, [](OutStream& out) {
        out << QStringLiteral("Old") << quint32(2) << QUuid() << QStringLiteral("/x.ttf");
    });
    const auto oldFont = old.readFields<InterfaceFont>();
    EXPECT_EQ(oldFont.getSlot(), FontSlot::Normal);
    EXPECT_EQ(oldFont.getPath(), QStringLiteral("/x.ttf"));
}

TEST(InterfaceConfiguration, ResolutionOrientationFontsAndPages)
{
    InterfaceConfiguration c;
    EXPECT_EQ(c.getScreenSize(), QSize(-1, -1));
    c.setResolution(272, 480);
    EXPECT_EQ(c.getResolution(), QSize(480, 272));
    c.setOrientation(Orientation::Portrait);
    EXPECT_EQ(c.getScreenSize(), QSize(272, 480));
    c.setOrientation(Orientation::Landscape);
    EXPECT_EQ(c.getScreenSize(), QSize(480, 272));

    c.setFontId(FontSlot::Bold, 4);
    c.setFontId(FontSlot::Bold, 5);
    EXPECT_EQ(c.getFontId(FontSlot::Bold), 4u);
    c.setFontId(FontSlot::Bold, 0xFFFFFFFF);
    c.setFontId(FontSlot::Bold, 5);
    EXPECT_EQ(c.getFontId(FontSlot::Bold), 5u);
    EXPECT_EQ(c.getFontId(FontSlot::Italic), 0xFFFFFFFFu);

    struct Insert {
        int position;
        std::vector<quint32> expected;
        int result;
    };
    const Insert inserts[] = {{-1, {1, 2, 9}, 2}, {0, {9, 1, 2}, 0}, {9, {1, 2, 9}, 2}, {1, {1, 9, 2}, 1}};
    for (const Insert& i : inserts) {
        InterfaceConfiguration pages;
        pages.insertPage(1, -1);
        pages.insertPage(2, -1);
        EXPECT_EQ(pages.insertPage(9, i.position), i.result) << i.position;
        EXPECT_EQ(pages.getPageIds(), i.expected) << i.position;
    }
    InterfaceConfiguration twice;
    for (quint32 id : {1u, 7u, 2u, 7u})
        twice.insertPage(id, -1);
    EXPECT_EQ(twice.removePage(7), 1);
    EXPECT_EQ(twice.getPageIds(), (std::vector<quint32>{1, 2, 7}));
    EXPECT_EQ(twice.removePage(8), -1);
    EXPECT_EQ(twice.getPageIndex(7), 2);
    twice.swapPages(0, 2);
    EXPECT_EQ(twice.getPageIds(), (std::vector<quint32>{7, 2, 1}));

    twice.addPageSwitcher(3);
    twice.addPageSwitcher(3);
    twice.removePageSwitcher(8);
    EXPECT_EQ(twice.getPageSwitcherIds(), (std::set<quint32>{3}));
}

TEST(InterfaceConfiguration, ThemeRevisionsAndTheMaskedUnlockCode)
{
    InterfaceConfiguration a;
    InterfaceConfiguration b;
    EXPECT_NE(a.getThemeRevision(), b.getThemeRevision());
    std::unique_ptr<InterfaceConfiguration> copy(a.clone());
    EXPECT_EQ(copy->getThemeRevision(), a.getThemeRevision());
    const int before = a.getThemeRevision();
    a.renewThemeRevision();
    EXPECT_NE(a.getThemeRevision(), before);

    a.setUnlockCode(QStringLiteral("4321"));
    EXPECT_EQ(a.maskedUnlockCode().size(), 4);
    EXPECT_FALSE(a.maskedUnlockCode().contains(QLatin1Char('4')));
    EXPECT_EQ(a.getUnlockCode(), QStringLiteral("4321"));
    EXPECT_EQ(a.getUnlockFunction(), ButtonFunction::GoToPage);
}

TEST_P(PageForms, ConfigurationRoundTrip)
{
    InterfaceConfiguration c;
    c.setUserName(QStringLiteral("Lobby\npanel"));
    c.setUserNumber(3);
    c.setResolution(800, 480);
    c.setOrientation(Orientation::Portrait);
    c.setFontId(FontSlot::Normal, 7);
    c.setFontId(FontSlot::BoldItalic, 8);
    c.setThemeId(2);
    c.insertPage(5, -1);
    c.insertPage(4, -1);
    c.addPageSwitcher(9);
    c.addPageSwitcher(1);
    c.setDefaultPageId(4);
    c.setUnlockCode(QStringLiteral("0042"));
    c.setUnlockFunction(ButtonFunction::Back);
    c.setLockTimeout(60000);
    c.setOrientationFlipped(true);
    auto back = ModelTest::roundTrip(c, GetParam());
    EXPECT_EQ(back->getUserName(), QStringLiteral("Lobby panel"));
    EXPECT_EQ(back->getScreenSize(), QSize(480, 800));
    EXPECT_EQ(back->getFonts(), c.getFonts());
    EXPECT_EQ(back->getPageIds(), c.getPageIds());
    EXPECT_EQ(back->getPageSwitcherIds(), c.getPageSwitcherIds());
    EXPECT_EQ(back->getUnlockCode(), QStringLiteral("0042"));
    EXPECT_EQ(back->getUnlockFunction(), ButtonFunction::Back);
    EXPECT_EQ(back->getLockTimeout(), 60000);
    EXPECT_TRUE(back->isOrientationFlipped());
    EXPECT_EQ(back->getHardwareType(), HardwareType::U);
}

TEST(InterfaceConfiguration, OldStreams)
{
    struct Case {
        quint16 version;
        quint32 oldFontId;
        quint32 expectedSlot0;
        QSize expectedResolution;
    };
    const Case cases[] = {
        {110, 0xFFFFFFFF, 0xFFFFFFFF, QSize(480, 272)},
        {110, 7, 7, QSize(480, 272)},
        {372, 0, 0xFFFFFFFF, QSize(480, 272)},
        {100, 0, 0xFFFFFFFF, QSize(480, 272)},
        {23, 0, 0xFFFFFFFF, QSize(480, 272)},
        {29, 0, 0xFFFFFFFF, QSize(480, 272)},
        {373, 0, 0xFFFFFFFF, QSize(1024, 768)},
    };
    for (const Case& c : cases) {
        const Stored old(Form::Binary, c.version, [&](OutStream& out) {
            out.openTag(135, true);
            out << QStringLiteral("Old") << quint8(1);
            if (c.version >= 373)
                out << quint16(1024) << quint16(768);
            if (c.version <= 101)
                out << QStringLiteral("dropped");
            else if (c.version < 120)
                out << c.oldFontId;
            else
                out << quint8(0);
            out.closeTag(135);
            out << quint32(2) << quint32(0xFFFFFFFF);
            Model::writeVector(out, std::vector<quint32>{1});
            Model::writeSet(out, std::set<quint32>{});
            out << quint32(1);
            if (c.version <= 23)
                out << quint16(2) << quint8(1) << quint32(2) << quint8(3) << quint8(4) << quint32(5) << quint8(6);
            out << QStringLiteral("11") << quint8(3) << qint32(5);
            if (c.version >= 30)
                out << true;
        });
        const auto read = old.readFields<InterfaceConfiguration>();
        EXPECT_EQ(read.getFontId(FontSlot::Normal), c.expectedSlot0) << c.version;
        EXPECT_EQ(read.getResolution(), c.expectedResolution) << c.version;
        EXPECT_EQ(read.getScreenSize(), c.expectedResolution) << c.version;
        EXPECT_EQ(read.isOrientationFlipped(), c.version >= 30) << c.version;
        EXPECT_EQ(read.getLockTimeout(), 5) << c.version;
    }
}

TEST(InterfacePageSwitcher, SizesByPanel)
{
    const QSize t(480, 272);
    const QSize u(800, 480);
    EXPECT_EQ(pageSwitcherBarSize(Position::Bottom, Orientation::Landscape, t), 42);
    EXPECT_EQ(maxPageSwitcherPages(Position::Bottom, Orientation::Landscape, t), 10);
    EXPECT_EQ(pageSwitcherBarSize(Position::Left, Orientation::Landscape, t), 48);
    EXPECT_EQ(maxPageSwitcherPages(Position::Left, Orientation::Landscape, t), 6);
    EXPECT_EQ(pageSwitcherBarSize(Position::Top, Orientation::Portrait, u.transposed()), 90);
    EXPECT_EQ(maxPageSwitcherPages(Position::Top, Orientation::Portrait, u.transposed()), 6);
    EXPECT_EQ(maxPageSwitcherPages(Position::None, Orientation::Landscape, t), 0);
    EXPECT_EQ(maxPageSwitcherPages(Position::Top, Orientation(0), t), 0);
    EXPECT_EQ(maxPageSwitcherPages(Position::Right, Orientation::Portrait, QSize(768, 1024)), 13);
}

TEST(InterfacePageSwitcher, PagesAndThemeChanges)
{
    InterfacePageSwitcher s;
    s.insertPage(1, 0);
    s.insertPage(2, unsigned(-1));
    s.insertPage(3, 1);
    EXPECT_EQ(s.getPageIds(), (std::vector<quint32>{1, 3, 2}));
    EXPECT_TRUE(s.containsPage(3));
    EXPECT_EQ(s.removePage(3), 1);
    EXPECT_EQ(s.removePage(3), -1);
    EXPECT_EQ(s.getGradient().getStops().size(), 3u);

    InterfaceTheme previous;
    previous.setDefaultItemProperty(ThemedItemType::PageSwitcher, QStringLiteral("dateFormat"), QStringLiteral("d/M/yyyy"));
    previous.setDefaultItemProperty(ThemedItemType::PageSwitcher, QStringLiteral("buttonHighlight"), QStringLiteral("#000000"));
    InterfaceTheme next;
    next.setDefaultItemProperty(ThemedItemType::PageSwitcher, QStringLiteral("dateFormat"), QStringLiteral("yyyy-MM-dd"));
    next.setDefaultItemProperty(ThemedItemType::PageSwitcher, QStringLiteral("timeFormat"), QStringLiteral("HH"));
    next.setDefaultItemProperty(ThemedItemType::PageSwitcher, QStringLiteral("buttonHighlight"), QStringLiteral("#ffffff"));
    s.themeChanged(&next, &previous);
    EXPECT_EQ(s.getDateFormat(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(s.getTimeFormat(), QStringLiteral("hh:mm"));
    EXPECT_EQ(s.getButtonHighlight(), QStringLiteral("#4682B4"));

    InterfacePageSwitcher user;
    user.setDateFormat(QStringLiteral("MM"));
    user.themeChanged(&next, &previous);
    EXPECT_EQ(user.getDateFormat(), QStringLiteral("MM"));
}

TEST_P(PageForms, PageSwitcherRoundTripAndOldStreams)
{
    InterfacePageSwitcher s;
    s.setUserName(QStringLiteral("Bar"));
    s.setPosition(Position::Left);
    s.setPageIds({4, 2});
    s.setButtonFontFamily(QStringLiteral("Serif"));
    s.setShowDate(true);
    auto back = ModelTest::roundTrip(s, GetParam());
    EXPECT_EQ(back->getUserName(), QStringLiteral("Bar"));
    EXPECT_EQ(back->getPosition(), Position::Left);
    EXPECT_EQ(back->getPageIds(), (std::vector<quint32>{4, 2}));
    EXPECT_EQ(back->getGradient(), InterfacePageSwitcher::defaultGradient());
    EXPECT_TRUE(back->isShowingDate());

    for (quint16 v : {quint16(75), quint16(13), quint16(3)}) {
        const Stored old(Form::Binary, v, [&](OutStream& out) {
            if (v >= 14)
                out << QStringLiteral("Old") << quint32(2);
            out << quint8(3) << quint8(1);
            Model::writeVector(out, std::vector<quint32>{8});
            if (v <= 3)
                out << quint32(99);
            out << quint32(1);
            Gradient().write(out);
            out << 0.7 << quint32(12) << QStringLiteral("#aaaaaa") << QStringLiteral("#bbbbbb") << 0.1 << false
                << true << true << QStringLiteral("h") << QStringLiteral("d") << false << quint32(9);
        });
        const auto read = old.readFields<InterfacePageSwitcher>();
        EXPECT_EQ(read.getButtonFontFamily(), QStringLiteral("DejaVu Sans")) << v;
        EXPECT_EQ(read.getUserName(), v >= 14 ? QStringLiteral("Old") : QString()) << v;
        EXPECT_EQ(read.getPageIds(), (std::vector<quint32>{8}));
        EXPECT_EQ(read.getDateTimeFontSize(), 9u);
        EXPECT_EQ(read.getConfigurationId(), 1u);
    }
}
