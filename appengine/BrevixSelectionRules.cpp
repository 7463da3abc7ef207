// The selection rules of the fixture family (fixtures, elements, instances), of groups and of
// pixtures. Every editing operation is one batch, so observers hear one selectionChanged per call
// (after pixtureContainerChanged when the container changed).

#include "appengine/BrevixSelectionManager.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "fixtures/PixtureContainer.h"
#include "model/Group.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/FixtureModel.h"

#include <exception>
#include <functional>
#include <set>

namespace {

using Flags = SelectionManager::Flags;

constexpr quint32 NoPixtureIndex = 0xFFFFFFu;
constexpr quint32 NoContainerByte = 0xFFu;

// The committed object, null when it does not exist (or no project is open).
template <class T>
Archive::ConstObjectPtr<T> lookup(quint32 arrayId, quint32 objectId)
{
    if (objectId == Archive::INVALID_OBJECT)
        return {};
    try {
        return Archive::ConstObjectPtr<T>(Archive::getObject(arrayId, objectId));
    } catch (const std::exception&) {
        return {};
    }
}

quint32 fixtureOfElement(quint32 elementId)
{
    const auto element = lookup<FixtureElement>(FixtureElement::ArrayId, elementId);
    return element ? element->getFixtureId() : Archive::INVALID_OBJECT;
}

quint32 fixtureOfInstance(quint32 instanceId)
{
    const auto instance = lookup<FixtureInstance>(FixtureInstance::ArrayId, instanceId);
    return instance ? instance->getFixtureId() : Archive::INVALID_OBJECT;
}

// A copy of the caller's set at the kind's capacity (bits beyond it dropped).
IdBitset atCapacity(const IdBitset& bits, std::size_t capacity)
{
    IdBitset out(bits);
    out.resize(capacity);
    return out;
}

bool has(Flags flags, SelectionManager::Flag flag) { return flags.testFlag(flag); }

} // namespace

// --- Shared steps ---------------------------------------------------------------------------

IdBitset BrevixSelectionManager::instancesOfFixture(quint32 fixtureId) const
{
    IdBitset instances(capacity(FixtureInstances));
    UsageTracker::markFixtureInstances(fixtureId, instances);
    return instances;
}

IdBitset BrevixSelectionManager::instancesOfFixtures(const IdBitset& fixtures) const
{
    IdBitset instances(capacity(FixtureInstances));
    UsageTracker::markInstancesOfFixtures(fixtures, instances);
    return instances;
}

void BrevixSelectionManager::selectElementsInOrder(const IdBitset& elements, Flags flags)
{
    select(FixtureElements, elements, flags);
    if (has(flags, ClearFirst))
        clearElementOrder();
    const std::size_t limit = capacity(FixtureElements);
    if (has(flags, Select))
        reserveElementOrder(elementOrder().size() + elements.count());
    for (auto e = elements.find_first(); e != IdBitset::npos && e < limit; e = elements.find_next(e))
        updateElementOrder(quint32(e), flags);
}

void BrevixSelectionManager::selectFixtureWithElements(quint32 fixtureId, const std::vector<quint32>& elementIds,
                                                       Flags flags)
{
    selectOne(Fixtures, fixtureId, flags);
    IdBitset elements(capacity(FixtureElements));
    for (quint32 e : elementIds)
        if (e < elements.size())
            elements.set(e);
    selectElementsInOrder(elements, flags);
}

void BrevixSelectionManager::selectFixturesWithElements(const IdBitset& fixtures, Flags flags)
{
    IdBitset elements(capacity(FixtureElements));
    for (auto f = fixtures.find_first(); f != IdBitset::npos; f = fixtures.find_next(f))
        if (const auto fixture = lookup<Fixture>(Fixture::ArrayId, quint32(f)))
            for (quint32 e : fixture->getElementIds())
                if (e < elements.size())
                    elements.set(e);
    select(Fixtures, fixtures, flags);
    selectElementsInOrder(elements, flags);
}

// --- Fixtures, elements, instances ----------------------------------------------------------

void BrevixSelectionManager::selectFixture(quint32 fixtureId, Flags flags)
{
    if (fixtureId >= capacity(Fixtures))
        return;
    const auto fixture = lookup<Fixture>(Fixture::ArrayId, fixtureId);
    if (!fixture)
        return;
    lock();
    selectFixtureWithElements(fixtureId, fixture->getElementIds(), flags);
    select(FixtureInstances, instancesOfFixture(fixtureId), flags);
    unlock();
}

void BrevixSelectionManager::selectFixtures(const IdBitset& fixtureIds, Flags flags)
{
    if (fixtureIds.none() && !has(flags, ClearFirst))
        return;
    IdBitset fixtures = atCapacity(fixtureIds, capacity(Fixtures));
    for (auto f = fixtures.find_first(); f != IdBitset::npos; f = fixtures.find_next(f))
        if (!lookup<Fixture>(Fixture::ArrayId, quint32(f)))
            fixtures.reset(f);
    lock();
    selectFixturesWithElements(fixtures, flags);
    select(FixtureInstances, instancesOfFixtures(fixtures), flags);
    unlock();
}

void BrevixSelectionManager::selectFixtureElement(quint32 elementId, Flags flags)
{
    if (elementId >= capacity(FixtureElements))
        return;
    const quint32 fixtureId = fixtureOfElement(elementId);
    if (fixtureId == Archive::INVALID_OBJECT)
        return;
    lock();
    if (has(flags, ClearFirst)) {
        clear(Fixtures);
        clear(FixtureInstances);
        clearElementOrder();
    }
    selectOne(FixtureElements, elementId, flags);
    updateElementOrder(elementId, flags);
    const bool complete = allElementsSelected(fixtureId);
    selectOne(Fixtures, fixtureId, complete ? Select : Deselect);
    // A fixture completed one element at a time is selected without its instances.
    if (!complete || (has(flags, Select) && has(flags, Deselect) && !has(flags, ClearFirst)))
        select(FixtureInstances, instancesOfFixture(fixtureId), Deselect);
    unlock();
}

void BrevixSelectionManager::selectFixtureElements(const IdBitset& elementIds, Flags flags)
{
    if (elementIds.none() && !has(flags, ClearFirst))
        return;
    IdBitset elements = atCapacity(elementIds, capacity(FixtureElements));
    IdBitset candidates(capacity(Fixtures));
    // Elements of a fixture already found need no lookup of their own.
    IdBitset known(elements.size());
    for (auto e = elements.find_first(); e != IdBitset::npos; e = elements.find_next(e)) {
        if (known.test(e))
            continue;
        const quint32 fixtureId = fixtureOfElement(quint32(e));
        const auto fixture = fixtureId < candidates.size() ? lookup<Fixture>(Fixture::ArrayId, fixtureId)
                                                           : Archive::ConstObjectPtr<Fixture>();
        if (!fixture) {
            elements.reset(e);
            continue;
        }
        candidates.set(fixtureId);
        for (quint32 sibling : fixture->getElementIds())
            if (sibling < known.size())
                known.set(sibling);
    }
    if (has(flags, ClearFirst))
        candidates |= atCapacity(selection(Fixtures), candidates.size());

    lock();
    selectElementsInOrder(elements, flags);
    IdBitset complete(candidates.size());
    for (auto f = candidates.find_first(); f != IdBitset::npos; f = candidates.find_next(f)) {
        if (allElementsSelected(quint32(f))) {
            complete.set(f);
            candidates.reset(f);
        }
    }
    if (complete.any()) {
        select(Fixtures, complete, Select);
        select(FixtureInstances, instancesOfFixtures(complete), Select);
    }
    if (candidates.any()) {
        select(Fixtures, candidates, Deselect);
        select(FixtureInstances, instancesOfFixtures(candidates), Deselect);
    }
    unlock();
}

void BrevixSelectionManager::selectFixtureInstance(quint32 instanceId, Flags flags)
{
    if (instanceId >= capacity(FixtureInstances))
        return;
    const quint32 fixtureId = fixtureOfInstance(instanceId);
    const auto fixture = lookup<Fixture>(Fixture::ArrayId, fixtureId);
    if (!fixture)
        return;
    lock();
    if (has(flags, ClearFirst)) {
        clear(Fixtures);
        clear(FixtureElements);
        clearElementOrder();
    }
    selectOne(FixtureInstances, instanceId, flags);
    if (has(flags, Select)) {
        selectFixtureWithElements(fixtureId, fixture->getElementIds(), flags);
    } else if (has(flags, Deselect) && !has(flags, ClearFirst)) {
        const IdBitset stillSelected = instancesOfFixture(fixtureId) & selection(FixtureInstances);
        if (stillSelected.none())
            selectFixtureWithElements(fixtureId, fixture->getElementIds(), flags);
    }
    unlock();
}

void BrevixSelectionManager::selectFixtureInstances(const IdBitset& instanceIds, Flags flags)
{
    IdBitset instances = atCapacity(instanceIds, capacity(FixtureInstances));
    IdBitset fixtures(capacity(Fixtures));
    for (auto i = instances.find_first(); i != IdBitset::npos; i = instances.find_next(i)) {
        const quint32 fixtureId = fixtureOfInstance(quint32(i));
        if (fixtureId < fixtures.size() && lookup<Fixture>(Fixture::ArrayId, fixtureId))
            fixtures.set(fixtureId);
        else
            instances.reset(i);
    }
    lock();
    if (has(flags, ClearFirst)) {
        clear(Fixtures);
        clear(FixtureElements);
        clearElementOrder();
    }
    select(FixtureInstances, instances, flags);
    if (has(flags, Select)) {
        selectFixturesWithElements(fixtures, flags);
    } else if (has(flags, Deselect) && !has(flags, ClearFirst)) {
        const IdBitset& selectedInstances = selection(FixtureInstances);
        for (auto f = fixtures.find_first(); f != IdBitset::npos; f = fixtures.find_next(f))
            if ((instancesOfFixture(quint32(f)) & selectedInstances).any())
                fixtures.reset(f);
        if (fixtures.any())
            selectFixturesWithElements(fixtures, flags);
    }
    unlock();
}

bool BrevixSelectionManager::allElementsSelected(quint32 fixtureId) const
{
    const auto fixture = lookup<Fixture>(Fixture::ArrayId, fixtureId);
    if (!fixture)
        return false;
    for (quint32 e : fixture->getElementIds())
        if (!isSelected(FixtureElements, e))
            return false;
    return true;
}

bool BrevixSelectionManager::anyElementSelected(quint32 fixtureId) const
{
    const auto fixture = lookup<Fixture>(Fixture::ArrayId, fixtureId);
    if (!fixture)
        return false;
    for (quint32 e : fixture->getElementIds())
        if (isSelected(FixtureElements, e))
            return true;
    return false;
}

bool BrevixSelectionManager::otherInstanceSelected(quint32 instanceId) const
{
    const quint32 fixtureId = fixtureOfInstance(instanceId);
    if (fixtureId == Archive::INVALID_OBJECT)
        return false;
    const IdBitset selected = instancesOfFixture(fixtureId) & selection(FixtureInstances);
    const std::size_t count = selected.count();
    return count >= 2 || (count == 1 && !(instanceId < selected.size() && selected.test(instanceId)));
}

BrevixSelectionManager::DaliState BrevixSelectionManager::selectedFixturesDaliState() const
{
    DaliState result;
    const IdBitset& fixtures = selection(Fixtures);
    for (auto f = fixtures.find_first(); f != IdBitset::npos; f = fixtures.find_next(f)) {
        const auto fixture = lookup<Fixture>(Fixture::ArrayId, quint32(f));
        if (!fixture)
            continue;
        const auto model = lookup<FixtureModel>(FixtureModel::ArrayId, fixture->getFixtureModelId());
        const bool dali = model && model->modelClass() == FixModelClassDali;
        if (result.state == 0) {
            result = {2, dali};
        } else if (dali != result.isDali) {
            result.state = 1;
            break;
        }
    }
    return result;
}

bool BrevixSelectionManager::allGroupContentsSelected(unsigned int groupId) const
{
    if (groupId == 0xFFFFFFFFu)
        return false;
    const auto top = lookup<Group>(Group::ArrayId, groupId);
    if (!top)
        return false;
    // Groups may name each other in a cycle: each is walked once.
    std::set<quint32> visited{groupId};
    bool all = true;
    std::function<void(const Group&)> walk = [&](const Group& group) {
        for (const FixOrGroupKey key : group.members()) {
            switch (key.kind()) {
            case FixOrGroupKey::Fixture:
                all = all && isSelected(Fixtures, key.number());
                break;
            case FixOrGroupKey::FixtureElement:
                all = all && isSelected(FixtureElements, key.elementNumber());
                break;
            case FixOrGroupKey::Group:
                if (visited.insert(key.number()).second)
                    if (const auto nested = lookup<Group>(Group::ArrayId, key.number()))
                        walk(*nested);
                break;
            default:
                break;
            }
            if (!all)
                return;
        }
    };
    walk(*top);
    return all;
}

// --- Pixtures -------------------------------------------------------------------------------

bool BrevixSelectionManager::switchPixtureContainer(quint32 containerId, Flags& flags)
{
    if (containerId == currentPixtureContainer())
        return true;
    if (flags == Flags(Deselect))
        return false;
    setCurrentPixtureContainer(containerId);
    flags |= ClearFirst;
    return true;
}

void BrevixSelectionManager::selectPixture(quint32 pixtureKey, Flags flags)
{
    const quint32 containerByte = pixtureKey & 0xFFu;
    const quint32 containerId = containerByte == NoContainerByte ? NoContainer : containerByte;
    const quint32 index = pixtureKey >> 8;
    if (containerId != NoContainer && !lookup<PixtureContainer>(PixtureContainer::ArrayId, containerId))
        return;
    lock();
    if (switchPixtureContainer(containerId, flags)) {
        if (has(flags, ClearFirst)) {
            clear(Pixtures);
            clearPixtureOrder();
        }
        if (index != NoPixtureIndex && index < capacity(Pixtures)) {
            selectOne(Pixtures, index, flags);
            updatePixtureOrder(index, flags);
        }
    }
    unlock();
}

void BrevixSelectionManager::selectPixtures(quint32 containerId, const IdBitset& indexIds, Flags flags, bool keepOrder)
{
    if (containerId != NoContainer && !lookup<PixtureContainer>(PixtureContainer::ArrayId, containerId))
        return;
    const IdBitset indexes = atCapacity(indexIds, capacity(Pixtures));
    lock();
    if (switchPixtureContainer(containerId, flags)) {
        if (has(flags, ClearFirst)) {
            clear(Pixtures);
            clearPixtureOrder();
        }
        select(Pixtures, indexes, flags);
        if (!isSelected(Pixtures, AnyObject)) {
            clearPixtureOrder();
        } else if (!keepOrder) {
            for (auto i = indexes.find_first(); i != IdBitset::npos; i = indexes.find_next(i))
                updatePixtureOrder(quint32(i), flags);
        }
    }
    unlock();
}

void BrevixSelectionManager::selectPixtureContainer(quint32 containerId, Flags flags)
{
    const auto container = lookup<PixtureContainer>(PixtureContainer::ArrayId, containerId);
    if (!container)
        return;
    lock();
    if (containerId != currentPixtureContainer()) {
        if (flags == Flags(Deselect)) {
            unlock();
            return;
        }
        lock();
        clear(Pixtures);
        clearPixtureOrder();
        unlock();
        setCurrentPixtureContainer(containerId);
    }
    IdBitset indexes(capacity(Pixtures));
    for (qint64 i = container->firstKey(); i != -1; i = container->nextKey(quint64(i))) {
        if (quint64(i) >= indexes.size())
            continue;
        updatePixtureOrder(quint32(i), flags);
        indexes.set(std::size_t(i));
    }
    select(Pixtures, indexes, flags);
    unlock();
}
