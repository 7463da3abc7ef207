// The patch views' controller and universe selection on a real project database: protocol
// choice and fallbacks, Art-Net net and sub-net filters, the logical address space, channel
// selection and jumps to a patch, with the universe list model and the selection manager real.

#include "appengine/ControllerUniverseData.h"
#include "appengine/ProjectListModels.h"
#include "appengine/usage_tracker/UsageTracker.h"

#include "archive/ArchiveAccess.h"
#include "archive/Transponders.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "object_models/ArchiveObjectEvent.h"
#include "appengine/UniverseSortFilterModel.h"
#include "model/RemoteDevice.h"
#include "object_models/SelectionFilterModel.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "selection/SelectionManager.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

class UniverseSelection : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        t.commit();
        universeChanges = std::make_unique<Archive::ArrayTransponder>(Universe::ArrayId);
        universeChanges->callback = [this](const Archive::ArrayChangeSignal& s) {
            data.holdUpdates(true);
            universes.onArrayChanged(s);
            data.holdUpdates(false);
            data.onUniverseArrayChanged(s);
        };
    }
    void TearDown() override
    {
        universeChanges.reset();
        ProjectDatabase::TearDown();
    }

    quint32 addController(qint32 number)
    {
        Controller c(1);
        c.setUserNumber(number);
        c.setPatchCapacity(512 * 64);
        return add(Controller::ArrayId, c);
    }
    quint32 addUniverse(quint16 type, quint32 number, quint32 controller, quint32 userNumber = 1, quint16 port = 0)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(new Universe(userNumber, {type, number, port}, qint32(controller)));
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Universe::ArrayId, id, p);
        UsageTracker::recordUniverse(*Archive::ConstObjectPtr<Universe>(Archive::getObjectInContext(Universe::ArrayId, id)));
        t.commit();
        return id;
    }
    void removeUniverse(quint32 id)
    {
        Archive::EditTransaction t;
        const auto object = Archive::getObjectInContext(Universe::ArrayId, id);
        UsageTracker::forgetUniverse(*Archive::ConstObjectPtr<Universe>(object));
        Archive::removeObject(Universe::ArrayId, object);
        t.commit();
    }
    void activate()
    {
        universes.activateProject();
        data.activateProject();
    }
    std::vector<int> shown() const
    {
        std::vector<int> ids;
        for (int row = 0; row < data.universeCount(); ++row)
            ids.push_back(data.universeAt(row));
        return ids;
    }
    static bitvector bits(std::size_t size, std::initializer_list<std::size_t> set)
    {
        bitvector b(size);
        for (std::size_t i : set)
            b.set(i);
        return b;
    }

    SelectionManager selection{{{19, 40}, {20, 1024}, {21, 10500}, {30, 10500}}};
    UniverseModel universes;
    ControllerUniverseData data{&universes, &selection};
    QAbstractItemModelTester tester{data.universeModel(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    std::unique_ptr<Archive::ArrayTransponder> universeChanges;
};

TEST_F(UniverseSelection, ProtocolChoiceAndFallbacks)
{
    const quint32 dviOnly = addController(1);
    const quint32 mixed = addController(2);
    const quint32 dmx = addController(3);
    addUniverse(Patch::ProtocolDvi, 1, dviOnly);
    addUniverse(Patch::ProtocolDali, 1, mixed);
    const quint32 sacn = addUniverse(Patch::ProtocolSacn, 1, mixed);
    addUniverse(Patch::ProtocolArtNet, 0x10, mixed);
    addUniverse(Patch::ProtocolDmx, 1, dmx);
    const quint32 dmxSacn = addUniverse(Patch::ProtocolSacn, 7, dmx);

    QSignalSpy controllerChanges(&data, &ControllerUniverseData::controllerChanged);
    activate();
    ASSERT_EQ(data.currentController(), qint32(dviOnly)) << "the lowest user number";
    EXPECT_EQ(controllerChanges.count(), 1);
    EXPECT_EQ(data.entries().at(dviOnly).usedProtocols, 0u) << "DVI and DALI never count";
    EXPECT_EQ(data.protocol(), ControllerUniverseData::NoProtocol);
    EXPECT_EQ(data.universeCount(), 0);
    EXPECT_FALSE(data.hasUniverses());

    data.setController(int(mixed));
    EXPECT_EQ(data.protocol(), Patch::ProtocolArtNet) << "the lowest offered protocol";
    EXPECT_EQ(data.universeCount(), 1);
    data.setProtocol(Patch::ProtocolSacn);
    EXPECT_EQ(shown(), (std::vector<int>{int(sacn)})) << "DALI universes are never shown";
    EXPECT_TRUE(data.isProtocolUsed(Patch::ProtocolArtNet));
    EXPECT_FALSE(data.isProtocolUsed(Patch::ProtocolDmx));

    // A controller without a protocol yet keeps the previous one when it offers it.
    data.setController(int(dmx));
    EXPECT_EQ(data.protocol(), Patch::ProtocolSacn);
    EXPECT_EQ(shown(), (std::vector<int>{int(dmxSacn)}));
    // Back and forth: each entry keeps its own choice.
    data.setController(int(mixed));
    EXPECT_EQ(data.protocol(), Patch::ProtocolSacn);

    // Deleting the last universe of the selected protocol moves to the lowest remaining one.
    data.setController(int(dmx));
    QSignalSpy used(&data, &ControllerUniverseData::usedProtocolsChanged);
    QSignalSpy protocols(&data, &ControllerUniverseData::protocolChanged);
    removeUniverse(dmxSacn);
    EXPECT_EQ(data.protocol(), Patch::ProtocolDmx);
    ASSERT_EQ(used.count(), 1);
    EXPECT_EQ(used.at(0).at(0).toUInt(), uint(Patch::ProtocolDmx));
    EXPECT_EQ(protocols.count(), 1);
    EXPECT_EQ(data.universeCount(), 1);

    data.deactivateProject();
    EXPECT_EQ(data.currentController(), -1);
    EXPECT_TRUE(data.entries().empty());
    EXPECT_EQ(data.universeCount(), 0);
}

TEST_F(UniverseSelection, ArtNetNetsAndSubNets)
{
    const quint32 c = addController(1);
    const quint32 net0sub1 = addUniverse(Patch::ProtocolArtNet, 0x0010, c);
    const quint32 net1sub2 = addUniverse(Patch::ProtocolArtNet, 0x0120, c);
    const quint32 net1sub3 = addUniverse(Patch::ProtocolArtNet, 0x0131, c);
    activate();
    ASSERT_EQ(data.protocol(), Patch::ProtocolArtNet);
    EXPECT_EQ(data.universeCount(), 3);

    QSignalSpy netSignals(&data, &ControllerUniverseData::selectedArtNetNetsChanged);
    QSignalSpy subNetSignals(&data, &ControllerUniverseData::selectedArtNetSubNetsChanged);
    data.setSelectedArtNetNets(bits(ControllerUniverseData::ArtNetNets, {1}));
    EXPECT_EQ(shown().size(), 2u);
    EXPECT_FALSE(data.isUniverseShown(int(net0sub1)));
    EXPECT_EQ(netSignals.count(), 1);
    EXPECT_EQ(subNetSignals.count(), 1);
    data.setSelectedArtNetNets(bits(ControllerUniverseData::ArtNetNets, {1}));
    EXPECT_EQ(netSignals.count(), 1) << "an equal set changes nothing";

    data.setSelectedArtNetSubNets(bits(ControllerUniverseData::ArtNetSubNets, {1 * 16 + 2}));
    EXPECT_EQ(shown(), (std::vector<int>{int(net1sub2)}));
    data.setSelectedArtNetSubNets(bitvector());
    EXPECT_EQ(shown().size(), 2u) << "no sub-nets: every sub-net of the selected nets";
    EXPECT_TRUE(data.isUniverseShown(int(net1sub3)));

    // Choosing sub-nets outside the nets drops them when the nets change.
    data.setSelectedArtNetSubNets(bits(ControllerUniverseData::ArtNetSubNets, {1 * 16 + 3, 5 * 16}));
    data.setSelectedArtNetNets(bits(ControllerUniverseData::ArtNetNets, {1, 2}));
    EXPECT_EQ(data.selectedArtNetSubNets().count(), 1u);
    data.setSelectedArtNetNets(bits(ControllerUniverseData::ArtNetNets, {}));
    EXPECT_EQ(data.selectedArtNetSubNets().size(), 0u);
    EXPECT_EQ(data.universeCount(), 3);
    // Nets from 128 up are ignored rather than indexing past the sub-net set.
    data.setSelectedArtNetNets(bits(200, {150}));
    EXPECT_EQ(data.universeCount(), 0);
}

TEST_F(UniverseSelection, AddressSpaceSelectionAndJumps)
{
    const quint32 c = addController(1);
    const quint32 first = addUniverse(Patch::ProtocolArtNet, 0x0010, c, 1);
    const quint32 second = addUniverse(Patch::ProtocolArtNet, 0x0120, c, 2);
    activate();
    ASSERT_EQ(shown(), (std::vector<int>{int(first), int(second)}));
    EXPECT_EQ(data.totalAddressCount(), 1024u);
    EXPECT_EQ(data.firstAddressOf(int(second)), 512);
    EXPECT_EQ(data.endAddressOf(int(second)), 1024);
    EXPECT_EQ(data.addressCountAt(1), 512u);
    EXPECT_EQ(data.addressCountAt(2), 0u);
    EXPECT_EQ(data.universeAt(2), -1);
    EXPECT_EQ(data.rowOfUniverse(int(second)), 1);
    EXPECT_EQ(data.locateAddress(600), (quint64(88) << 32) | second);
    EXPECT_EQ(data.locateAddress(1024), ~quint64(0));
    EXPECT_TRUE(data.isAddressOfCurrentController(5));
    EXPECT_EQ(data.controllerOfUniverse(int(first)), int(c));
    EXPECT_EQ(data.controllerOfUniverse(99999), -1);
    EXPECT_FALSE(data.isUniverseShown(99999)) << "ids past the capacity are never bit indexes";

    // A run past the end of the last universe stops there; one signal per outermost change.
    QSignalSpy changes(&data, &ControllerUniverseData::selectionChanged);
    data.selectAddresses(1000, 100, true, false);
    EXPECT_EQ(changes.count(), 1);
    std::vector<std::pair<int, uint>> selected;
    data.forEachSelectedChannel([&](int id, uint channel) { selected.emplace_back(id, channel); });
    ASSERT_EQ(selected.size(), 24u);
    EXPECT_EQ(selected.front(), std::make_pair(int(second), 488u));
    EXPECT_EQ(selected.back(), std::make_pair(int(second), 511u));
    data.beginSelectionChange();
    data.selectAddresses(0, 2, true, true);
    data.selectAddresses(510, 4, true, true);
    data.endSelectionChange();
    EXPECT_EQ(changes.count(), 2);
    selected.clear();
    data.forEachSelectedChannel([&](int id, uint channel) { selected.emplace_back(id, channel); });
    EXPECT_EQ(selected.size(), 24u + 2 + 4);
    EXPECT_EQ(selected.front(), std::make_pair(int(first), 0u));
    data.clearSelection();
    data.clearSelection();
    EXPECT_EQ(changes.count(), 3);

    // A jump to a shown universe selects the patch and asks for it to be visible.
    QSignalSpy visible(&data, &ControllerUniverseData::ensureChannelVisible);
    data.showPatch(int(second), 10, 3);
    ASSERT_EQ(visible.count(), 1);
    EXPECT_EQ(visible.at(0).at(0).toUInt(), 522u);
    EXPECT_TRUE(data.isSelected(522));
    EXPECT_TRUE(data.isSelected(524));
    EXPECT_FALSE(data.isSelected(525));

    // A universe hidden by the sub-net filter: controller and protocol follow, nothing is selected.
    data.setSelectedArtNetNets(bits(ControllerUniverseData::ArtNetNets, {0}));
    ASSERT_FALSE(data.isUniverseShown(int(second)));
    data.showPatch(int(second), 10, 3);
    EXPECT_EQ(visible.count(), 1);
    EXPECT_EQ(data.currentController(), qint32(c));
    for (uint a = 0; a < data.totalAddressCount(); ++a)
        ASSERT_FALSE(data.isSelected(a)) << a;
    // A universe that does not exist only clears the selection.
    data.showPatch(-1, 0, 1);
    data.showPatch(12345, 0, 1);
    EXPECT_EQ(visible.count(), 1);
}

TEST_F(UniverseSelection, SelectingOneUniverseShowsItAndTakesItsProtocol)
{
    const quint32 c = addController(1);
    addUniverse(Patch::ProtocolArtNet, 0x0010, c);
    const quint32 sacn = addUniverse(Patch::ProtocolSacn, 3, c);
    addUniverse(Patch::ProtocolSacn, 4, c);
    activate();
    ASSERT_EQ(data.protocol(), Patch::ProtocolArtNet);
    selection.selectOne(30, sacn, SelectionManager::Select | SelectionManager::ClearFirst);
    EXPECT_EQ(data.protocol(), Patch::ProtocolSacn);
    EXPECT_EQ(shown(), (std::vector<int>{int(sacn)}));
    selection.clear(30);
    EXPECT_EQ(data.universeCount(), 2);

    // A controller shown through an object event.
    ArchiveObjectEvent event(QEvent::User, Universe::ArrayId, sacn);
    data.setController(-1);
    data.showObjects(event);
    EXPECT_EQ(data.currentController(), qint32(c));
}

TEST_F(UniverseSelection, FovDmxUniversesNeedAPortInDmxMode)
{
    const quint32 own = addController(1);
    const quint32 other = addController(2);
    for (quint8 type : {quint8(RemoteDevice::Fov20), quint8(RemoteDevice::Fov10)}) {
        SCOPED_TRACE(int(type));
        RemoteDevice node(RDKey{type, 1});
        node.setPortsIndividually(true);
        node.setFovPortMode(1, true); // port 1 is no DMX output
        const quint32 nodeId = add(20, node);
        const quint32 port0 = addUniverse(Patch::ProtocolFovDmx, nodeId, own, 1, 0);
        const quint32 port1 = addUniverse(Patch::ProtocolFovDmx, nodeId, own, 2, 1);
        const quint32 sdiPort1 = addUniverse(Patch::ProtocolFovSdi, nodeId, own, 3, 1);
        const quint32 goneNode = addUniverse(Patch::ProtocolFovDmx, 999, own, 4, 1);
        universes.activateProject();

        UniverseSortFilterModel filter;
        filter.setSourceModel(&universes);
        const auto accepted = [&] {
            std::set<quint32> ids;
            for (int row = 0; row < filter.rowCount(); ++row)
                ids.insert(filter.index(row, 0).data(UniverseSortFilterModel::UniverseIdRole).toUInt());
            return ids;
        };
        filter.setProtocolFilter(Patch::ProtocolFovDmx | Patch::ProtocolFovSdi);
        // Another controller's view with "show all": only the port check holds them back.
        filter.setController(qint32(other));
        EXPECT_EQ(accepted(), (std::set<quint32>{port0, sdiPort1, goneNode}));
        // The own controller shows all of its universes.
        filter.setController(qint32(own));
        EXPECT_EQ(accepted(), (std::set<quint32>{port0, port1, sdiPort1, goneNode}));
        // Restricted to the node: the port check holds for the own controller too.
        bitvector nodes(1024);
        nodes.set(nodeId);
        filter.setRemoteDeviceFilter(nodes);
        EXPECT_EQ(accepted(), (std::set<quint32>{port0, sdiPort1}));
        // Every port in DMX mode again (not set individually: port 0's mode counts for all).
        Archive::EditTransaction t;
        Archive::ObjectPtr changed(new RemoteDevice(node));
        static_cast<RemoteDevice*>(changed.get())->setPortsIndividually(false);
        static_cast<RemoteDevice*>(changed.get())->setFovPortMode(1, false);
        const auto current = Archive::getObjectInContext(20, nodeId);
        Archive::replaceObject(20, nodeId, current.sequenceNumber(), changed);
        t.commit();
        filter.invalidate();
        EXPECT_EQ(accepted(), (std::set<quint32>{port0, port1, sdiPort1}));
        for (quint32 id : {port0, port1, sdiPort1, goneNode})
            removeUniverse(id);
    }
}

} // namespace
