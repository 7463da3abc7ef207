#include "model/ArchiveTypes.h"
#include "model/UserObjectId.h"

#include "ModelTestSupport.h"

#include <map>
#include <set>

using ModelTest::failureText;

namespace {

TEST(ArchiveTypes, EveryIdMapsBackToItsNameAndEveryNameToItsFirstId)
{
    std::map<QString, quint32> firstByName;
    std::set<quint32> seen;
    for (const Model::TypeEntry& e : Model::typeEntries()) {
        EXPECT_TRUE(seen.insert(e.id).second) << e.id;
        EXPECT_GE(e.id, 100u);
        EXPECT_LE(e.id, 758u);
        firstByName.emplace(QString::fromLatin1(e.name), e.id);
        EXPECT_EQ(Archive::typeName(e.id), QString::fromLatin1(e.name)) << e.id;
    }
    EXPECT_EQ(seen.size(), 296u);
    for (const auto& [name, id] : firstByName)
        EXPECT_EQ(Archive::typeIdForName(name), id) << name.toStdString();

    // The names that several ids share, and the id each resolves to.
    const std::pair<const char*, quint32> shared[] = {
        {"TimecodeBuses", 104},  {"Controller", 111},       {"Group", 126},
        {"LegacyStreamedData", 129}, {"Look", 173},         {"CustomPreset", 182},
        {"Universe", 189},       {"BitmapFont", 204},       {"DaliMonitoring", 213},
        {"DaliEl", 275},         {"WaypointSection", 332},  {"Vask", 350},
        {"Scheduling", 354},     {"TouchStation", 454},     {"NLightOutputs", 650},
        {"FixtureOverrides", 670}, {"DaliDeviceInstances", 671}, {"DaliIntegrationSettings", 750},
        {"ThirdPartyDevices", 754},
    };
    for (const auto& [name, id] : shared)
        EXPECT_EQ(Archive::typeIdForName(QString::fromLatin1(name)), id) << name;
    EXPECT_EQ(Archive::typeName(712), QStringLiteral("Group"));
    EXPECT_EQ(Archive::typeName(404), QStringLiteral("Vask"));
}

TEST(ArchiveTypes, RegistrationOrderIsTheStoredOne)
{
    // Out-of-sequence registrations sit where the stored format puts them.
    std::vector<quint32> order;
    for (const Model::TypeEntry& e : Model::typeEntries())
        order.push_back(e.id);
    auto after = [&](quint32 a, quint32 b) {
        const auto ia = std::find(order.begin(), order.end(), a);
        return ia != order.end() && ia + 1 != order.end() && *(ia + 1) == b;
    };
    EXPECT_TRUE(after(205, 335));
    EXPECT_TRUE(after(335, 206));
    EXPECT_TRUE(after(353, 379));
    EXPECT_TRUE(after(379, 354));
    EXPECT_TRUE(after(407, 710));
    EXPECT_TRUE(after(710, 408));
    EXPECT_TRUE(after(443, 459));
    EXPECT_TRUE(after(555, 554));
    EXPECT_EQ(order.front(), 100u);
    EXPECT_EQ(order.back(), 758u);
}

TEST(ArchiveTypes, EveryIdMakesItsClassOrIsRefusedClearly)
{
    int built = 0;
    for (const Model::TypeEntry& e : Model::typeEntries()) {
        SCOPED_TRACE(e.id);
        if (e.abstract) {
            EXPECT_FALSE(Model::isTypeBuilt(e.id));
            EXPECT_EQ(failureText([&] { delete Archive::createObject(e.id); }),
                      QStringLiteral("Trying to make an abstract object, id %1").arg(e.id).toStdString());
        } else if (Model::isTypeBuilt(e.id)) {
            ++built;
            std::unique_ptr<Archive::ObjectBase> made(Archive::createObject(e.id));
            ASSERT_TRUE(made);
            EXPECT_EQ(made->typeId(), e.id);
            EXPECT_EQ(made->objectId, Archive::INVALID_OBJECT);
            made->objectId = 5;
            std::unique_ptr<Archive::ObjectBase> copy(made->clone());
            ASSERT_TRUE(copy);
            EXPECT_EQ(copy->typeId(), e.id);
            EXPECT_EQ(copy->objectId, Archive::INVALID_OBJECT);
        } else {
            EXPECT_EQ(failureText([&] { delete Archive::createObject(e.id); }),
                      QStringLiteral("No class is built for id %1 (%2)").arg(e.id).arg(QLatin1String(e.name)).toStdString());
        }
    }
    EXPECT_GT(built, 0);
    for (quint32 id : {137u, 151u, 214u, 356u})
        EXPECT_TRUE(Model::typeEntry(id)->abstract) << id;
}

TEST(ArchiveTypes, LookupFailures)
{
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { delete Archive::createObject(12345); }, "Bad registry lookup, id 12345"},
        {[] { Archive::typeName(12345); }, "Bad registry lookup, number 12345"},
        {[] { Archive::typeIdForName(QStringLiteral("Nothing")); }, "Bad registry lookup, string Nothing"},
        {[] { delete Archive::createObjectByName(QStringLiteral("Nothing")); }, "Bad registry lookup, tag Nothing"},
        {[] { delete Archive::createObjectByName(QStringLiteral("InterfaceControl")); },
         "Trying to make an abstract object, id 137"},
    };
    for (const auto& [call, text] : cases)
        EXPECT_EQ(failureText(call), text);
}

TEST(ArchiveTypes, SupplyingFactoriesIsCheckedAtStartUp)
{
    const Model::Factory f = [] { return new Archive::ObjectBase(); };
    const std::pair<quint32, const char*> cases[] = {
        {9999, "No model type has id 9999"},
        {137, "Model type 137 is abstract"},
        {441, "Duplicate factory for code 441"},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ(failureText([&] { Model::provideFactory(id, f); }), text);
    // A list id registered a second time with the archive is the registry's duplicate.
    EXPECT_EQ(failureText([] { Archive::registerType({758, QStringLiteral("ColourTag"), nullptr}); }),
              "Duplicate registration for code 758");
}

TEST(ArchiveTypes, UserObjectIdRecordIsMadeByItsId)
{
    std::unique_ptr<Archive::ObjectBase> made(Archive::createObject(441));
    auto* record = dynamic_cast<Model::RecordObject<UserObjectId>*>(made.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->value.getUserNumber(), 0);
    EXPECT_TRUE(record->value.getUserName().isEmpty());
    std::unique_ptr<Archive::ObjectBase> byName(Archive::createObjectByName(QStringLiteral("UserObjectId")));
    EXPECT_EQ(byName->typeId(), 441u);
}

TEST(ArchiveTypes, ProjectFolders)
{
    EXPECT_EQ(Model::ProjectFolder::savedFolders(),
              (QStringList{"resources", "framearrays", "media_images", "web_interface", "custom_theme",
                           "custom_certificate", "io_modules", "gobos", "dmx_recordings"}));
    EXPECT_EQ(Model::ProjectFolder::InterfaceFonts, QStringLiteral("interfacefonts"));
}

} // namespace
