#include "model/InterfaceManagerState.h"
#include "model/NewInterfaceData.h"

#include "ModelTestSupport.h"
#include "testsupport/Golden.h"
#include "testsupport/QtPrinters.h"

#include <map>

using ModelTest::BothForms;
using ModelTest::Form;
using ModelTest::Stored;
using TestSupport::hexBytes;

namespace {

// An interface model held in tables, installed for the time of a test.
class TableLookup : public InterfaceModelLookup {
public:
    TableLookup() { install(this); }
    ~TableLookup() override { install(nullptr); }

    std::optional<InterfacePageFacts> page(quint32 id) const override { return find(pages, id); }
    std::optional<InterfaceConfigurationFacts> configuration(quint32 id) const override
    {
        return find(configurations, id);
    }
    std::optional<PageSwitcherFacts> pageSwitcher(quint32 id) const override { return find(switchers, id); }
    std::optional<InterfaceFontFacts> font(quint32 id) const override { return find(fonts, id); }

    std::map<quint32, InterfacePageFacts> pages;
    std::map<quint32, InterfaceConfigurationFacts> configurations;
    std::map<quint32, PageSwitcherFacts> switchers;
    std::map<quint32, InterfaceFontFacts> fonts;

private:
    template <class T>
    static std::optional<T> find(const std::map<quint32, T>& table, quint32 id)
    {
        const auto found = table.find(id);
        return found == table.end() ? std::nullopt : std::optional<T>(found->second);
    }
};

Gradient redToBlue()
{
    Gradient g;
    g.setName(QStringLiteral("sunset"));
    g.insertStop(0, RGBData(255, 0, 0));
    g.insertStop(1, RGBData(0, 0, 255));
    return g;
}

InterfacePageFacts samplePage()
{
    InterfacePageFacts p;
    p.objectId = 20;
    p.name = QStringLiteral("Lobby");
    p.userNumber = 4;
    p.iconId = 9;
    p.configurationId = 2;
    p.backgroundColourName = QStringLiteral("#102030");
    p.backgroundImageId = 5;
    p.backgroundCode = 1;
    p.layoutName = QStringLiteral("Grid");
    p.navigationButtonCodes = {3, 2};
    p.navigationValue1 = 1;
    p.navigationValue2 = 2;
    p.memberIds = {8, 3, 5};
    return p;
}

TEST(NewInterfaceData, DefaultsRoundTrip)
{
    const NewInterfaceData d;
    ASSERT_EQ(d.pages.size(), 1u);
    const NewInterfacePageData& page = d.pages.front();
    EXPECT_EQ(page.iconId, -1);
    EXPECT_EQ(page.userNumber, -1);
    EXPECT_EQ(page.backgroundImageId, 0xFFFFFFFFu);
    EXPECT_EQ(page.backgroundMode, 3);
    EXPECT_EQ(page.pageSwitcherId, -1);
    EXPECT_TRUE(page.backgroundGradient.isNull());
    EXPECT_EQ(d.orientation, 1);
    for (const Form form : BothForms)
        EXPECT_TRUE(ModelTest::recordRoundTrip(d, form) == d);

    NavigationButtonData button{3, 7};
    EXPECT_BYTES_EQ(ModelTest::emitted(CurrentStreamVersion, [&](OutStream& out) { Model::writeRecord(out, button); }),
                    hexBytes("0110 03 00000007"));
}

TEST(NewInterfaceData, PageDescriptionFromAPage)
{
    TableLookup lookup;
    InterfaceConfigurationFacts configuration;
    configuration.startPageId = 20;
    lookup.configurations[2] = configuration;
    lookup.switchers[6] = {4, 5};

    InterfacePageFacts page = samplePage();
    const NewInterfacePageData plain(page);
    EXPECT_EQ(plain.name, QStringLiteral("Lobby"));
    EXPECT_EQ(plain.userNumber, 4);
    EXPECT_TRUE(plain.isStartPage);
    EXPECT_EQ(plain.backgroundColour, QStringLiteral("#102030"));
    EXPECT_EQ(plain.backgroundMode, 1);
    EXPECT_EQ(plain.navigationButtons, (std::vector<NavigationButtonData>{{3, 0}, {2, 0}}));
    EXPECT_EQ(plain.navigationValue1, 1); // from the page's own record
    EXPECT_EQ(plain.navigationValue2, 2);
    EXPECT_EQ(plain.memberIds, (std::vector<quint32>{8, 3, 5}));

    // A gradient takes the place of the colour name.
    page.gradient = redToBlue();
    page.pageSwitcherId = 6;
    page.objectId = 21;
    const NewInterfacePageData withGradient(page);
    EXPECT_TRUE(withGradient.backgroundGradient == redToBlue());
    EXPECT_TRUE(withGradient.backgroundColour.isEmpty());
    EXPECT_FALSE(withGradient.isStartPage);
    EXPECT_EQ(withGradient.navigationValue1, 4); // from the page switcher
    EXPECT_EQ(withGradient.navigationValue2, 5);

    page.pageSwitcherId = -1;
    page.navigationButtonCodes.clear();
    const NewInterfacePageData bare(page);
    EXPECT_EQ(bare.navigationValue1, 0);
    EXPECT_EQ(bare.navigationValue2, 0);

    for (const Form form : BothForms)
        EXPECT_TRUE(ModelTest::recordRoundTrip(withGradient, form) == withGradient);
}

TEST(NewInterfaceData, ReferenceCleanUp)
{
    NewInterfacePageData d;
    d.navigationButtons = {{3, 7}, {2, 7}, {3, 8}};
    d.pageSwitcherId = 4;
    d.removePageReference(7);
    EXPECT_EQ(d.navigationButtons, (std::vector<NavigationButtonData>{{3, 0xFFFFFFFF}, {2, 7}, {3, 8}}));
    d.removePageSwitcherReference(5);
    EXPECT_EQ(d.pageSwitcherId, 4);
    d.removePageSwitcherReference(4);
    EXPECT_EQ(d.pageSwitcherId, -1);
}

TEST(NewInterfaceData, InterfaceDescriptionFromAConfiguration)
{
    TableLookup lookup;
    InterfaceConfigurationFacts configuration;
    configuration.name = QStringLiteral("Panel");
    configuration.orientation = 2;
    configuration.panelWidth = 800;
    configuration.panelHeight = 480;
    configuration.pageIds = {21, 99, 20};
    configuration.idSet = {4, 1};
    configuration.startPageId = 20;
    configuration.firstFontId = 3;
    lookup.configurations[2] = configuration;
    lookup.fonts[3] = {QStringLiteral("Sans"), QStringLiteral("Bold")};
    InterfacePageFacts first = samplePage();
    first.objectId = 21;
    first.name = QStringLiteral("First");
    lookup.pages[21] = first;
    lookup.pages[20] = samplePage();

    const NewInterfaceData d(2);
    EXPECT_EQ(d.name, QStringLiteral("Panel"));
    EXPECT_EQ(d.orientation, 2);
    EXPECT_EQ(d.panelWidth, 800);
    EXPECT_EQ(d.panelHeight, 480);
    ASSERT_EQ(d.pages.size(), 2u); // the absent page is passed over
    EXPECT_EQ(d.pages[0].name, QStringLiteral("First"));
    EXPECT_FALSE(d.pages[0].isStartPage);
    EXPECT_TRUE(d.pages[1].isStartPage);
    EXPECT_EQ(d.idSet, (std::set<quint32>{1, 4}));
    EXPECT_EQ(d.fontFamily, QStringLiteral("Sans"));
    EXPECT_EQ(d.fontStyle, QStringLiteral("Bold"));
    EXPECT_TRUE(d.themeName.isEmpty());

    const NewInterfaceData absent(77);
    EXPECT_TRUE(absent.pages.empty());
    EXPECT_EQ(absent.orientation, 1);
}

TEST(NewInterfaceData, OlderStreams)
{
    for (const Form form : BothForms) {
        // Member ids as a set up to version 439, in stored order from 440.
        for (const quint16 version : {quint16(439), quint16(440)}) {
            const Stored stored(form, version, [](OutStream& out) {
                out << QString() << quint32(0xFFFFFFFF) << QByteArray() << quint32(1) << false << QString();
                Gradient().write(out);
                out << quint32(0xFFFFFFFF) << quint8(3) << QByteArray() << QString() << quint8(0) << quint8(0)
                    << qint32(0) << quint32(0xFFFFFFFF);
                out.openTag(out.version() <= 439 ? ClassCode::Set : ClassCode::Vector, true);
                out << quint32(3) << quint32(9) << quint32(2) << quint32(5);
                out.closeTag(out.version() <= 439 ? ClassCode::Set : ClassCode::Vector);
                Model::writeVector(out, std::vector<NavigationButtonData>{{3, 1}});
            });
            const auto page = stored.readFields<NewInterfacePageData>();
            const std::vector<quint32> expected = version == 439 ? std::vector<quint32>{2, 5, 9} : std::vector<quint32>{9, 2, 5};
            EXPECT_EQ(page.memberIds, expected);
            EXPECT_EQ(page.navigationButtons, (std::vector<NavigationButtonData>{{3, 1}}));
        }
        // No panel size up to version 372.
        const Stored v372(form, 372, [](OutStream& out) {
            out << QStringLiteral("Old") << quint8(2) << QString() << QString() << QString();
            Model::writeVector(out, std::vector<NewInterfacePageData>{});
            Model::writeSet(out, std::set<quint32>{});
        });
        const auto d = v372.readFields<NewInterfaceData>();
        EXPECT_EQ(d.name, QStringLiteral("Old"));
        EXPECT_EQ(d.panelWidth, 0);
        EXPECT_EQ(d.panelHeight, 0);
        EXPECT_TRUE(d.pages.empty());
    }
}

// ---- the interface editor's saved state ----------------------------------------------------

// A page description as a program of the stream's version wrote it.
void writeOldPage(OutStream& out, const NewInterfacePageData& p)
{
    out << p.name << quint32(p.iconId) << p.iconImage << quint32(p.userNumber) << p.isStartPage << p.backgroundColour;
    p.backgroundGradient.write(out);
    out << p.backgroundImageId << quint8(p.backgroundMode) << p.backgroundImage << p.layoutName
        << quint8(p.navigationValue1) << quint8(p.navigationValue2) << p.navigationOption << quint32(p.pageSwitcherId);
    if (out.version() <= 439)
        Model::writeSet(out, std::set<quint32>(p.memberIds.begin(), p.memberIds.end()));
    else
        Model::writeVector(out, p.memberIds);
    Model::writeVector(out, p.navigationButtons);
}

void writeOldInterface(OutStream& out, const NewInterfaceData& d)
{
    out << d.name << quint8(d.orientation);
    if (out.version() > 372)
        out << d.panelWidth << d.panelHeight;
    out << d.fontFamily << d.fontStyle << d.themeName;
    Model::writeCounted(out, ClassCode::Vector, d.pages, [](OutStream& o, const NewInterfacePageData& page) {
        o.openTag(NewInterfacePageData::ArchiveTypeId, true);
        writeOldPage(o, page);
        o.closeTag(NewInterfacePageData::ArchiveTypeId);
    });
    Model::writeSet(out, d.idSet);
}

void writeManagerState(OutStream& out, int pages)
{
    InterfaceManagerState tabs;
    tabs.tabKeys = {1};
    static_cast<const AbstractTabBarState&>(tabs).AbstractTabBarState::write(out);
    if (out.version() > 106) {
        NewInterfaceData settings;
        settings.name = QStringLiteral("Remembered");
        settings.pages.assign(std::size_t(pages), NewInterfacePageData());
        settings.pages.front().name = QStringLiteral("stored");
        settings.pages.front().memberIds = {3, 1};
        out.openTag(NewInterfaceData::ArchiveTypeId, true);
        writeOldInterface(out, settings);
        out.closeTag(NewInterfaceData::ArchiveTypeId);
    }
    if (out.version() > 74) {
        NewInterfacePageData forFour;
        forFour.name = QStringLiteral("For 4");
        out.openTag(ClassCode::Map, true);
        out << quint32(1) << quint32(4);
        out.openTag(NewInterfacePageData::ArchiveTypeId, true);
        writeOldPage(out, forFour);
        out.closeTag(NewInterfacePageData::ArchiveTypeId);
        out.closeTag(ClassCode::Map);
    }
}

TEST(InterfaceManagerState, PagesOfTheRememberedSettingsByVersion)
{
    struct Case {
        quint16 version;
        std::size_t pages;
        bool settings;
        bool pageSettings;
    };
    const Case cases[] = {
        {74, 1, false, false},
        {106, 1, false, true},
        {349, 1, true, true},
        {350, 3, true, true},
        {CurrentStreamVersion, 3, true, true},
    };
    for (const Form form : BothForms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.version);
            const Stored stored(form, c.version, [](OutStream& out) { writeManagerState(out, 2); });
            const auto s = stored.readFields<InterfaceManagerState>();
            EXPECT_EQ(s.tabKeys, std::vector<quint32>{1});
            EXPECT_EQ(s.newInterfaceData().pages.size(), c.pages);
            EXPECT_EQ(s.newInterfaceData().name, c.settings ? QStringLiteral("Remembered") : QString());
            EXPECT_EQ(s.newInterfacePageData(4).name, c.pageSettings ? QStringLiteral("For 4") : QString());
            EXPECT_TRUE(s.newInterfaceData().pages.back() == NewInterfacePageData());
            if (c.pages == 3) {
                EXPECT_EQ(s.newInterfaceData().pages.front().memberIds,
                          (c.version <= 439 ? std::vector<quint32>{1, 3} : std::vector<quint32>{3, 1}));
            }

            // Saved and loaded again: exactly one default page.
            const auto back = ModelTest::roundTrip(s, form);
            ASSERT_EQ(back->newInterfaceData().pages.size(), 1u);
            EXPECT_TRUE(back->newInterfaceData().pages.front() == NewInterfacePageData());
            EXPECT_TRUE(back->newPageSettings() == s.newPageSettings());
        }
    }
}

TEST(InterfaceManagerState, PageSettingsPerInterface)
{
    TableLookup lookup;
    InterfacePageFacts page = samplePage();
    page.pageSwitcherId = 12;
    lookup.pages[20] = page;

    InterfaceManagerState s;
    const InterfaceManagerState other;
    EXPECT_EQ(&s.newInterfacePageData(3), &other.newInterfacePageData(9)); // one shared default
    EXPECT_FALSE(s.removeNewInterfacePageData(3));

    NewInterfacePageData settings;
    settings.navigationButtons = {{3, 20}, {3, 21}};
    settings.pageSwitcherId = 2;
    s.setNewInterfacePageData(3, settings, 20);
    EXPECT_EQ(s.newInterfacePageData(3).pageSwitcherId, 2);
    settings.navigationOption = 1;
    s.setNewInterfacePageData(3, settings, 20);
    EXPECT_EQ(s.newInterfacePageData(3).pageSwitcherId, 12); // the page's switcher
    s.setNewInterfacePageData(5, settings, 99);               // no such page
    EXPECT_EQ(s.newInterfacePageData(5).pageSwitcherId, 2);

    s.forgetNavigationPage(3, 20);
    EXPECT_EQ(s.newInterfacePageData(3).navigationButtons,
              (std::vector<NavigationButtonData>{{3, 0xFFFFFFFF}, {3, 21}}));
    s.forgetPageSwitcher(3, 12);
    EXPECT_EQ(s.newInterfacePageData(3).pageSwitcherId, -1);
    s.forgetPageSwitcher(8, 12); // nothing stored: nothing happens
    EXPECT_EQ(s.newPageSettings().size(), 2u);
    EXPECT_TRUE(s.removeNewInterfacePageData(3));
    EXPECT_TRUE(s.newInterfacePageData(3) == NewInterfacePageData());

    NewInterfaceData wizard;
    wizard.name = QStringLiteral("Next");
    wizard.pages.resize(3);
    wizard.idSet = {1, 2};
    s.setNewInterfaceData(wizard);
    EXPECT_EQ(s.newInterfaceData().name, QStringLiteral("Next"));
    EXPECT_EQ(s.newInterfaceData().pages.size(), 1u);
    EXPECT_TRUE(s.newInterfaceData().idSet.empty());

    std::unique_ptr<InterfaceManagerState> copy(s.clone());
    EXPECT_TRUE(*copy == s);
}

} // namespace
