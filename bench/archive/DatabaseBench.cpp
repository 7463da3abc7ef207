// The object database at project size: committing one change among 60,000 objects (goal: under
// 50 microseconds, growing with the change rather than the database), and saving and loading
// a database of 60,000 small objects (goal: under 1 s each on one core).

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/ObjectBase.h"
#include "archive/Stream.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

namespace {

class SmallObject : public Archive::ObjectBase {
public:
    static constexpr int Code = 0x7A10;
    SmallObject* clone() const override { return new SmallObject(*this); }
    quint32 typeId() const override { return Code; }
    void read(InStream& in) override { in >> value >> name; }
    void write(OutStream& out) const override { out << value << name; }
    qint32 value = 0;
    QString name = QStringLiteral("fixture");
};

const ClassRegistrar registrar{SmallObject::Code, "BenchSmallObject", &ClassRegistrar::make<SmallObject>};

constexpr Archive::ArrayId FIXTURES = 2;
constexpr int OBJECTS = 60000;

int makeProjectDatabase()
{
    Archive::DatabaseConfig c;
    c.applicationName = QStringLiteral("bench");
    c.binaryFileExtension = QStringLiteral("molt");
    c.textFileExtension = QStringLiteral("moltt");
    c.headerFileName = QStringLiteral(".brevix_project");
    c.streamVersion = 780;
    return Archive::createDatabase(c, Archive::projectArrayTable(), -1);
}

void fill(int db)
{
    Archive::EditTransaction t(db);
    for (int i = 0; i < OBJECTS; ++i) {
        Archive::ObjectPtr p(new SmallObject());
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(FIXTURES, id, p, db);
    }
    t.commit();
}

void CommitOneChangeIn60000(benchmark::State& state)
{
    const int db = makeProjectDatabase();
    fill(db);
    Archive::ObjectId id = 0;
    for (auto _ : state) {
        Archive::EditTransaction t(db);
        Archive::editObject(FIXTURES, id, db).as<SmallObject>()->value += 1;
        t.commit();
        id = (id + 7919) % OBJECTS;
    }
    Archive::deleteDatabase(db);
}
BENCHMARK(CommitOneChangeIn60000)->Unit(benchmark::kMicrosecond);

void Save60000(benchmark::State& state)
{
    QTemporaryDir dir;
    const int db = makeProjectDatabase();
    Archive::DatabaseLoadRequest r;
    r.path = dir.filePath(QStringLiteral("archive.molt"));
    r.expectedVersion = 780;
    r.openExisting = false;
    Archive::loadDatabase(r, db);
    fill(db);
    for (auto _ : state)
        Archive::saveDatabase(db, Archive::SAVE_FORCE);
    Archive::deleteDatabase(db);
}
BENCHMARK(Save60000)->Unit(benchmark::kMillisecond);

void Load60000(benchmark::State& state)
{
    QTemporaryDir dir;
    const int source = makeProjectDatabase();
    Archive::DatabaseLoadRequest r;
    r.path = dir.filePath(QStringLiteral("archive.molt"));
    r.expectedVersion = 780;
    r.openExisting = false;
    Archive::loadDatabase(r, source);
    fill(source);
    Archive::saveDatabase(source);
    const int db = makeProjectDatabase();
    for (auto _ : state) {
        Archive::resetDatabase(db);
        Archive::DatabaseLoadRequest load;
        load.path = r.path;
        load.expectedVersion = 780;
        Archive::loadDatabase(load, db);
        if (Archive::objectCount(FIXTURES, db) != OBJECTS)
            state.SkipWithError("wrong object count");
    }
    Archive::deleteDatabase(db);
    Archive::deleteDatabase(source);
}
BENCHMARK(Load60000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
