// The application's selection on a real project database saved in a temporary folder: the kinds
// table, clearing kinds with their order lists, the element and pixture orders, the restore
// toggles for the fixture family and for interface controls, and the record upkeep that the
// archive's change signals drive when objects are deleted.

#include "appengine/BrevixSelectionManager.h"

#include "archive/ArchiveAccess.h"
#include "archive/Transponders.h"
#include "fixtures/PixtureContainer.h"
#include "interface/InterfaceControl.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using M = BrevixSelectionManager;
constexpr quint32 None = 0xFFFFFFFFu;

std::vector<std::size_t> setBits(const IdBitset& b)
{
    std::vector<std::size_t> out;
    for (auto i = b.find_first(); i != IdBitset::npos; i = b.find_next(i))
        out.push_back(i);
    return out;
}

std::vector<std::size_t> entryBits(const IdChangeSet& set, quint32 array)
{
    std::vector<std::size_t> out;
    set.forArray(array, [&](const IdBitset& b) { out = setBits(b); });
    return out;
}

std::vector<std::size_t> toSizes(const std::vector<quint32>& ids) { return {ids.begin(), ids.end()}; }

// The manager with the order lists and the container open to the tests, standing in for the
// typed selection operations that keep them.
class Selection : public BrevixSelectionManager {
public:
    using BrevixSelectionManager::clearElementOrder;
    using BrevixSelectionManager::clearPixtureOrder;
    using BrevixSelectionManager::setCurrentPixtureContainer;
    using BrevixSelectionManager::updateElementOrder;
    using BrevixSelectionManager::updatePixtureOrder;

    // A fixture with its elements (in stored order, into the element order) and instances.
    void selectFamily(quint32 fixture, const std::vector<quint32>& elements, const std::vector<quint32>& instances)
    {
        lock();
        selectOne(Fixtures, fixture, Select);
        for (quint32 e : elements) {
            selectOne(FixtureElements, e, Select);
            updateElementOrder(e, Select);
        }
        for (quint32 i : instances)
            selectOne(FixtureInstances, i, Select);
        unlock();
    }
    void selectPixtures(quint32 container, std::initializer_list<quint32> indexes)
    {
        lock();
        if (container != currentPixtureContainer()) {
            clear(Pixtures);
            clearPixtureOrder();
            setCurrentPixtureContainer(container);
        }
        for (quint32 i : indexes) {
            selectOne(Pixtures, i, Select);
            updatePixtureOrder(i, Select);
        }
        unlock();
    }
};

class BrevixSelection : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        Archive::saveDatabaseAs(m_folder.filePath(QStringLiteral("project")), CurrentStreamVersion, 1, 2, nullptr);
        install(Fixture::ArrayId, &M::onFixturesChanged);
        install(FixtureElement::ArrayId, &M::onFixtureElementsChanged);
        install(FixtureInstance::ArrayId, &M::onFixtureInstancesChanged);
        install(InterfaceControlArrayId, &M::onInterfaceControlsChanged);
        install(PixtureContainer::ArrayId, &M::onPixtureContainersChanged);
        QObject::connect(&sel, &SelectionManager::selectionChanged, [this](const IdChangeSet& d, const IdChangeSet& s) {
            changes.emplace_back(d, s);
            events.push_back("selection");
        });
        QObject::connect(&sel, &BrevixSelectionManager::pixtureContainerChanged, [this](Archive::ObjectId id) {
            containers.push_back(id);
            events.push_back("container " + std::to_string(id));
        });
        m_model = addModel(ModelTest::barModel(3));
    }
    void TearDown() override
    {
        m_transponders.clear();
        ProjectDatabase::TearDown();
    }

    void install(quint32 array, void (M::*handler)(const Archive::ArrayChangeSignal&))
    {
        auto t = std::make_unique<Archive::ArrayTransponder>(array);
        t->callback = [this, handler](const Archive::ArrayChangeSignal& s) { (sel.*handler)(s); };
        m_transponders.push_back(std::move(t));
    }

    struct Family {
        quint32 fixture;
        std::vector<quint32> elements;
        std::vector<quint32> instances;
    };
    Family addFamily(int instanceCount = 1)
    {
        Family f;
        f.fixture = addFixture(m_model);
        f.elements = fixture(f.fixture)->getElementIds();
        for (int i = 0; i < instanceCount; ++i) {
            FixtureInstance instance;
            instance.setFixtureId(f.fixture);
            f.instances.push_back(add(FixtureInstance::ArrayId, instance));
        }
        return f;
    }
    void select(const Family& f) { sel.selectFamily(f.fixture, f.elements, f.instances); }
    void removeFamily(const Family& f)
    {
        Archive::EditTransaction t;
        remove(Fixture::ArrayId, f.fixture);
        for (quint32 e : f.elements)
            remove(FixtureElement::ArrayId, e);
        for (quint32 i : f.instances)
            remove(FixtureInstance::ArrayId, i);
        t.commit();
    }
    static void remove(quint32 array, quint32 id) { Archive::removeObject(array, Archive::getObjectInContext(array, id)); }
    void removeCommitted(quint32 array, quint32 id)
    {
        Archive::EditTransaction t;
        remove(array, id);
        t.commit();
    }

    quint32 addContainer(std::initializer_list<quint32> indexes)
    {
        PixtureContainer c(PixtureContainer::MaxPixtures);
        for (quint32 i : indexes)
            EXPECT_EQ(c.addPixture(i, Pixture(), nullptr), i);
        return add(PixtureContainer::ArrayId, c);
    }
    quint32 addControl() { return add(InterfaceControlArrayId, InterfaceButton()); }

    std::vector<std::size_t> selected(quint32 kind) const { return setBits(sel.selection(kind)); }
    std::vector<std::size_t> elementOrder() const { return toSizes(sel.elementOrder().ids()); }
    std::vector<std::size_t> pixtureOrder() const { return toSizes(sel.pixtureOrder().ids()); }
    static std::vector<std::size_t> sorted(std::vector<quint32> ids)
    {
        std::sort(ids.begin(), ids.end());
        return toSizes(ids);
    }
    void forget()
    {
        changes.clear();
        containers.clear();
        events.clear();
    }

    TestSupport::TempDir m_folder;
    Selection sel;
    std::vector<std::pair<IdChangeSet, IdChangeSet>> changes;
    std::vector<Archive::ObjectId> containers;
    std::vector<std::string> events;
    quint32 m_model = 0;
    std::vector<std::unique_ptr<Archive::ArrayTransponder>> m_transponders;
};

} // namespace

TEST_F(BrevixSelection, RegistersEveryKindWithItsCapacity)
{
    const std::vector<std::pair<quint32, std::size_t>> table = {
        {2, 60000},   {3, 60000},  {4, 60000},  {6, 1000},     {12, 500},   {13, 16},    {8, 256},     {14, 1000},
        {16, 1024},   {17, 4096},  {18, 4096},  {23, 64},      {19, 40},    {20, 1024},  {21, 10500},  {24, 10240},
        {25, 10240},  {26, 163840}, {30, 10500}, {36, 100},    {98, 512000}, {99, 51199}, {43, 100},   {58, 1024},
    };
    for (const auto& [kind, capacity] : table)
        EXPECT_EQ(sel.capacity(kind), capacity) << kind;
    EXPECT_EQ(M::kindTable().size(), table.size());
    for (quint32 unregistered : {0u, 1u, 5u, 38u, 97u, 100u})
        EXPECT_FALSE(sel.isRegistered(unregistered)) << unregistered;

    // The last content-target instance id fits; the next is beyond the kind.
    sel.selectOne(M::ContentTargetInstances, 51198, M::Select);
    sel.selectOne(M::ContentTargetInstances, 51199, M::Select);
    EXPECT_EQ(selected(M::ContentTargetInstances), (std::vector<std::size_t>{51198}));

    EXPECT_EQ(&M::instance(), &M::instance());
    EXPECT_EQ(M::instance().currentPixtureContainer(), None);
}

TEST_F(BrevixSelection, ClearingAFixtureKindClearsTheFamilyAndItsElementOrderInOneSignal)
{
    const Family a = addFamily();
    select(a);
    sel.selectPixtures(7, {3});
    sel.selectOne(M::Triggers, 5, M::Select);
    forget();

    sel.clearKind(M::FixtureElements);
    ASSERT_EQ(changes.size(), 1u);
    const IdChangeSet& d = changes[0].first;
    EXPECT_EQ(d.arrayCount(), 3u);
    EXPECT_EQ(entryBits(d, M::Fixtures), (std::vector<std::size_t>{a.fixture}));
    EXPECT_EQ(entryBits(d, M::FixtureElements), sorted(a.elements));
    EXPECT_EQ(entryBits(d, M::FixtureInstances), toSizes(a.instances));
    EXPECT_TRUE(elementOrder().empty());
    EXPECT_EQ(selected(M::Pixtures), (std::vector<std::size_t>{3}));
    EXPECT_EQ(selected(M::Triggers), (std::vector<std::size_t>{5}));

    // A kind outside the table changes nothing.
    sel.clearKind(5);
    EXPECT_EQ(changes.size(), 1u);

    sel.clearKind(M::Pixtures);
    EXPECT_TRUE(pixtureOrder().empty());
    EXPECT_EQ(sel.currentPixtureContainer(), 7u);

    select(a);
    sel.selectPixtures(7, {4, 2});
    forget();
    sel.clearKind(M::AllKinds);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first.arrayCount(), 5u);
    EXPECT_TRUE(elementOrder().empty());
    EXPECT_TRUE(pixtureOrder().empty());
    EXPECT_EQ(sel.currentPixtureContainer(), 7u) << "clearing keeps the current container";
    EXPECT_TRUE(containers.empty());
}

TEST_F(BrevixSelection, OrderListsFollowSelectionOrderAndMoveAReselectedIdToTheEnd)
{
    sel.lock();
    for (quint32 e : {30u, 10u, 20u})
        sel.updateElementOrder(e, M::Select);
    sel.updateElementOrder(10, M::Select | M::Deselect); // reselected: to the end
    sel.unlock();
    EXPECT_EQ(elementOrder(), (std::vector<std::size_t>{30, 20, 10}));
    EXPECT_EQ(sel.elementOrderIndex(30), 0u);
    EXPECT_EQ(sel.elementOrderIndex(20), 1u);
    EXPECT_EQ(sel.elementOrderIndex(10), 2u);
    EXPECT_EQ(sel.elementOrderIndex(99), 0u) << "an element not in the list";

    sel.updateElementOrder(20, M::Deselect);
    sel.updateElementOrder(77, M::Deselect);
    EXPECT_EQ(elementOrder(), (std::vector<std::size_t>{30, 10}));
    EXPECT_EQ(sel.elementOrder().position(10), 1u);
    EXPECT_EQ(sel.elementOrder().position(20), 2u) << "absent: the size";
}

TEST_F(BrevixSelection, SelectedElementFixturesFollowTheElementOrderEachFixtureOnce)
{
    const Family a = addFamily();
    const Family b = addFamily();
    sel.lock();
    for (quint32 e : {b.elements[1], a.elements[0], b.elements[2], a.elements[2]}) {
        sel.selectOne(M::FixtureElements, e, M::Select);
        sel.updateElementOrder(e, M::Select);
    }
    sel.unlock();
    std::vector<FixOrGroupKey> keys = sel.selectedElementFixtures();
    EXPECT_EQ(keys, (std::vector<FixOrGroupKey>{FixOrGroupKey::fixture(quint16(b.fixture)),
                                                FixOrGroupKey::fixture(quint16(a.fixture))}));

    // An element that no longer exists names no fixture.
    removeFamily(b);
    keys = sel.selectedElementFixtures();
    EXPECT_EQ(keys, (std::vector<FixOrGroupKey>{FixOrGroupKey::fixture(quint16(a.fixture))}));
}

TEST_F(BrevixSelection, RestoreToggleClearsThenBringsBackTheSelectionAndItsOrder)
{
    const Family a = addFamily(2);
    const Family b = addFamily();
    select(b);
    select(a);
    const std::vector<std::size_t> order = elementOrder();
    const std::vector<std::size_t> fixtures = selected(M::Fixtures);
    const std::vector<std::size_t> elements = selected(M::FixtureElements);
    const std::vector<std::size_t> instances = selected(M::FixtureInstances);
    forget();

    for (int round = 0; round < 2; ++round) {
        sel.deselectOrRestoreFixtures();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].first.arrayCount(), 3u);
        EXPECT_TRUE(changes[0].second.isEmpty());
        EXPECT_FALSE(sel.isSelected(M::Fixtures, M::AnyObject));
        EXPECT_TRUE(elementOrder().empty());

        sel.deselectOrRestoreFixtures();
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_TRUE(changes[1].first.isEmpty());
        EXPECT_EQ(selected(M::Fixtures), fixtures);
        EXPECT_EQ(selected(M::FixtureElements), elements);
        EXPECT_EQ(selected(M::FixtureInstances), instances);
        EXPECT_EQ(elementOrder(), order) << "round " << round;
        EXPECT_TRUE(containers.empty());
        forget();
    }
}

TEST_F(BrevixSelection, RestoreLeavesOutObjectsDeletedSinceTheClearing)
{
    const Family a = addFamily();
    const Family b = addFamily();
    select(a);
    select(b);
    sel.deselectOrRestoreFixtures();

    removeFamily(b);
    sel.deselectOrRestoreFixtures();
    EXPECT_EQ(selected(M::Fixtures), (std::vector<std::size_t>{a.fixture}));
    EXPECT_EQ(selected(M::FixtureElements), sorted(a.elements));
    EXPECT_EQ(selected(M::FixtureInstances), toSizes(a.instances));
    EXPECT_EQ(elementOrder(), toSizes(a.elements));
}

TEST_F(BrevixSelection, RestoreAfterTheRecordedContainerWasDeletedSelectsNoPixturesAndNoContainer)
{
    const Family a = addFamily();
    const quint32 container = addContainer({1, 2, 3});
    select(a);
    sel.selectPixtures(container, {2, 1});
    EXPECT_EQ(containers, (std::vector<Archive::ObjectId>{container}));
    sel.deselectOrRestoreFixtures();
    EXPECT_FALSE(sel.isSelected(M::Pixtures, M::AnyObject));
    EXPECT_EQ(sel.currentPixtureContainer(), container);

    removeCommitted(PixtureContainer::ArrayId, container);
    EXPECT_EQ(sel.recordedPixtureContainer(), None);
    forget();
    sel.deselectOrRestoreFixtures();
    EXPECT_EQ(selected(M::Fixtures), (std::vector<std::size_t>{a.fixture}));
    EXPECT_FALSE(sel.isSelected(M::Pixtures, M::AnyObject));
    EXPECT_TRUE(pixtureOrder().empty());
    EXPECT_EQ(sel.currentPixtureContainer(), None);
    EXPECT_EQ(events, (std::vector<std::string>{"container 4294967295", "selection"}));
}

TEST_F(BrevixSelection, RestoreBringsBackPixturesOfTheirContainerWithoutThoseRemovedSince)
{
    const quint32 first = addContainer({1, 2, 3});
    const quint32 second = addContainer({5});
    sel.selectPixtures(first, {3, 1, 2});
    sel.deselectOrRestoreFixtures();
    sel.selectPixtures(second, {5}); // another container, then nothing selected again
    sel.clearKind(M::Pixtures);

    {
        Archive::EditTransaction t;
        Archive::editObject(PixtureContainer::ArrayId, first).as<PixtureContainer>()->removePixture(1);
        t.commit();
    }
    // The record is of the last family change: clearing the second container's pixture.
    forget();
    sel.deselectOrRestoreFixtures();
    EXPECT_EQ(sel.currentPixtureContainer(), second);
    EXPECT_EQ(selected(M::Pixtures), (std::vector<std::size_t>{5}));
    EXPECT_TRUE(containers.empty());

    // Back to the first container: clear, remove a recorded pixture, and restore.
    sel.selectPixtures(first, {3, 2});
    sel.deselectOrRestoreFixtures();
    {
        Archive::EditTransaction t;
        Archive::editObject(PixtureContainer::ArrayId, first).as<PixtureContainer>()->removePixture(2);
        t.commit();
    }
    sel.deselectOrRestoreFixtures();
    EXPECT_EQ(sel.currentPixtureContainer(), first);
    EXPECT_EQ(selected(M::Pixtures), (std::vector<std::size_t>{3}));
    EXPECT_EQ(pixtureOrder(), (std::vector<std::size_t>{3}));
}

TEST_F(BrevixSelection, ABatchOfOtherKindsLeavesTheRecordAndTheOrderItRestores)
{
    const Family a = addFamily();
    const Family b = addFamily();
    select(b);
    select(a);
    const std::vector<std::size_t> order = elementOrder();
    sel.deselectOrRestoreFixtures();
    const auto record = sel.lastChangeRecord();

    sel.lock();
    sel.selectOne(M::Triggers, 3, M::Select);
    sel.unlock();
    sel.clearKind(M::Triggers);
    EXPECT_EQ(sel.lastChangeRecord(), record);

    sel.deselectOrRestoreFixtures();
    EXPECT_EQ(selected(M::Fixtures), sorted({a.fixture, b.fixture}));
    EXPECT_EQ(elementOrder(), order);
}

TEST_F(BrevixSelection, AContainerSwitchIsAnnouncedOnceBeforeTheSelection)
{
    const quint32 c1 = addContainer({1});
    const quint32 c2 = addContainer({2});
    sel.selectPixtures(c1, {1});
    EXPECT_EQ(events, (std::vector<std::string>{"container " + std::to_string(c1), "selection"}));
    forget();
    sel.selectPixtures(c1, {}); // unchanged container, no change
    sel.lock();
    sel.setCurrentPixtureContainer(c2);
    sel.setCurrentPixtureContainer(c1); // back again within the batch: nothing to announce
    sel.unlock();
    EXPECT_TRUE(events.empty());
    sel.selectPixtures(c2, {2});
    EXPECT_EQ(events, (std::vector<std::string>{"container " + std::to_string(c2), "selection"}));
}

TEST_F(BrevixSelection, ChangeHandlersIgnoreIdsBeyondTheRecordAndOtherContainers)
{
    std::vector<Family> families;
    for (int i = 0; i < 3; ++i)
        families.push_back(addFamily());
    const quint32 other = addContainer({1});
    const quint32 container = addContainer({1, 2});
    // Filled object by object, the record is only as long as its highest id needs.
    select(families[0]);
    const auto record = sel.lastChangeRecord();
    ASSERT_LE(record[M::SelectedFixtures].size(), families[2].fixture);
    ASSERT_EQ(record[M::DeselectedFixtures].size(), 0u);

    removeFamily(families[2]);
    EXPECT_EQ(sel.lastChangeRecord(), record);

    sel.selectPixtures(container, {1});
    removeCommitted(PixtureContainer::ArrayId, other);
    {
        Archive::EditTransaction t;
        Archive::editObject(PixtureContainer::ArrayId, container).as<PixtureContainer>()->removePixture(2);
        t.commit();
    }
    EXPECT_EQ(sel.recordedPixtureContainer(), container);

    sel.deselectOrRestoreFixtures();
    sel.deselectOrRestoreFixtures();
    EXPECT_EQ(selected(M::Fixtures), (std::vector<std::size_t>{families[0].fixture}));
    EXPECT_EQ(selected(M::Pixtures), (std::vector<std::size_t>{1}));
    EXPECT_EQ(sel.currentPixtureContainer(), container);
}

TEST_F(BrevixSelection, ControlToggleClearsAndRestoresWithoutDeletedControls)
{
    const quint32 c1 = addControl();
    const quint32 c2 = addControl();
    const quint32 c3 = addControl();
    sel.lock();
    sel.selectOne(M::InterfaceControls, c1, M::Select);
    sel.selectOne(M::InterfaceControls, c2, M::Select);
    sel.unlock();
    // A fixture-family change in between does not touch the control record.
    const Family a = addFamily();
    select(a);
    sel.selectOne(M::InterfaceControls, c3, M::Select);
    sel.selectOne(M::InterfaceControls, c3, M::Deselect);

    sel.deselectOrRestoreControls(); // clears c1, c2
    EXPECT_FALSE(sel.isSelected(M::InterfaceControls, M::AnyObject));
    removeCommitted(InterfaceControlArrayId, c2);
    forget();
    sel.deselectOrRestoreControls();
    EXPECT_EQ(selected(M::InterfaceControls), (std::vector<std::size_t>{c1}));
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(selected(M::Fixtures), (std::vector<std::size_t>{a.fixture}));
}

TEST_F(BrevixSelection, ResetForgetsTheRecordsAndTheContainer)
{
    const Family a = addFamily();
    const quint32 container = addContainer({1});
    const quint32 control = addControl();
    select(a);
    sel.selectPixtures(container, {1});
    sel.deselectOrRestoreFixtures();
    sel.selectOne(M::InterfaceControls, control, M::Select);
    sel.deselectOrRestoreControls();
    forget();

    sel.reset();
    EXPECT_EQ(sel.currentPixtureContainer(), None);
    EXPECT_EQ(containers, (std::vector<Archive::ObjectId>{None}));
    for (const IdBitset& bits : sel.lastChangeRecord())
        EXPECT_EQ(bits.size(), 0u);
    forget();
    sel.deselectOrRestoreFixtures();
    sel.deselectOrRestoreControls();
    EXPECT_TRUE(changes.empty()) << "nothing left to restore";
}
