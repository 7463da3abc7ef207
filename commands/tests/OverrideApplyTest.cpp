// Override databases downloaded from a controller and taken into the project: the RDM UIDs of
// fixtures that still exist (and were not replaced since) are added as one undo step; UIDs some
// fixture already holds, stale entries and databases without overrides change nothing.

#include "commands/ApplyRdmUidOverridesCommand.h"
#include "commands/OrchelinOverrideDatabaseStorage.h"

#include "archive/project/ProjectFileHeader.h"
#include "appengine/usage_tracker/tests/UsageTestSupport.h"
#include "nimbet_core/io/FileArchive.h"
#include "output/FixtureOverrides.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>

#include <climits>

namespace {

class OverrideApply : public UsageTest::UsageDatabase {
protected:
    void SetUp() override
    {
        UsageDatabase::SetUp();
        UndoController::instance().clear();
    }
    void TearDown() override
    {
        UndoController::instance().clear();
        UsageDatabase::TearDown();
    }

    quint32 fixtureWith(std::initializer_list<quint64> uids = {})
    {
        Fixture f;
        for (quint64 uid : uids)
            f.addRdmUid(uid);
        const quint32 id = add(Fixture::ArrayId, f);
        edit([&] {
            for (quint64 uid : uids)
                UsageTracker::setRdmUidFixture(uid, id);
        });
        return id;
    }
    static quint32 sequenceOf(quint32 fixtureId) { return Archive::getObject(Fixture::ArrayId, fixtureId).sequenceNumber(); }
    static std::vector<quint64> uidsOf(quint32 fixtureId)
    {
        return Archive::ConstObjectPtr<Fixture>(Archive::getObject(Fixture::ArrayId, fixtureId))->getRdmUids();
    }

    // The downloaded form: a saved database holding the overrides (none: no object), packed as a
    // gzip tar, written into the storage's download file.
    void download(OverrideDatabaseStorage& storage, const FixtureOverrides* overrides)
    {
        QTemporaryDir dir;
        const int project = Archive::currentDatabaseId();
        const int db = Archive::createDatabase(makeBrevixDatabaseConfig(INT_MAX, INT_MAX), Archive::projectArrayTable(), -1);
        Archive::DatabaseLoadRequest r;
        r.path = dir.filePath(QStringLiteral("made.molt"));
        r.expectedVersion = CurrentStreamVersion;
        r.openExisting = false;
        Archive::loadDatabase(r, db);
        if (overrides) {
            Archive::EditTransaction t(db);
            Archive::ObjectId id = 0;
            Archive::ObjectPtr object(overrides->clone());
            Archive::addObject(0, id, object, db);
            t.commit();
        }
        const QString saved = dir.filePath(QStringLiteral("archive.molt"));
        Archive::saveDatabaseAs(saved, CurrentStreamVersion, 1, 2, nullptr, db);
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(project);

        FileArchive archive;
        ASSERT_TRUE(archive.open(FileArchive::Write, storage.device().data(), FileArchive::TarGzip));
        ASSERT_TRUE(archive.addPath(saved, QStringLiteral("archive.molt")));
        ASSERT_TRUE(archive.close());
        storage.device()->waitForBytesWritten(-1);
        static_cast<QFile*>(storage.device().data())->flush();
    }

    QUndoStack& stack = UndoController::instance().stack();
};

TEST_F(OverrideApply, NewUidsOfCurrentFixturesAreAddedAsOneUndoStep)
{
    const quint64 held = 0x1234'0000'0001ull;
    const quint32 a = fixtureWith();
    const quint32 b = fixtureWith({held});
    const quint32 stale = fixtureWith();
    const quint32 unstamped = fixtureWith();

    FixtureOverrides overrides;
    overrides.setEntry(a, {{0x7FF0'0000'0009ull, held, 0x7FF0'0000'0002ull, 0x7FF0'0000'0009ull}, qint32(sequenceOf(a))});
    overrides.setEntry(b, {{held}, qint32(sequenceOf(b))});
    // The id was re-used since the controller recorded it: the top 8 bits differ.
    overrides.setEntry(stale, {{0x7FF0'0000'0003ull}, qint32(sequenceOf(stale) + 0x0100'0000u)});
    overrides.setEntry(unstamped, {{0x7FF0'0000'0004ull}, -1});
    overrides.setEntry(9999, {{0x7FF0'0000'0005ull}, 1}); // no such fixture
    // Only the low 24 bits differ: still the same fixture.
    const quint32 c = fixtureWith();
    overrides.setEntry(c, {{0x7FF0'0000'0006ull}, qint32(sequenceOf(c) + 5)});
    // An entry recorded through the model's own setter applies too.
    const quint32 d = fixtureWith();
    ASSERT_TRUE(overrides.set(d, {0x7FF0'0000'0007ull}));

    ApplyRdmUidOverridesCommand probe(&overrides);
    EXPECT_EQ(probe.text(), QStringLiteral("Apply RDM UID Overrides"));
    EXPECT_EQ(probe.additions().size(), 3u);

    {
        OrchelinOverrideDatabaseStorage storage;
        ASSERT_TRUE(storage.isValid());
        download(storage, &overrides);
        ASSERT_TRUE(storage.processDownload());
    }
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(uidsOf(a), (std::vector<quint64>{0x7FF0'0000'0002ull, 0x7FF0'0000'0009ull})) << "sorted, once each";
    EXPECT_EQ(uidsOf(b), (std::vector<quint64>{held}));
    EXPECT_TRUE(uidsOf(stale).empty());
    EXPECT_TRUE(uidsOf(unstamped).empty());
    EXPECT_EQ(uidsOf(c), (std::vector<quint64>{0x7FF0'0000'0006ull}));
    EXPECT_EQ(uidsOf(d), (std::vector<quint64>{0x7FF0'0000'0007ull}));
    EXPECT_EQ(UsageTracker::fixtureWithRdmUid(0x7FF0'0000'0009ull), qint32(a));
    EXPECT_EQ(UsageTracker::fixtureWithRdmUid(held), qint32(b));

    stack.undo();
    EXPECT_TRUE(uidsOf(a).empty());
    EXPECT_TRUE(uidsOf(c).empty());
    EXPECT_EQ(UsageTracker::fixtureWithRdmUid(0x7FF0'0000'0009ull), -1);
    EXPECT_EQ(UsageTracker::fixtureWithRdmUid(held), qint32(b));
    stack.redo();
    EXPECT_EQ(uidsOf(a).size(), 2u);
    EXPECT_EQ(UsageTracker::fixtureWithRdmUid(0x7FF0'0000'0002ull), qint32(a));
}

TEST_F(OverrideApply, NothingNewOrNothingRecorded)
{
    const quint64 held = 0x1234'0000'0001ull;
    const quint32 a = fixtureWith({held});
    FixtureOverrides known;
    known.setEntry(a, {{held}, qint32(sequenceOf(a))});
    {
        OrchelinOverrideDatabaseStorage storage;
        download(storage, &known);
        EXPECT_FALSE(storage.processDownload()) << "only UIDs the project knows: the edit is refused";
    }
    EXPECT_EQ(stack.count(), 0);
    {
        OrchelinOverrideDatabaseStorage storage;
        download(storage, nullptr);
        EXPECT_TRUE(storage.processDownload()) << "no overrides recorded: nothing to apply";
    }
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(uidsOf(a), (std::vector<quint64>{held}));
    EXPECT_FALSE(ApplyRdmUidOverridesCommand(nullptr).prepare());
}

} // namespace
