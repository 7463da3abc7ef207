// Fixture models by key, uuid and id with their colour channels, sampler users, DALI interface
// owners and counts, and function ids, in a real project database.

#include "UsageTestSupport.h"

#include "model/RemoteDevice.h"

#include <gtest/gtest.h>

namespace {

using UsageTest::UsageDatabase;

// A model whose colour element (flag 0x10) names its functions through the named-function table.
FixtureModel colourModel(quint32 key, const std::vector<std::pair<quint32, QString>>& channels, QUuid uuid = {})
{
    FixtureModel m = ModelTest::barModel(1);
    m.spec.key = FixtureModelKey(key);
    m.spec.uuid = uuid;
    FixtureModelElement colour;
    colour.index = 1;
    colour.flags = 0x10;
    for (const auto& [function, name] : channels) {
        colour.parameters[function] = Parameter();
        HueTable table;
        table.id = function;
        table.name = name;
        m.hueTables.push_back(table);
    }
    m.elements.push_back(colour);
    return m;
}

class ModelIndex : public UsageDatabase {
protected:
    // Adds the model to the project and files it, in one edit.
    quint32 fileModel(const FixtureModel& model)
    {
        const quint32 id = addModel(model);
        edit([&] { UsageTracker::addFixtureModel(*get<FixtureModel>(FixtureModel::ArrayId, id)); });
        return id;
    }
    qint32 featureUses(qint32 feature) { return UsageTracker::committedRecord<GuiFeatureUsage>()->useCount(feature); }
};

TEST_F(ModelIndex, ModelsAreFoundByKeyThenUuidAndRemovedByTheirOwnEntry)
{
    const QUuid uuid = QUuid::createUuid();
    const quint32 first = fileModel(colourModel(0x1234, {{40, "red"}}, uuid));
    const quint32 second = fileModel(colourModel(0x1234, {}));
    EXPECT_EQ(UsageTracker::findFixtureModel(0x1234), qint32(first));
    EXPECT_EQ(UsageTracker::findFixtureModel(0x9999), -1);
    // Only the first model has named functions.
    EXPECT_EQ(featureUses(38), 1);

    // Not filed by key: found by uuid, never by a null uuid.
    FixtureModel other = colourModel(0x5555, {}, uuid);
    EXPECT_EQ(UsageTracker::fixtureModelIdOf(other), qint32(first));
    other.spec.uuid = QUuid();
    EXPECT_EQ(UsageTracker::fixtureModelIdOf(other), -1);

    // Removing the second model removes its own entry: the first stays findable by its key.
    edit([&] { UsageTracker::removeFixtureModel(*get<FixtureModel>(FixtureModel::ArrayId, second)); });
    EXPECT_EQ(UsageTracker::findFixtureModel(0x1234), qint32(first));
    EXPECT_EQ(featureUses(38), 1);
    // A copy of a model carries no object id: it finds the first entry with its key.
    const FixtureModel copy = *get<FixtureModel>(FixtureModel::ArrayId, first);
    edit([&] { UsageTracker::removeFixtureModel(copy); });
    EXPECT_EQ(UsageTracker::findFixtureModel(0x1234), -1);
    EXPECT_EQ(UsageTracker::fixtureModelIdOf(colourModel(0x7777, {}, uuid)), -1);
    EXPECT_EQ(featureUses(38), 0);
}

TEST_F(ModelIndex, ColourChannelsAndTheMergedList)
{
    const quint32 a = fileModel(colourModel(1, {{40, "White"}, {41, "Lime"}}));
    const quint32 b = fileModel(colourModel(2, {{40, "red"}, {42, "UV"}, {43, "WHITE"}}));
    EXPECT_EQ(UsageTracker::colourChannelOf(a, "White"), 40);
    EXPECT_EQ(UsageTracker::colourChannelOf(b, "red"), 40);
    EXPECT_EQ(UsageTracker::colourChannelOf(b, "Red"), -1); // case-sensitive
    EXPECT_EQ(UsageTracker::colourChannelOf(99, "red"), -1);
    EXPECT_EQ(UsageTracker::colourChannelsOf(a)->size(), 2u);
    EXPECT_TRUE(UsageTracker::colourChannelsOf(99).empty());

    auto names = [] {
        QStringList out;
        for (const auto& item : UsageTracker::colourChannelNames())
            out << item.first;
        return out;
    };
    const QStringList expected{"red", "White", "Lime", "UV"};
    // A reader outside an edit gets the list without the committed record changing.
    const auto before = UsageTracker::committedRecord<FixtureModelUsage>();
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(UsageTracker::committedRecord<FixtureModelUsage>().get(), before.get());
    EXPECT_FALSE(before->mergedBuilt);

    // Inside an edit the list is built into the edit's copy and kept current by later filings.
    edit([&] {
        EXPECT_EQ(names(), expected);
        UsageTracker::addFixtureModel(colourModel(3, {{44, "Green"}, {45, "Mint"}}));
    });
    EXPECT_FALSE(before->mergedBuilt);
    EXPECT_TRUE(UsageTracker::committedRecord<FixtureModelUsage>()->mergedBuilt);
    EXPECT_EQ(names(), (QStringList{"red", "Green", "White", "Lime", "UV", "Mint"}));

    // Removing a model empties the list; the next request has every remaining model.
    edit([&] { UsageTracker::removeFixtureModel(*get<FixtureModel>(FixtureModel::ArrayId, a)); });
    EXPECT_FALSE(UsageTracker::committedRecord<FixtureModelUsage>()->mergedBuilt);
    EXPECT_EQ(names(), (QStringList{"red", "Green", "WHITE", "UV", "Mint"}));
}

TEST_F(ModelIndex, SamplerUsers)
{
    edit([] {
        UsageTracker::setSamplerUser(7, 5, 3);
        UsageTracker::setSamplerUser(7, 45, 2); // overwrites
        UsageTracker::setSamplerUser(0xFFFFFFFF, 45, 2);
    });
    EXPECT_EQ(UsageTracker::samplerUser(7), 45u | (2ull << 32));
    EXPECT_EQ(UsageTracker::samplerUser(0xFFFFFFFF), ~0ull);
    EXPECT_EQ(UsageTracker::committedRecord<FixtureSamplerUsage>()->samplerUsers.size(), 1u);
    edit([] { UsageTracker::forgetSampler(7); });
    EXPECT_EQ(UsageTracker::samplerUser(7), ~0ull);
}

TEST_F(ModelIndex, DaliOwnersCountPerController)
{
    RemoteDevice device;
    device.setControllerId(3);
    const quint32 deviceId = add(20, device);
    RemoteDevice loose;
    const quint32 looseId = add(20, loose); // no controller

    edit([&] {
        UsageTracker::assignDaliInterface(10, {19, 3, 0});
        UsageTracker::assignDaliInterface(11, {20, qint32(deviceId), 1});
        UsageTracker::assignDaliInterface(11, {19, 5, 0}); // the first owner stays
        UsageTracker::assignDaliInterface(12, {20, qint32(looseId), 0});
        UsageTracker::assignDaliInterface(-1, {19, 3, 0});
    });
    EXPECT_EQ(UsageTracker::daliInterfaceCountOfController(3), 2);
    EXPECT_EQ(UsageTracker::daliInterfaceCountOfController(5), 0);
    EXPECT_EQ(UsageTracker::daliInterfaceOwner(11), (DaliInterfaceOwner{20, qint32(deviceId), 1}));
    EXPECT_EQ(UsageTracker::daliInterfaceOwner(12), (DaliInterfaceOwner{20, qint32(looseId), 0}));
    EXPECT_EQ(UsageTracker::daliInterfaceOwner(13), DaliInterfaceOwner());
    EXPECT_EQ(UsageTracker::committedRecord<DaliInterfaceUsage>()->controllerCounts.size(), 1u);

    edit([] {
        UsageTracker::unassignDaliInterface(10);
        UsageTracker::unassignDaliInterface(11);
        UsageTracker::unassignDaliInterface(99);
    });
    EXPECT_EQ(UsageTracker::daliInterfaceCountOfController(3), 0);
    EXPECT_FALSE(UsageTracker::controllerHasDaliInterfaces(3));
    EXPECT_TRUE(UsageTracker::committedRecord<DaliInterfaceUsage>()->controllerCounts.empty());

    // The count stays with the controller it was made for: moving the device to another
    // controller, or deleting it, before the interface is unassigned takes back the right count.
    edit([&] { UsageTracker::assignDaliInterface(20, {20, qint32(deviceId), 0}); });
    edit([&] { Archive::editObject(20, deviceId).as<RemoteDevice>()->setControllerId(4); });
    edit([&] { UsageTracker::assignDaliInterface(21, {20, qint32(deviceId), 1}); });
    EXPECT_EQ(UsageTracker::daliInterfaceCountOfController(3), 1);
    EXPECT_EQ(UsageTracker::daliInterfaceCountOfController(4), 1);
    edit([&] {
        UsageTracker::unassignDaliInterface(20);
        Archive::removeObject(20, get<RemoteDevice>(20, deviceId));
        UsageTracker::unassignDaliInterface(21);
    });
    EXPECT_TRUE(UsageTracker::committedRecord<DaliInterfaceUsage>()->controllerCounts.empty());

    edit([] {
        UsageTracker::editRecord<DaliInterfaceUsage>()->nextNumber.set(8);
        EXPECT_EQ(UsageTracker::takeDaliInterfaceNumber(), 8u);
        EXPECT_EQ(UsageTracker::takeDaliInterfaceNumber(), 9u);
    });
}

TEST_F(ModelIndex, FunctionIds)
{
    edit([] { UsageTracker::resetFunctionIds(); });
    EXPECT_EQ(UsageTracker::freeFunctionIdCount(), 96);
    edit([] {
        EXPECT_EQ(UsageTracker::takeFunctionId(), 32);
        UsageTracker::mapLibraryFunction(500, 32);
        UsageTracker::mapLibraryFunction(500, 33); // replaces
        UsageTracker::mapLibraryFunction(501, 128); // no function id
        UsageTracker::mapLibraryFunction(502, -1);
        UsageTracker::takeFunctionIdOf(200);
    });
    EXPECT_EQ(*UsageTracker::libraryFunctionMap(), (std::map<qint32, qint32>{{500, 33}}));
    edit([] {
        for (quint32 id = 33; id < 128; ++id)
            UsageTracker::takeFunctionIdOf(id);
        EXPECT_EQ(UsageTracker::takeFunctionId(), -1);
    });
    EXPECT_EQ(UsageTracker::freeFunctionIdCount(), 0);
}

} // namespace
