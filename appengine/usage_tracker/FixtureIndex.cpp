// Fixtures by number and RDM UID, fixture instances by fixture and layout, pixture numbers per
// container and pixture-group memberships.

#include "appengine/usage_tracker/UsageInternal.h"

#include "fixtures/PixtureContainer.h"
#include "fixtures/PixtureGroup.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"

#include <iterator>

using namespace UsageInternal;

namespace {

constexpr quint32 NoId = 0xFFFFFFFFu;
constexpr quint32 FixtureType = 2;
constexpr quint32 PixtureType = 98;
constexpr quint32 PixtureGroupType = 44;
constexpr quint32 FixtureModelArray = 34;
constexpr qint32 DaliFeature = 5;

quint32 containerOfKey(quint32 key)
{
    return (key & 0xFFu) == 0xFFu ? NoId : (key & 0xFFu);
}

quint32 indexOfKey(quint32 key)
{
    return key >= 0xFFFFFF00u ? NoId : key >> 8;
}

// Next or previous pair in number order, wrapping; the object id of the answer, -1 when none.
qint32 stepByNumber(const Usage::NumberIndex& index, quint32 objectId, bool forward)
{
    const auto& byNumber = index.byNumber();
    if (byNumber.empty())
        return -1;
    if (objectId == NoId)
        return qint32(forward ? byNumber.begin()->second : byNumber.rbegin()->second);
    const quint32 number = index.numberOf(objectId);
    if (number == NoId && !index.byObject().contains(objectId))
        return -1;
    if (forward) {
        const auto it = byNumber.upper_bound(number);
        return qint32(it == byNumber.end() ? byNumber.begin()->second : it->second);
    }
    const auto it = byNumber.lower_bound(number);
    return qint32(it == byNumber.begin() ? byNumber.rbegin()->second : std::prev(it)->second);
}

void setGrowable(Usage::Bits& bits, quint32 bit)
{
    if (bit >= bits.size())
        bits.resize(std::size_t(bit) + 1);
    bits.set(bit);
}

void clearGrowable(Usage::Bits& bits, quint32 bit)
{
    if (bit < bits.size())
        bits.reset(bit);
}

} // namespace

quint32 UsageTracker::makePixtureKey(quint32 index, quint32 containerId)
{
    const quint32 i = index >= 0xFFFFFFu ? 0xFFFFFFu : index;
    const quint32 c = containerId >= 255 ? 255 : containerId;
    return (i << 8) | c;
}

// ---- Fixtures

void UsageTracker::addFixture(const Fixture& fixture)
{
    const quint32 id = fixture.objectId;
    claimNumber(FixtureType, quint32(fixture.getUserNumber()), true, id);
    if (FixtureUsage* r = editRecord<FixtureUsage>())
        for (quint64 uid : fixture.getRdmUids())
            r->rdmUids[uid] = id;
    addUse(FixtureModelArray, fixture.getFixtureModelId(), FixtureType, id);
    if (fixture.isDali())
        addGuiFeatureUse(DaliFeature);
}

void UsageTracker::removeFixture(const Fixture& fixture)
{
    const quint32 id = fixture.objectId;
    releaseNumber(FixtureType, quint32(fixture.getUserNumber()), id);
    if (FixtureUsage* r = editRecord<FixtureUsage>())
        for (quint64 uid : fixture.getRdmUids())
            r->rdmUids.erase(uid);
    removeUse(FixtureModelArray, fixture.getFixtureModelId(), FixtureType, id);
    if (fixture.isDali())
        removeGuiFeatureUse(DaliFeature);
}

qint32 UsageTracker::fixtureWithNumber(quint32 number)
{
    const auto r = contextRecord<FixtureUsage>();
    return r ? qint32(r->numberIndex.objectOf(number)) : -1;
}

qint32 UsageTracker::numberOfFixture(quint32 fixtureId)
{
    const auto r = contextRecord<FixtureUsage>();
    return r ? qint32(r->numberIndex.numberOf(fixtureId)) : -1;
}

qint32 UsageTracker::nextByNumber(quint32 type, quint32 objectId)
{
    if (type != 2 && type != 48 && type != 50)
        return -1;
    const auto index = numberIndex(type);
    return stepByNumber(*index, objectId, true);
}

qint32 UsageTracker::previousByNumber(quint32 type, quint32 objectId)
{
    if (type != 2 && type != 48 && type != 50)
        return -1;
    const auto index = numberIndex(type);
    return stepByNumber(*index, objectId, false);
}

void UsageTracker::setRdmUidFixture(quint64 uid, quint32 fixtureId)
{
    if (FixtureUsage* r = editRecord<FixtureUsage>())
        r->rdmUids[uid] = fixtureId;
}

void UsageTracker::forgetRdmUid(quint64 uid)
{
    if (FixtureUsage* r = editRecord<FixtureUsage>())
        r->rdmUids.erase(uid);
}

qint32 UsageTracker::fixtureWithRdmUid(quint64 uid)
{
    const auto r = committedRecord<FixtureUsage>();
    if (!r)
        return -1;
    const auto it = r->rdmUids.find(uid);
    return it == r->rdmUids.end() ? -1 : qint32(it->second);
}

// ---- Fixture instances

void UsageTracker::addFixtureInstance(const FixtureInstance& instance)
{
    const quint32 id = instance.objectId;
    if (id >= FixtureInstanceUsage::InstanceCapacity)
        return; // not an instance id: there can be no such instance
    FixtureInstanceUsage* r = editRecord<FixtureInstanceUsage>();
    if (!r)
        return;
    r->fixtureInstances[instance.getFixtureId()].insert(id);
    const qint32 layout = layoutOfSpace(qint32(instance.getLocation().reference));
    Usage::Bits& bits = r->layoutInstances[quint32(layout)];
    if (bits.size() != FixtureInstanceUsage::InstanceCapacity)
        bits.resize(FixtureInstanceUsage::InstanceCapacity);
    bits.set(id);
    addInstanceToSpace(instance);
}

void UsageTracker::removeFixtureInstance(const FixtureInstance& instance)
{
    const quint32 id = instance.objectId;
    if (id >= FixtureInstanceUsage::InstanceCapacity)
        return;
    FixtureInstanceUsage* r = editRecord<FixtureInstanceUsage>();
    if (!r)
        return;
    if (const auto it = r->fixtureInstances.find(instance.getFixtureId()); it != r->fixtureInstances.end()) {
        it->second.erase(id);
        if (it->second.empty())
            r->fixtureInstances.erase(it);
    }
    // The instance is cleared wherever it was filed: the layout of its space may have changed
    // since (a layout deleted or a space moved), and a bit left behind would keep it on a plan.
    for (auto it = r->layoutInstances.begin(); it != r->layoutInstances.end();) {
        if (it->second.test(id)) {
            it->second.reset(id);
            if (it->second.none()) {
                it = r->layoutInstances.erase(it);
                continue;
            }
        }
        ++it;
    }
    removeInstanceFromSpace(instance);
}

UsageView<Usage::Bits> UsageTracker::instancesOnLayout(qint32 layoutId)
{
    const auto r = contextRecord<FixtureInstanceUsage>();
    return r ? viewUnder<Usage::Bits>(r, r->layoutInstances, quint32(layoutId)) : UsageView<Usage::Bits>();
}

qint32 UsageTracker::instanceCount(quint32 fixtureId)
{
    const auto r = contextRecord<FixtureInstanceUsage>();
    if (!r)
        return 0;
    const auto it = r->fixtureInstances.find(fixtureId);
    return it == r->fixtureInstances.end() ? 0 : qint32(it->second.size());
}

bool UsageTracker::hasInstances(quint32 fixtureId)
{
    return instanceCount(fixtureId) > 0;
}

void UsageTracker::markFixtureInstances(quint32 fixtureId, Usage::Bits& instances)
{
    const auto r = contextRecord<FixtureInstanceUsage>();
    if (!r)
        return;
    const auto it = r->fixtureInstances.find(fixtureId);
    if (it == r->fixtureInstances.end())
        return;
    for (quint32 id : it->second)
        if (id < instances.size())
            instances.set(id);
}

void UsageTracker::markInstancesOfFixtures(const Usage::Bits& fixtures, Usage::Bits& instances)
{
    for (auto f = fixtures.find_first(); f != Usage::Bits::npos; f = fixtures.find_next(f))
        markFixtureInstances(quint32(f), instances);
}

// ---- Pixture numbers

void UsageTracker::addPixtureNumber(quint32 number, quint32 pixtureKey)
{
    const quint32 container = containerOfKey(pixtureKey);
    PixtureUsage* r = editRecord<PixtureUsage>();
    if (!r)
        return;
    r->numberIndexes[container].insert(indexOfKey(pixtureKey), number);
    if (FreeUserNumbers* pool = editNumberPool(PixtureType, container))
        pool->take(number, false);
}

void UsageTracker::removePixtureNumber(quint32 number, quint32 pixtureKey)
{
    const quint32 container = containerOfKey(pixtureKey);
    PixtureUsage* r = editRecord<PixtureUsage>();
    if (!r)
        return;
    bool stillHeld = false;
    if (const auto it = r->numberIndexes.find(container); it != r->numberIndexes.end()) {
        it->second.eraseObject(indexOfKey(pixtureKey));
        // Two pixtures of a damaged project may carry one number; only the first is indexed.
        // The number stays taken while the indexed one keeps it.
        stillHeld = it->second.objectOf(number) != NoId;
    }
    if (stillHeld)
        return;
    if (FreeUserNumbers* pool = editNumberPool(PixtureType, container))
        pool->release(number);
}

qint32 UsageTracker::pixtureWithNumber(quint32 number, qint32 containerId)
{
    const auto r = contextRecord<PixtureUsage>();
    if (!r)
        return -1;
    const auto it = r->numberIndexes.find(quint32(containerId));
    if (it == r->numberIndexes.end())
        return -1;
    const quint32 index = it->second.objectOf(number);
    return index == NoId ? -1 : qint32(makePixtureKey(index, quint32(containerId)));
}

qint32 UsageTracker::numberOfPixture(quint32 pixtureKey)
{
    const auto r = contextRecord<PixtureUsage>();
    if (!r)
        return -1;
    const auto it = r->numberIndexes.find(containerOfKey(pixtureKey));
    return it == r->numberIndexes.end() ? -1 : qint32(it->second.numberOf(indexOfKey(pixtureKey)));
}

qint32 UsageTracker::nextPixtureByNumber(quint32 pixtureKey)
{
    const auto r = committedRecord<PixtureUsage>();
    if (!r)
        return -1;
    const auto it = r->numberIndexes.find(containerOfKey(pixtureKey));
    return it == r->numberIndexes.end() ? -1 : stepByNumber(it->second, indexOfKey(pixtureKey), true);
}

qint32 UsageTracker::previousPixtureByNumber(quint32 pixtureKey)
{
    const auto r = committedRecord<PixtureUsage>();
    if (!r)
        return -1;
    const auto it = r->numberIndexes.find(containerOfKey(pixtureKey));
    return it == r->numberIndexes.end() ? -1 : stepByNumber(it->second, indexOfKey(pixtureKey), false);
}

// ---- Pixture groups

void UsageTracker::addPixtureGroup(const PixtureGroup& group)
{
    if (FreeUserNumbers* pool = editNumberPool(PixtureGroupType, group.containerId))
        pool->take(quint32(group.id.getUserNumber()), true);
    indexPixtureGroup(group);
}

void UsageTracker::indexPixtureGroup(const PixtureGroup& group)
{
    PixtureGroupUsage* r = editRecord<PixtureGroupUsage>();
    if (!r)
        return;
    setGrowable(r->containerGroups[group.containerId], group.objectId);
    for (quint32 index : group.members)
        setPixtureGroupMembership(makePixtureKey(index, group.containerId), group.objectId, true);
}

void UsageTracker::removePixtureGroup(const PixtureGroup& group)
{
    if (FreeUserNumbers* pool = editNumberPool(PixtureGroupType, group.containerId))
        pool->release(quint32(group.id.getUserNumber()));
    PixtureGroupUsage* r = editRecord<PixtureGroupUsage>();
    if (!r)
        return;
    if (const auto it = r->containerGroups.find(group.containerId); it != r->containerGroups.end())
        clearGrowable(it->second, group.objectId);
    for (quint32 index : group.members)
        setPixtureGroupMembership(makePixtureKey(index, group.containerId), group.objectId, false);
}

void UsageTracker::setPixtureGroupMembership(quint32 pixtureKey, quint32 groupId, bool member)
{
    PixtureGroupUsage* r = editRecord<PixtureGroupUsage>();
    if (!r)
        return;
    const auto it = r->pixtureGroups.find(pixtureKey);
    if (it == r->pixtureGroups.end()) {
        if (member)
            setGrowable(r->pixtureGroups[pixtureKey], groupId);
        return;
    }
    if (member) {
        setGrowable(it->second, groupId);
        return;
    }
    clearGrowable(it->second, groupId);
    if (it->second.none())
        r->pixtureGroups.erase(it);
}

void UsageTracker::setPixtureGroupMembers(quint32 containerId, const std::vector<quint32>& indexes, quint32 groupId,
                                          bool member)
{
    for (quint32 index : indexes)
        setPixtureGroupMembership(makePixtureKey(index, containerId), groupId, member);
}

void UsageTracker::setPixtureGroupMembers(quint32 containerId, const std::list<quint32>& indexes, quint32 groupId,
                                          bool member)
{
    for (quint32 index : indexes)
        setPixtureGroupMembership(makePixtureKey(index, containerId), groupId, member);
}

void UsageTracker::setPixtureGroupMembers(quint32 containerId, const Usage::Bits& indexes, quint32 groupId, bool member)
{
    for (auto i = indexes.find_first(); i != Usage::Bits::npos; i = indexes.find_next(i))
        setPixtureGroupMembership(makePixtureKey(quint32(i), containerId), groupId, member);
}

UsageView<Usage::Bits> UsageTracker::pixtureGroupsOf(quint32 containerId)
{
    const auto r = contextRecord<PixtureGroupUsage>();
    return r ? viewUnder<Usage::Bits>(r, r->containerGroups, containerId) : UsageView<Usage::Bits>();
}

UsageView<Usage::Bits> UsageTracker::groupsOfPixture(quint32 pixtureKey)
{
    const auto r = contextRecord<PixtureGroupUsage>();
    return r ? viewUnder<Usage::Bits>(r, r->pixtureGroups, pixtureKey) : UsageView<Usage::Bits>();
}

// ---- Pixture containers and pixtures as users of their fixture models

namespace {

quint32 modelOfPixture(const Pixture& pixture)
{
    return pixture.modelIndex == Pixture::NoModel ? NoId : pixture.modelIndex;
}

} // namespace

void UsageTracker::addPixture(quint32 pixtureKey, const Pixture& pixture)
{
    addUse(FixtureModelArray, modelOfPixture(pixture), PixtureType, pixtureKey);
    addPixtureNumber(pixture.number(), pixtureKey);
}

void UsageTracker::removePixture(quint32 pixtureKey, const Pixture& pixture)
{
    removeUse(FixtureModelArray, modelOfPixture(pixture), PixtureType, pixtureKey);
    removePixtureNumber(pixture.number(), pixtureKey);
}

void UsageTracker::addPixtureContainer(const PixtureContainer& container)
{
    const quint32 id = container.objectId;
    if (PixtureUsage* r = editRecord<PixtureUsage>())
        r->numbers.try_emplace(id, FreeUserNumbers(512001));
    if (PixtureGroupUsage* r = editRecord<PixtureGroupUsage>())
        r->numbers.try_emplace(id, FreeUserNumbers(100000));
    for (qint64 i = container.firstKey(); i != -1; i = container.nextKey(quint64(i)))
        addPixture(makePixtureKey(quint32(i), id), container.getPixture(quint32(i)));
}

void UsageTracker::removePixtureContainer(const PixtureContainer& container)
{
    const quint32 id = container.objectId;
    for (qint64 i = container.firstKey(); i != -1; i = container.nextKey(quint64(i)))
        removePixture(makePixtureKey(quint32(i), id), container.getPixture(quint32(i)));
    if (PixtureUsage* r = editRecord<PixtureUsage>())
        r->numbers.erase(id);
    if (PixtureGroupUsage* r = editRecord<PixtureGroupUsage>())
        r->numbers.erase(id);
}
