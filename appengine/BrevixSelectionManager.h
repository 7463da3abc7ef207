#pragma once
// The application's one selection of project objects, a SelectionManager over a fixed table of
// selection kinds (array ids, plus 98 for pixtures and 99 for content-target instances).
//
// Beyond the base it keeps:
// - the order in which fixture elements and pixtures were selected (order lists);
// - the pixture container that the pixture selection refers to, announced through
//   pixtureContainerChanged when a batch changes it (before that batch's selectionChanged);
// - a record of the last change of the fixture family (fixtures, elements, instances, pixtures)
//   and of the last change of interface controls, so that "select none" can be toggled back to
//   the selection it cleared (deselectOrRestoreFixtures, deselectOrRestoreControls);
// - the upkeep of those records when archive objects are deleted (the on...Changed handlers,
//   installed on the arrays' transponders), so that a restore never reselects a deleted object.
//
// Its typed operations (BrevixSelectionRules.cpp for the fixture family, groups and pixtures,
// BrevixSelectionKinds.cpp for the other kinds) keep related kinds consistent. Undo commands use
// them from their hooks: a create-like command deselects its objects in aboutToCreateContext
// before an undo (lastRun() == RanRedo) and selects them with flags 5 in contextCommitted after
// its first redo only (lastRun() == NeverRun); a delete-like command deselects what will vanish
// in aboutToCreateContext before every redo; several kinds at once go in one lock()/unlock().
//
// GUI thread only.

#include "archive/ObjectArray.h"
#include "model/FixOrGroupKey.h"
#include "selection/SelectionManager.h"

#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include <array>
#include <initializer_list>
#include <vector>

// Unique ids in the order in which they were last selected, with lookup by id.
class SelectionOrderList {
public:
    // With the select flag the id goes to the end (moving it when present); otherwise it is
    // removed.
    void update(quint32 id, SelectionManager::Flags flags);
    void remove(quint32 id);
    void clear() { m_ids.clear(); }
    void reserve(std::size_t count) { m_ids.reserve(count); }

    bool contains(quint32 id) const;
    // The 0-based position of the id; size() when it is not in the list.
    std::size_t position(quint32 id) const;
    std::size_t size() const { return m_ids.size(); }
    bool empty() const { return m_ids.empty(); }
    quint32 at(std::size_t position) const { return m_ids[position]; }
    std::vector<quint32> ids() const { return {m_ids.begin(), m_ids.end()}; }
    // Removes every id for which the predicate holds, keeping the order of the others.
    template <class Pred>
    void removeIf(Pred&& pred)
    {
        m_ids.remove_if(std::forward<Pred>(pred));
    }

    auto begin() const { return m_ids.begin(); }
    auto end() const { return m_ids.end(); }

    friend bool operator==(const SelectionOrderList& a, const SelectionOrderList& b) { return a.ids() == b.ids(); }

private:
    using Ids = boost::multi_index_container<
        quint32, boost::multi_index::indexed_by<boost::multi_index::random_access<>,
                                                boost::multi_index::ordered_unique<boost::multi_index::identity<quint32>>>>;
    Ids m_ids;
};

class BrevixSelectionManager : public SelectionManager {
    Q_OBJECT
public:
    enum Kind : quint32 {
        Fixtures = 2,
        FixtureElements = 3,
        FixtureInstances = 4,
        StaticScenes = 6,
        PixelMatrices = 8,
        DaliInterfaces = 12,
        DaliScenes = 13,
        Timelines = 14,
        Triggers = 16,
        TriggerConditions = 17,
        TriggerActions = 18,
        Controllers = 19,
        RemoteDevices = 20,
        KinetPowerSupplies = 21,
        Layouts = 23,
        InterfacePages = 24,
        InterfacePageSwitchers = 25,
        InterfaceControls = 26,
        Universes = 30,
        Compositions = 36,
        Adjustments = 43,
        ThirdPartyDevices = 58,
        Pixtures = 98,
        ContentTargetInstances = 99,
    };
    static constexpr int AllKinds = -1;
    static constexpr quint32 NoContainer = 0xFFFFFFFFu;

    // The halves of the last-change record, in this order.
    enum RecordSlot {
        DeselectedFixtures,
        DeselectedElements,
        DeselectedInstances,
        DeselectedPixtures,
        SelectedFixtures,
        SelectedElements,
        SelectedInstances,
        SelectedPixtures,
        RecordSlotCount
    };

    // The kinds with their capacities in bits, in registration order.
    static const std::list<std::pair<unsigned, unsigned>>& kindTable();

    // The process-wide manager, created on first use and never destroyed.
    static BrevixSelectionManager& instance();

    explicit BrevixSelectionManager(QObject* parent = nullptr);
    ~BrevixSelectionManager() override;

    // One batch that deselects everything of a kind. Kinds 2, 3 and 4 go together and empty the
    // element order; 98 empties the pixture order; AllKinds clears every kind and both orders.
    // The current pixture container stays.
    void clearKind(int kind);
    // As clearKind(AllKinds), and no current container, no records, no order snapshots.
    void reset();

    // The element's position in the element order, 0 when it is not in it.
    uint elementOrderIndex(uint elementId) const;
    // The fixtures of the selected elements in element selection order, each once, as fixture
    // member keys. Elements that no longer exist are passed over.
    std::vector<FixOrGroupKey> selectedElementFixtures() const;

    // Clears the fixture family when any of it is selected; otherwise brings back what the last
    // recorded change cleared (its order and pixture container too).
    void deselectOrRestoreFixtures();
    // The same toggle for interface controls.
    void deselectOrRestoreControls();

    // Record upkeep after commits, one handler per array (fixtures, elements, instances,
    // interface controls, pixture containers). They change no selection and emit nothing.
    void onFixturesChanged(const Archive::ArrayChangeSignal& signal);
    void onFixtureElementsChanged(const Archive::ArrayChangeSignal& signal);
    void onFixtureInstancesChanged(const Archive::ArrayChangeSignal& signal);
    void onInterfaceControlsChanged(const Archive::ArrayChangeSignal& signal);
    void onPixtureContainersChanged(const Archive::ArrayChangeSignal& signal);

    // ---- The fixture family. A fixture counts as selected together with its elements and its
    // instances; the element order follows every change. Each call is one batch. Ids of objects
    // that do not exist are passed over.
    void selectFixture(quint32 fixtureId, Flags flags);
    // An empty set without ClearFirst does nothing.
    void selectFixtures(const IdBitset& fixtures, Flags flags);
    // Selecting the last missing element of a fixture selects the fixture, not its instances.
    void selectFixtureElement(quint32 elementId, Flags flags);
    // As a set: fixtures made complete are selected with all their instances.
    void selectFixtureElements(const IdBitset& elements, Flags flags);
    // Selecting an instance selects its fixture and elements (not the fixture's other instances);
    // the fixture goes when its last selected instance goes.
    void selectFixtureInstance(quint32 instanceId, Flags flags);
    void selectFixtureInstances(const IdBitset& instances, Flags flags);
    // True for a fixture without elements; false for a fixture that does not exist.
    bool allElementsSelected(quint32 fixtureId) const;
    bool anyElementSelected(quint32 fixtureId) const;
    // Whether an instance of the same fixture other than this one is selected.
    bool otherInstanceSelected(quint32 instanceId) const;
    // State 0 nothing selected, 1 DALI and other fixtures mixed, 2 uniform (isDali then says
    // which). Fixtures selected but no longer in the project are passed over.
    struct DaliState {
        int state = 0;
        bool isDali = false;
    };
    DaliState selectedFixturesDaliState() const;
    // Whether every fixture and element member of the group, through nested groups, is
    // selected. False for the id 0xFFFFFFFF and for a group that does not exist; true for an
    // empty group. Each nested group is visited once, so member cycles end.
    bool allGroupContentsSelected(unsigned int groupId) const;

    // ---- Pixtures, selected inside one container at a time. A key holds the container in its
    // low byte (255 none) and the index above it (0xFFFFFF none). Switching to another container
    // replaces the pixture selection; a deselect-only call for another container is ignored.
    void selectPixture(quint32 pixtureKey, Flags flags);
    // With keepOrder the pixture order is neither extended nor pruned.
    void selectPixtures(quint32 containerId, const IdBitset& indexes, Flags flags, bool keepOrder = false);
    // Every pixture of the container.
    void selectPixtureContainer(quint32 containerId, Flags flags);

    // ---- Every other kind. Triggers, conditions and actions exclude each other when selecting,
    // so do interface pages, page switchers and controls, and so do controllers, remote devices
    // and devices of other makers (selecting controllers also drops KiNET supplies).
    void selectKinetPowerSupply(quint32 id, Flags flags) { selectOne(KinetPowerSupplies, id, flags); }
    void selectKinetPowerSupplies(const IdBitset& ids, Flags flags) { select(KinetPowerSupplies, ids, flags); }
    void selectUniverse(quint32 id, Flags flags) { selectOne(Universes, id, flags); }
    void selectUniverses(const IdBitset& ids, Flags flags) { select(Universes, ids, flags); }
    void selectDaliInterface(quint32 id, Flags flags) { selectOne(DaliInterfaces, id, flags); }
    void deselectDaliInterfaces(const IdBitset& ids) { select(DaliInterfaces, ids, Deselect); }
    void selectDaliScene(quint32 id, Flags flags) { selectOne(DaliScenes, id, flags); }
    void selectPixelMatrix(quint32 id) { selectOne(PixelMatrices, id, Select | ClearFirst); }
    void deselectPixelMatrix(quint32 id) { selectOne(PixelMatrices, id, Deselect); }
    void deselectPixelMatrices(const IdBitset& ids) { select(PixelMatrices, ids, Deselect); }
    void selectStaticScene(quint32 id, Flags flags) { selectOne(StaticScenes, id, flags); }
    void selectStaticScenes(const IdBitset& ids, Flags flags) { select(StaticScenes, ids, flags); }
    void selectTimeline(quint32 id) { selectOne(Timelines, id, Select | ClearFirst); }
    void deselectTimeline(quint32 id) { selectOne(Timelines, id, Deselect); }
    void deselectTimelines(const IdBitset& ids) { select(Timelines, ids, Deselect); }
    void deselectAdjustments(const IdBitset& ids) { select(Adjustments, ids, Deselect); }

    // Replaces the composition selection (dropping content-target instances) unless the
    // composition is selected already.
    void selectComposition(quint32 compositionId);
    // Both drop every content-target instance first.
    void deselectComposition(quint32 compositionId);
    void deselectCompositions(const IdBitset& compositionIds);
    // key = composition id << 8 | packed instance; keeps the instance's composition selected and
    // drops the adjustments.
    void selectContentTargetInstance(quint32 key, Flags flags);
    // Adds to the adjustments only while every selected composition belongs to the adjustment's
    // controller; always drops the content-target instances.
    void selectAdjustment(quint32 adjustmentId, Flags flags);

    void selectTrigger(quint32 id, Flags flags);
    void selectTriggers(const IdBitset& ids, Flags flags);
    // Without Select, deselecting the last selected condition (action) of one trigger moves the
    // selection up to that trigger.
    void selectTriggerCondition(quint32 id, Flags flags);
    void selectTriggerConditions(const IdBitset& ids, Flags flags);
    void selectAllConditionsOfTrigger(quint32 triggerId);
    void selectTriggerAction(quint32 id, Flags flags);
    void selectTriggerActions(const IdBitset& ids, Flags flags);
    void selectAllActionsOfTrigger(quint32 triggerId);

    // The set forms clear the other two kinds even for an empty set.
    void selectInterfacePage(quint32 id, Flags flags);
    void selectInterfacePages(const IdBitset& ids, Flags flags);
    void selectInterfacePageSwitcher(quint32 id, Flags flags);
    void selectInterfacePageSwitchers(const IdBitset& ids, Flags flags);
    void selectInterfaceControl(quint32 id, Flags flags);
    void selectInterfaceControls(const IdBitset& ids, Flags flags);

    // The set forms clear the other kinds only for a non-empty set.
    void selectController(quint32 id, Flags flags);
    void selectControllers(const IdBitset& ids, Flags flags);
    void selectRemoteDevice(quint32 id, Flags flags);
    void selectRemoteDevices(const IdBitset& ids, Flags flags);
    void selectThirdPartyDevice(quint32 id, Flags flags);
    void selectThirdPartyDevices(const IdBitset& ids, Flags flags);

    Archive::ObjectId currentPixtureContainer() const { return m_currentContainer; }
    const SelectionOrderList& elementOrder() const { return m_elementOrder; }
    const SelectionOrderList& pixtureOrder() const { return m_pixtureOrder; }
    const std::array<IdBitset, RecordSlotCount>& lastChangeRecord() const { return m_record; }
    Archive::ObjectId recordedPixtureContainer() const { return m_recordedContainer; }
    // Interface controls deselected [0] and selected [1] by the last change that touched them.
    const std::array<IdBitset, 2>& controlChangeRecord() const { return m_controlRecord; }

signals:
    void pixtureContainerChanged(Archive::ObjectId pixtureContainerId);

protected:
    // For the typed selection operations, inside their batches.
    void updateElementOrder(quint32 elementId, Flags flags) { m_elementOrder.update(elementId, flags); }
    void clearElementOrder() { m_elementOrder.clear(); }
    void reserveElementOrder(std::size_t count) { m_elementOrder.reserve(count); }
    void updatePixtureOrder(quint32 pixtureIndex, Flags flags) { m_pixtureOrder.update(pixtureIndex, flags); }
    void clearPixtureOrder() { m_pixtureOrder.clear(); }
    // Announced at the end of the batch.
    void setCurrentPixtureContainer(Archive::ObjectId container) { m_currentContainer = container; }

    void beginSelectionChange() override;
    void endSelectionChange() override;
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected) override;

private:
    // Steps shared by the fixture-family operations (inside their batches).
    void selectFixtureWithElements(quint32 fixtureId, const std::vector<quint32>& elementIds, Flags flags);
    void selectFixturesWithElements(const IdBitset& fixtures, Flags flags);
    void selectElementsInOrder(const IdBitset& elements, Flags flags);
    IdBitset instancesOfFixtures(const IdBitset& fixtures) const;
    IdBitset instancesOfFixture(quint32 fixtureId) const;
    // Switches the current pixture container for a pixture edit; false when the edit must be
    // ignored (a deselect-only call for another container). Adds ClearFirst on a switch.
    bool switchPixtureContainer(quint32 containerId, Flags& flags);
    // The trigger owning every selected condition (action), 0xFFFFFFFF when they differ.
    quint32 commonOwner(quint32 kind) const;
    void selectTriggerItems(quint32 kind, const IdBitset* ids, quint32 id, Flags flags);
    void selectExclusive(quint32 kind, std::initializer_list<quint32> others, const IdBitset* ids, quint32 id,
                         Flags flags, bool clearOnEmptySet);
    bool anyFixtureFamilySelected() const;
    void stripDeleted(const Archive::ArrayChangeSignal& signal, IdBitset& first, IdBitset& second,
                      SelectionOrderList* order = nullptr);

    SelectionOrderList m_elementOrder;
    Archive::ObjectId m_currentContainer = NoContainer;
    Archive::ObjectId m_announcedContainer = NoContainer;
    SelectionOrderList m_pixtureOrder;
    std::array<IdBitset, RecordSlotCount> m_record;
    Archive::ObjectId m_recordedContainer = NoContainer;
    SelectionOrderList m_elementSnapshot;
    SelectionOrderList m_pixtureSnapshot;
    std::array<IdBitset, 2> m_controlRecord;
    // The orders before the recorded change, kept with the record: a later batch of other kinds
    // takes new snapshots but must not change what a restore brings back.
    SelectionOrderList m_recordedElementOrder;
    SelectionOrderList m_recordedPixtureOrder;
    // Set from the end of a batch with something to publish until that publication.
    bool m_publishingBatch = false;
};
