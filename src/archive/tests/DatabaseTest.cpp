// The database registry, set-up from an array table, identity, reset and the array tables.

#include "ArchiveTestSupport.h"

#include "archive/ArrayTable.h"

using namespace Archive;
using namespace ArchiveTest;

class DatabaseRegistry : public DatabaseFixture {};

TEST_F(DatabaseRegistry, ChoosesTheLowestFreeIdAndMakesTheFirstCurrent)
{
    EXPECT_EQ(currentDatabaseId(), -1);
    EXPECT_EQ(makeDatabase(1), 1);
    EXPECT_EQ(currentDatabaseId(), 1);
    EXPECT_EQ(makeDatabase(3), 3);
    EXPECT_EQ(currentDatabaseId(), 1);
    EXPECT_EQ(makeDatabase(-1), 2);
    EXPECT_EQ(makeDatabase(-1), 4);
    EXPECT_EQ(codeOf([&] { makeDatabase(3); }), 2);
}

TEST_F(DatabaseRegistry, UnknownIdsAreCode3WithThatId)
{
    try {
        database(0);
        FAIL() << "no current database";
    } catch (const archive_exception& e) {
        EXPECT_EQ(e.code(), 3);
        EXPECT_EQ(e.databaseId(), -1);
    }
    EXPECT_EQ(codeOf([] { setCurrentDatabase(0); }), 3);
    EXPECT_NO_THROW(setCurrentDatabase(-1));
    EXPECT_EQ(codeOf([] { deleteDatabase(7); }), 3);
    EXPECT_EQ(codeOf([] { databaseUuid(7); }), 3);
    EXPECT_FALSE(databaseExists(7));
    EXPECT_EQ(findArray(0, 7), nullptr);
}

TEST_F(DatabaseRegistry, DeletingTheCurrentDatabaseClearsTheCurrentId)
{
    const int a = makeDatabase();
    const int b = makeDatabase();
    deleteDatabase(b);
    EXPECT_EQ(currentDatabaseId(), a);
    EXPECT_EQ(findArray(0, b), nullptr);
    deleteDatabase(0);
    EXPECT_EQ(currentDatabaseId(), -1);
    EXPECT_FALSE(databaseExists(a));
}

TEST_F(DatabaseRegistry, TableSetsUpArraysInTableOrderAndARepeatReplaces)
{
    std::vector<ArrayDefinition> table = {
        {4, STORAGE_BINARY, QStringLiteral("four"), 10},
        {1, STORAGE_BINARY | 100, QStringLiteral("one"), 20},
        {4, STORAGE_TEXT, QStringLiteral("four again"), 30},
        {-1, 0, QString(), 0},
    };
    const int db = makeDatabase(-1, table);
    EXPECT_EQ(database(db).arrayOrder(), (std::vector<ArrayId>{4, 1, 4}));
    EXPECT_EQ(arrayName(4, db), QStringLiteral("four again"));
    EXPECT_EQ(objectCapacity(4, db), 30u);
    EXPECT_EQ(findArray(4, db)->storageWord(), STORAGE_TEXT);
    EXPECT_EQ(findArray(1, db)->chunkSize(), 100u);
    EXPECT_EQ(findArray(2, db), nullptr);
    EXPECT_EQ(codeOf([&] { getObject(2, 0, db); }), 8);
}

TEST_F(DatabaseRegistry, SecondAutosaveIntervalIsAtLeastFourQuietIntervals)
{
    struct Case {
        qint32 quiet, second, stored;
    };
    const Case cases[] = {
        {5000, 60000, 60000},
        {20000, 60000, 80000},
        {INT_MAX, INT_MAX, INT_MAX},
        // Large intervals are worked out in 64 bits: no overflow to a negative product.
        {600000000, 60000, INT_MAX},
        {INT_MAX, 60000, INT_MAX},
    };
    for (const Case& c : cases) {
        DatabaseConfig config = testConfig();
        config.autoSaveInterval = c.quiet;
        config.secondAutoSaveInterval = c.second;
        const int db = makeDatabase(-1, smallTable(), config);
        EXPECT_EQ(database(db).secondAutoSaveInterval(), c.stored) << c.quiet << " " << c.second;
        deleteDatabase(db);
    }
}

TEST_F(DatabaseRegistry, SetUuidMarksModifiedAndResetClearsContent)
{
    const int db = makeDatabase();
    addRecord(db, 16, 1);
    const QUuid id = QUuid::createUuid();
    setDatabaseUuid(id, db);
    EXPECT_EQ(databaseUuid(db), id);
    EXPECT_TRUE(database(db).isModified());
    resetDatabase(db);
    EXPECT_TRUE(databaseUuid(db).isNull());
    EXPECT_FALSE(database(db).isModified());
    EXPECT_EQ(objectCount(16, db), 0u);
    EXPECT_EQ(arraySlotCount(16, db), 0u);
    EXPECT_EQ(addRecord(db, 16, 2), 0u); // the allocator starts again
}

TEST(ArrayTable, ProjectTableHoldsEveryArray)
{
    const ArrayDefinition* t = projectArrayTable();
    std::map<qint32, const ArrayDefinition*> byId;
    int count = 0;
    for (; t->arrayId != -1; ++t, ++count)
        byId[t->arrayId] = t;
    EXPECT_EQ(count, 99);
    EXPECT_EQ(projectArrayTable()[0].folderName, QStringLiteral("misc"));
    EXPECT_EQ(projectArrayTable()[2].arrayId, 34);
    EXPECT_EQ(byId.at(26)->capacity, 163840);
    EXPECT_EQ(byId.at(49)->capacity, 0);
    EXPECT_EQ(byId.at(15)->storageWord, 0xBFFFFFFFu);
    EXPECT_EQ(byId.at(37)->storageWord, 0xBFFFFFFFu);
    EXPECT_EQ(byId.at(139)->folderName, QStringLiteral("cuelist39"));
    EXPECT_EQ(byId.at(139)->storageWord, 0xBFFFFFFFu);
    EXPECT_EQ(byId.at(2)->storageWord, 0x80000000u);
    for (qint32 missing : {56, 60, 99})
        EXPECT_EQ(byId.count(missing), 0u) << missing;
    for (const auto& [id, def] : byId)
        EXPECT_NE(def->capacity, 1) << id;

    const ArrayDefinition* o = overrideArrayTable();
    EXPECT_EQ(o[0].arrayId, 52);
    EXPECT_EQ(o[1].arrayId, 0);
    EXPECT_EQ(o[1].capacity, 1);
    EXPECT_EQ(o[2].arrayId, -1);
}

class ProjectDatabase : public DatabaseFixture {};

TEST_F(ProjectDatabase, CapacitiesAsTheTableGivesThem)
{
    std::vector<ArrayDefinition> table;
    for (const ArrayDefinition* t = projectArrayTable(); ; ++t) {
        table.push_back(*t);
        if (t->arrayId == -1)
            break;
    }
    const int db = makeDatabase(-1, table);
    EXPECT_EQ(objectCapacity(49, db), 0u);
    EXPECT_EQ(objectCapacity(26, db), 163840u);
    // The fixture sampler takes objects though its capacity reads 0.
    EXPECT_EQ(addRecord(db, 49, 1), 0u);
    EXPECT_EQ(objectCount(49, db), 1u);
    // Interface controls: id 163839 is the last one.
    EXPECT_EQ(addRecord(db, 26, 1, 163839), 163839u);
    EXPECT_EQ(codeOf([&] { addRecord(db, 26, 1, 163840); }), 16);
}
