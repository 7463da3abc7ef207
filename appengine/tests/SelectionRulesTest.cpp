// The selection rules of the application's selection on a real project database: the fixture
// family (fixtures, elements, instances) kept consistent, groups, pixtures inside one container,
// the exclusion rules of the other kinds, and undo commands on the real undo stack keeping the
// selection in step with their edits.

#include "appengine/ArchiveCommand.h"
#include "appengine/BrevixSelectionManager.h"
#include "appengine/usage_tracker/UsageTracker.h"

#include "archive/ArchiveAccess.h"
#include "fixtures/PixtureContainer.h"
#include "model/Composition.h"
#include "model/Group.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "programming/Trigger.h"

#include <QtGui/QUndoStack>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using M = BrevixSelectionManager;
using Ids = std::vector<std::size_t>;

Ids setBits(const IdBitset& b)
{
    Ids out;
    for (auto i = b.find_first(); i != IdBitset::npos; i = b.find_next(i))
        out.push_back(i);
    return out;
}

IdBitset bitsOf(std::initializer_list<quint32> ids, std::size_t size = 60000)
{
    IdBitset b(size);
    for (quint32 id : ids)
        b.set(id);
    return b;
}

Ids sortedIds(std::vector<quint32> ids)
{
    std::sort(ids.begin(), ids.end());
    return {ids.begin(), ids.end()};
}

class SelectionRules : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        t.commit();
        QObject::connect(&sel, &SelectionManager::selectionChanged, [this](const IdChangeSet& d, const IdChangeSet& s) {
            changes.emplace_back(d, s);
            events.push_back("selection");
        });
        QObject::connect(&sel, &BrevixSelectionManager::pixtureContainerChanged,
                         [this](Archive::ObjectId id) { events.push_back("container " + std::to_string(id)); });
        m_model = addModel(ModelTest::barModel(3));
    }

    quint32 addInstance(quint32 fixture)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(new FixtureInstance());
        p.as<FixtureInstance>()->setFixtureId(fixture);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(FixtureInstance::ArrayId, id, p);
        UsageTracker::addFixtureInstance(*p.as<FixtureInstance>());
        t.commit();
        return id;
    }
    struct Family {
        quint32 fixture;
        std::vector<quint32> elements;
        std::vector<quint32> instances;
    };
    Family addFamily(int instanceCount = 1, quint32 model = Archive::INVALID_OBJECT)
    {
        Family f;
        f.fixture = addFixture(model == Archive::INVALID_OBJECT ? m_model : model);
        f.elements = fixture(f.fixture)->getElementIds();
        for (int i = 0; i < instanceCount; ++i)
            f.instances.push_back(addInstance(f.fixture));
        return f;
    }
    quint32 addGroup(const std::vector<FixOrGroupKey>& members)
    {
        Group g;
        for (FixOrGroupKey k : members)
            g.insertKey(k);
        return add(Group::ArrayId, g);
    }
    void setGroupMembers(quint32 id, const std::vector<FixOrGroupKey>& members)
    {
        Archive::EditTransaction t;
        Group* g = Archive::editObject(Group::ArrayId, id).as<Group>();
        for (FixOrGroupKey k : members)
            g->insertKey(k);
        t.commit();
    }
    quint32 addContainer(std::initializer_list<quint32> indexes)
    {
        // A container walks only pixtures with elements.
        const FixtureModel model = ModelTest::barModel(1);
        PixtureContainer c(PixtureContainer::MaxPixtures);
        for (quint32 i : indexes)
            c.addPixture(i, Pixture(), &model);
        return add(PixtureContainer::ArrayId, c);
    }

    Ids selected(quint32 kind) const { return setBits(sel.selection(kind)); }
    Ids elementOrder() const
    {
        const auto ids = sel.elementOrder().ids();
        return {ids.begin(), ids.end()};
    }
    Ids pixtureOrder() const
    {
        const auto ids = sel.pixtureOrder().ids();
        return {ids.begin(), ids.end()};
    }
    void forget()
    {
        changes.clear();
        events.clear();
    }

    M sel;
    std::vector<std::pair<IdChangeSet, IdChangeSet>> changes;
    std::vector<std::string> events;
    quint32 m_model = 0;
};

} // namespace

// --- Fixture family -------------------------------------------------------------------------

TEST_F(SelectionRules, FixtureWithReplaceSelectsElementsInIdOrderAndInstances)
{
    const Family other = addFamily();
    const Family f = addFamily(2);
    sel.selectFixture(other.fixture, M::Select);
    forget();

    sel.selectFixture(f.fixture, M::Select | M::ClearFirst);
    EXPECT_EQ(selected(M::Fixtures), Ids{f.fixture});
    EXPECT_EQ(selected(M::FixtureElements), sortedIds(f.elements));
    EXPECT_EQ(selected(M::FixtureInstances), sortedIds(f.instances));
    EXPECT_EQ(elementOrder(), sortedIds(f.elements));
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(SelectionRules, ElementsKeepTheirFixtureConsistent)
{
    const Family f = addFamily(2);
    sel.selectFixture(f.fixture, M::Select | M::ClearFirst);
    forget();

    // One element out: the fixture and all its instances go, in one change.
    sel.selectFixtureElement(f.elements[1], M::Deselect);
    EXPECT_TRUE(selected(M::Fixtures).empty());
    EXPECT_TRUE(selected(M::FixtureInstances).empty());
    EXPECT_EQ(elementOrder(), (Ids{f.elements[0], f.elements[2]}));
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_TRUE(sel.anyElementSelected(f.fixture));
    EXPECT_FALSE(sel.allElementsSelected(f.fixture));

    // The last missing element alone completes the fixture, without its instances.
    sel.selectFixtureElement(f.elements[1], M::Select);
    EXPECT_EQ(selected(M::Fixtures), Ids{f.fixture});
    EXPECT_TRUE(selected(M::FixtureInstances).empty());
    EXPECT_EQ(elementOrder(), (Ids{f.elements[0], f.elements[2], f.elements[1]}));

    // The same elements as a set complete the fixture with its instances.
    sel.clearKind(M::Fixtures);
    sel.selectFixtureElements(bitsOf({f.elements[0], f.elements[1], f.elements[2]}), M::Select);
    EXPECT_EQ(selected(M::Fixtures), Ids{f.fixture});
    EXPECT_EQ(selected(M::FixtureInstances), sortedIds(f.instances));

    // Replacing the elements with one of another fixture drops the first fixture (a candidate
    // because it was selected) and its instances.
    const Family g = addFamily();
    sel.selectFixtureElements(bitsOf({g.elements[0]}), M::Select | M::ClearFirst);
    EXPECT_TRUE(selected(M::Fixtures).empty());
    EXPECT_TRUE(selected(M::FixtureInstances).empty());
    EXPECT_EQ(selected(M::FixtureElements), Ids{g.elements[0]});

    // An empty set without ClearFirst: no batch at all.
    forget();
    sel.selectFixtureElements(IdBitset(60000), M::Select);
    sel.selectFixtures(IdBitset(60000), M::Deselect);
    EXPECT_TRUE(changes.empty());
}

TEST_F(SelectionRules, InstancesOfOneFixture)
{
    const Family f = addFamily(2);
    const Family g = addFamily(1);
    const quint32 i1 = f.instances[0], i2 = f.instances[1];

    sel.selectFixtureInstance(i1, M::Select);
    EXPECT_EQ(selected(M::Fixtures), Ids{f.fixture});
    EXPECT_EQ(selected(M::FixtureElements), sortedIds(f.elements));
    EXPECT_EQ(selected(M::FixtureInstances), Ids{i1}); // not the fixture's other instance
    EXPECT_FALSE(sel.otherInstanceSelected(i1));
    EXPECT_TRUE(sel.otherInstanceSelected(i2));

    sel.selectFixtureInstance(i2, M::Select);
    EXPECT_TRUE(sel.otherInstanceSelected(i1));
    sel.selectFixtureInstance(i1, M::Deselect);
    EXPECT_EQ(selected(M::Fixtures), Ids{f.fixture}); // I2 still holds it
    EXPECT_EQ(selected(M::FixtureElements), sortedIds(f.elements));
    sel.selectFixtureInstance(i2, M::Deselect);
    EXPECT_TRUE(selected(M::Fixtures).empty());
    EXPECT_TRUE(selected(M::FixtureElements).empty());
    EXPECT_TRUE(elementOrder().empty());

    // As a set: A keeps a selected instance, B loses its only one.
    sel.selectFixtureInstances(bitsOf({i1, i2, g.instances[0]}), M::Select);
    forget();
    sel.selectFixtureInstances(bitsOf({i1, g.instances[0]}), M::Deselect);
    EXPECT_EQ(selected(M::Fixtures), Ids{f.fixture});
    EXPECT_EQ(selected(M::FixtureElements), sortedIds(f.elements));
    EXPECT_EQ(selected(M::FixtureInstances), Ids{i2});
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(SelectionRules, MissingAndOutOfRangeIdsArePassedOver)
{
    const Family f = addFamily(1);
    sel.selectFixture(f.fixture, M::Select);
    forget();
    for (quint32 id : {4000u, 60000u, 0xFFFFFFFFu}) {
        sel.selectFixture(id, M::Select | M::ClearFirst);
        sel.selectFixtureElement(id, M::Select | M::ClearFirst);
        sel.selectFixtureInstance(id, M::Select | M::ClearFirst);
        sel.selectPixture(id, M::Select | M::ClearFirst);
        sel.selectPixtureContainer(id, M::Select);
        EXPECT_FALSE(sel.otherInstanceSelected(id));
        EXPECT_FALSE(sel.allElementsSelected(id));
        EXPECT_FALSE(sel.allGroupContentsSelected(id));
    }
    EXPECT_TRUE(changes.empty());
    // Missing ids inside a set are dropped; the existing ones are applied.
    IdBitset mixed = bitsOf({4000, f.elements[0]});
    sel.selectFixtureElements(mixed, M::Deselect);
    EXPECT_TRUE(selected(M::Fixtures).empty());
    EXPECT_FALSE(sel.isSelected(M::FixtureElements, 4000));
    // A set longer than the kind's capacity: the bits beyond it are ignored.
    IdBitset wide(70000);
    wide.set(65000);
    wide.set(f.fixture);
    sel.selectFixtures(wide, M::Select | M::ClearFirst);
    EXPECT_EQ(selected(M::Fixtures), Ids{f.fixture});
}

TEST_F(SelectionRules, DaliStateOfTheSelectedFixtures)
{
    FixtureModel daliModel = ModelTest::barModel(1);
    daliModel.spec.modelClass = FixModelClassDali;
    const quint32 dali = addModel(daliModel);
    const Family d = addFamily(0, dali);
    const Family led = addFamily(0);

    EXPECT_EQ(sel.selectedFixturesDaliState().state, 0);
    sel.selectFixture(d.fixture, M::Select);
    EXPECT_EQ(sel.selectedFixturesDaliState().state, 2);
    EXPECT_TRUE(sel.selectedFixturesDaliState().isDali);
    sel.selectFixture(led.fixture, M::Select);
    EXPECT_EQ(sel.selectedFixturesDaliState().state, 1);
    sel.selectFixture(led.fixture, M::Select | M::ClearFirst);
    EXPECT_EQ(sel.selectedFixturesDaliState().state, 2);
    EXPECT_FALSE(sel.selectedFixturesDaliState().isDali);
}

TEST_F(SelectionRules, GroupContents)
{
    const Family a = addFamily(0);
    const Family b = addFamily(0);
    const quint32 empty = addGroup({});
    const quint32 inner = addGroup({FixOrGroupKey::fixture(quint16(b.fixture)), FixOrGroupKey::element(quint16(a.elements[0]))});
    const quint32 outer = addGroup({FixOrGroupKey::fixture(quint16(a.fixture)), FixOrGroupKey::group(quint16(inner)),
                                    FixOrGroupKey::group(quint16(3999))}); // a missing nested group
    // A cycle: inner names outer again.
    setGroupMembers(inner, {FixOrGroupKey::group(quint16(outer))});

    EXPECT_TRUE(sel.allGroupContentsSelected(empty));
    EXPECT_FALSE(sel.allGroupContentsSelected(0xFFFFFFFFu));
    sel.selectFixture(a.fixture, M::Select);
    EXPECT_FALSE(sel.allGroupContentsSelected(outer)); // b, in the nested group, is not selected
    sel.selectFixture(b.fixture, M::Select);
    EXPECT_TRUE(sel.allGroupContentsSelected(outer));
    EXPECT_TRUE(sel.allGroupContentsSelected(inner));
    sel.selectFixtureElement(a.elements[0], M::Deselect);
    EXPECT_FALSE(sel.allGroupContentsSelected(inner)); // an element member
}

// --- Pixtures -------------------------------------------------------------------------------

TEST_F(SelectionRules, PixturesStayInsideOneContainer)
{
    const quint32 first = addContainer({1, 4, 9});
    const quint32 second = addContainer({2, 3});
    sel.selectPixtureContainer(first, M::Select);
    EXPECT_EQ(selected(M::Pixtures), (Ids{1, 4, 9}));
    EXPECT_EQ(pixtureOrder(), (Ids{1, 4, 9}));
    forget();

    const quint32 keyOfSecond = 3u << 8 | second;
    sel.selectPixture(keyOfSecond, M::Deselect);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(sel.currentPixtureContainer(), first);

    sel.selectPixture(keyOfSecond, M::Select);
    EXPECT_EQ(events, (std::vector<std::string>{"container " + std::to_string(second), "selection"}));
    EXPECT_EQ(selected(M::Pixtures), Ids{3});
    EXPECT_EQ(pixtureOrder(), Ids{3});

    // No index, flags 5: the container switches and the pixtures are cleared.
    forget();
    sel.selectPixture(0xFFFFFFu << 8 | first, M::Select | M::ClearFirst);
    EXPECT_EQ(sel.currentPixtureContainer(), first);
    EXPECT_TRUE(selected(M::Pixtures).empty());
    EXPECT_TRUE(pixtureOrder().empty());
    EXPECT_EQ(events.size(), 2u);

    // A set with keep-order leaves the order alone; deselecting everything empties it.
    sel.selectPixtures(first, bitsOf({9, 1}, 512000), M::Select);
    EXPECT_EQ(pixtureOrder(), (Ids{1, 9}));
    sel.selectPixtures(first, bitsOf({4}, 512000), M::Select, true);
    EXPECT_EQ(pixtureOrder(), (Ids{1, 9}));
    sel.selectPixtures(first, bitsOf({1, 4, 9}, 512000), M::Deselect);
    EXPECT_TRUE(pixtureOrder().empty());
    // An index past the capacity is ignored, also by the order.
    sel.selectPixture(600000u << 8 | first, M::Select);
    EXPECT_TRUE(pixtureOrder().empty());
}

// --- Other kinds ----------------------------------------------------------------------------

namespace {

class KindRules : public SelectionRules {
protected:
    quint32 addTrigger(int conditions, std::vector<quint32>& conditionIds)
    {
        const quint32 trigger = add(Trigger::ArrayId, Trigger());
        for (int i = 0; i < conditions; ++i) {
            TriggerCondition c;
            c.setTriggerId(trigger);
            conditionIds.push_back(add(TriggerCondition::ArrayId, c));
        }
        Archive::EditTransaction t;
        Trigger* tr = Archive::editObject(Trigger::ArrayId, trigger).as<Trigger>();
        for (quint32 c : conditionIds)
            tr->insertConditionId(c, -1);
        t.commit();
        return trigger;
    }
};

} // namespace

TEST_F(KindRules, TriggersConditionsAndActionsExcludeEachOther)
{
    std::vector<quint32> c1, c2;
    const quint32 t1 = addTrigger(2, c1);
    const quint32 t2 = addTrigger(1, c2);

    sel.selectAllConditionsOfTrigger(t1);
    EXPECT_EQ(selected(M::TriggerConditions), sortedIds(c1));
    sel.selectTrigger(t2, M::Select);
    EXPECT_EQ(selected(M::Triggers), Ids{t2});
    EXPECT_TRUE(selected(M::TriggerConditions).empty());

    // Deselecting the last selected condition of t1 moves the selection up to t1, in addition.
    sel.selectTriggerConditions(bitsOf({c1[0], c1[1]}, 4096), M::Select);
    EXPECT_TRUE(selected(M::Triggers).empty());
    sel.selectTrigger(t2, M::Deselect); // no Select: conditions stay
    sel.selectOne(M::Triggers, t2, M::Select);
    sel.selectTriggerCondition(c1[0], M::Deselect);
    EXPECT_EQ(selected(M::Triggers), Ids{t2});
    forget();
    sel.selectTriggerCondition(c1[1], M::Deselect);
    EXPECT_EQ(selected(M::Triggers), (Ids{std::min(t1, t2), std::max(t1, t2)}));
    EXPECT_EQ(changes.size(), 1u);

    // Conditions of two triggers: no common owner, no trigger selected.
    sel.clear(M::AllArrays);
    sel.selectTriggerConditions(bitsOf({c1[0], c2[0]}, 4096), M::Select);
    sel.selectTriggerConditions(bitsOf({c1[0], c2[0]}, 4096), M::Deselect);
    EXPECT_TRUE(selected(M::Triggers).empty());
}

TEST_F(KindRules, ContentTargetInstancesAndAdjustments)
{
    const quint32 a = 3, b = 5;
    sel.selectComposition(a);
    sel.selectContentTargetInstance(a << 8 | 0x11, M::Select);
    EXPECT_EQ(selected(M::ContentTargetInstances), Ids{a << 8 | 0x11});

    // An instance of B while A is selected: instances and compositions cleared, then B's.
    forget();
    sel.selectContentTargetInstance(b << 8 | 0x21, M::Select);
    EXPECT_EQ(selected(M::Compositions), Ids{b});
    EXPECT_EQ(selected(M::ContentTargetInstances), Ids{b << 8 | 0x21});
    EXPECT_EQ(changes.size(), 1u);

    // Deselecting an instance of an unselected composition: nothing, not even a change.
    forget();
    sel.selectContentTargetInstance(a << 8 | 0x11, M::Deselect);
    EXPECT_TRUE(changes.empty());

    // selectComposition of the selected one keeps the instances.
    sel.selectComposition(b);
    EXPECT_FALSE(selected(M::ContentTargetInstances).empty());

    // Adjustments by controller: compositions 5 belongs to controller 2.
    {
        Archive::EditTransaction t;
        UsageTracker::setControllerComposition(b, 2, true);
        t.commit();
    }
    Adjustment onTwo, onSeven;
    onTwo.setControllerNumber(2);
    onSeven.setControllerNumber(7);
    const quint32 adj2 = add(M::Adjustments, onTwo);
    const quint32 adj2b = add(M::Adjustments, onTwo);
    const quint32 adj7 = add(M::Adjustments, onSeven);
    sel.selectAdjustment(adj2, M::Select);
    EXPECT_TRUE(selected(M::ContentTargetInstances).empty()); // adjustments drop the instances
    sel.selectAdjustment(adj2b, M::Select);
    EXPECT_EQ(selected(M::Adjustments), sortedIds({adj2, adj2b}));
    sel.selectAdjustment(adj7, M::Select); // composition 5 is not controller 7's
    EXPECT_EQ(selected(M::Adjustments), Ids{adj7});
    sel.selectAdjustment(99, M::Select); // missing: no controller, replaces
    EXPECT_EQ(selected(M::Adjustments), Ids{99});
    sel.selectAdjustment(100, M::Select); // past the kind's capacity: ignored
    EXPECT_EQ(selected(M::Adjustments), Ids{99});
}

TEST_F(KindRules, DeviceAndInterfaceFamilies)
{
    sel.selectRemoteDevice(4, M::Select);
    sel.selectKinetPowerSupply(9, M::Select);
    forget();
    sel.selectControllers(IdBitset(40), M::Select);
    EXPECT_EQ(selected(M::RemoteDevices), Ids{4});
    EXPECT_TRUE(changes.empty());
    sel.selectController(1, M::Select);
    EXPECT_TRUE(selected(M::RemoteDevices).empty());
    EXPECT_TRUE(selected(M::KinetPowerSupplies).empty());
    sel.selectThirdPartyDevice(2, M::Select);
    EXPECT_TRUE(selected(M::Controllers).empty());

    sel.selectInterfaceControl(12, M::Select);
    sel.selectInterfacePages(IdBitset(10240), M::Select);
    EXPECT_TRUE(selected(M::InterfaceControls).empty());
}

// --- Undo commands --------------------------------------------------------------------------

namespace {

// A create command in the pattern every create-like command follows: deselect what it created
// before an undo removes it, select it after its first redo only.
class CreateTimelineLike : public ArchiveCommand {
public:
    CreateTimelineLike(M& sel, quint32 id) : ArchiveCommand(QStringLiteral("Create")), m_sel(sel), m_id(id) {}

protected:
    void doArchiveEdit() override
    {
        Archive::ObjectPtr p(new Trigger());
        Archive::ObjectId id = m_id;
        Archive::addObject(Trigger::ArrayId, id, p);
    }
    void undoArchiveEdit() override
    {
        Archive::removeObject(Trigger::ArrayId, Archive::getObjectInContext(Trigger::ArrayId, m_id));
    }
    void aboutToCreateContext() override
    {
        if (lastRun() == RanRedo)
            m_sel.selectTrigger(m_id, M::Deselect);
    }
    void contextCommitted() override
    {
        if (lastRun() == NeverRun)
            m_sel.selectTrigger(m_id, M::Select | M::ClearFirst);
    }

private:
    M& m_sel;
    quint32 m_id;
};

} // namespace

TEST_F(KindRules, CreateCommandSelectsOnItsFirstRedoOnly)
{
    QUndoStack stack;
    stack.push(new CreateTimelineLike(sel, 7));
    EXPECT_EQ(selected(M::Triggers), Ids{7});
    stack.undo();
    EXPECT_TRUE(selected(M::Triggers).empty());
    stack.redo();
    EXPECT_TRUE(selected(M::Triggers).empty());
    EXPECT_TRUE(Archive::getObject(Trigger::ArrayId, 7));
}

TEST_F(KindRules, DeletingControllersIsOneChange)
{
    sel.selectController(1, M::Select);
    sel.selectKinetPowerSupply(3, M::Select);
    sel.selectUniverse(8, M::Select);
    sel.selectComposition(2);
    const quint32 container = addContainer({1});
    sel.selectPixtureContainer(container, M::Select);
    forget();

    // What a controller deletion deselects before its edit, in one batch.
    sel.lock();
    sel.selectControllers(bitsOf({1}, 40), M::Deselect);
    sel.selectKinetPowerSupplies(bitsOf({3}, 10500), M::Deselect);
    sel.selectUniverses(bitsOf({8}, 10500), M::Deselect);
    sel.deselectCompositions(bitsOf({2}, 100));
    sel.clearKind(M::Pixtures);
    sel.unlock();
    ASSERT_EQ(changes.size(), 1u);
    const IdChangeSet& deselected = changes[0].first;
    for (quint32 kind : {M::Controllers, M::KinetPowerSupplies, M::Universes, M::Compositions, M::Pixtures})
        EXPECT_TRUE(deselected.contains(kind)) << kind;
}
