// RDM discovery and the universe's comms interface over an emulated node link that records
// every request, with a manual time-out clock.

#include "output/RdmDeviceDiscovery.h"
#include "output/RdmDeviceModel.h"

#include <QtGui/QColor>

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct Request {
    QString kind;
    Rdm::UniverseKey universe;
    Rdm::DeviceId device;
    int value = 0;
    friend bool operator==(const Request&, const Request&) = default;
};

class EmulatedLink : public Rdm::NodeLink {
public:
    bool rdmDiscovery(const NodeKey& node, const Rdm::UniverseKey& u, bool start) override
    {
        return record(node, {QStringLiteral("discovery"), u, {}, start});
    }
    bool rdmIdentify(const NodeKey& node, const Rdm::UniverseKey& u, const Rdm::DeviceId& d, bool on) override
    {
        return record(node, {QStringLiteral("identify"), u, d, on});
    }
    bool rdmSetStartAddress(const NodeKey& node, const Rdm::UniverseKey& u, const Rdm::DeviceId& d, uint16_t a) override
    {
        return record(node, {QStringLiteral("address"), u, d, a});
    }
    bool rdmSetPersonality(const NodeKey& node, const Rdm::UniverseKey& u, const Rdm::DeviceId& d, uint8_t p) override
    {
        return record(node, {QStringLiteral("personality"), u, d, p});
    }
    Rdm::NodeRdmState nodeState(const NodeKey& node) const override
    {
        return node == known ? state : Rdm::NodeRdmState{};
    }

    bool record(const NodeKey& node, const Request& r)
    {
        if (node != known)
            return false;
        requests.push_back(r);
        return true;
    }

    NodeKey known = NodeKey::controller(3, QStringLiteral("A1"));
    Rdm::NodeRdmState state{true, true, true, true, true, true, QStringLiteral("Controller A1")};
    std::vector<Request> requests;
};

class ManualTimer : public Rdm::DiscoveryTimer {
public:
    void start(int ms) override
    {
        interval = ms;
        remaining = ms;
        active = true;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    void advance(int ms)
    {
        if (!active)
            return;
        remaining -= ms;
        if (remaining <= 0) {
            active = false;
            fire();
        }
    }
    int interval = 0;
    int remaining = 0;
    bool active = false;
};

Rdm::DeviceInfo device(uint16_t manufacturer, uint32_t id)
{
    Rdm::DeviceInfo info;
    info.id = {manufacturer, 0, id};
    info.modelId = 5;
    info.footprint = 8;
    info.startAddress = 1;
    return info;
}

struct Fixture {
    explicit Fixture(Rdm::UniverseKey universe = Rdm::UniverseKey::dmx(0))
    {
        auto t = std::make_unique<ManualTimer>();
        timer = t.get();
        discovery = std::make_unique<RdmDeviceDiscovery>(std::move(t));
        interface = std::make_shared<RdmUniverseCommsInterface>(&link);
        interface->setUniverseKey(universe);
        interface->setNodeKey(link.known);
        discovery->setInterface(interface);
    }
    EmulatedLink link;
    ManualTimer* timer = nullptr;
    std::shared_ptr<RdmUniverseCommsInterface> interface;
    std::unique_ptr<RdmDeviceDiscovery> discovery;
};

TEST(RdmDeviceDiscovery, ProgressFollowsTheUidAndRestartsTheTimeout)
{
    Fixture f;
    ASSERT_EQ(f.discovery->status(), RdmDeviceDiscovery::Ready);
    QSignalSpy progress(f.discovery.get(), &RdmDeviceDiscovery::discoveryProgress);
    QSignalSpy found(f.discovery.get(), &RdmDeviceDiscovery::deviceDiscovered);
    f.discovery->startDiscovery();
    ASSERT_EQ(f.discovery->status(), RdmDeviceDiscovery::Discovering);
    EXPECT_EQ(f.timer->interval, 5000);

    f.timer->advance(4000);
    emit f.link.rdmDeviceFound(f.link.known, Rdm::UniverseKey::dmx(0), device(0x7fff, 0x80000000));
    EXPECT_EQ(progress.last().at(0).toInt(), 49);
    EXPECT_EQ(found.count(), 1);
    f.timer->advance(4000); // 8 s after the start, but only 4 s after the device
    EXPECT_EQ(f.discovery->status(), RdmDeviceDiscovery::Discovering);

    // Devices of another universe or another node do not count.
    emit f.link.rdmDeviceFound(f.link.known, Rdm::UniverseKey::dmx(1), device(0x10, 1));
    emit f.link.rdmDeviceFound(NodeKey::controller(3, QStringLiteral("B2")), Rdm::UniverseKey::dmx(0), device(0x10, 1));
    EXPECT_EQ(found.count(), 1);

    emit f.link.rdmDeviceFound(f.link.known, Rdm::UniverseKey::dmx(0), device(0xffff, 0xffffffff));
    EXPECT_EQ(progress.last().at(0).toInt(), 100);
    EXPECT_EQ(found.count(), 1); // the end marker is not a device
    EXPECT_EQ(f.discovery->status(), RdmDeviceDiscovery::Ready);
    EXPECT_FALSE(f.timer->isActive());
}

TEST(RdmDeviceDiscovery, ArtNetRunWithoutDevicesEndsAfterTwentySeconds)
{
    Fixture f(Rdm::UniverseKey::artNet(7));
    QSignalSpy progress(f.discovery.get(), &RdmDeviceDiscovery::discoveryProgress);
    QSignalSpy status(f.discovery.get(), &RdmDeviceDiscovery::statusChanged);
    f.discovery->startDiscovery();
    f.timer->advance(19999);
    EXPECT_EQ(f.discovery->status(), RdmDeviceDiscovery::Discovering);
    f.timer->advance(1);
    EXPECT_EQ(f.discovery->status(), RdmDeviceDiscovery::Ready);
    EXPECT_EQ(progress.last().at(0).toInt(), 100);
    ASSERT_EQ(status.count(), 2);
    EXPECT_EQ(status.at(1).at(0).value<RdmDeviceDiscovery::Status>(), RdmDeviceDiscovery::Ready);
    EXPECT_EQ(f.link.requests, (std::vector<Request>{{QStringLiteral("discovery"), Rdm::UniverseKey::artNet(7), {}, 1},
                                                     {QStringLiteral("discovery"), Rdm::UniverseKey::artNet(7), {}, 0}}));
}

TEST(RdmDeviceDiscovery, SacnUniverseCannotStart)
{
    Fixture f(Rdm::UniverseKey(16, 3));
    f.discovery->startDiscovery();
    EXPECT_EQ(f.discovery->status(), RdmDeviceDiscovery::Ready);
    EXPECT_TRUE(f.link.requests.empty());
}

TEST(RdmDeviceDiscovery, StatusFollowsTheNode)
{
    Fixture f;
    struct Case {
        Rdm::NodeRdmState state;
        RdmDeviceDiscovery::Status status;
        const char* message;
    };
    const Case cases[] = {
        {{true, false, false, true, true, true, QStringLiteral("C")}, RdmDeviceDiscovery::Offline, "C is offline."},
        {{true, true, false, true, true, true, QStringLiteral("C")}, RdmDeviceDiscovery::Unavailable, "C is not on the local network."},
        {{true, true, true, false, true, true, QStringLiteral("C")}, RdmDeviceDiscovery::Unavailable, "C is running a different firmware version."},
        {{true, true, true, true, false, true, QStringLiteral("C")}, RdmDeviceDiscovery::Unavailable, "C is on the wrong network."},
        {{true, true, true, true, true, false, QStringLiteral("C")}, RdmDeviceDiscovery::NotAuthenticated, ""},
        {{true, true, true, true, true, true, QStringLiteral("C")}, RdmDeviceDiscovery::Ready, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        f.link.state = c.state;
        emit f.link.nodeChanged(f.link.known);
        EXPECT_EQ(f.discovery->status(), c.status);
        EXPECT_EQ(f.discovery->statusMessage(c.status), QString::fromLatin1(c.message));
    }
    f.interface->setNodeKey({});
    EXPECT_EQ(f.discovery->status(), RdmDeviceDiscovery::NoController);
    EXPECT_EQ(f.discovery->statusMessage(RdmDeviceDiscovery::NoController),
              QStringLiteral("No controller is associated with this output."));
}

TEST(RdmUniverseCommsInterface, RequestsAnnounceOnlyWhatWasSent)
{
    EmulatedLink link;
    RdmUniverseCommsInterface comms(&link);
    comms.setUniverseKey(Rdm::UniverseKey::dmx(2));
    QSignalSpy address(&comms, &RdmUniverseCommsInterface::deviceStartAddressChanged);
    QSignalSpy personality(&comms, &RdmUniverseCommsInterface::devicePersonalityChanged);
    const Rdm::DeviceId id{0x10, 0, 9};

    // Node unknown: nothing is sent, nothing is announced.
    EXPECT_FALSE(comms.setStartAddress(id, 9));
    EXPECT_FALSE(comms.setPersonality(id, 2));
    EXPECT_EQ(address.count() + personality.count(), 0);

    comms.setNodeKey(link.known);
    EXPECT_TRUE(comms.setStartAddress(id, 9));
    EXPECT_TRUE(comms.setPersonality(id, 2));
    EXPECT_FALSE(comms.setStartAddress(id, 512)); // past the universe
    EXPECT_EQ(link.requests, (std::vector<Request>{{QStringLiteral("address"), Rdm::UniverseKey::dmx(2), id, 10},
                                                   {QStringLiteral("personality"), Rdm::UniverseKey::dmx(2), id, 2}}));
    ASSERT_EQ(address.count(), 1);
    EXPECT_EQ(address.at(0).at(1).value<uint16_t>(), 10);
}

TEST(RdmUniverseCommsInterface, DescriptionsAreCachedPerKindAndBounded)
{
    EmulatedLink link;
    RdmUniverseCommsInterface comms(&link);
    comms.setUniverseKey(Rdm::UniverseKey::dmx(0));
    comms.setNodeKey(link.known);
    QSignalSpy model(&comms, &RdmUniverseCommsInterface::deviceModelDescriptionChanged);
    QSignalSpy personality(&comms, &RdmUniverseCommsInterface::devicePersonalityDescriptionChanged);
    const Rdm::DeviceInfo info = device(0x10, 4);
    const Rdm::DeviceVariant variant(info);
    emit link.rdmDeviceFound(link.known, Rdm::UniverseKey::dmx(0), info);

    QByteArray text("Spot 250");
    text.append(QByteArray(40, '\0'));
    emit link.rdmDescriptionReceived(link.known, info.id, 128, -1, text);
    emit link.rdmDescriptionReceived(link.known, info.id, 128, -1, text);
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(comms.modelDescription(variant), QStringLiteral("Spot 250"));

    emit link.rdmDescriptionReceived(link.known, info.id, 225, 2, QByteArray(64, 'x'));
    ASSERT_EQ(personality.count(), 1);
    EXPECT_EQ(comms.personalityDescription(variant, 2).size(), 32);
    EXPECT_EQ(comms.personalityDescription(variant, 3), QStringLiteral("3"));

    // Unknown devices, other nodes and personality texts without an index are ignored.
    emit link.rdmDescriptionReceived(link.known, Rdm::DeviceId{0x10, 0, 99}, 128, -1, "Other");
    emit link.rdmDescriptionReceived(NodeKey::controller(3, QStringLiteral("B2")), info.id, 128, -1, "Other");
    emit link.rdmDescriptionReceived(link.known, info.id, 225, -1, "None");
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(personality.count(), 1);
}

Rdm::DeviceInfo at(uint32_t id, uint16_t address, uint16_t footprint)
{
    Rdm::DeviceInfo info = device(0x10, id);
    info.startAddress = address;
    info.footprint = footprint;
    info.personalityCount = 1;
    return info;
}

TEST(RdmDeviceModel, ClashesFollowTheStartAddresses)
{
    EmulatedLink link;
    RdmDeviceModel model(Rdm::UniverseKey::dmx(0), &link);
    model.setNode(link.known);
    model.addDevice(at(1, 1, 16));
    model.addDevice(at(2, 10, 8));
    model.addDevice(at(3, 0xFFFF, 4));
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(model.data(model.index(row, RdmDeviceModel::StartAddress), Qt::ToolTipRole).toString(),
                  QStringLiteral("The device's address clashes with another discovered device."));
        EXPECT_EQ(model.data(model.index(row, RdmDeviceModel::StartAddress), Qt::ForegroundRole).value<QColor>(),
                  QColor(Qt::red));
    }
    EXPECT_EQ(model.data(model.index(2, RdmDeviceModel::StartAddress), Qt::DisplayRole).toString(), QStringLiteral("-"));
    EXPECT_EQ(model.data(model.index(0, RdmDeviceModel::Device), Qt::DisplayRole).toString(), QStringLiteral("00000001"));
    EXPECT_EQ(model.data(model.index(0, RdmDeviceModel::Manufacturer), Qt::DisplayRole).toString(),
              QStringLiteral("Unknown (id: 0x0010)"));
    EXPECT_FALSE(model.flags(model.index(0, RdmDeviceModel::Personality)).testFlag(Qt::ItemIsEditable));

    // Out-of-range addresses are refused without a request.
    for (const QVariant& bad : {QVariant(0), QVariant(513), QVariant(QStringLiteral("x"))})
        EXPECT_FALSE(model.setData(model.index(1, RdmDeviceModel::StartAddress), bad, Qt::EditRole));
    EXPECT_TRUE(link.requests.empty());

    EXPECT_TRUE(model.setData(model.index(1, RdmDeviceModel::StartAddress), 17, Qt::EditRole));
    EXPECT_EQ(link.requests.back(), (Request{QStringLiteral("address"), Rdm::UniverseKey::dmx(0), {0x10, 0, 2}, 17}));
    EXPECT_FALSE(model.clashes(0));
    EXPECT_FALSE(model.clashes(1));
    EXPECT_EQ(model.data(model.index(1, RdmDeviceModel::StartAddress), Qt::DisplayRole).toInt(), 17);
}

TEST(RdmDeviceModel, OneDeviceIdentifiesAtATime)
{
    EmulatedLink link;
    RdmDeviceModel model(Rdm::UniverseKey::dmx(0), &link);
    model.setNode(link.known);
    model.addDevice(at(1, 1, 4));
    model.addDevice(at(2, 5, 4));
    model.setData(model.index(0, RdmDeviceModel::Identify), true, Qt::EditRole);
    model.setData(model.index(1, RdmDeviceModel::Identify), true, Qt::EditRole);
    const Rdm::UniverseKey u = Rdm::UniverseKey::dmx(0);
    EXPECT_EQ(link.requests, (std::vector<Request>{{QStringLiteral("identify"), u, {0x10, 0, 1}, 1},
                                                   {QStringLiteral("identify"), u, {0x10, 0, 1}, 0},
                                                   {QStringLiteral("identify"), u, {0x10, 0, 2}, 1}}));
    EXPECT_EQ(model.data(model.index(1, RdmDeviceModel::Identify), Qt::DisplayRole).toString(), QStringLiteral("Yes"));
    // Unchecking another row turns off whichever device identifies.
    model.setData(model.index(0, RdmDeviceModel::Identify), false, Qt::EditRole);
    EXPECT_EQ(link.requests.back(), (Request{QStringLiteral("identify"), u, {0x10, 0, 2}, 0}));
    EXPECT_FALSE(model.isIdentifying({0x10, 0, 2}));
}

// A small library: model 5 of manufacturer 0x10 is known under RDM model 0x20 personality 1 and
// has one patch point of 8 channels; model 6 has 12 channels; fixture 40 is a model-5 fixture.
RdmDeviceModel::Lookups libraryLookups()
{
    RdmDeviceModel::Lookups lookups;
    lookups.libraryType = [](const RdmKey& key) {
        return key.manufacturer == 0x10 && key.model == 0x20 && key.personality == 1 ? FixtureModelKey(0x10, 5, 0)
                                                                                     : FixtureModelKey();
    };
    lookups.typeDetails = [](FixtureModelKey type) {
        if (type == FixtureModelKey(0x10, 5, 0))
            return RdmDeviceModel::TypeDetails{QStringLiteral("Bar 8"), 0, 8};
        if (type == FixtureModelKey(0x10, 6, 0))
            return RdmDeviceModel::TypeDetails{QStringLiteral("Bar 12"), 0, 12};
        return RdmDeviceModel::TypeDetails{};
    };
    lookups.fixtureWithUid = [](const Rdm::DeviceId& id) { return id.device == 7 ? 40 : -1; };
    lookups.fixtureDetails = [](int) {
        return RdmDeviceModel::FixtureDetails{FixtureModelKey(0x10, 5, 0), QStringLiteral("Bar 8"),
                                              QStringLiteral("40: Porch"), 8};
    };
    return lookups;
}

Rdm::DeviceInfo ofModel(uint32_t id, uint16_t model, uint8_t personality, uint16_t address, uint16_t footprint)
{
    Rdm::DeviceInfo info = at(id, address, footprint);
    info.modelId = model;
    info.personality = personality;
    return info;
}

TEST(RdmDeviceModel, TypesComeFromTheLibraryOrTheUsersChoiceAndShowTheirProblems)
{
    RdmDeviceModel::forgetRememberedTypes();
    EmulatedLink link;
    RdmDeviceModel model(Rdm::UniverseKey::dmx(0), &link, libraryLookups());
    model.addDevice(ofModel(1, 0x20, 1, 1, 8));    // known to the library, footprint fits
    model.addDevice(ofModel(2, 0x30, 1, 20, 12));  // unknown type
    model.addDevice(ofModel(3, 0x20, 1, 40, 10));  // library type, footprint differs
    model.addDevice(ofModel(7, 0x20, 1, 60, 8));   // fixture 40 carries it
    model.addDevice(ofModel(8, 0x30, 1, 80, 12));  // like row 1
    const auto text = [&](int row, int role) { return model.data(model.index(row, RdmDeviceModel::Type), role); };

    EXPECT_EQ(text(0, Qt::DisplayRole).toString(), QStringLiteral("Bar 8"));
    EXPECT_EQ(model.problems(0), 0);
    EXPECT_FALSE(model.flags(model.index(0, RdmDeviceModel::Type)).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(text(1, Qt::DisplayRole).toString(), QStringLiteral("Unknown"));
    EXPECT_EQ(model.problems(1), RdmDeviceModel::TypeUnknown | RdmDeviceModel::FootprintMismatch);
    EXPECT_EQ(text(1, Qt::ToolTipRole).toString(), QStringLiteral("The device's type is unknown."));
    EXPECT_EQ(text(1, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_TRUE(model.flags(model.index(1, RdmDeviceModel::Type)).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(model.problems(2), RdmDeviceModel::FootprintMismatch);
    EXPECT_EQ(text(2, Qt::ToolTipRole).toString(), QStringLiteral("The device's footprint doesn't match the footprint of Bar 8."));
    EXPECT_EQ(model.problems(3), 0);
    EXPECT_EQ(model.data(model.index(3, RdmDeviceModel::Fixture), Qt::DisplayRole).toString(), QStringLiteral("40: Porch"));
    EXPECT_FALSE(model.flags(model.index(3, RdmDeviceModel::Type)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.hasProblems());

    // Only rows without problems patch: the known device as a new fixture, the fixture's device as itself.
    const std::vector<RdmDeviceModel::PatchEntry> entries = model.patchEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (RdmDeviceModel::PatchEntry{-1, FixtureModelKey(0x10, 5, 0), 0, 0, {0x10, 0, 1}}));
    EXPECT_EQ(entries[1].fixtureId, 40);
    EXPECT_EQ(entries[1].startAddress, 59);

    // Choosing a type for row 1 fixes it, is remembered for its kind of device and can be applied
    // to the like devices.
    const RdmKey key = model.data(model.index(1, RdmDeviceModel::Device), RdmDeviceModel::RdmKeyRole).value<RdmKey>();
    EXPECT_EQ(model.countSameDevicesWithOtherType(key, FixtureModelKey(0x10, 6, 0)), 2);
    EXPECT_TRUE(model.setData(model.index(1, RdmDeviceModel::Type), QVariant::fromValue(FixtureModelKey(0x10, 6, 0)),
                              Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(1, RdmDeviceModel::Type), QVariant::fromValue(FixtureModelKey(0x10, 6, 0)),
                               Qt::EditRole));
    EXPECT_EQ(model.problems(1), 0);
    EXPECT_EQ(model.countSameDevicesWithOtherType(key, FixtureModelKey(0x10, 6, 0)), 1);
    model.applyTypeToSameDevices(key, FixtureModelKey(0x10, 6, 0));
    EXPECT_EQ(model.countSameDevicesWithOtherType(key, FixtureModelKey(0x10, 6, 0)), 0);
    EXPECT_EQ(text(4, Qt::DisplayRole).toString(), QStringLiteral("Bar 12"));

    RdmDeviceModel later(Rdm::UniverseKey::dmx(1), &link, libraryLookups());
    later.addDevice(ofModel(9, 0x30, 1, 1, 12));
    EXPECT_EQ(later.data(later.index(0, RdmDeviceModel::Type), RdmDeviceModel::TypeRole).value<FixtureModelKey>(),
              FixtureModelKey(0x10, 6, 0));
    // A remembered type is the user's: it stays editable.
    EXPECT_TRUE(later.flags(later.index(0, RdmDeviceModel::Type)).testFlag(Qt::ItemIsEditable));
    RdmDeviceModel::forgetRememberedTypes();
}

} // namespace
