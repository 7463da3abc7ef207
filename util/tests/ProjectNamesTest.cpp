// Names and startup skins looked up in a real project database: interfaces, pages and stations.

#include "util/InterfaceDisplayNames.h"

#include "interface/InterfaceConfiguration.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"
#include "interface/InterfaceSkin.h"
#include "interface/InterfaceTheme.h"
#include "stations/Station.h"
#include "model/NewInterfaceData.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"

#include <gtest/gtest.h>

namespace {

class ProjectNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("Orchelin tests");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        m_db = Archive::createDatabase(c, Archive::projectArrayTable());
        Archive::setCurrentDatabase(m_db);
    }
    void TearDown() override
    {
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }
    // Adds the object under the given id in its own committed edit.
    void add(quint32 arrayId, quint32 id, Archive::ObjectBase* object)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(object);
        Archive::ObjectId objectId = id;
        Archive::addObject(arrayId, objectId, p);
        t.commit();
        ASSERT_EQ(objectId, id);
    }
    int m_db = -1;
};

} // namespace

TEST_F(ProjectNames, InterfacesAndPages)
{
    auto* named = new InterfaceConfiguration;
    named->setUserName(QStringLiteral("Lobby"));
    add(InterfaceConfigurationArrayId, 0, named);
    auto* unnamed = new InterfaceConfiguration;
    unnamed->setUserNumber(5);
    add(InterfaceConfigurationArrayId, 1, unnamed);
    EXPECT_EQ(interfaceDisplayName(0), QStringLiteral("Lobby"));
    EXPECT_EQ(interfaceDisplayName(1), QStringLiteral("Interface 5"));
    EXPECT_EQ(interfaceDisplayName(7), QString());

    auto* page = new InterfacePage;
    page->setUserName(QStringLiteral("Main"));
    add(InterfacePageArrayId, 0, page);
    auto* page4 = new InterfacePage;
    page4->setUserNumber(4);
    add(InterfacePageArrayId, 1, page4);
    bool generated = true;
    EXPECT_EQ(interfacePageDisplayName(0, &generated), QStringLiteral("Main"));
    EXPECT_FALSE(generated);
    EXPECT_EQ(interfacePageDisplayName(1, &generated), QStringLiteral("Page 4"));
    EXPECT_TRUE(generated);
    generated = false;
    EXPECT_EQ(interfacePageDisplayName(0xFFFFFFFF, &generated), QString());
    EXPECT_EQ(interfacePageDisplayName(9, &generated), QString());
    EXPECT_FALSE(generated);
}

TEST_F(ProjectNames, StartupSkinsOfAnInterface)
{
    auto* theme = new InterfaceTheme;
    theme->setSkinSet(std::make_unique<InterfaceSkinSet>(Interface::ThemedItemType::Button));
    theme->addSkin(Interface::ThemedItemType::Button, QStringLiteral("Red"));
    add(InterfaceThemeArrayId, 0, theme);

    auto* page = new InterfacePage;
    page->setControlIds({0, 1, 2, 3, 9});
    add(InterfacePageArrayId, 0, page);
    for (quint32 id = 0; id < 4; ++id) {
        auto* button = new InterfaceButton;
        button->setStartupSkin(id == 3 ? QString() : id == 2 ? QStringLiteral("Missing") : QStringLiteral("Red"));
        add(InterfaceControlArrayId, id, button);
    }
    auto* configuration = new InterfaceConfiguration;
    configuration->insertPage(0, -1);
    configuration->insertPage(5, -1);
    configuration->setThemeId(0);
    add(InterfaceConfigurationArrayId, 0, configuration);

    const auto skins = Archive::ConstObjectPtr<InterfaceConfiguration>(
                           Archive::getObject(InterfaceConfigurationArrayId, 0))
                           ->getStartupSkins();
    ASSERT_EQ(skins->size(), 2u);
    EXPECT_EQ(skins->count(Interface::ThemedItemType::Button), 2u);
    EXPECT_EQ(skins->begin()->second->name(), QStringLiteral("Red"));

    InterfaceConfiguration themeless;
    themeless.insertPage(0, -1);
    EXPECT_TRUE(themeless.getStartupSkins()->empty());
}

TEST_F(ProjectNames, Stations)
{
    auto* named = new TouchStation;
    named->setUserName(QStringLiteral("Door"));
    named->setUserNumber(3);
    add(StationArrayId, 0, named);
    auto* unnamed = new PhysicalStation;
    unnamed->setUserNumber(12);
    unnamed->setModel(StationModel{QStringLiteral("Keypad"), QUuid(), 150, QSize()});
    add(StationArrayId, 1, unnamed);

    bool generated = true;
    EXPECT_EQ(stationDisplayName(0, false, &generated), QStringLiteral("Door"));
    EXPECT_FALSE(generated);
    EXPECT_EQ(stationDisplayName(1, false, &generated), QStringLiteral("Keypad 12"));
    EXPECT_TRUE(generated);
    EXPECT_EQ(stationDisplayName(1, true), QStringLiteral("12: Keypad 12"));
    generated = false;
    EXPECT_EQ(stationDisplayName(-1, true, &generated), QString());
    EXPECT_EQ(stationDisplayName(5, true, &generated), QString());
    EXPECT_FALSE(generated);
}

TEST_F(ProjectNames, InterfaceDescriptionsReadTheModel)
{
    auto* page = new InterfacePage;
    page->setUserName(QStringLiteral("Home"));
    page->setConfigurationId(0);
    page->setControlIds({4, 2});
    NavigationButtons navigation;
    navigation.position = Interface::Position::Bottom;
    navigation.functions = {Interface::ButtonFunction::PreviousPage, Interface::ButtonFunction::NextPage};
    page->setNavigationButtons(navigation);
    add(InterfacePageArrayId, 0, page);
    auto* font = new InterfaceFont;
    font->setFamily(QStringLiteral("Panel Sans"));
    add(InterfaceFontArrayId, 0, font);
    auto* configuration = new InterfaceConfiguration;
    configuration->setUserName(QStringLiteral("Lobby"));
    configuration->setResolution(800, 480);
    configuration->insertPage(0, -1);
    configuration->setDefaultPageId(0);
    configuration->setFontId(Interface::FontSlot::Normal, 0);
    add(InterfaceConfigurationArrayId, 0, configuration);

    const NewInterfaceData description(0);
    EXPECT_EQ(description.name, QStringLiteral("Lobby"));
    EXPECT_EQ(description.panelWidth, 800);
    EXPECT_EQ(description.panelHeight, 480);
    EXPECT_EQ(description.fontFamily, QStringLiteral("Panel Sans"));
    ASSERT_EQ(description.pages.size(), 1u);
    EXPECT_EQ(description.pages.front().name, QStringLiteral("Home"));
    EXPECT_TRUE(description.pages.front().isStartPage);
    EXPECT_EQ(description.pages.front().memberIds, (std::vector<quint32>{4, 2}));
    EXPECT_EQ(description.pages.front().navigationButtons.size(), 2u);
    EXPECT_TRUE(NewInterfaceData(9).pages.empty());
}
