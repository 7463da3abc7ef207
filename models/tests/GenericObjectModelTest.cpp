// The generic object models on a real project database: special rows and their ids, rows in
// ascending id, one removal per run of deleted rows, one insertion per commit, one dataChanged
// per rename, both change forms, repeated activation, foreign classes and rowless ids.

#include "models/GenericObjectModel.h"
#include "models/PickerFilterModels.h"
#include "models/tests/ModelsTestSupport.h"

#include "model/Composition.h"
#include "model/Layout.h"
#include "output/Controller.h"
#include "programming/Trigger.h"

using namespace ModelsTest;

namespace {

constexpr quint32 CompositionArray = 36;
constexpr quint32 AdjustmentArray = 43;

Composition composition(qint32 number, const char* name = "")
{
    Composition c;
    c.setUserId(UserObjectId(number, QString::fromUtf8(name)));
    return c;
}

class GenericModels : public Project {
protected:
    void TearDown() override
    {
        ItemModels::deactivateGenericObjectModels();
        Project::TearDown();
    }
    GenericObjectModel<Composition>* compositions = GenericObjectModel<Composition>::get();
};

} // namespace

TEST_F(GenericModels, CompositionsListTheSpecialRowsThenTheObjectsByIdAndFollowCommits)
{
    // Ids 0..9 with names that would sort otherwise.
    for (quint32 id = 0; id < 10; ++id)
        put(CompositionArray, composition(qint32(id + 1), id % 2 ? "Alpha" : ""), id);
    QAbstractItemModelTester tester(compositions, QAbstractItemModelTester::FailureReportingMode::Fatal);
    follow(CompositionArray, [this](const Archive::ArrayChangeSignal& s) { compositions->onArrayChanged(s); });
    compositions->activateProject();

    ASSERT_EQ(compositions->rowCount(), 12);
    EXPECT_EQ(compositions->index(0, 0).data().toString(), QStringLiteral("None"));
    EXPECT_EQ(compositions->index(0, 0).data(Qt::UserRole + 1), QVariant::fromValue(uint(4294967295u)));
    EXPECT_EQ(compositions->index(1, 0).data().toString(), QStringLiteral("All Compositions"));
    EXPECT_EQ(compositions->index(1, 0).data(Qt::UserRole + 1).toUInt(), 4294967294u);
    // No number prefix for compositions.
    EXPECT_EQ(compositions->index(2, 0).data().toString(), QStringLiteral("Composition 1"));
    EXPECT_EQ(compositions->index(3, 0).data().toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(ids(*compositions), (std::vector<uint>{0xFFFFFFFFu, 0xFFFFFFFEu, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(compositions->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(compositions->roleNames().value(Qt::UserRole + 1), QByteArray("objectId"));

    // Rows 2, 3 and 7 (objects 0, 1 and 5): two runs, the second shifted by the first.
    Recorder record(compositions);
    erase(CompositionArray, {0, 1, 5});
    EXPECT_EQ(record.notices, (std::vector<Notice>{{"remove", 2, 3}, {"remove", 5, 5}}));

    // Two creations: one insertion at the end, in the record's order.
    record.clear();
    {
        Archive::EditTransaction t;
        for (quint32 id : {21u, 20u}) {
            Archive::ObjectPtr p(new Composition(composition(qint32(id))));
            Archive::ObjectId objectId = id;
            Archive::addObject(CompositionArray, objectId, p);
        }
        t.commit();
    }
    EXPECT_EQ(record.notices, (std::vector<Notice>{{"insert", 9, 10}}));
    EXPECT_EQ(ids(*compositions).back(), 21u);

    // A rename: one dataChanged of column 0 with no roles; the row keeps its place.
    record.clear();
    change<Composition>(CompositionArray, 4, [](Composition& c) { c.setUserId(UserObjectId(5, QStringLiteral("Stage"))); });
    ASSERT_EQ(record.notices, (std::vector<Notice>{{"changed", 4, 4}}));
    EXPECT_EQ(record.columns, std::vector<int>{0});
    EXPECT_TRUE(record.roleLists.front().isEmpty());
    EXPECT_EQ(compositions->index(4, 0).data().toString(), QStringLiteral("Stage"));

    // Closing empties with one reset; the next activation fills again.
    record.clear();
    compositions->deactivateProject();
    EXPECT_EQ(record.notices, (std::vector<Notice>{{"reset", 0, 0}}));
    EXPECT_EQ(compositions->rowCount(), 0);
}

TEST_F(GenericModels, ASecondActivationKeepsOneCopyOfEachRow)
{
    put(CompositionArray, composition(1), 0);
    put(Trigger::ArrayId, Trigger(), 0);
    compositions->activateProject();
    compositions->activateProject();
    EXPECT_EQ(ids(*compositions), (std::vector<uint>{0xFFFFFFFFu, 0xFFFFFFFEu, 0}));
    auto* triggers = GenericObjectModel<Trigger>::get();
    triggers->activateProject();
    triggers->activateProject();
    EXPECT_EQ(triggers->rowCount(), 1);
}

TEST_F(GenericModels, RowlessIdsForeignClassesAndRepeatedCreationsAreIgnored)
{
    put(CompositionArray, composition(1), 0);
    put(CompositionArray, composition(2), 1);
    compositions->activateProject();
    Recorder record(compositions);

    // A record naming an object the model left out: no notification.
    {
        ArchiveObjectModel::RowBits first(std::size_t(compositions->rowCount()));
        first.set(2);
        compositions->removeRows(first);
    }
    record.clear();
    change<Composition>(CompositionArray, 0, [](Composition& c) { c.setUserId(UserObjectId(9, QStringLiteral("x"))); });
    erase(CompositionArray, {0});
    EXPECT_TRUE(record.notices.empty());

    // Hand-made records: a creation of an id that has a row, and an object of another class.
    auto set = std::make_shared<Archive::ArrayChangeSet>();
    Archive::ArrayObjectChange again;
    again.objectId = 1;
    again.newSlot = Archive::getObject(CompositionArray, 1).slot();
    set->insert(again);
    Archive::ArrayObjectChange foreign;
    foreign.objectId = 7;
    foreign.newSlot = Archive::ObjectSlot(std::make_shared<Layout>(), 1, 1);
    set->insert(foreign);
    compositions->onArrayChanged(Archive::ArrayChangeSignal(m_db, CompositionArray, set));
    EXPECT_TRUE(record.notices.empty());
    EXPECT_EQ(ids(*compositions), (std::vector<uint>{0xFFFFFFFFu, 0xFFFFFFFEu, 1}));
    // The typed form drops the foreign entry as well.
    const auto typed = Archive::ArrayChange<Composition>::fromSignal(Archive::ArrayChangeSignal(m_db, CompositionArray, set));
    EXPECT_EQ(typed.created.size(), 1u);
    compositions->onArrayChanged(typed);
    EXPECT_TRUE(record.notices.empty());
}

TEST_F(GenericModels, TheTypedFormGivesTheSameNotifications)
{
    auto* adjustments = GenericObjectModel<Adjustment>::get();
    for (quint32 id = 0; id < 8; ++id) {
        Adjustment a;
        a.setUserId(UserObjectId(qint32(id + 1), QString()));
        put(AdjustmentArray, a, id);
    }
    QAbstractItemModelTester tester(adjustments, QAbstractItemModelTester::FailureReportingMode::Fatal);
    follow(AdjustmentArray, [adjustments](const Archive::ArrayChangeSignal& s) {
        adjustments->onArrayChanged(Archive::ArrayChange<Adjustment>::fromSignal(s));
    });
    adjustments->activateProject();
    ASSERT_EQ(adjustments->rowCount(), 8); // no special rows
    Recorder record(adjustments);
    {
        Archive::EditTransaction t;
        Archive::editObject(AdjustmentArray, 6).as<Adjustment>()->setUserId(UserObjectId(7, QStringLiteral("Left")));
        for (quint32 id : {1u, 2u, 4u})
            Archive::removeObject(AdjustmentArray, Archive::editObject(AdjustmentArray, id));
        Archive::ObjectPtr p(new Adjustment());
        Archive::ObjectId newId = 30;
        Archive::addObject(AdjustmentArray, newId, p);
        t.commit();
    }
    // Changes first, then removals by run, then one insertion.
    EXPECT_EQ(record.notices, (std::vector<Notice>{{"changed", 6, 6}, {"remove", 1, 2}, {"remove", 2, 2}, {"insert", 5, 5}}));
    EXPECT_EQ(ids(*adjustments), (std::vector<uint>{0, 3, 5, 6, 7, 30}));
    EXPECT_EQ(adjustments->index(3, 0).data().toString(), QStringLiteral("Left"));
}

TEST_F(GenericModels, TriggersCarryTheirNumberAndTheSpecialRowTextsHoldPerType)
{
    Trigger trigger;
    trigger.setUserObjectId(UserObjectId(12, QString()));
    put(Trigger::ArrayId, trigger, 3);
    ItemModels::activateGenericObjectModels();
    EXPECT_TRUE(GenericObjectModel<Trigger>::get()->index(0, 0).data().toString().startsWith(QStringLiteral("12: ")));
    EXPECT_EQ(texts(*GenericObjectModel<Timeline>::get()), QStringList{QStringLiteral("Any")});
    EXPECT_EQ(texts(*GenericObjectModel<IoMInstance>::get()), QStringList{QStringLiteral("Any")});
    EXPECT_EQ(texts(*GenericObjectModel<PixelMatrix>::get()), QStringList{QStringLiteral("None")});
    EXPECT_EQ(texts(*GenericObjectModel<EdmxPassThroughBus>::get()), QStringList{QStringLiteral("None")});
    EXPECT_EQ(texts(*GenericObjectModel<InterfaceConfiguration>::get()), QStringList{QStringLiteral("None")});
    EXPECT_EQ(GenericObjectModel<FontData>::get()->rowCount(), 0);
    EXPECT_EQ(GenericObjectModel<Adjustment>::get()->rowCount(), 0);
}

TEST_F(GenericModels, TheCompositionProxyFiltersByControllerAndType)
{
    Controller qmzPlus(5);
    qmzPlus.setUserNumber(1);
    const quint32 plusId = put(Controller::ArrayId, qmzPlus);
    Controller qmz(4);
    qmz.setUserNumber(2);
    const quint32 qmzId = put(Controller::ArrayId, qmz);
    auto on = [](quint32 controller, const char* name) {
        Composition c = composition(1, name);
        c.setControllerNumber(controller);
        return c;
    };
    const quint32 b = put(CompositionArray, on(plusId, "B"));
    const quint32 a = put(CompositionArray, on(plusId, "A"));
    put(CompositionArray, on(qmzId, "Other type"));
    put(CompositionArray, on(0xFFFFFFFFu, "No controller"));
    put(CompositionArray, on(33, "Missing controller"));
    edit([&] {
        UsageTracker::setControllerComposition(a, plusId, true);
    });
    compositions->activateProject();

    CompositionSortFilterModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.controllerType = 5;
    proxy.setSourceModel(compositions);
    proxy.setDynamicSortFilter(true);
    proxy.sort(0);
    proxy.setFilterFlag(CompositionSortFilterModel::ShowAll, true);
    // "All Compositions" sorts by its text among the names.
    EXPECT_EQ(texts(proxy), (QStringList{"A", "All Compositions", "B"}));

    proxy.controllerType = CompositionSortFilterModel::AnyType;
    proxy.setFilterFlag(CompositionSortFilterModel::ShowNone, true);
    EXPECT_EQ(texts(proxy), (QStringList{"None", "A", "All Compositions", "B", "Missing controller", "No controller", "Other type"}));
    proxy.setFilterFlag(3, false);
    EXPECT_EQ(proxy.rowCount(), 5);

    // Only what the usage index records for the controller.
    proxy.controllerId = qint32(plusId);
    proxy.setFilterFlag(0, true);
    EXPECT_EQ(texts(proxy), QStringList{"A"});
    (void)b;
}
