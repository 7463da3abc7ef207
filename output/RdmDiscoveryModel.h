#pragma once
// The devices that RDM discovery found on one universe, checked against each other and the
// project's patch, with the free address ranges (gaps) of the universe and the placement of
// devices into them (auto-addressing). Addresses here are channels counted from 0.

#include "model/fixtures/FixtureModelKey.h"
#include "model/fixtures/PatchRecordContainer.h"
#include "output/RdmDevice.h"

#include <boost/range/any_range.hpp>

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Rdm {

struct AddressGap {
    uint32_t start = 0;
    uint32_t length = 0;
    uint32_t next = 0;

    uint32_t freeSpace() const
    {
        const int32_t free = int32_t(start + length - next);
        return free > 0 ? uint32_t(free) : 0;
    }
    uint32_t take(uint32_t n)
    {
        const uint32_t at = next;
        next += n;
        return at;
    }
    friend bool operator==(const AddressGap&, const AddressGap&) = default;
};

// Marks ranges in ascending order and lists the unmarked stretches between and after them.
class AddressMap {
public:
    static constexpr uint32_t Channels = 512;

    // Only channels inside the universe are marked; a range that starts before the end of the
    // previous one (out of order or overlapping) leaves no gap and moves the cursor no backwards.
    void mark(uint32_t start, uint32_t length);
    void close() { mark(Channels, 0); }
    bool isMarked(uint32_t channel) const { return channel < Channels && m_used.test(channel); }
    const std::vector<AddressGap>& gaps() const { return m_gaps; }

private:
    uint32_t m_cursor = 0;
    std::bitset<Channels> m_used;
    std::vector<AddressGap> m_gaps;
};

class DiscoveryModel {
public:
    struct DiscoveredDevice {
        enum Flag : uint8_t {
            Overlapping = 0x01,
            SharedAddress = 0x02,
            PatchConflict = 0x04,
            AlreadyPatched = 0x08,
            Skipped = 0x10,
        };
        static constexpr uint64_t NoPatchPoint = 256;

        explicit DiscoveredDevice(const DeviceInfo& info);

        DeviceId uid;
        uint16_t manufacturerId = 0;
        uint16_t modelId = 0;
        uint8_t personality = 0;
        FixtureModelKey fixtureModelKey;
        uint32_t footprint = 0;
        uint32_t address = 0;
        uint64_t patchPoint = NoPatchPoint;
        int32_t fixtureId = -1;
        uint32_t newAddress = 0;
        uint8_t flags = 0;

        bool has(Flag f) const { return (flags & f) != 0; }
        void set(Flag f) { flags |= f; }
        void clear(Flag f) { flags &= uint8_t(~f); }

        bool hasIssue() const;
        bool hasIssue(bool allowSharedAddresses) const;
        bool isShared() const { return has(SharedAddress) && !has(Skipped); }
        bool addressChanged() const { return address != newAddress; }
        bool isReadyToPatch() const;
        bool exceedsUniverse() const { return address + footprint > 512u; }
        bool isSameAs(const DiscoveredDevice& o) const;
        bool hasGapBefore(const DiscoveredDevice& next) const { return address + footprint != next.address; }
    };

    using DeviceRange = boost::any_range<DiscoveredDevice, boost::forward_traversal_tag, DiscoveredDevice&, std::ptrdiff_t>;
    // Maps a record to the project fixture the device belongs to (-1 none).
    using FixtureIdOf = std::function<int32_t(const DeviceInfo&)>;
    // The channel count (duplicates counted) of a fixture's model at a patch point; empty when
    // the fixture or its model does not exist.
    using ChannelCountOf = std::function<std::optional<uint32_t>(int32_t fixtureId, uint64_t patchPoint)>;

    explicit DiscoveryModel(const std::vector<DeviceInfo>& records, const FixtureIdOf& fixtureIdOf = {});
    DiscoveryModel(const DiscoveryModel&) = delete;
    DiscoveryModel& operator=(const DiscoveryModel&) = delete;

    // Lazy views in model order; valid while the device list is unchanged.
    DeviceRange devices() const;
    DeviceRange devicesToSkip() const;
    DeviceRange devicesUnchanged() const;
    DeviceRange devicesChanged() const;
    DeviceRange devicesToPatch() const;

    bool hasIssues() const;
    bool hasSharedAddresses() const;
    bool hasAddressProblems(bool allowSharedAddresses, bool requireContiguous) const;
    void resetNewAddresses();

    void selectDevicesToAddress(const std::set<DeviceId>& toAddress);
    // Entries of the devices' universe in ascending order of start. With respectExistingPatch
    // their ranges are occupied and first-element entries name fixtures the devices may already
    // be; without it the entries are returned, set aside, and the whole universe is free.
    PatchRecordContainer checkAgainstPatch(const std::vector<PatchRecordContainer::Entry>& entries,
                                           bool respectExistingPatch, const ChannelCountOf& channelCountOf);

    // Places the devices that are not skipped into the gaps (new addresses only). False when
    // some device could not be placed; those keep their current address and are listed in
    // leftOut().
    bool autoAddress(bool keepSharedTogether);
    const std::vector<DeviceId>& leftOut() const { return m_leftOut; }
    // The lines the last autoAddress run reported (footprint 0, out of space).
    const std::vector<std::string>& autoAddressLog() const { return m_log; }

    const std::vector<AddressGap>& gaps() const { return m_gaps; }
    void setGaps(std::vector<AddressGap> gaps) { m_gaps = std::move(gaps); }

private:
    void assignDevices(const std::vector<DeviceInfo>& records, const FixtureIdOf& fixtureIdOf);
    DeviceRange filtered(std::function<bool(const DiscoveredDevice&)> keep) const;

    std::vector<std::unique_ptr<DiscoveredDevice>> m_devices;
    std::vector<AddressGap> m_gaps;
    std::vector<DeviceId> m_leftOut;
    std::vector<std::string> m_log;
};

} // namespace Rdm
