// Loading and saving databases in real files: the folder form with whole-array and chunk files,
// the single-file form, copies, version handling, refusal of bad files, and autosave driven by a
// manual clock through a real event loop.

#include "ArchiveTestSupport.h"

#include "archive/BinaryStream.h"
#include "nimbet_core/Logging.h"
#include "nimbet_core/ProgressHandler.h"
#include "testsupport/TempDir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDataStream>
#include <QtCore/QDirIterator>
#include <QtCore/QTimerEvent>

#include <thread>

using namespace Archive;
using namespace ArchiveTest;

namespace {

// Arrays: 0 "misc" one file, 16 "trigger" one file, 15 never stored, 2 "fixture" in chunks of
// 100, 52 "schedule" one file.
std::vector<ArrayDefinition> fileTable()
{
    return {
        {0, STORAGE_BINARY, QStringLiteral("misc"), 25},
        {16, STORAGE_BINARY, QStringLiteral("trigger"), 1024},
        {15, STORAGE_BINARY | CHUNK_NEVER_STORED, QStringLiteral("cuelist"), 1000},
        {2, STORAGE_BINARY | 100, QStringLiteral("fixture"), 1000},
        {52, STORAGE_BINARY, QStringLiteral("schedule"), 1000},
        {-1, 0, QString(), 0},
    };
}

// Every file under a folder, relative, with a digest of its content.
std::map<QString, QByteArray> snapshotFiles(const QString& root)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files[QDir(root).relativeFilePath(path)] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
    }
    return files;
}

std::set<QString> changedFiles(const std::map<QString, QByteArray>& before, const std::map<QString, QByteArray>& after)
{
    std::set<QString> changed;
    for (const auto& [name, digest] : after) {
        auto it = before.find(name);
        if (it == before.end() || it->second != digest)
            changed.insert(name);
    }
    for (const auto& [name, digest] : before)
        if (!after.count(name))
            changed.insert(name + QStringLiteral(" (gone)"));
    return changed;
}

// Timers on a manual clock: due timers fire as real timer events when the clock is advanced.
class ManualTimers : public AutoSaveTimerSource {
public:
    int startTimer(QObject* receiver, int intervalMs) override
    {
        const int id = ++m_lastId;
        m_timers[id] = Timer{receiver, intervalMs, m_now + intervalMs};
        return id;
    }
    void killTimer(QObject*, int timerId) override { m_timers.erase(timerId); }
    void advanceTo(qint64 t)
    {
        while (true) {
            auto due = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
                if (it->second.due <= t && (due == m_timers.end() || it->second.due < due->second.due))
                    due = it;
            if (due == m_timers.end())
                break;
            m_now = due->second.due;
            due->second.due += due->second.interval; // Qt timers repeat until killed
            QTimerEvent event(due->first);
            QCoreApplication::sendEvent(due->second.receiver, &event);
        }
        m_now = t;
    }
    qint64 now() const { return m_now; }
    std::size_t running() const { return m_timers.size(); }

private:
    struct Timer {
        QObject* receiver;
        int interval;
        qint64 due;
    };
    std::map<int, Timer> m_timers;
    int m_lastId = 0;
    qint64 m_now = 0;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class DatabaseFiles : public DatabaseFixture {
protected:
    void SetUp() override { db = makeDatabase(-1, fileTable()); }

    // Starts new files at a path and returns it.
    QString startNew(int database, const QString& name = QStringLiteral("archive.molt"))
    {
        DatabaseLoadRequest r;
        r.path = dir.filePath(name);
        r.expectedVersion = 780;
        r.openExisting = false;
        r.applicationHeader = "build 1";
        loadDatabase(r, database);
        return r.path;
    }
    int reopen(const QString& path, quint16 expected = 780, QByteArray* header = nullptr)
    {
        const int fresh = makeDatabase(-1, fileTable());
        DatabaseLoadRequest r;
        r.path = path;
        r.expectedVersion = expected;
        r.openExisting = true;
        loadDatabase(r, fresh);
        lastVersionFound = r.versionFound;
        if (header)
            *header = r.applicationHeader;
        return fresh;
    }
    int loadCode(const QString& path)
    {
        return codeOf([&] { reopen(path); });
    }
    void fill(int database)
    {
        for (qint32 v = 0; v < 3; ++v)
            addRecord(database, 16, v);
        addRecord(database, 0, 100, 4);
        addRecord(database, 2, 250, 250);
        addRecord(database, 2, 5, 5);
        addRecord(database, 15, 1);
        addRecord(database, 52, 52);
    }

    TestSupport::TempDir dir;
    int db = -1;
    quint16 lastVersionFound = 0;
};

TEST_F(DatabaseFiles, SaveThenLoadGivesEqualObjects)
{
    const QString path = startNew(db);
    fill(db);
    {
        EditTransaction t(db);
        removeObject(16, getObject(16, 1, db), db); // an empty slot keeps its numbers
        editObject(16, 2, db).as<Record>()->text = QStringLiteral("two <&> \"x\"");
        t.commit();
    }
    saveDatabase(db);
    EXPECT_FALSE(database(db).isModified());
    QByteArray header;
    const int copy = reopen(path, 780, &header);
    EXPECT_EQ(header, QByteArray("build 1"));
    EXPECT_EQ(databaseUuid(copy), databaseUuid(db));
    EXPECT_EQ(lastVersionFound, 780);
    for (ArrayId a : {0u, 16u, 2u, 52u}) {
        EXPECT_EQ(objectCount(a, copy), objectCount(a, db)) << a;
        EXPECT_EQ(arraySlotCount(a, copy), arraySlotCount(a, db)) << a;
        for (ObjectId id = 0; id < arraySlotCount(a, db); ++id) {
            const ConstObjectPtr<Record> x(getObject(a, id, db)), y(getObject(a, id, copy));
            EXPECT_EQ(x.sequenceNumber(), y.sequenceNumber()) << a << "/" << id;
            EXPECT_EQ(x.stamp(), y.stamp()) << a << "/" << id;
            ASSERT_EQ(bool(x), bool(y)) << a << "/" << id;
            if (x) {
                EXPECT_EQ(x->value, y->value);
                EXPECT_EQ(x->text, y->text);
                EXPECT_EQ(y->objectId, id);
            }
        }
    }
    EXPECT_EQ(objectCount(15, copy), 0u); // never stored
    // The allocator knows the loaded ids: the next add takes a free one.
    EXPECT_EQ(addRecord(copy, 16, 9), 3u);
}

TEST_F(DatabaseFiles, SaveRewritesOnlyChangedFilesAndForceRewritesAll)
{
    const QString path = startNew(db);
    fill(db);
    saveDatabase(db);
    const auto all = snapshotFiles(path);
    EXPECT_EQ(all.count(QStringLiteral("trigger.molt")), 1u);
    EXPECT_EQ(all.count(QStringLiteral("fixture/200-299.molt")), 1u);
    EXPECT_EQ(all.count(QStringLiteral("fixture/0-99.molt")), 1u);
    EXPECT_EQ(all.count(QStringLiteral("fixture/100-199.molt")), 0u); // nothing ever there
    EXPECT_EQ(all.count(QStringLiteral(".brevix_project")), 1u);
    for (const auto& [name, digest] : all)
        EXPECT_FALSE(name.contains(QStringLiteral("cuelist"))) << name.toStdString();

    std::vector<ArrayId> written;
    DatabaseCallbacks cb;
    cb.arraySaving = [&](int, ArrayId a, quint32) { written.push_back(a); };
    database(db).setCallbacks(cb);

    struct Case {
        const char* what;
        std::function<void()> change;
        std::set<QString> files;
    };
    const std::vector<Case> cases = {
        {"one trigger", [&] { setRecord(db, 16, 0, 7); }, {"trigger.molt", ".brevix_project"}},
        {"fixture 250", [&] { setRecord(db, 2, 250, 7); }, {"fixture/200-299.molt", ".brevix_project"}},
        {"fixture 200 (new)", [&] { addRecord(db, 2, 7, 200); }, {"fixture/200-299.molt", ".brevix_project"}},
        {"never stored only", [&] { addRecord(db, 15, 7); }, {}},
    };
    for (const Case& c : cases) {
        const auto before = snapshotFiles(path);
        c.change();
        saveDatabase(db);
        std::set<QString> expected;
        for (const QString& f : c.files)
            expected.insert(f);
        // The header file holds the same bytes again; what matters is which array files changed.
        auto changed = changedFiles(before, snapshotFiles(path));
        changed.erase(QStringLiteral(".brevix_project"));
        expected.erase(QStringLiteral(".brevix_project"));
        EXPECT_EQ(changed, expected) << c.what;
    }
    written.clear();
    saveDatabase(db, SAVE_FORCE);
    EXPECT_EQ(written, (std::vector<ArrayId>{0, 16, 2, 2, 2, 52})); // every chunk: 0-99, 100-199, 200-299
}

TEST_F(DatabaseFiles, ChunkFilesDecideTheChunkSizeOnLoad)
{
    // An array stored one file per array in this program, found in chunks of 100 on disk.
    std::vector<ArrayDefinition> table = fileTable();
    table[3].storageWord = STORAGE_BINARY; // "fixture": one file by the table
    const int writer = makeDatabase(-1, table);
    const QString path = startNew(writer);
    findArray(2, writer)->setChunkSize(100);
    addRecord(writer, 2, 5, 5);
    addRecord(writer, 2, 150, 150);
    saveDatabase(writer);
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("/fixture/0-99.molt")));
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("/fixture/100-199.molt")));

    const int reader = makeDatabase(-1, table);
    DatabaseLoadRequest r;
    r.path = path;
    r.expectedVersion = 780;
    loadDatabase(r, reader);
    EXPECT_EQ(findArray(2, reader)->chunkSize(), 100u);
    EXPECT_TRUE(findArray(2, reader)->isBinary());
    EXPECT_EQ(valueOf(getObject(2, 150, reader)), 150);
    const auto before = snapshotFiles(path);
    setRecord(reader, 2, 5, 6);
    saveDatabase(reader);
    auto changed = changedFiles(before, snapshotFiles(path));
    changed.erase(QStringLiteral(".brevix_project"));
    EXPECT_EQ(changed, (std::set<QString>{QStringLiteral("fixture/0-99.molt")}));
}

TEST_F(DatabaseFiles, HeaderFileForms)
{
    const QString path = startNew(db);
    saveDatabase(db, SAVE_FORCE | SAVE_NEW_SECOND_UUID);
    EXPECT_FALSE(database(db).secondUuid().isNull());
    const QString header = path + QStringLiteral("/.brevix_project");

    // Only the application header and the identity UUID: a null second UUID.
    QByteArray shortHeader;
    {
        QDataStream ds(&shortHeader, QIODevice::WriteOnly);
        ds << QByteArray("h") << databaseUuid(db);
    }
    writeAll(header, shortHeader);
    const int loaded = reopen(path);
    EXPECT_EQ(databaseUuid(loaded), databaseUuid(db));
    EXPECT_TRUE(database(loaded).secondUuid().isNull());

    // A second UUID cut short reads as null too.
    writeAll(header, shortHeader + QByteArray(7, '\x01'));
    EXPECT_TRUE(database(reopen(path)).secondUuid().isNull());

    // A null identity UUID, a header cut short, or no header file at all: code 5.
    QByteArray nullHeader;
    {
        QDataStream ds(&nullHeader, QIODevice::WriteOnly);
        ds << QByteArray("h") << QUuid();
    }
    writeAll(header, nullHeader);
    EXPECT_EQ(loadCode(path), 5);
    writeAll(header, shortHeader.left(10));
    EXPECT_EQ(loadCode(path), 5);
    QFile::remove(header);
    EXPECT_EQ(loadCode(path), 5);
    EXPECT_EQ(loadCode(dir.filePath(QStringLiteral("missing"))), 5);
}

TEST_F(DatabaseFiles, NewFilesOnlyWhereNothingIs)
{
    const QString taken = dir.mkdir(QStringLiteral("taken"));
    DatabaseLoadRequest r;
    r.path = taken;
    r.expectedVersion = 780;
    r.openExisting = false;
    EXPECT_EQ(codeOf([&] { loadDatabase(r, db); }), 5);
    startNew(db, QStringLiteral("fresh"));
    EXPECT_FALSE(databaseUuid(db).isNull());
    EXPECT_TRUE(database(db).isModified());
}

TEST_F(DatabaseFiles, SingleFileFormRoundTripsAndChecksItsSuffix)
{
    startNew(db);
    fill(db);
    const QString file = dir.filePath(QStringLiteral("copy.molt"));
    const QUuid written = saveDatabaseCopy(file, 780, 1, 1, nullptr, db);
    EXPECT_EQ(written, databaseUuid(db));
    EXPECT_TRUE(QFileInfo(file).isFile());
    QByteArray header;
    const int loaded = reopen(file, 780, &header);
    EXPECT_EQ(header, QByteArray("build 1"));
    EXPECT_TRUE(database(loaded).isSingleFile());
    EXPECT_EQ(databaseUuid(loaded), written);
    EXPECT_TRUE(database(loaded).secondUuid().isNull());
    EXPECT_EQ(valueOf(getObject(2, 250, loaded)), 250);
    EXPECT_EQ(objectCount(16, loaded), 3u);

    // Saved again in place, still one file, and loadable.
    setRecord(loaded, 16, 0, 77);
    saveDatabase(loaded);
    EXPECT_EQ(valueOf(getObject(16, 0, reopen(file))), 77);

    // Suffixes: a copy must carry the format's extension; a load accepts only the two.
    EXPECT_EQ(codeOf([&] { saveDatabaseCopy(dir.filePath(QStringLiteral("x.bin")), 780, 1, 1, nullptr, db); }), 7);
    EXPECT_EQ(codeOf([&] { saveDatabaseCopy(dir.filePath(QStringLiteral("noext")), 780, 1, 1, nullptr, db); }), 7);
    QFile::copy(file, dir.filePath(QStringLiteral("copy.bin")));
    EXPECT_EQ(loadCode(dir.filePath(QStringLiteral("copy.bin"))), 5);
}

TEST_F(DatabaseFiles, FailedSingleFileSaveLeavesThePreviousFile)
{
    startNew(db);
    fill(db);
    const QString file = dir.filePath(QStringLiteral("one.molt"));
    saveDatabaseAs(file, 780, 1, 1, nullptr, db);
    EXPECT_TRUE(database(db).isSingleFile());
    EXPECT_EQ(database(db).path(), file);
    const QByteArray before = readAll(file);
    const auto filesBefore = snapshotFiles(dir.path());

    setRecord(db, 16, 0, 1234);
    DatabaseCallbacks cb;
    int savingEnds = 0;
    cb.saving = [&](int, bool started) { savingEnds += started ? 0 : 1; };
    cb.objectSaving = [&](int, ArrayId a, ObjectId) {
        if (a == 2)
            throw std::runtime_error("disk full");
    };
    database(db).setCallbacks(cb);
    EXPECT_EQ(codeOf([&] { saveDatabase(db); }), 7);
    EXPECT_EQ(savingEnds, 0);
    EXPECT_TRUE(database(db).isModified());
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(snapshotFiles(dir.path()), filesBefore); // no temporary file left behind

    database(db).setCallbacks({});
    saveDatabase(db);
    EXPECT_EQ(valueOf(getObject(16, 0, reopen(file))), 1234);
}

TEST_F(DatabaseFiles, FailedFolderSaveKeepsEveryPreviousFile)
{
    const QString path = startNew(db);
    fill(db);
    saveDatabase(db);
    const auto before = snapshotFiles(path);
    setRecord(db, 16, 0, 5);
    setRecord(db, 52, 0, 5);
    DatabaseCallbacks cb;
    cb.arraySaving = [&](int, ArrayId a, quint32) {
        if (a == 52)
            throw std::runtime_error("disk full");
    };
    database(db).setCallbacks(cb);
    EXPECT_EQ(codeOf([&] { saveDatabase(db); }), 7);
    // The trigger file was replaced as a whole; the schedule file and the header are as before.
    auto changed = changedFiles(before, snapshotFiles(path));
    EXPECT_EQ(changed, (std::set<QString>{QStringLiteral("trigger.molt")}));
    EXPECT_TRUE(database(db).isModified());
}

TEST_F(DatabaseFiles, OlderFilesAreRewrittenAndNewerOnesRefused)
{
    startNew(db);
    fill(db);
    const QString old = dir.filePath(QStringLiteral("old"));
    saveDatabaseCopy(old, 700, 1, 2, nullptr, db);
    const QString trigger = old + QStringLiteral("/trigger.molt");
    EXPECT_EQ(readAll(trigger).mid(8, 2), QByteArray::fromHex("02BC")); // 700
    const int loaded = reopen(old);
    EXPECT_EQ(lastVersionFound, 700);
    EXPECT_TRUE(findArray(16, loaded)->isDirty(0));
    database(loaded).setUuid(databaseUuid(loaded)); // modified, without touching an object
    saveDatabase(loaded);
    EXPECT_EQ(readAll(trigger).mid(8, 2), QByteArray::fromHex("030C")); // 780

    const QString newer = dir.filePath(QStringLiteral("newer"));
    saveDatabaseCopy(newer, 781, 1, 2, nullptr, db);
    EXPECT_THROW(reopen(newer), version_exception);
}

TEST_F(DatabaseFiles, CopiesGoOnlyIntoEmptyFolders)
{
    startNew(db);
    fill(db);
    const QString busy = dir.mkdir(QStringLiteral("busy"));
    dir.write(QStringLiteral("busy/.hidden"), "x");
    const auto before = snapshotFiles(busy);
    EXPECT_EQ(codeOf([&] { saveDatabaseCopy(busy, 780, 0, 2, nullptr, db); }), 7);
    EXPECT_EQ(snapshotFiles(busy), before);
    const QString empty = dir.mkdir(QStringLiteral("empty"));
    const QUuid other = QUuid::createUuid();
    EXPECT_EQ(saveDatabaseCopy(empty, 780, 0, 2, &other, db), other);
    EXPECT_EQ(databaseUuid(reopen(empty)), other);
    EXPECT_NE(databaseUuid(db), other);
}

TEST_F(DatabaseFiles, SaveAsMovesTheDatabase)
{
    startNew(db);
    fill(db);
    const QUuid second = database(db).secondUuid();
    const QString target = dir.filePath(QStringLiteral("moved"));
    saveDatabaseAs(target, 780, 0, 2, nullptr, db);
    EXPECT_EQ(database(db).path(), target);
    EXPECT_NE(database(db).secondUuid(), second);
    EXPECT_FALSE(database(db).isModified());
    setRecord(db, 16, 1, 11);
    saveDatabase(db);
    EXPECT_EQ(valueOf(getObject(16, 1, reopen(target))), 11);
    EXPECT_GT(databaseModificationTime(db), 0);
}

TEST_F(DatabaseFiles, ArrayCopyWritesEvenANeverStoredArray)
{
    startNew(db);
    fill(db);
    const QString out = dir.mkdir(QStringLiteral("out"));
    EXPECT_TRUE(saveArrayCopy(15, out, db));
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("/cuelist.molt")).isFile());
    EXPECT_EQ(findArray(15, db)->chunkSize(), CHUNK_NEVER_STORED);
    EXPECT_EQ(codeOf([&] { saveArrayCopy(3, out, db); }), 8);
    EXPECT_THROW(saveArrayCopy(16, dir.filePath(QStringLiteral("no/such/folder")), db), std::runtime_error);
}

TEST_F(DatabaseFiles, BadFilesAreRefusedWithCode5)
{
    startNew(db);
    fill(db);
    const QString good = dir.filePath(QStringLiteral("good"));
    saveDatabaseCopy(good, 780, 1, 2, nullptr, db);
    const QByteArray trigger = readAll(good + QStringLiteral("/trigger.molt"));

    // Builds an array file by hand: header, then the array record.
    auto arrayFile = [](quint32 count, std::vector<std::pair<quint32, bool>> slotList) {
        QByteArray bytes;
        QDataStream ds(&bytes, QIODevice::WriteOnly);
        ds << quint64(0x5C5CFF335C5C33FFull) << qint16(780) << quint32(0xFFFFFFFFu);
        ds << qint16(51) << count;
        for (const auto& [id, withObject] : slotList) {
            ds << qint16(52) << id << quint32(FIRST_SEQUENCE_NUMBER) << quint32(0);
            if (withObject)
                ds << qint16(Record::Code) << qint32(1) << QString();
            else
                ds << qint16(18);
        }
        return bytes;
    };

    struct Case {
        const char* what;
        QString file;
        QByteArray content;
    };
    const std::vector<Case> cases = {
        {"truncated array file", "trigger.molt", trigger.left(trigger.size() - 3)},
        {"garbage", "trigger.molt", QByteArray(64, '\x7f')},
        {"id beyond the capacity", "misc.molt", arrayFile(1, {{30, true}})},
        {"id beyond its record", "trigger.molt", arrayFile(2, {{0, true}, {7, true}})},
        {"ids not rising", "trigger.molt", arrayFile(2, {{1, true}, {0, true}})},
        {"two objects for one slot", "trigger.molt", arrayFile(2, {{0, true}, {0, true}})},
        {"slot count beyond the capacity", "misc.molt", arrayFile(26, {{0, true}})},
        {"huge slot count over a short body", "trigger.molt", arrayFile(0xFFFFFFF0u, {{0, true}})},
        {"unknown class code", "trigger.molt", arrayFile(1, {{0, true}}).replace(QByteArray::fromHex("7A00"), QByteArray::fromHex("7A01"))},
        {"chunk name not a range", "fixture/a-b.molt", arrayFile(1, {{0, true}})},
        {"chunk size above the capacity", "fixture/0-5000.molt", arrayFile(1, {{0, true}})},
        {"chunk size never stored", "fixture/0-1073741822.molt", arrayFile(1, {{0, true}})},
        {"chunk not on a chunk boundary", "fixture/50-149.molt", arrayFile(1, {{50, true}})},
        {"stray chunk name", "fixture/junk.molt", arrayFile(1, {{0, true}})},
        {"id outside its chunk", "fixture/0-99.molt", arrayFile(1, {{150, true}})},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("bad-%1").arg(&c - cases.data()));
        saveDatabaseCopy(path, 780, 1, 2, nullptr, db);
        if (c.file.startsWith(QStringLiteral("fixture/")))
            QDir(path + QStringLiteral("/fixture")).removeRecursively();
        writeAll(path + QLatin1Char('/') + c.file, c.content);
        const auto before = snapshotFiles(path);
        EXPECT_EQ(loadCode(path), 5) << c.what;
        EXPECT_EQ(snapshotFiles(path), before) << c.what;
    }
}

TEST_F(DatabaseFiles, LoadReportsProgressOverTheArrays)
{
    const QString path = startNew(db);
    fill(db);
    saveDatabase(db);
    std::vector<std::pair<quint64, quint64>> reports;
    auto callback = [](uint64_t done, uint64_t total, void* user) {
        static_cast<std::vector<std::pair<quint64, quint64>>*>(user)->emplace_back(done, total);
    };
    ProgressHandler progress(callback, nullptr, &reports);
    const int fresh = makeDatabase(-1, fileTable());
    DatabaseLoadRequest r;
    r.path = path;
    r.expectedVersion = 780;
    r.progress = &progress;
    loadDatabase(r, fresh);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), (std::pair<quint64, quint64>{5, 5}));
}

namespace {

// A record that notes the load's context values while it is read.
class Probe : public Record {
public:
    void read(InStream& in) override
    {
        Record::read(in);
        seen.push_back({in.contextValue(0).toUInt(), in.contextValue(1).toUInt(), in.contextValue(2).toString()});
    }
    static inline std::vector<std::tuple<quint32, quint32, QString>> seen;
};

} // namespace

TEST_F(DatabaseFiles, LoadContextReachesObjectReaders)
{
    // Context value 2 is the caller's; 1 the array id; 0 the object id while it is read.
    static const ClassRegistrar probe{0x7A01, "ArchiveTestProbe", &ClassRegistrar::make<Probe>};
    const QString path = startNew(db);
    {
        EditTransaction t(db);
        ObjectPtr p(new Record(3));
        ObjectId id = 2;
        addObject(0, id, p, db);
        t.commit();
    }
    saveDatabase(db);
    // Rewrite the misc file with the probe class code.
    QByteArray bytes = readAll(path + QStringLiteral("/misc.molt"));
    bytes.replace(QByteArray::fromHex("7A00"), QByteArray::fromHex("7A01"));
    writeAll(path + QStringLiteral("/misc.molt"), bytes);
    const int fresh = makeDatabase(-1, fileTable());
    DatabaseLoadRequest r;
    r.path = path;
    r.expectedVersion = 780;
    r.context = QStringLiteral("caller");
    loadDatabase(r, fresh);
    ASSERT_EQ(Probe::seen.size(), 1u);
    EXPECT_EQ(Probe::seen[0], (std::tuple<quint32, quint32, QString>{2, 0, QStringLiteral("caller")}));
}

class Autosave : public DatabaseFiles {
protected:
    void SetUp() override
    {
        DatabaseConfig config = testConfig();
        config.autoSaveInterval = 5000;
        config.secondAutoSaveInterval = 60000;
        db = makeDatabase(-1, fileTable(), config);
        database(db).setAutoSaveTimerSource(&timers);
        DatabaseCallbacks cb;
        cb.saving = [this](int, bool started) {
            if (started)
                saves.push_back(timers.now());
        };
        DatabaseLoadRequest r;
        r.path = dir.filePath(QStringLiteral("archive.molt"));
        r.expectedVersion = 780;
        r.openExisting = false;
        r.callbacks = &cb;
        loadDatabase(r, db); // starts the timers at 0, as the first change of a series
        addRecord(db, 16, 0, 0);
    }
    // A change committed on another thread: its request reaches the database's thread through
    // the event loop.
    void changeFromWorker(qint32 value)
    {
        std::thread([&] { setRecord(db, 16, 0, value); }).join();
        QCoreApplication::processEvents();
    }
    ManualTimers timers;
    std::vector<qint64> saves;
};

TEST_F(Autosave, QuietIntervalAfterTheLastChangeAndLongestWaitDuringChanges)
{
    for (qint64 t = 0; t <= 70000; t += 1000) {
        timers.advanceTo(t);
        changeFromWorker(qint32(t));
    }
    timers.advanceTo(200000);
    EXPECT_EQ(saves, (std::vector<qint64>{60000, 75000}));
    EXPECT_EQ(timers.running(), 0u);
    EXPECT_EQ(database(db).autoSaveTimerId(), 0);
    EXPECT_FALSE(database(db).isModified());
    EXPECT_EQ(valueOf(getObject(16, 0, reopen(database(db).path()))), 70000);
}

TEST_F(Autosave, SingleChangeSavesAfterTheQuietInterval)
{
    timers.advanceTo(10000); // the load's own request
    saves.clear();
    changeFromWorker(1);
    timers.advanceTo(14999);
    EXPECT_TRUE(saves.empty());
    timers.advanceTo(15000);
    EXPECT_EQ(saves, (std::vector<qint64>{15000}));
}

TEST_F(Autosave, FailureIsLoggedAndTriedAgainLater)
{
    static std::vector<std::pair<unsigned, std::string>> logged;
    logged.clear();
    auto sink = [](unsigned int priority, long, const char* text, void*) { logged.emplace_back(priority, text); };
    Logging::installLogCallback(sink, nullptr);
    DatabaseCallbacks cb = database(db).callbacks();
    bool fail = true;
    cb.arraySaving = [&](int, ArrayId, quint32) {
        if (fail)
            throw std::runtime_error("disk full");
    };
    database(db).setCallbacks(cb);
    changeFromWorker(1);
    timers.advanceTo(10000);
    Logging::removeLogCallback(sink, nullptr);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), (std::pair<unsigned, std::string>{114, "Error autosaving database\n"}));
    EXPECT_TRUE(database(db).isModified());
    EXPECT_EQ(timers.running(), 0u);
    fail = false;
    changeFromWorker(2);
    timers.advanceTo(20000);
    EXPECT_FALSE(database(db).isModified());
}

TEST_F(Autosave, OtherTimersAndNoAutosaveConfigurations)
{
    saves.clear();
    QTimerEvent foreign(9999);
    QCoreApplication::sendEvent(&database(db), &foreign);
    EXPECT_TRUE(saves.empty());

    // A database without autosave never starts a timer.
    ManualTimers none;
    const int quiet = makeDatabase(-1, fileTable());
    database(quiet).setAutoSaveTimerSource(&none);
    startNew(quiet, QStringLiteral("quiet"));
    addRecord(quiet, 16, 1);
    EXPECT_EQ(none.running(), 0u);
}

TEST_F(DatabaseFiles, ArraysFoundAsXmlAreSavedAsXmlAndArraysWithoutFilesAsBinary)
{
    startNew(db);
    fill(db);
    const QString xml = dir.filePath(QStringLiteral("xml"));
    saveDatabaseCopy(xml, 780, 2, 2, nullptr, db);
    EXPECT_TRUE(QFileInfo(xml + QStringLiteral("/schedule.moltt")).isFile());
    EXPECT_TRUE(QFileInfo(xml + QStringLiteral("/fixture/200-299.moltt")).isFile());
    EXPECT_TRUE(findArray(52, db)->isBinary()); // the copy left the database's own forms alone
    QFile::remove(xml + QStringLiteral("/misc.moltt"));
    QDir(xml + QStringLiteral("/fixture")).removeRecursively();
    QDir(xml).mkdir(QStringLiteral("fixture")); // an empty chunk folder holds no files either

    const int loaded = reopen(xml);
    EXPECT_EQ(valueOf(getObject(52, 0, loaded)), 52);
    EXPECT_FALSE(getObject(2, 250, loaded));
    EXPECT_TRUE(findArray(2, loaded)->isBinary());
    EXPECT_FALSE(findArray(52, loaded)->isBinary());
    EXPECT_EQ(findArray(52, loaded)->storageWord() & (STORAGE_BINARY | STORAGE_TEXT), STORAGE_TEXT);
    setRecord(loaded, 52, 0, 53);
    addRecord(loaded, 0, 1);
    saveDatabase(loaded);
    EXPECT_FALSE(QFileInfo::exists(xml + QStringLiteral("/schedule.molt")));
    EXPECT_TRUE(QFileInfo(xml + QStringLiteral("/misc.molt")).isFile());
    EXPECT_FALSE(QFileInfo::exists(xml + QStringLiteral("/misc.moltt")));
    const int again = reopen(xml);
    EXPECT_EQ(valueOf(getObject(52, 0, again)), 53);
    EXPECT_EQ(objectCount(0, again), 1u);
}

TEST_F(DatabaseFiles, SingleXmlFileLoadsThroughTheTextForm)
{
    startNew(db);
    fill(db);
    const QString file = dir.filePath(QStringLiteral("whole.moltt"));
    saveDatabaseCopy(file, 780, 2, 1, nullptr, db);
    EXPECT_TRUE(readAll(file).startsWith("<?xml"));
    QByteArray header;
    const int loaded = reopen(file, 780, &header);
    EXPECT_EQ(header, QByteArray("build 1"));
    EXPECT_FALSE(database(loaded).usesBinaryStreams());
    EXPECT_EQ(valueOf(getObject(16, 2, loaded)), 2);
    EXPECT_EQ(valueOf(getObject(2, 5, loaded)), 5);
}
