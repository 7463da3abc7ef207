#include "output/RdmDiscoveryModel.h"

#include <boost/iterator/indirect_iterator.hpp>
#include <boost/range/adaptor/filtered.hpp>
#include <boost/range/adaptor/indirected.hpp>

#include <algorithm>
#include <limits>
#include <tuple>

namespace Rdm {

void AddressMap::mark(uint32_t start, uint32_t length)
{
    // Clamp to the universe: a range without an address (0xFFFF) or past channel 511 marks
    // only what lies inside, and never leaves a gap outside the universe.
    const uint32_t from = std::min(start, Channels);
    const uint32_t to = uint32_t(std::min<uint64_t>(uint64_t(start) + length, Channels));
    for (uint32_t c = from; c < to; ++c)
        m_used.set(c);
    if (from > m_cursor)
        m_gaps.push_back({m_cursor, from - m_cursor, m_cursor});
    m_cursor = std::max(m_cursor, to);
}

using Device = DiscoveryModel::DiscoveredDevice;

Device::DiscoveredDevice(const DeviceInfo& info)
    : uid(info.id)
    , manufacturerId(info.id.manufacturer)
    , modelId(info.modelId)
    , personality(info.personality)
    , footprint(info.footprint)
    , address(info.startAddress == DeviceInfo::NoAddress ? 0xFFFFu : uint32_t(info.startAddress) - 1u)
{
    newAddress = address;
}

bool Device::hasIssue() const
{
    return !has(Skipped) && (flags & (Overlapping | SharedAddress | PatchConflict)) != 0;
}

bool Device::hasIssue(bool allowSharedAddresses) const
{
    if (has(Skipped))
        return false;
    if (has(Overlapping) || has(PatchConflict))
        return true;
    return has(SharedAddress) && !allowSharedAddresses;
}

bool Device::isReadyToPatch() const
{
    return !has(AlreadyPatched) && fixtureModelKey.isSet() && fixtureModelKey.isValid() && patchPoint != NoPatchPoint;
}

bool Device::isSameAs(const DiscoveredDevice& o) const
{
    return manufacturerId == o.manufacturerId && modelId == o.modelId && personality == o.personality &&
           footprint == o.footprint && address == o.address && fixtureId == o.fixtureId;
}

DiscoveryModel::DiscoveryModel(const std::vector<DeviceInfo>& records, const FixtureIdOf& fixtureIdOf)
{
    assignDevices(records, fixtureIdOf);
}

void DiscoveryModel::assignDevices(const std::vector<DeviceInfo>& records, const FixtureIdOf& fixtureIdOf)
{
    m_devices.clear();
    m_devices.reserve(records.size());
    for (const DeviceInfo& info : records) {
        if (info.footprint == 0)
            continue;
        auto device = std::make_unique<DiscoveredDevice>(info);
        if (fixtureIdOf)
            device->fixtureId = fixtureIdOf(info);
        m_devices.push_back(std::move(device));
    }
    // Stable, so equal devices keep the order in which they were discovered.
    std::stable_sort(m_devices.begin(), m_devices.end(), [](const auto& a, const auto& b) {
        return std::tie(a->address, a->manufacturerId, a->modelId, a->personality) <
               std::tie(b->address, b->manufacturerId, b->modelId, b->personality);
    });

    std::vector<DiscoveredDevice*> active;
    for (const auto& d : m_devices) {
        size_t drop = 0;
        while (drop < active.size() && d->address >= active[drop]->address + active[drop]->footprint)
            ++drop;
        active.erase(active.begin(), active.begin() + std::ptrdiff_t(drop));
        for (DiscoveredDevice* a : active) {
            const auto mark = d->isSameAs(*a) ? DiscoveredDevice::SharedAddress : DiscoveredDevice::Overlapping;
            d->set(mark);
            a->set(mark);
        }
        active.push_back(d.get());
    }
}

DiscoveryModel::DeviceRange DiscoveryModel::filtered(std::function<bool(const DiscoveredDevice&)> keep) const
{
    using Iter = boost::indirect_iterator<std::vector<std::unique_ptr<DiscoveredDevice>>::const_iterator, DiscoveredDevice>;
    auto all = boost::make_iterator_range(Iter(m_devices.begin()), Iter(m_devices.end()));
    return all | boost::adaptors::filtered(std::move(keep));
}

DiscoveryModel::DeviceRange DiscoveryModel::devices() const
{
    return filtered([](const DiscoveredDevice&) { return true; });
}

DiscoveryModel::DeviceRange DiscoveryModel::devicesToSkip() const
{
    return filtered([](const DiscoveredDevice& d) { return d.has(DiscoveredDevice::Skipped); });
}

DiscoveryModel::DeviceRange DiscoveryModel::devicesUnchanged() const
{
    return filtered([](const DiscoveredDevice& d) { return !d.has(DiscoveredDevice::Skipped) && d.newAddress == d.address; });
}

DiscoveryModel::DeviceRange DiscoveryModel::devicesChanged() const
{
    return filtered([](const DiscoveredDevice& d) { return d.addressChanged(); });
}

DiscoveryModel::DeviceRange DiscoveryModel::devicesToPatch() const
{
    return filtered([](const DiscoveredDevice& d) { return d.isReadyToPatch(); });
}

bool DiscoveryModel::hasIssues() const
{
    return std::any_of(m_devices.begin(), m_devices.end(), [](const auto& d) { return d->hasIssue(); });
}

bool DiscoveryModel::hasSharedAddresses() const
{
    return std::any_of(m_devices.begin(), m_devices.end(), [](const auto& d) { return d->isShared(); });
}

bool DiscoveryModel::hasAddressProblems(bool allowSharedAddresses, bool requireContiguous) const
{
    const bool issue = std::any_of(m_devices.begin(), m_devices.end(),
                                   [&](const auto& d) { return d->hasIssue(allowSharedAddresses); });
    if (issue || !requireContiguous)
        return issue;
    for (size_t i = 1; i < m_devices.size(); ++i) {
        const DiscoveredDevice& p = *m_devices[i - 1];
        const DiscoveredDevice& n = *m_devices[i];
        const bool fine = p.address + p.footprint == n.address || n.has(DiscoveredDevice::Skipped) ||
                          (allowSharedAddresses && p.isSameAs(n));
        if (!fine)
            return true;
    }
    return false;
}

void DiscoveryModel::resetNewAddresses()
{
    for (const auto& d : m_devices)
        d->newAddress = d->address;
}

void DiscoveryModel::selectDevicesToAddress(const std::set<DeviceId>& toAddress)
{
    if (toAddress.empty()) {
        m_gaps = {AddressGap{0, AddressMap::Channels, 0}};
        return;
    }
    AddressMap map;
    for (const auto& d : m_devices) {
        if (!d->has(DiscoveredDevice::Skipped) && toAddress.count(d->uid) != 0)
            continue;
        d->set(DiscoveredDevice::Skipped);
        map.mark(d->address, d->footprint);
    }
    map.close();
    m_gaps = map.gaps();
}

PatchRecordContainer DiscoveryModel::checkAgainstPatch(const std::vector<PatchRecordContainer::Entry>& entries,
                                                       bool respectExistingPatch, const ChannelCountOf& channelCountOf)
{
    PatchRecordContainer setAside;
    AddressMap map;
    std::set<std::tuple<uint32_t, uint64_t, uint32_t, uint32_t>> patched;

    // The map needs ascending starts; a stable sort keeps equal starts in the caller's order.
    std::vector<const PatchRecordContainer::Entry*> ordered;
    ordered.reserve(entries.size());
    for (const auto& e : entries)
        ordered.push_back(&e);
    std::stable_sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) { return a->startAddress < b->startAddress; });

    for (const PatchRecordContainer::Entry* e : ordered) {
        if (!respectExistingPatch) {
            setAside.insert(*e);
            continue;
        }
        map.mark(e->startAddress, e->channelCount);
        if (e->elementOffset == 0 && e->elementId != -1 && channelCountOf) {
            // A fixture or model that no longer exists cannot match a device: its key is left out.
            if (const auto count = channelCountOf(e->objectId, e->patchPoint))
                patched.insert({uint32_t(e->objectId), e->patchPoint, uint32_t(e->startAddress), *count});
        }
    }
    map.close();

    for (const auto& d : m_devices) {
        if (respectExistingPatch && d->fixtureId != -1 &&
            patched.count({uint32_t(d->fixtureId), d->patchPoint, d->address, d->footprint}) != 0) {
            d->set(DiscoveredDevice::AlreadyPatched);
            d->set(DiscoveredDevice::Skipped);
            continue;
        }
        bool conflict = d->address + uint64_t(d->footprint) >= 513;
        for (uint32_t c = d->address; !conflict && c < d->address + uint64_t(d->footprint) && c < AddressMap::Channels; ++c)
            conflict = map.isMarked(c);
        if (conflict)
            d->set(DiscoveredDevice::PatchConflict);
        else
            d->clear(DiscoveredDevice::PatchConflict);
    }
    m_gaps = map.gaps();
    return setAside;
}

} // namespace Rdm
