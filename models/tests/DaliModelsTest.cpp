// The DALI pickers on a real project: the interface proxy by owner and port through the usage
// index's bindings, the port model's entries of controllers and of each bus of DALI remote
// devices (also when a device loses buses) and its proxy, and the DALI presets with their order
// and their drags.

#include "models/DaliModels.h"
#include "models/tests/ModelsTestSupport.h"

#include "appengine/DaliPortModel.h"
#include "model/DragPayloads.h"
#include "model/RemoteDevice.h"
#include "model/dali/DaliInterface.h"
#include "model/dali/DaliScene.h"
#include "output/Controller.h"

#include <QtCore/QMimeData>

using namespace ModelsTest;

namespace {

constexpr quint8 FourBuses = 's';
constexpr quint8 OneBus = 'j';

class Dali : public Project {
protected:
    void TearDown() override
    {
        DaliInterfaceModel::instance()->deactivateProject();
        DaliPresetModel::instance()->deactivateProject();
        Project::TearDown();
    }
    quint32 addInterface(qint32 number)
    {
        DaliInterface i;
        i.setUserNumber(number);
        return put(DaliInterface::ArrayId, i);
    }
    static void bind(quint32 interfaceId, qint32 array, qint32 object, qint32 port)
    {
        edit([&] { UsageTracker::assignDaliInterface(qint32(interfaceId), DaliInterfaceOwner{array, object, port}); });
    }
    quint32 addDevice(quint8 type, quint8 number) { return put(20, RemoteDevice(RDKey{type, number})); }
    quint32 addController(quint8 type, bool ext, quint32 number)
    {
        Controller c(type);
        c.setUserNumber(number);
        c.setExt(ext);
        return put(Controller::ArrayId, c);
    }
};

} // namespace

TEST_F(Dali, TheInterfaceProxyOffersAPortItsOwnAndTheFreeInterfaces)
{
    const quint32 onBus2 = addInterface(1);
    const quint32 free = addInterface(2);
    const quint32 onController = addInterface(3);
    const quint32 device = addDevice(FourBuses, 1);
    const quint32 other = addDevice(FourBuses, 2);
    bind(onBus2, 20, qint32(device), 2);
    bind(onController, 19, 0, 0);
    DaliInterfaceModel* model = DaliInterfaceModel::instance();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model->activateProject();
    EXPECT_EQ(texts(*model), (QStringList{"None", "Interface 1", "Interface 2", "Interface 3"}));

    DaliInterfaceSortFilterModel proxy;
    EXPECT_EQ(texts(proxy), (QStringList{"Interface 1", "Interface 2", "Interface 3"})) << "no owner: every interface";
    proxy.setFilterFlag(DaliInterfaceSortFilterModel::AcceptNone, true);
    EXPECT_EQ(texts(proxy).front(), QStringLiteral("None"));
    proxy.setOwner(19, -1, 0);
    EXPECT_EQ(texts(proxy), QStringList{"None"}) << "several controllers shown";
    proxy.setFilterFlag(DaliInterfaceSortFilterModel::AcceptNone, false);
    EXPECT_EQ(proxy.rowCount(), 0);

    proxy.setOwner(20, qint32(device), 2);
    EXPECT_EQ(texts(proxy), (QStringList{"Interface 1", "Interface 2"}));
    // A change of the port alone is ignored.
    proxy.setOwner(20, qint32(device), 1);
    EXPECT_EQ(proxy.ownerPort(), 2);
    EXPECT_EQ(texts(proxy), (QStringList{"Interface 1", "Interface 2"}));
    DaliInterfaceSortFilterModel bus1;
    bus1.setOwner(20, qint32(device), 1);
    EXPECT_EQ(texts(bus1), QStringList{"Interface 2"});
    DaliInterfaceSortFilterModel otherDevice;
    otherDevice.setOwner(20, qint32(other), 2);
    EXPECT_EQ(texts(otherDevice), QStringList{"Interface 2"});
    DaliInterfaceSortFilterModel controller;
    controller.setOwner(19, 0, 0);
    EXPECT_EQ(texts(controller), (QStringList{"Interface 2", "Interface 3"}));
    (void)free;

    // Renames and deletions follow.
    follow(DaliInterface::ArrayId, [model](const Archive::ArrayChangeSignal& s) { model->onArrayChanged(s); });
    change<DaliInterface>(DaliInterface::ArrayId, free, [](DaliInterface& i) { i.setUserName(QStringLiteral("Lobby")); });
    EXPECT_EQ(texts(bus1), QStringList{"Lobby"});
    erase(DaliInterface::ArrayId, {free});
    EXPECT_EQ(bus1.rowCount(), 0);
}

TEST_F(Dali, PortsAreTheExpandedControllersAndEachBusOfTheDaliDevices)
{
    const quint32 wnf = addController(3, true, 1);
    const quint32 plain = addController(3, false, 2);
    addController(1, true, 3); // a KVD has no DALI port whatever it says
    const quint32 four = addDevice(FourBuses, 1);
    const quint32 one = addDevice(OneBus, 2);
    const quint32 bound = addInterface(1);
    change<RemoteDevice>(20, four, [bound](RemoteDevice& d) { d.setDaliInterfaceId(1, bound); });

    DaliPortModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    follow(Controller::ArrayId, [&model](const Archive::ArrayChangeSignal& s) { model.onArrayChanged(s); });
    follow(20, [&model](const Archive::ArrayChangeSignal& s) { model.onArrayChanged(s); });
    model.activateProject();
    // Controllers, then devices, then "None" last.
    ASSERT_EQ(model.rowCount(), 7);
    EXPECT_EQ(model.index(0, 0).data(DaliPortModel::OwnerObjectRole).toUInt(), wnf);
    EXPECT_EQ(model.index(6, 0).data().toString(), QStringLiteral("None"));
    for (int port = 0; port < 4; ++port) {
        const QModelIndex at = model.index(1 + port, 0);
        EXPECT_EQ(at.data(DaliPortModel::OwnerObjectRole).toUInt(), four);
        EXPECT_EQ(at.data(DaliPortModel::PortRole).toUInt(), uint(port));
        EXPECT_TRUE(at.data().toString().endsWith(QStringLiteral(" Port: %1").arg(port + 1))) << at.data().toString().toStdString();
    }
    EXPECT_EQ(model.index(2, 0).data(DaliPortModel::InterfaceRole).toUInt(), bound);
    EXPECT_EQ(model.index(1, 0).data(DaliPortModel::InterfaceRole).toUInt(), 0xFFFFFFFFu);
    EXPECT_FALSE(model.index(5, 0).data().toString().contains(QStringLiteral("Port"))) << "one bus, no suffix";
    EXPECT_EQ(model.index(5, 0).data(DaliPortModel::OwnerObjectRole).toUInt(), one);

    // Expanding the second WNF adds its entry in order.
    Recorder record(&model);
    change<Controller>(Controller::ArrayId, plain, [](Controller& c) { c.setExt(true); });
    EXPECT_EQ(record.notices, (std::vector<Notice>{{"insert", 1, 1}}));
    // A device that becomes a one-bus type keeps one entry.
    record.clear();
    change<RemoteDevice>(20, four, [](RemoteDevice& d) { d = RemoteDevice(RDKey{OneBus, 1}); });
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(record.notices.front(), (Notice{"remove", 3, 5}));
    erase(Controller::ArrayId, {wnf});
    EXPECT_EQ(model.rowCount(), 4);

    // The proxy: nothing for -1; else "None" first, the free ports and the interface's own.
    DaliPortFilterModel proxy;
    proxy.setSourceModel(&model);
    EXPECT_EQ(proxy.rowCount(), 0);
    change<RemoteDevice>(20, one, [bound](RemoteDevice& d) { d.setDaliInterfaceId(0, bound); });
    const quint32 second = addInterface(2);
    proxy.setDaliInterfaceId(qint32(second));
    EXPECT_EQ(proxy.rowCount(), 3);
    EXPECT_EQ(proxy.index(0, 0).data().toString(), QStringLiteral("None"));
    proxy.setDaliInterfaceId(qint32(bound));
    EXPECT_EQ(proxy.rowCount(), 4);
    model.deactivateProject();
    EXPECT_EQ(proxy.rowCount(), 0);
}

TEST_F(Dali, PresetsListTheBuiltInEffectsThenTheScenesInTheirNumberOrderAndDragOneAtATime)
{
    const quint32 late = put(DaliScene::ArrayId, DaliScene());
    const quint32 early = put(DaliScene::ArrayId, DaliScene());
    auto* directory = new DaliSceneDirectory;
    directory->assign(late, 9.0);
    directory->assign(early, 2.5);
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(directory);
        Archive::ObjectId id = DaliSceneDirectoryObject;
        Archive::addObject(DaliSceneDirectoryArray, id, p);
        t.commit();
    }
    DaliPresetModel* model = DaliPresetModel::instance();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model->activateProject();
    DaliPresetSortFilterModel proxy;
    EXPECT_EQ(texts(proxy), (QStringList{"Set Level", "Set XY Colour", "Set Colour Temp", "Scene 2", "Scene 9"}));
    EXPECT_EQ(texts(proxy, DaliPresetModel::SortRole), (QStringList{"0", "1", "2", "5", "12"}));
    EXPECT_EQ(model->flags(model->index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    EXPECT_EQ(model->flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_FALSE(model->index(2, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());

    EXPECT_EQ(model->mimeData({model->index(0, 0), model->index(1, 0)}), nullptr);
    const std::vector<std::tuple<int, qint32, qint32>> drags = {
        {0, -1, 300}, {1, -2, 302}, {2, -3, 303}, {3, 13, qint32(late)}};
    for (const auto& [row, array, id] : drags) {
        std::unique_ptr<QMimeData> data(model->mimeData({model->index(row, 0)}));
        ASSERT_TRUE(data);
        qint32 a = 0, o = 0;
        ASSERT_TRUE(DragPayloads::readPresetType(data->data(DragPayloads::PresetType), a, o));
        EXPECT_EQ(a, array);
        EXPECT_EQ(o, id);
    }
}
