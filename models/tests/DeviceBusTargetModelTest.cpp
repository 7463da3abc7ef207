// Compute devices (fake devices with fixed scores and names), the bus picker over the project's
// bus records, the content target type lists under real GUI feature states, and the skin, page
// switcher and layout pickers on a real project.

#include "models/BusFilterModel.h"
#include "models/ComputeDeviceModel.h"
#include "models/ContentTargetTypeModels.h"
#include "models/InterfacePickerModels.h"
#include "models/tests/ModelsTestSupport.h"

#include "interface/InterfacePageSwitcher.h"
#include "interface/InterfaceSkin.h"
#include "interface/InterfaceTheme.h"
#include "model/Composition.h"
#include "model/GuiFeatures.h"
#include "model/Layout.h"
#include "model/ProjectInputs.h"
#include "model/ProjectSettings.h"
#include "output/Controller.h"

using namespace ModelsTest;

namespace {

class FakeDevice : public ComputeDevice {
public:
    FakeDevice(int platform, int device, int deviceScore, QString platformName, QString deviceName)
        : m_platform(std::move(platformName))
        , m_device(std::move(deviceName))
    {
        platformIndex = platform;
        deviceIndex = device;
        score = deviceScore;
        ++alive;
    }
    ~FakeDevice() override { --alive; }
    void getInfo(ComputeDeviceInfo& info) const override { info = {m_platform, platformIndex, m_device, deviceIndex}; }
    std::pair<int, int> getDeviceVersion() const override { return {3, 0}; }
    QString getTypeString() const override { return QStringLiteral("CPU"); }
    QString getDeviceName() const override { return m_device; }
    QString getVendorName() const override { return QStringLiteral("Vendor"); }
    QString getPlatformName() const override { return m_platform; }
    static inline int alive = 0;

private:
    QString m_platform;
    QString m_device;
};

std::vector<std::unique_ptr<ComputeDevice>> devices(std::vector<FakeDevice*> list)
{
    std::vector<std::unique_ptr<ComputeDevice>> out;
    for (FakeDevice* d : list)
        out.emplace_back(d);
    return out;
}

} // namespace

TEST(ComputeDevices, TheBestScoreWinsStoredChoicesAreFoundByNamesAndUnusableDevicesAreHidden)
{
    ComputeDeviceModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setDevices({});
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Auto-detect"));
    EXPECT_FALSE(model.bestDeviceInfo().isValid());
    // "Auto-detect" claims OpenCL 1.2 and names no device.
    EXPECT_EQ(model.index(0, 0).data(ComputeDeviceModel::VersionRole).value<ComputeDeviceVersion>(), (ComputeDeviceVersion{1, 2}));
    EXPECT_FALSE(model.index(0, 0).data(ComputeDeviceModel::InfoRole).value<ComputeDeviceInfo>().isValid());
    EXPECT_EQ(model.autoDetectIndex().row(), 0);

    model.setDevices(devices({new FakeDevice(0, 0, 300, "P", "first"), new FakeDevice(0, 1, 0, "P", "unusable"),
                              new FakeDevice(1, 0, 300, "Q", "third"), new FakeDevice(1, 1, 200, "Q", "third")}));
    // The fourth repeats the third's names: dropped with its device at once.
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(FakeDevice::alive, 3);
    EXPECT_EQ(model.bestDeviceInfo(), (ComputeDeviceInfo{"Q", 1, "third", 0}));
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("Vendor P - first (CPU)"));
    EXPECT_EQ(model.index(3, 0).data(ComputeDeviceModel::ScoreRole).toUInt(), 300u);

    ComputeDeviceFilterModel proxy;
    proxy.setSourceModel(&model);
    EXPECT_EQ(texts(proxy), (QStringList{"Auto-detect", "Vendor P - first (CPU)", "Vendor Q - third (CPU)"}));

    // A stored choice of (0, 1) "P"/"first": the index pair now holds another device, the names
    // find the renumbered one.
    EXPECT_EQ(model.indexForDeviceInfo({"P", 0, "first", 1}).row(), 1);
    EXPECT_EQ(model.indexForDeviceInfo({"P", 0, "first", 0}).row(), 1);
    EXPECT_FALSE(model.indexForDeviceInfo({"R", 0, "gone", 7}).isValid());
    EXPECT_EQ(model.indexForDeviceInfo({}).row(), 0);
    EXPECT_EQ(model.indexForDeviceIndexes(1, 0).row(), 3);

    model.setDevices(devices({new FakeDevice(0, 0, 0, "P", "unusable")}));
    EXPECT_EQ(FakeDevice::alive, 1);
    EXPECT_FALSE(model.bestDeviceInfo().isValid());
    model.setDevices({});
    EXPECT_EQ(FakeDevice::alive, 0);
}

namespace {

class ProjectPickers : public Project {
protected:
    void SetUp() override
    {
        Project::SetUp();
        put(0, TimecodeBuses(), 3);
        put(0, AudioBuses(), 4);
        GuiFeatures states;
        for (int f = 0; f < GuiFeatures::FeatureCount; ++f)
            states.setFeatureState(f, GuiFeatures::Disabled);
        put(0, states, 2);
    }
    void TearDown() override
    {
        features.disconnectFromProject();
        InterfaceSkinModel::instance()->deactivateProject();
        InterfacePageSwitcherModel::instance()->deactivateProject();
        LayoutModel::instance()->deactivateProject();
        Project::TearDown();
    }
    static void setFeature(int feature, GuiFeatures::State state)
    {
        change<GuiFeatures>(0, 2, [&](GuiFeatures& g) { g.setFeatureState(feature, state); });
    }
    GuiFeaturesManager features;
};

} // namespace

TEST_F(ProjectPickers, BusesInUseElsewhereAreHiddenAndOnlyOneEditedObjectGetsBuses)
{
    BusFilterModel buses;
    QAbstractItemModelTester tester(&buses, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(buses.rowCount(), 0);
    buses.setBusType(BusFilterModel::NoType);
    EXPECT_EQ(buses.rowCount(), 0);
    buses.setBusType(BusFilterModel::TimecodeBusType);
    EXPECT_EQ(texts(buses), QStringList{"None"});
    buses.setEditedObjects(BusFilterModel::Bits(8, 0b100));
    ASSERT_EQ(buses.rowCount(), 13);
    EXPECT_EQ(buses.index(3, 0).data().toString(), QStringLiteral("Timecode 3"));
    EXPECT_EQ(buses.index(3, 0).data(BusFilterModel::BusNumberRole).toInt(), 102);

    change<TimecodeBuses>(0, 3, [](TimecodeBuses& b) { b.markUsed(2); });
    buses.setCurrentBus(0);
    buses.invalidate();
    EXPECT_EQ(buses.rowCount(), 12);
    EXPECT_FALSE(texts(buses).contains(QStringLiteral("Timecode 3")));
    buses.setCurrentBus(102);
    EXPECT_TRUE(texts(buses).contains(QStringLiteral("Timecode 3")));

    // Two edited objects (or none): "None" only.
    buses.setEditedObjects(BusFilterModel::Bits(8, 0b110));
    EXPECT_EQ(texts(buses), QStringList{"None"});
    buses.setEditedObjects(BusFilterModel::Bits(8, 0));
    EXPECT_EQ(texts(buses), QStringList{"None"});

    // The same type keeps the items; another type rebuilds them.
    QStandardItem* none = buses.items()->item(0);
    buses.setBusType(BusFilterModel::TimecodeBusType);
    EXPECT_EQ(buses.items()->item(0), none);
    buses.setEditedObjects(BusFilterModel::Bits(8, 1));
    buses.setBusType(BusFilterModel::AudioBusType);
    EXPECT_EQ(texts(buses), (QStringList{"None", "Audio 1", "Audio 2", "Audio 3", "Audio 4"}));
    change<AudioBuses>(0, 4, [](AudioBuses& b) { b.markUsed(0); });
    buses.invalidate();
    EXPECT_EQ(buses.rowCount(), 4);
    buses.setBusType(BusFilterModel::NoType);
    EXPECT_EQ(texts(buses), QStringList{"None"});
}

TEST_F(ProjectPickers, ContentTargetTypesFollowTheFeaturesAndTheCompositionsTargets)
{
    features.connectToProject();
    auto* types = createContentTargetTypeModel(&features, nullptr);
    std::unique_ptr<ContentTargetTypeProxyModel> owner(types);
    QAbstractItemModelTester tester(types, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(ContentTargetTypeModel::instance()->rowCount(), 9);
    EXPECT_EQ(texts(*types), (QStringList{"All Content Targets", "Primary"}));
    types->setShowAll(false);
    EXPECT_EQ(texts(*types), QStringList{"Primary"});

    // Feature 35 switched on: the further targets appear without a call on the proxy.
    setFeature(35, GuiFeatures::Enabled);
    EXPECT_EQ(texts(*types), (QStringList{"Primary", "Target 3", "Target 4", "Target 5", "Target 6", "Target 7", "Target 8"}));
    setFeature(26, GuiFeatures::Enabled);
    EXPECT_EQ(types->rowCount(), 8);

    Composition composition;
    composition.insertContentTarget(0, ContentTarget());
    composition.insertContentTarget(2, ContentTarget());
    const quint32 id = put(36, composition);
    FreeContentTargetTypesProxyModel free;
    free.setSourceModel(types);
    QAbstractItemModelTester freeTester(&free, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Recorder record(&free);
    free.setComposition(qint32(id));
    EXPECT_EQ(free.usedTypes(), 0b101u);
    auto enabled = [&free] {
        QStringList out;
        for (int r = 0; r < free.rowCount(); ++r)
            if (free.flags(free.index(r, 0)) & Qt::ItemIsEnabled)
                out << free.index(r, 0).data().toString();
        return out;
    };
    EXPECT_EQ(enabled(), (QStringList{"Secondary", "Target 4", "Target 5", "Target 6", "Target 7", "Target 8"}));
    record.clear();
    free.setComposition(qint32(id));
    EXPECT_TRUE(record.notices.empty());
    change<Composition>(36, id, [](Composition& c) { c.insertContentTarget(1, ContentTarget()); });
    free.refresh();
    EXPECT_EQ(record.notices, (std::vector<Notice>{{"changed", 0, 7}}));
    record.clear();
    free.setComposition(-1);
    EXPECT_EQ(record.notices, (std::vector<Notice>{{"changed", 0, 7}}));
    EXPECT_EQ(enabled().size(), 8);
}

TEST_F(ProjectPickers, SkinsOfOneThemeAndTypeWithDefaultFirst)
{
    auto theme = [](std::initializer_list<std::pair<Interface::ThemedItemType, const char*>> skins) {
        InterfaceTheme t;
        for (const auto& [type, name] : skins) {
            if (!t.getSkinSet(type))
                t.setSkinSet(std::make_unique<InterfaceSkinSet>(type));
            auto skin = std::make_unique<InterfaceSkin>(type, QString::fromUtf8(name));
            EXPECT_TRUE(t.addSkin(skin));
        }
        return t;
    };
    using T = Interface::ThemedItemType;
    put(InterfaceSkinModel::ThemeArray, theme({{T::Button, "Zeta"}, {T::Slider, "Rail"}}), 1);
    put(InterfaceSkinModel::ThemeArray, theme({{T::Button, "Round"}, {T::Slider, "Thin"}, {T::Button, "Flat"}}), 3);
    auto* skins = InterfaceSkinModel::instance();
    QAbstractItemModelTester tester(skins, QAbstractItemModelTester::FailureReportingMode::Fatal);
    follow(InterfaceSkinModel::ThemeArray, [skins](const Archive::ArrayChangeSignal& s) { skins->onInterfaceThemeArrayChanged(s); });
    skins->activateProject();
    skins->activateProject(); // a second activation starts afresh
    EXPECT_EQ(texts(*skins), (QStringList{"Default", "Zeta", "Rail", "Flat", "Round", "Thin"}));
    EXPECT_EQ(skins->index(0, 0).data(InterfaceSkinModel::SkinNameRole).toString(), QString());
    EXPECT_EQ(skins->index(0, 0).data(InterfaceSkinModel::ThemeIdRole).toUInt(), 0xFFFFFFFFu);
    EXPECT_EQ(skins->index(0, 0).data(InterfaceSkinModel::ItemTypeRole).toUInt(), 0u);

    InterfaceSkinFilterModel proxy;
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(skins);
    proxy.setDynamicSortFilter(true);
    proxy.sort(0);
    EXPECT_EQ(proxy.rowCount(), 0);
    proxy.setThemeId(3);
    proxy.setItemType(1);
    EXPECT_EQ(texts(proxy), (QStringList{"Default", "Flat", "Round"}));

    // A new theme appends its skins; deleting a theme removes its rows (not adjacent ones too).
    Recorder record(skins);
    put(InterfaceSkinModel::ThemeArray, theme({{T::Button, "Late"}}), 4);
    EXPECT_EQ(record.notices, (std::vector<Notice>{{"insert", 6, 6}}));
    record.clear();
    erase(InterfaceSkinModel::ThemeArray, {1});
    EXPECT_EQ(record.notices, (std::vector<Notice>{{"remove", 1, 2}}));
    EXPECT_EQ(texts(*skins), (QStringList{"Default", "Flat", "Round", "Thin", "Late"}));
}

TEST_F(ProjectPickers, PageSwitchersOfOneConfigurationAndLayoutsRenamedWithTheirController)
{
    for (quint32 configuration : {2u, 2u, 5u}) {
        InterfacePageSwitcher switcher;
        switcher.setConfigurationId(configuration);
        put(InterfacePageSwitcherModel::ArrayId, switcher);
    }
    auto* switchers = InterfacePageSwitcherModel::instance();
    QAbstractItemModelTester tester(switchers, QAbstractItemModelTester::FailureReportingMode::Fatal);
    switchers->activateProject();
    EXPECT_EQ(switchers->index(0, 0).data().toString(), QStringLiteral("None"));
    EXPECT_EQ(switchers->index(0, 0).data(InterfacePageSwitcherModel::ConfigurationRole).toUInt(), 0xFFFFFFFFu);
    InterfacePageSwitcherFilterModel proxy;
    proxy.setSourceModel(switchers);
    proxy.setDynamicSortFilter(true);
    proxy.sort(0);
    EXPECT_EQ(proxy.rowCount(), 0);
    proxy.setConfigurationId(2);
    ASSERT_EQ(proxy.rowCount(), 3);
    EXPECT_EQ(proxy.index(0, 0).data().toString(), QStringLiteral("None"));

    // An unnamed QMZ controller with an unnamed DVI layout.
    const quint32 layout = put(LayoutModel::ArrayId, Layout());
    Layout named;
    named.setUserName(QStringLiteral("Plan"));
    put(LayoutModel::ArrayId, named);
    Controller qmz(4);
    qmz.setUserNumber(7);
    qmz.setDviLayoutId(layout);
    const quint32 controller = put(Controller::ArrayId, qmz);
    edit([&] { UsageTracker::setLayoutController(qint32(layout), qint32(controller)); });
    auto* layouts = LayoutModel::instance();
    QAbstractItemModelTester layoutTester(layouts, QAbstractItemModelTester::FailureReportingMode::Fatal);
    follow(Controller::ArrayId, [layouts](const Archive::ArrayChangeSignal& s) { layouts->onControllerArrayChanged(s); });
    layouts->activateProject();
    const QString before = layouts->index(0, 0).data().toString();
    EXPECT_TRUE(before.contains(QStringLiteral("7"))) << before.toStdString();

    Recorder record(layouts);
    change<Controller>(Controller::ArrayId, controller, [](Controller& c) { c.setUserNumber(8); });
    EXPECT_EQ(record.notices, (std::vector<Notice>{{"changed", 0, 0}}));
    EXPECT_TRUE(layouts->index(0, 0).data().toString().contains(QStringLiteral("8")));
    // Naming the controller changes nothing here.
    record.clear();
    change<Controller>(Controller::ArrayId, controller, [](Controller& c) { c.setUserName(QStringLiteral("Video")); });
    EXPECT_TRUE(record.notices.empty());

    LayoutFilterModel filter;
    filter.setSourceModel(layouts);
    EXPECT_EQ(filter.rowCount(), 2);
    filter.setShowControllerLayouts(false);
    EXPECT_EQ(texts(filter), QStringList{"Plan"});
}
