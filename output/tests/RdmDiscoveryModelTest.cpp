// The RDM discovery model: overlap marks, gaps, the check against the patch, and
// auto-addressing into the gaps.

#include "output/RdmDiscoveryModel.h"

#include <gtest/gtest.h>

namespace {

using Rdm::AddressGap;
using Rdm::DeviceInfo;
using Rdm::DiscoveryModel;
using Device = DiscoveryModel::DiscoveredDevice;

// A record at a channel counted from 0 (0xFFFF: no address).
DeviceInfo record(uint32_t device, uint32_t channel, uint16_t footprint, uint16_t model = 1, uint16_t manufacturer = 0x10)
{
    DeviceInfo info;
    info.id = {manufacturer, 0, device};
    info.modelId = model;
    info.footprint = footprint;
    info.startAddress = channel == 0xFFFF ? uint16_t(0xFFFF) : uint16_t(channel + 1);
    return info;
}

std::vector<uint32_t> newAddresses(const DiscoveryModel& model)
{
    std::vector<uint32_t> out;
    for (const Device& d : model.devices())
        out.push_back(d.newAddress);
    return out;
}

TEST(RdmDiscoveryModel, MarksOverlapsAndSharedAddresses)
{
    // Two identical devices at 0, one different overlapping them, one that only touches, and
    // a device with footprint 0 that is dropped.
    DiscoveryModel model({record(1, 0, 10), record(2, 0, 10), record(3, 5, 10, 2), record(4, 15, 5), record(5, 30, 0)});
    std::vector<uint8_t> flags;
    for (const Device& d : model.devices())
        flags.push_back(d.flags);
    EXPECT_EQ(flags, (std::vector<uint8_t>{Device::SharedAddress | Device::Overlapping,
                                           Device::SharedAddress | Device::Overlapping, Device::Overlapping, 0}));
    EXPECT_TRUE(model.hasIssues());

    DiscoveryModel unaddressed({record(1, 0xFFFF, 4), record(2, 0xFFFF, 4)});
    for (const Device& d : unaddressed.devices())
        EXPECT_EQ(d.flags, Device::SharedAddress);
}

TEST(RdmDiscoveryModel, GapsAroundKeptDevices)
{
    DiscoveryModel model({record(1, 0, 10), record(2, 20, 10), record(3, 40, 10)});
    model.selectDevicesToAddress({});
    EXPECT_EQ(model.gaps(), (std::vector<AddressGap>{{0, 512, 0}}));
    EXPECT_TRUE(boost::empty(model.devicesToSkip()));

    model.selectDevicesToAddress({Rdm::DeviceId{0x10, 0, 3}});
    EXPECT_EQ(model.gaps(), (std::vector<AddressGap>{{10, 10, 10}, {30, 482, 30}}));
    EXPECT_EQ(boost::distance(model.devicesToSkip()), 2);
    // Skipped devices are not "unchanged" even though their new address equals their address.
    EXPECT_EQ(boost::distance(model.devicesUnchanged()), 1);

    // A kept device without an address, or running past the universe, marks only channels
    // inside it and leaves no gap beyond channel 511.
    DiscoveryModel edge({record(1, 500, 20), record(2, 0xFFFF, 8)});
    edge.selectDevicesToAddress({Rdm::DeviceId{0x10, 0, 99}});
    EXPECT_EQ(edge.gaps(), (std::vector<AddressGap>{{0, 500, 0}}));
}

TEST(RdmDiscoveryModel, CheckAgainstPatch)
{
    DiscoveryModel model({record(1, 500, 12), record(2, 500, 13, 2), record(3, 0, 4, 3)});
    // Empty patch: only the device past channel 511 conflicts.
    model.checkAgainstPatch({}, true, {});
    EXPECT_EQ(model.gaps(), (std::vector<AddressGap>{{0, 512, 0}}));
    std::map<uint32_t, bool> conflict;
    for (const Device& d : model.devices())
        conflict[d.uid.device] = d.has(Device::PatchConflict);
    EXPECT_EQ(conflict, (std::map<uint32_t, bool>{{1, false}, {2, true}, {3, false}}));

    // A patch entry at 2-5 (given out of order with one at 100) conflicts with device 3; the
    // device that matches fixture 7 exactly is already patched.
    for (Device& d : model.devices())
        if (d.uid.device == 1) {
            d.fixtureId = 7;
            d.patchPoint = 0;
        }
    PatchRecordContainer::Entry at100;
    at100.objectId = 7;
    at100.elementId = 0;
    at100.startAddress = 500;
    at100.channelCount = 12;
    PatchRecordContainer::Entry at2;
    at2.objectId = 8;
    at2.elementId = 0;
    at2.startAddress = 2;
    at2.channelCount = 4;
    const auto count = [](int32_t fixture, uint64_t) -> std::optional<uint32_t> {
        return fixture == 7 ? std::optional<uint32_t>(12) : std::nullopt;
    };
    const PatchRecordContainer aside = model.checkAgainstPatch({at100, at2}, true, count);
    EXPECT_EQ(model.gaps(), (std::vector<AddressGap>{{0, 2, 0}, {6, 494, 6}}));
    for (const Device& d : model.devices()) {
        SCOPED_TRACE(d.uid.device);
        EXPECT_EQ(d.has(Device::AlreadyPatched), d.uid.device == 1);
        EXPECT_EQ(d.has(Device::PatchConflict), d.uid.device != 1);
    }
    (void)aside;
}

TEST(RdmDiscoveryModel, AddressProblemsAndContiguity)
{
    EXPECT_FALSE(DiscoveryModel({}).hasAddressProblems(false, true));
    EXPECT_FALSE(DiscoveryModel({record(1, 0, 10), record(2, 10, 10)}).hasAddressProblems(false, true));
    EXPECT_TRUE(DiscoveryModel({record(1, 0, 10), record(2, 12, 10)}).hasAddressProblems(false, true));
    EXPECT_FALSE(DiscoveryModel({record(1, 0, 10), record(2, 12, 10)}).hasAddressProblems(false, false));
}

TEST(RdmAutoAddress, FillsGapsBestFitLargestFirst)
{
    // One gap: the 20s first, then the 10s; the gap's next ends at 70.
    DiscoveryModel one({record(1, 0, 10), record(2, 0, 20, 2), record(3, 0, 10, 3), record(4, 0, 20, 4), record(5, 0, 10, 5)});
    one.selectDevicesToAddress({});
    ASSERT_TRUE(one.autoAddress(false));
    std::map<uint32_t, uint32_t> byDevice;
    for (const Device& d : one.devices())
        byDevice[d.uid.device] = d.newAddress;
    EXPECT_EQ(byDevice, (std::map<uint32_t, uint32_t>{{2, 0}, {4, 20}, {1, 40}, {3, 50}, {5, 60}}));
    EXPECT_EQ(one.gaps().front().next, 70u);

    // Gaps (0, 25) and (100, 412): leftover 5 beats 382, so two go to 0 and 10, the third to 100;
    // a second run gives the same.
    DiscoveryModel two({record(1, 0, 10), record(2, 0, 10, 2), record(3, 0, 10, 3)});
    two.setGaps({{0, 25, 0}, {100, 412, 100}});
    ASSERT_TRUE(two.autoAddress(false));
    EXPECT_EQ(newAddresses(two), (std::vector<uint32_t>{0, 10, 100}));
    ASSERT_TRUE(two.autoAddress(false));
    EXPECT_EQ(newAddresses(two), (std::vector<uint32_t>{0, 10, 100}));

    // Equal leftover: the lower start wins.
    DiscoveryModel tie({record(1, 0, 10)});
    tie.setGaps({{300, 10, 300}, {0, 10, 0}});
    ASSERT_TRUE(tie.autoAddress(false));
    EXPECT_EQ(newAddresses(tie), (std::vector<uint32_t>{0}));
}

TEST(RdmAutoAddress, SharedDevicesStayTogetherOnlyWhenAsked)
{
    DiscoveryModel model({record(1, 50, 10), record(2, 50, 10)}, [](const DeviceInfo& i) { return int32_t(i.id.device); });
    model.selectDevicesToAddress({});
    ASSERT_TRUE(model.autoAddress(true));
    EXPECT_EQ(newAddresses(model), (std::vector<uint32_t>{0, 0}));
    ASSERT_TRUE(model.autoAddress(false));
    EXPECT_EQ(newAddresses(model), (std::vector<uint32_t>{0, 10}));
}

TEST(RdmAutoAddress, OutOfSpaceLeavesDevicesWhereTheyAreAndListsThem)
{
    // A kept device at 0-499 leaves 12 channels: the first 10 takes them, the second 10 and
    // the 8 are left out.
    DiscoveryModel model({record(1, 0, 500), record(2, 200, 10, 2), record(3, 300, 10, 3), record(4, 400, 8, 4)});
    model.selectDevicesToAddress({Rdm::DeviceId{0x10, 0, 2}, Rdm::DeviceId{0x10, 0, 3}, Rdm::DeviceId{0x10, 0, 4}});
    EXPECT_EQ(model.gaps(), (std::vector<AddressGap>{{500, 12, 500}}));
    EXPECT_FALSE(model.autoAddress(false));
    std::map<uint32_t, uint32_t> byDevice;
    for (const Device& d : model.devices())
        byDevice[d.uid.device] = d.newAddress;
    EXPECT_EQ(byDevice, (std::map<uint32_t, uint32_t>{{1, 0}, {2, 500}, {3, 300}, {4, 400}}));
    EXPECT_EQ(model.leftOut(), (std::vector<Rdm::DeviceId>{{0x10, 0, 3}, {0x10, 0, 4}}));
    ASSERT_EQ(model.autoAddressLog().size(), 3u);
    EXPECT_EQ(model.autoAddressLog()[1], "\t0010:00000003\n");

    // No gaps at all: nothing is placed, the result is false.
    DiscoveryModel none({record(1, 0, 10)});
    EXPECT_FALSE(none.autoAddress(false));
    EXPECT_EQ(newAddresses(none), (std::vector<uint32_t>{0}));
}

TEST(RdmAutoAddress, FootprintZeroAfterConstructionSortsLastAndStays)
{
    DiscoveryModel model({record(1, 100, 10), record(2, 200, 10, 2)});
    for (Device& d : model.devices())
        if (d.uid.device == 1)
            d.footprint = 0;
    model.selectDevicesToAddress({});
    EXPECT_TRUE(model.autoAddress(false));
    EXPECT_EQ(newAddresses(model), (std::vector<uint32_t>{100, 0}));
    ASSERT_EQ(model.autoAddressLog().size(), 1u);
}

} // namespace
