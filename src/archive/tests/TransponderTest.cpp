// Change signals through object and array transponders, and merging of change sets.

#include "ArchiveTestSupport.h"

#include "archive/Transponders.h"

#include <QtCore/QCoreApplication>

using namespace Archive;
using namespace ArchiveTest;

class Transponders : public DatabaseFixture {
protected:
    void SetUp() override
    {
        db = makeDatabase();
        for (ObjectId id = 0; id < 10; ++id)
            addRecord(db, 16, qint32(id), id);
    }
    void changeObjects(std::initializer_list<ObjectId> ids)
    {
        EditTransaction t(db);
        for (ObjectId id : ids)
            editObject(16, id, db).as<Record>()->value += 100;
        t.commit();
    }
    int db = -1;
};

TEST_F(Transponders, ObjectTransponderKeepsItsObjectAndArrayTransponderGetsTheSet)
{
    ObjectTransponder five(16, 5, db);
    ArrayTransponder array(16, db);
    std::vector<ObjectId> objectSignals;
    std::vector<std::vector<ObjectId>> arraySignals;
    QObject::connect(&five, &ObjectTransponder::objectChanged,
                     [&](const ObjectChangeSignal& s) { objectSignals.push_back(s.objectId); });
    array.callback = [&](const ArrayChangeSignal& s) {
        std::vector<ObjectId> ids;
        for (const ArrayObjectChange& c : *s.changes)
            ids.push_back(c.objectId);
        arraySignals.push_back(ids);
        EXPECT_EQ(s.databaseId, db);
        EXPECT_EQ(s.arrayId, 16u);
    };
    changeObjects({9, 3, 5});
    EXPECT_EQ(objectSignals, (std::vector<ObjectId>{5}));
    ASSERT_EQ(arraySignals.size(), 1u);
    EXPECT_EQ(arraySignals[0], (std::vector<ObjectId>{3, 5, 9}));

    // A commit that does not touch array 16 delivers nothing there.
    addRecord(db, 0, 1);
    EXPECT_EQ(arraySignals.size(), 1u);
}

TEST_F(Transponders, RemoveAndAddSignalsCarryNewAndOldReferences)
{
    ObjectTransponder five(16, 5, db);
    std::vector<ObjectChangeSignal> got;
    five.callback = [&](const ObjectChangeSignal& s) { got.push_back(s); };
    const ConstObjectPtr<> old = getObject(16, 5, db);
    {
        EditTransaction t(db);
        removeObject(16, old, db);
        t.commit();
    }
    addRecord(db, 16, 55, 5);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[0].newObject);
    EXPECT_EQ(got[0].oldObject.rawPointer(), old.rawPointer());
    EXPECT_EQ(got[0].newObject.sequenceNumber(), old.sequenceNumber() + 1);
    EXPECT_EQ(valueOf(got[1].newObject), 55);
    EXPECT_FALSE(got[1].oldObject);
}

TEST_F(Transponders, FollowTheDatabaseCurrentWhenMadeAndNeverFireForNoObject)
{
    ASSERT_EQ(currentDatabaseId(), db);
    ArrayTransponder array(16); // database 0: the current one, now
    ObjectTransponder none(16, INVALID_OBJECT);
    EXPECT_EQ(array.databaseId(), db);
    const int other = makeDatabase();
    setCurrentDatabase(other);
    int arrayCount = 0, noneCount = 0;
    array.callback = [&](const ArrayChangeSignal&) { ++arrayCount; };
    none.callback = [&](const ObjectChangeSignal&) { ++noneCount; };
    changeObjects({1, 2});
    addRecord(other, 16, 1);
    EXPECT_EQ(arrayCount, 1);
    EXPECT_EQ(noneCount, 0);
}

TEST_F(Transponders, CallbackRunsAfterDirectlyConnectedSlots)
{
    ObjectTransponder t(16, 2, db);
    std::vector<int> order;
    QObject::connect(&t, &ObjectTransponder::objectChanged, [&] { order.push_back(1); });
    t.callback = [&](const ObjectChangeSignal&) { order.push_back(2); };
    changeObjects({2});
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(Transponders, ConstructionFailsForMissingDatabaseOrArray)
{
    EXPECT_EQ(codeOf([] { ObjectTransponder t(16, 1, 99); }), 3);
    EXPECT_EQ(codeOf([&] { ArrayTransponder t(3, db); }), 8);
    setCurrentDatabase(-1);
    EXPECT_EQ(codeOf([] { ArrayTransponder t(16); }), 3);
}

TEST_F(Transponders, DestroyedTransponderGetsNothing)
{
    int count = 0;
    {
        ArrayTransponder t(16, db);
        t.callback = [&](const ArrayChangeSignal&) { ++count; };
        changeObjects({1});
    }
    changeObjects({1});
    EXPECT_EQ(count, 1);
}

TEST_F(Transponders, QueuedConnectionsCopyTheSignalToTheReceiversThread)
{
    ArrayTransponder t(16, db);
    QObject receiver;
    std::vector<ObjectId> ids;
    QObject::connect(&t, &ArrayTransponder::arrayChanged, &receiver,
                     [&](const ArrayChangeSignal& s) {
                         for (const ArrayObjectChange& c : *s.changes)
                             ids.push_back(c.objectId);
                     },
                     Qt::QueuedConnection);
    changeObjects({4, 7});
    EXPECT_TRUE(ids.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(ids, (std::vector<ObjectId>{4, 7}));
}

namespace {

ArrayObjectChange change(ObjectId id, qint32 newValue, qint32 oldValue)
{
    ArrayObjectChange c;
    c.objectId = id;
    if (newValue >= 0)
        c.newSlot = ObjectSlot(std::make_shared<Record>(newValue), 2, 0);
    if (oldValue >= 0)
        c.oldSlot = ObjectSlot(std::make_shared<Record>(oldValue), 1, 0);
    return c;
}

} // namespace

TEST(MergeArrayChanges, FoldsLaterCommitsIntoEarlierOnes)
{
    ArrayChangeSet earlier{change(4, 40, -1), change(6, 61, 60), change(8, -1, 80)};
    const ArrayChangeSet later{change(4, -1, 40), change(6, 62, 61), change(7, 70, -1), change(8, 81, -1)};
    mergeArrayChanges(earlier, later);
    std::vector<std::tuple<ObjectId, qint32, qint32>> got;
    for (const ArrayObjectChange& c : earlier)
        got.emplace_back(c.objectId, valueOf(PointerBase(c.newSlot)), valueOf(PointerBase(c.oldSlot)));
    EXPECT_EQ(got, (std::vector<std::tuple<ObjectId, qint32, qint32>>{
                       {6, 62, 60}, // from the earliest old state to the latest new one
                       {7, 70, -1},
                       {8, 81, 80}, // removed, then put back
                   }));

    ArrayChangeSet empty;
    mergeArrayChanges(empty, later);
    EXPECT_EQ(empty.size(), later.size());
}

TEST_F(Transponders, QtCastsAndATransponderOutlivingItsDatabase)
{
    auto object = std::make_unique<ObjectTransponder>(16, 1, db);
    auto array = std::make_unique<ArrayTransponder>(16, db);
    EXPECT_NE(object->qt_metacast("Archive::ObjectTransponder"), nullptr);
    EXPECT_EQ(object->qt_metacast("Transponder"), static_cast<Transponder*>(object.get()));
    EXPECT_EQ(array->qt_metacast("Transponder"), static_cast<Transponder*>(array.get()));
    // Owners destroy transponders first; one that is left behind leaves quietly.
    deleteDatabase(db);
    object.reset();
    array.reset();
}
