// The discovery table of the view: the identify column, drags of patchable devices only, a chosen
// type offered once to the like devices, and the RDM key and fixture type as Qt meta-types.

#include "models/OrchelinRdmDeviceModel.h"
#include "models/tests/FolderModelsTestSupport.h"

#include <QtCore/QPartialOrdering>

using namespace ModelsTest;

namespace {

const FixtureModelKey Bar12(0x10, 6, 0);

Rdm::DeviceInfo device(uint32_t id, uint16_t address, uint16_t footprint = 12, uint16_t model = 0x30)
{
    Rdm::DeviceInfo info;
    info.id = {0x10, 0, id};
    info.modelId = model;
    info.personality = 1;
    info.personalityCount = 1;
    info.footprint = footprint;
    info.startAddress = address;
    return info;
}

RdmDeviceModel::Lookups lookups()
{
    RdmDeviceModel::Lookups l;
    l.libraryType = [](const RdmKey&) { return FixtureModelKey(); };
    l.typeDetails = [](FixtureModelKey type) {
        return type == Bar12 ? RdmDeviceModel::TypeDetails{QStringLiteral("Bar 12"), 0, 12} : RdmDeviceModel::TypeDetails{};
    };
    l.fixtureWithUid = [](const Rdm::DeviceId&) { return -1; };
    return l;
}

class RdmTable : public ::testing::Test {
protected:
    void SetUp() override { RdmDeviceModel::forgetRememberedTypes(); }
    void TearDown() override { RdmDeviceModel::forgetRememberedTypes(); }
    QueuedPrompts prompts;
    ScopedUserPrompts installed{&prompts};
};

} // namespace

TEST_F(RdmTable, TheIdentifyColumnShowsAnIconAndNeverDrags)
{
    OrchelinRdmDeviceModel model(7, Rdm::UniverseKey::dmx(0), nullptr, lookups());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.addDevice(device(1, 1));
    const QModelIndex identify = model.index(0, RdmDeviceModel::Identify);
    EXPECT_FALSE(model.data(identify, Qt::DisplayRole).isValid());
    EXPECT_TRUE(model.data(identify, Qt::DecorationRole).canConvert<QPixmap>());
    EXPECT_FALSE(model.flags(identify).testFlag(Qt::ItemIsDragEnabled));
    for (int column = RdmDeviceModel::Device; column < RdmDeviceModel::ColumnCount; ++column)
        EXPECT_TRUE(model.flags(model.index(0, column)).testFlag(Qt::ItemIsDragEnabled)) << column;
    EXPECT_FALSE(model.flags(QModelIndex()).testFlag(Qt::ItemIsDragEnabled));
}

TEST_F(RdmTable, AChosenTypeIsOfferedOnceToTheLikeDevicesAndOnlyPatchableDevicesDrag)
{
    OrchelinRdmDeviceModel model(7, Rdm::UniverseKey::dmx(0), nullptr, lookups());
    model.addDevice(device(1, 1));
    model.addDevice(device(2, 20));
    model.addDevice(device(3, 40));
    model.addDevice(device(4, 60, 8, 0x31)); // another kind, whose footprint will not fit the type
    EXPECT_EQ(model.startDrag({{0x10, 0, 1}, {0x10, 0, 2}}), nullptr) << "no type chosen yet";

    prompts.answers = {true};
    ASSERT_TRUE(model.setData(model.index(0, RdmDeviceModel::Type), QVariant::fromValue(Bar12), Qt::EditRole));
    EXPECT_EQ(prompts.texts.size(), 1);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model.data(model.index(row, RdmDeviceModel::Type), RdmDeviceModel::TypeRole).value<FixtureModelKey>(),
                  Bar12)
            << row;
    // A device of another kind has no like devices: nothing to ask.
    ASSERT_TRUE(model.setData(model.index(3, RdmDeviceModel::Type), QVariant::fromValue(Bar12), Qt::EditRole));
    EXPECT_EQ(prompts.texts.size(), 1);

    std::unique_ptr<RdmDeviceMimeData> drag(
        model.startDrag({{0x10, 0, 3}, {0x10, 0, 99}, {0x10, 0, 4}, {0x10, 0, 1}}));
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->universeId(), 7);
    EXPECT_TRUE(drag->formats().isEmpty());
    ASSERT_EQ(drag->devices().size(), 2u) << "the unknown and the misfitting device are left out";
    EXPECT_EQ(drag->devices()[0].uid, (Rdm::DeviceId{0x10, 0, 3}));
    EXPECT_EQ(drag->devices()[0].startAddress, 39);
    EXPECT_EQ(drag->devices()[1].uid, (Rdm::DeviceId{0x10, 0, 1}));
    EXPECT_EQ(drag->comms().get(), model.interface());
    EXPECT_EQ(model.startDrag({{0x10, 0, 4}}), nullptr);
}

TEST_F(RdmTable, DecliningKeepsTheOthersAsTheyWere)
{
    OrchelinRdmDeviceModel model(7, Rdm::UniverseKey::dmx(0), nullptr, lookups());
    model.addDevice(device(1, 1));
    model.addDevice(device(2, 20));
    prompts.answers = {false};
    ASSERT_TRUE(model.setData(model.index(0, RdmDeviceModel::Type), QVariant::fromValue(Bar12), Qt::EditRole));
    EXPECT_EQ(prompts.texts.size(), 1);
    EXPECT_NE(model.data(model.index(1, RdmDeviceModel::Type), RdmDeviceModel::TypeRole).value<FixtureModelKey>(), Bar12);
}

TEST(RdmMetaTypes, KeysTravelInVariantsAndCompare)
{
    OrchelinRdmDeviceModel::registerMetaTypes();
    EXPECT_TRUE(QMetaType::fromName("RdmKey").isValid());
    EXPECT_TRUE(QMetaType::fromName("FixtureModelKey").isValid());
    const QVariant a = QVariant::fromValue(RdmKey{0x10, 0x30, 1});
    const QVariant b = QVariant::fromValue(RdmKey{0x10, 0x30, 2});
    EXPECT_NE(a, b);
    EXPECT_EQ(QVariant::compare(a, b), QPartialOrdering::Less);
    EXPECT_EQ(a.value<RdmKey>(), (RdmKey{0x10, 0x30, 1}));
    EXPECT_EQ(QVariant::compare(QVariant::fromValue(FixtureModelKey(0x10, 5, 0)), QVariant::fromValue(Bar12)),
              QPartialOrdering::Less);
}
