#include "appengine/BrevixSelectionManager.h"

#include "archive/ArchiveAccess.h"
#include "fixtures/PixtureContainer.h"
#include "model/fixtures/FixtureElement.h"

#include <exception>
#include <utility>

// --- SelectionOrderList ---------------------------------------------------------------------

void SelectionOrderList::update(quint32 id, SelectionManager::Flags flags)
{
    auto& byId = m_ids.get<1>();
    const auto found = byId.find(id);
    if (flags.testFlag(SelectionManager::Select)) {
        if (found != byId.end())
            m_ids.relocate(m_ids.end(), m_ids.project<0>(found));
        else
            m_ids.push_back(id);
    } else if (found != byId.end()) {
        byId.erase(found);
    }
}

void SelectionOrderList::remove(quint32 id)
{
    auto& byId = m_ids.get<1>();
    const auto found = byId.find(id);
    if (found != byId.end())
        byId.erase(found);
}

bool SelectionOrderList::contains(quint32 id) const
{
    return m_ids.get<1>().find(id) != m_ids.get<1>().end();
}

std::size_t SelectionOrderList::position(quint32 id) const
{
    const auto& byId = m_ids.get<1>();
    const auto found = byId.find(id);
    if (found == byId.end())
        return m_ids.size();
    return std::size_t(m_ids.project<0>(found) - m_ids.begin());
}

// --- BrevixSelectionManager -----------------------------------------------------------------

namespace {

constexpr quint32 FamilyKinds[4] = {BrevixSelectionManager::Fixtures, BrevixSelectionManager::FixtureElements,
                                    BrevixSelectionManager::FixtureInstances, BrevixSelectionManager::Pixtures};

bool touchesFamily(const IdChangeSet& set)
{
    for (quint32 kind : FamilyKinds)
        if (set.contains(kind))
            return true;
    return false;
}

bool isDeletion(const Archive::ArrayObjectChange& change) { return !change.newSlot.hasObject(); }

void resetBit(IdBitset& bits, quint32 id)
{
    if (id < bits.size())
        bits.reset(id);
}

} // namespace

const std::list<std::pair<unsigned, unsigned>>& BrevixSelectionManager::kindTable()
{
    static const std::list<std::pair<unsigned, unsigned>> table = {
        {Fixtures, 60000},
        {FixtureElements, 60000},
        {FixtureInstances, 60000},
        {StaticScenes, 1000},
        {DaliInterfaces, 500},
        {DaliScenes, 16},
        {PixelMatrices, 256},
        {Timelines, 1000},
        {Triggers, 1024},
        {TriggerConditions, 4096},
        {TriggerActions, 4096},
        {Layouts, 64},
        {Controllers, 40},
        {RemoteDevices, 1024},
        {KinetPowerSupplies, 10500},
        {InterfacePages, 10240},
        {InterfacePageSwitchers, 10240},
        {InterfaceControls, 163840},
        {Universes, 10500},
        {Compositions, 100},
        {Pixtures, 512000},
        // Composition id << 8 | packed instance: the last id the packing can give is one below.
        {ContentTargetInstances, 51199},
        {Adjustments, 100},
        {ThirdPartyDevices, 1024},
    };
    return table;
}

BrevixSelectionManager& BrevixSelectionManager::instance()
{
    static BrevixSelectionManager* manager = new BrevixSelectionManager(nullptr);
    return *manager;
}

BrevixSelectionManager::BrevixSelectionManager(QObject* parent)
    : SelectionManager(kindTable(), parent)
{
    qRegisterMetaType<Archive::ObjectId>("Archive::ObjectId");
}

BrevixSelectionManager::~BrevixSelectionManager() = default;

void BrevixSelectionManager::clearKind(int kind)
{
    lock();
    switch (kind) {
    case AllKinds:
        clear(AllArrays);
        m_elementOrder.clear();
        m_pixtureOrder.clear();
        break;
    case Fixtures:
    case FixtureElements:
    case FixtureInstances:
        clear(Fixtures);
        clear(FixtureElements);
        clear(FixtureInstances);
        m_elementOrder.clear();
        break;
    case Pixtures:
        clear(Pixtures);
        m_pixtureOrder.clear();
        break;
    default:
        if (kind >= 0)
            clear(quint32(kind));
        break;
    }
    unlock();
}

void BrevixSelectionManager::reset()
{
    lock();
    clear(AllArrays);
    m_elementOrder.clear();
    m_pixtureOrder.clear();
    m_currentContainer = NoContainer;
    unlock();
    // After the publication, which recorded the clearing.
    for (IdBitset& bits : m_record)
        bits = IdBitset();
    for (IdBitset& bits : m_controlRecord)
        bits = IdBitset();
    m_recordedContainer = NoContainer;
    m_elementSnapshot.clear();
    m_pixtureSnapshot.clear();
    m_recordedElementOrder.clear();
    m_recordedPixtureOrder.clear();
}

uint BrevixSelectionManager::elementOrderIndex(uint elementId) const
{
    const std::size_t position = m_elementOrder.position(elementId);
    return position < m_elementOrder.size() ? uint(position) : 0u;
}

std::vector<FixOrGroupKey> BrevixSelectionManager::selectedElementFixtures() const
{
    std::vector<FixOrGroupKey> fixtures;
    const std::size_t capacity = selection(Fixtures).size();
    IdBitset seen(capacity);
    for (quint32 elementId : m_elementOrder) {
        quint32 fixtureId = Archive::INVALID_OBJECT;
        try {
            const Archive::ConstObjectPtr<FixtureElement> element(Archive::getObject(FixtureElements, elementId));
            if (element)
                fixtureId = element->getFixtureId();
        } catch (const std::exception&) {
            // No project open, or no element array: the element names no fixture.
        }
        if (fixtureId >= capacity || seen.test(fixtureId))
            continue;
        seen.set(fixtureId);
        fixtures.push_back(FixOrGroupKey::fixture(quint16(fixtureId)));
    }
    return fixtures;
}

bool BrevixSelectionManager::anyFixtureFamilySelected() const
{
    for (quint32 kind : FamilyKinds)
        if (isSelected(kind, AnyObject))
            return true;
    return false;
}

void BrevixSelectionManager::deselectOrRestoreFixtures()
{
    if (anyFixtureFamilySelected()) {
        lock();
        clear(Fixtures);
        clear(FixtureElements);
        clear(FixtureInstances);
        m_elementOrder.clear();
        clear(Pixtures);
        m_pixtureOrder.clear();
        unlock();
        return;
    }
    bool recorded = false;
    for (const IdBitset& bits : m_record)
        recorded = recorded || bits.any();
    if (!recorded)
        return;

    // Taken aside: the batch below takes new snapshots, and its publication replaces the record.
    SelectionOrderList elementOrder = std::move(m_recordedElementOrder);
    SelectionOrderList pixtureOrder = std::move(m_recordedPixtureOrder);
    m_recordedElementOrder.clear();
    m_recordedPixtureOrder.clear();
    const std::array<IdBitset, RecordSlotCount> record = m_record;
    const Archive::ObjectId container = m_recordedContainer;

    lock();
    select(Fixtures, record[SelectedFixtures], Deselect);
    select(FixtureElements, record[SelectedElements], Deselect);
    select(FixtureInstances, record[SelectedInstances], Deselect);
    if (container == m_currentContainer)
        select(Pixtures, record[SelectedPixtures], Deselect);
    select(Fixtures, record[DeselectedFixtures], Select);
    select(FixtureElements, record[DeselectedElements], Select);
    select(FixtureInstances, record[DeselectedInstances], Select);
    if (container != m_currentContainer) {
        clear(Pixtures);
        m_pixtureOrder.clear();
    }
    m_currentContainer = container;
    select(Pixtures, record[DeselectedPixtures], Select);
    m_elementOrder = std::move(elementOrder);
    m_pixtureOrder = std::move(pixtureOrder);
    unlock();
}

void BrevixSelectionManager::deselectOrRestoreControls()
{
    if (isSelected(InterfaceControls, AnyObject)) {
        lock();
        clear(InterfaceControls);
        unlock();
        return;
    }
    if (m_controlRecord[0].none() && m_controlRecord[1].none())
        return;
    const std::array<IdBitset, 2> record = m_controlRecord;
    lock();
    select(InterfaceControls, record[1], Deselect);
    select(InterfaceControls, record[0], Select);
    unlock();
}

void BrevixSelectionManager::beginSelectionChange()
{
    m_publishingBatch = false;
    m_elementSnapshot = m_elementOrder;
    m_pixtureSnapshot = m_pixtureOrder;
}

void BrevixSelectionManager::endSelectionChange()
{
    if (m_currentContainer != m_announcedContainer) {
        m_announcedContainer = m_currentContainer;
        emit pixtureContainerChanged(m_currentContainer);
    }
    // Tells the publication that follows that the order snapshots belong to it.
    m_publishingBatch = hasPendingChanges();
}

void BrevixSelectionManager::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    const bool batch = std::exchange(m_publishingBatch, false);
    if (touchesFamily(deselected) || touchesFamily(selected)) {
        for (int i = 0; i < 4; ++i) {
            m_record[i] = IdBitset();
            m_record[i + 4] = IdBitset();
            deselected.forArray(FamilyKinds[i], [&](const IdBitset& bits) { m_record[i] = bits; });
            selected.forArray(FamilyKinds[i], [&](const IdBitset& bits) { m_record[i + 4] = bits; });
        }
        m_recordedContainer = m_currentContainer;
        // The orders before the change: the batch's snapshots, or, for an edit published on its
        // own (which left the orders alone), the orders as they are.
        if (batch) {
            // The snapshots are taken afresh at the next batch: move them.
            m_recordedElementOrder = std::move(m_elementSnapshot);
            m_recordedPixtureOrder = std::move(m_pixtureSnapshot);
            m_elementSnapshot.clear();
            m_pixtureSnapshot.clear();
        } else {
            m_recordedElementOrder = m_elementOrder;
            m_recordedPixtureOrder = m_pixtureOrder;
        }
        return;
    }
    if (deselected.contains(InterfaceControls) || selected.contains(InterfaceControls)) {
        m_controlRecord = {IdBitset(), IdBitset()};
        deselected.forArray(InterfaceControls, [&](const IdBitset& bits) { m_controlRecord[0] = bits; });
        selected.forArray(InterfaceControls, [&](const IdBitset& bits) { m_controlRecord[1] = bits; });
    }
}

void BrevixSelectionManager::stripDeleted(const Archive::ArrayChangeSignal& signal, IdBitset& first,
                                          IdBitset& second, SelectionOrderList* order)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        if (!isDeletion(change))
            continue;
        resetBit(first, change.objectId);
        resetBit(second, change.objectId);
        if (order) {
            order->remove(change.objectId);
        }
    }
}

void BrevixSelectionManager::onFixturesChanged(const Archive::ArrayChangeSignal& signal)
{
    stripDeleted(signal, m_record[DeselectedFixtures], m_record[SelectedFixtures]);
}

void BrevixSelectionManager::onFixtureElementsChanged(const Archive::ArrayChangeSignal& signal)
{
    stripDeleted(signal, m_record[DeselectedElements], m_record[SelectedElements], &m_elementSnapshot);
    stripDeleted(signal, m_record[DeselectedElements], m_record[SelectedElements], &m_recordedElementOrder);
}

void BrevixSelectionManager::onFixtureInstancesChanged(const Archive::ArrayChangeSignal& signal)
{
    stripDeleted(signal, m_record[DeselectedInstances], m_record[SelectedInstances]);
}

void BrevixSelectionManager::onInterfaceControlsChanged(const Archive::ArrayChangeSignal& signal)
{
    stripDeleted(signal, m_controlRecord[0], m_controlRecord[1]);
}

void BrevixSelectionManager::onPixtureContainersChanged(const Archive::ArrayChangeSignal& signal)
{
    if (m_recordedContainer == NoContainer || !signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        if (change.objectId != m_recordedContainer)
            continue;
        const Archive::ConstObjectPtr<PixtureContainer> container(change.newSlot);
        if (!container) {
            m_recordedContainer = NoContainer;
            m_record[DeselectedPixtures].reset();
            m_record[SelectedPixtures].reset();
            m_pixtureSnapshot.clear();
            m_recordedPixtureOrder.clear();
            return;
        }
        for (IdBitset* bits : {&m_record[DeselectedPixtures], &m_record[SelectedPixtures]})
            for (auto i = bits->find_first(); i != IdBitset::npos; i = bits->find_next(i))
                if (!container->contains(quint32(i)))
                    bits->reset(i);
        m_recordedPixtureOrder.removeIf([&](quint32 index) { return !container->contains(index); });
        return;
    }
}
