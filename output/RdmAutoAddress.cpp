// Auto-addressing: devices that take part are placed, largest footprint first, into the gaps
// where they leave the least free space behind.

#include "output/RdmDiscoveryModel.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace Rdm {

namespace {

using Device = DiscoveryModel::DiscoveredDevice;

// One unit of placement: a device, or a run of devices of one kind at one address.
struct AutoAddressGroup {
    explicit AutoAddressGroup(Device* d)
        : manufacturerId(d->manufacturerId)
        , modelId(d->modelId)
        , personality(d->personality)
        , footprint(d->footprint)
        , members{d}
    {
    }
    bool matchesKind(const Device& d) const
    {
        return d.manufacturerId == manufacturerId && d.modelId == modelId && d.personality == personality &&
               d.footprint == footprint;
    }
    bool accepts(const Device& d) const { return matchesKind(d) && members.front()->address == d.address; }
    void setNewAddress(uint32_t address)
    {
        for (Device* m : members)
            m->newAddress = address;
    }

    uint16_t manufacturerId;
    uint16_t modelId;
    uint8_t personality;
    uint32_t footprint;
    std::vector<Device*> members;
};

// The gap that k groups of the footprint fill best, for any k from the count down to 1: the
// least space left over, and on a tie the lower start. Within one gap the most groups that fit
// leave the least over, so each gap is looked at once.
AddressGap* findBestGap(std::vector<AddressGap>& gaps, size_t count, uint32_t footprint)
{
    AddressGap* best = nullptr;
    int64_t bestLeftover = std::numeric_limits<int32_t>::max();
    for (AddressGap& gap : gaps) {
        const uint64_t k = std::min<uint64_t>(count, gap.freeSpace() / footprint);
        if (k == 0)
            continue;
        const int64_t leftover = int64_t(gap.freeSpace()) - int64_t(k * footprint);
        if (leftover < bestLeftover || (leftover == bestLeftover && best && gap.start < best->start)) {
            best = &gap;
            bestLeftover = leftover;
        }
    }
    return best;
}

} // namespace

bool DiscoveryModel::autoAddress(bool keepSharedTogether)
{
    m_leftOut.clear();
    m_log.clear();

    std::vector<AutoAddressGroup> groups;
    for (const auto& d : m_devices) {
        if (d->has(Device::Skipped))
            continue;
        if (keepSharedTogether && !groups.empty() && groups.back().accepts(*d))
            groups.back().members.push_back(d.get());
        else
            groups.emplace_back(d.get());
    }
    std::stable_sort(groups.begin(), groups.end(), [](const AutoAddressGroup& a, const AutoAddressGroup& b) {
        if (a.footprint != b.footprint)
            return a.footprint > b.footprint;
        return std::tie(a.manufacturerId, a.modelId, a.personality) < std::tie(b.manufacturerId, b.modelId, b.personality);
    });
    for (AddressGap& gap : m_gaps)
        gap.next = gap.start;

    size_t p = 0;
    while (p < groups.size()) {
        const uint32_t m = groups[p].footprint;
        if (m == 0) {
            m_log.emplace_back("Fixtures with a footprint of 0 found during auto-address, skipping them\n");
            return true;
        }
        const size_t classEnd = size_t(std::partition_point(groups.begin() + std::ptrdiff_t(p), groups.end(),
                                                            [m](const AutoAddressGroup& g) { return g.footprint >= m; }) -
                                       groups.begin());
        while (p < classEnd) {
            AddressGap* gap = findBestGap(m_gaps, classEnd - p, m);
            if (!gap) {
                // Out of space: the devices that do not fit keep their current address rather
                // than being stacked onto a placed group.
                m_log.emplace_back("Auto-address out of space, can't fit:\n");
                for (size_t g = p; g < groups.size(); ++g) {
                    for (Device* member : groups[g].members) {
                        member->newAddress = member->address;
                        m_leftOut.push_back(member->uid);
                        m_log.push_back("\t" + member->uid.text() + "\n");
                    }
                }
                return false;
            }
            const size_t fits = std::min<size_t>(classEnd - p, gap->freeSpace() / m);
            for (size_t i = 0; i < fits; ++i, ++p)
                groups[p].setNewAddress(gap->take(m));
        }
    }
    return true;
}

} // namespace Rdm
