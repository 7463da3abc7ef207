// Layout numbers, background element owners, and the tree of spaces with what each space holds.

#include "appengine/usage_tracker/UsageInternal.h"

#include "model/Layout.h"
#include "model/ProjectSettings.h"
#include "model/fixtures/FixtureElement.h"
#include "stations/Station.h"

#include <algorithm>

using namespace UsageInternal;

namespace {

constexpr quint32 NoId = 0xFFFFFFFFu;
constexpr quint32 InstanceArray = 4;
constexpr quint32 SpaceArray = 45;
constexpr quint32 SceneArray = 48;
constexpr quint32 StationArray = 50;
constexpr quint32 FixtureCapacity = 60000;
// A parent chain or a walk of the tree longer than there can be spaces has a cycle in it.
constexpr int MaxSpaceSteps = 64;

qint32 parentOf(const Space& space)
{
    return qint32(space.location().reference);
}

UsageView<Usage::Bits> contentView(const Archive::ConstObjectPtr<SpaceUsage>& r, qint32 spaceId, quint32 arrayId)
{
    if (!r)
        return {};
    const auto space = r->contents.find(quint32(spaceId));
    if (space == r->contents.end())
        return {};
    return viewUnder<Usage::Bits>(r, space->second, arrayId);
}

// The sub-spaces of a space in a record, or null.
const Usage::Bits* childrenIn(const SpaceUsage& r, quint32 spaceId)
{
    const auto space = r.contents.find(spaceId);
    if (space == r.contents.end())
        return nullptr;
    const auto children = space->second.find(SpaceArray);
    return children == space->second.end() ? nullptr : &children->second;
}

} // namespace

// ---- Layouts

quint32 UsageTracker::takeNextLayoutNumber()
{
    LayoutUsage* r = editRecord<LayoutUsage>();
    return r ? r->nextNumber.take() : 0;
}

void UsageTracker::recordBackgroundElement(qint32 elementId, qint32 ownerArrayId, qint32 ownerObjectId)
{
    if (LayoutUsage* r = editRecord<LayoutUsage>())
        r->backgroundOwners.try_emplace(elementId, Usage::ObjectRef{0, ownerArrayId, ownerObjectId});
}

void UsageTracker::forgetBackgroundElement(qint32 elementId)
{
    if (LayoutUsage* r = editRecord<LayoutUsage>())
        r->backgroundOwners.erase(elementId);
}

Usage::ObjectRef UsageTracker::backgroundElementOwner(qint32 elementId)
{
    const auto r = committedRecord<LayoutUsage>();
    if (!r)
        return {};
    const auto it = r->backgroundOwners.find(elementId);
    return it == r->backgroundOwners.end() ? Usage::ObjectRef() : it->second;
}

void UsageTracker::recordLayoutSpace(const Layout& layout)
{
    if (isControllerLayout(qint32(layout.objectId)))
        return;
    if (SpaceUsage* r = editRecord<SpaceUsage>())
        r->rootLayouts[qint32(layout.getSpaceNumber())] = qint32(layout.objectId);
    addGuiFeatureUse(33);
    addGuiFeatureHint(6);
}

void UsageTracker::forgetLayoutSpace(const Layout& layout)
{
    if (isControllerLayout(qint32(layout.objectId)))
        return;
    if (SpaceUsage* r = editRecord<SpaceUsage>())
        r->rootLayouts[qint32(layout.getSpaceNumber())] = -1;
    removeGuiFeatureUse(33);
    removeGuiFeatureHint(6);
}

// ---- The space tree

qint32 UsageTracker::layoutOfSpace(qint32 spaceId)
{
    if (spaceId == -1)
        return -1;
    qint32 root = -1;
    qint32 current = spaceId;
    for (int steps = 0; current != -1; ++steps) {
        if (steps >= MaxSpaceSteps)
            return -1; // a cycle of parents (a damaged file)
        const auto space = contextObject<Space>(SpaceArray, quint32(current));
        if (!space)
            return -1;
        root = current;
        current = parentOf(*space);
    }
    const auto r = contextRecord<SpaceUsage>();
    if (!r)
        return -1;
    const auto it = r->rootLayouts.find(root);
    return it == r->rootLayouts.end() ? -1 : it->second;
}

qint32 UsageTracker::layoutOfInstance(qint32 instanceId)
{
    if (instanceId < 0)
        return -1;
    const auto instance = contextObject<FixtureInstance>(InstanceArray, quint32(instanceId));
    return instance ? layoutOfSpace(qint32(instance->getLocation().reference)) : -1;
}

qint32 UsageTracker::spaceOfObject(const FixtureInstance& instance)
{
    return layoutOfSpace(qint32(instance.getLocation().reference));
}

void UsageTracker::addSpace(const Space& space)
{
    const qint32 parent = parentOf(space);
    if (parent != -1)
        setSpaceMember(parent, SpaceArray, space.objectId, true);
    if (space.spaceReference() != NoId)
        setSamplerUser(space.spaceReference(), SpaceArray, space.objectId);
}

void UsageTracker::removeSpace(const Space& space)
{
    const qint32 parent = parentOf(space);
    if (parent != -1)
        setSpaceMember(parent, SpaceArray, space.objectId, false);
    if (space.spaceReference() != NoId)
        forgetSampler(space.spaceReference());
}

void UsageTracker::setSpaceMember(qint32 spaceId, quint32 arrayId, quint32 objectId, bool member)
{
    SpaceUsage* r = editRecord<SpaceUsage>();
    if (!r)
        return;
    Usage::Bits& bits = r->contentBits(quint32(spaceId), arrayId);
    if (objectId >= bits.size())
        return;
    bits.set(objectId, member);
}

void UsageTracker::addInstanceToSpace(const FixtureInstance& instance)
{
    const quint32 id = instance.objectId;
    if (id >= FixtureInstanceUsage::InstanceCapacity)
        return;
    const quint32 space = instance.getLocation().reference;
    setSpaceMember(qint32(space), InstanceArray, id, true);
    SpaceUsage* r = editRecord<SpaceUsage>();
    const quint32 fixture = instance.getFixtureId();
    const auto before = r->fixtureSpace(fixture);
    r->fixtureSpaces[fixture].instances.emplace_back(id, space);
    r->instanceFixtures[id] = fixture;
    r->refileFixture(fixture, before);
}

void UsageTracker::removeInstanceFromSpace(const FixtureInstance& instance)
{
    const quint32 id = instance.objectId;
    if (id >= FixtureInstanceUsage::InstanceCapacity)
        return;
    setSpaceMember(qint32(instance.getLocation().reference), InstanceArray, id, false);
    SpaceUsage* r = editRecord<SpaceUsage>();
    const quint32 fixture = instance.getFixtureId();
    const auto it = r->fixtureSpaces.find(fixture);
    if (it == r->fixtureSpaces.end())
        return;
    const auto before = it->second.space();
    auto& list = it->second.instances;
    const auto entry = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == id; });
    if (entry == list.end())
        return;
    list.erase(entry);
    if (std::none_of(list.begin(), list.end(), [&](const auto& e) { return e.first == id; }))
        r->instanceFixtures.erase(id);
    if (list.empty())
        r->fixtureSpaces.erase(it);
    // The fixture now lies where its first remaining instance lies.
    r->refileFixture(fixture, before);
}

void UsageTracker::moveBetweenSpaces(qint32 arrayId, quint32 objectId, qint32 oldSpace, qint32 newSpace)
{
    setSpaceMember(oldSpace, quint32(arrayId), objectId, false);
    setSpaceMember(newSpace, quint32(arrayId), objectId, true);
    if (quint32(arrayId) != InstanceArray)
        return;
    SpaceUsage* r = editRecord<SpaceUsage>();
    const auto owner = r->instanceFixtures.find(objectId);
    if (owner == r->instanceFixtures.end())
        return;
    const quint32 fixture = owner->second;
    const auto before = r->fixtureSpace(fixture);
    for (auto& entry : r->fixtureSpaces[fixture].instances)
        if (entry.first == objectId)
            entry.second = quint32(newSpace);
    r->refileFixture(fixture, before);
}

void UsageTracker::addStationToSpace(const Station& station)
{
    setSpaceMember(qint32(station.getLocation().reference), StationArray, station.objectId, true);
}

void UsageTracker::removeStationFromSpace(const Station& station)
{
    setSpaceMember(qint32(station.getLocation().reference), StationArray, station.objectId, false);
}

UsageView<Usage::Bits> UsageTracker::instancesInSpace(qint32 spaceId)
{
    return contentView(contextRecord<SpaceUsage>(), spaceId, InstanceArray);
}

UsageView<Usage::Bits> UsageTracker::scenesInSpace(qint32 spaceId)
{
    return contentView(committedRecord<SpaceUsage>(), spaceId, SceneArray);
}

UsageView<Usage::Bits> UsageTracker::stationsInSpace(qint32 spaceId)
{
    return contentView(committedRecord<SpaceUsage>(), spaceId, StationArray);
}

qint32 UsageTracker::spaceOfFixture(quint32 fixtureId)
{
    const auto r = committedRecord<SpaceUsage>();
    if (!r)
        return -1;
    const auto space = r->fixtureSpace(fixtureId);
    return space ? qint32(*space) : -1;
}

Usage::Bits UsageTracker::subSpaces(qint32 spaceId, qint32 depth)
{
    Usage::Bits result(SpaceUsage::SpaceCapacity);
    const auto r = contextRecord<SpaceUsage>();
    if (!r || spaceId < 0 || spaceId >= qint32(SpaceUsage::SpaceCapacity))
        return result;
    // An explicit walk: every space is entered once, and meeting the start or a space already
    // entered again means the parent links of a damaged file form a cycle.
    std::vector<quint32> pending{quint32(spaceId)};
    int steps = 0;
    while (!pending.empty()) {
        const quint32 current = pending.back();
        pending.pop_back();
        const Usage::Bits* children = childrenIn(*r, current);
        if (!children)
            continue;
        for (auto c = children->find_first(); c != Usage::Bits::npos; c = children->find_next(c)) {
            if (c >= result.size())
                break;
            if (c == std::size_t(spaceId) || result.test(c) || ++steps > MaxSpaceSteps)
                return Usage::Bits(SpaceUsage::SpaceCapacity);
            if (depth == 2) {
                const auto space = contextObject<Space>(SpaceArray, quint32(c));
                if (!space || space->spaceMode() != 0)
                    continue;
            }
            result.set(c);
            if (depth != 0)
                pending.push_back(quint32(c));
        }
    }
    return result;
}

Usage::Bits UsageTracker::subSpacesOfSpaces(const Usage::Bits& spaces)
{
    Usage::Bits result(SpaceUsage::SpaceCapacity);
    for (auto s = spaces.find_first(); s != Usage::Bits::npos && s < SpaceUsage::SpaceCapacity; s = spaces.find_next(s))
        result |= subSpaces(qint32(s), 1);
    return result;
}

Usage::Bits UsageTracker::fixturesInSpace(qint32 spaceId, qint32 depth)
{
    Usage::Bits result(FixtureCapacity);
    const auto r = contextRecord<SpaceUsage>();
    if (!r)
        return result;
    auto mark = [&](quint32 space) {
        const auto it = r->fixturesBySpace.find(space);
        if (it == r->fixturesBySpace.end())
            return;
        for (quint32 f : it->second)
            if (f < FixtureCapacity)
                result.set(f);
    };
    mark(quint32(spaceId));
    if (depth != 0) {
        const Usage::Bits spaces = subSpaces(spaceId, depth);
        for (auto s = spaces.find_first(); s != Usage::Bits::npos; s = spaces.find_next(s))
            mark(quint32(s));
    }
    return result;
}
