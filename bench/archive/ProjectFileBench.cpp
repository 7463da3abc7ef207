// Saving and opening a project file whose working folder holds 200 MB of resources and a
// database of 60,000 objects, beside plain `tar czf` and `tar xzf` of the same folder in the
// same run. Both are bounded by disk and gzip speed; the goal is at least 80% of tar's rate
// (compare the bytes_per_second columns).

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/ObjectBase.h"
#include "archive/Stream.h"
#include "archive/project/ArchiveProject.h"
#include "nimbet_core/io/FileArchive.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

namespace {

class BenchObject : public Archive::ObjectBase {
public:
    static constexpr int Code = 0x7A20;
    BenchObject* clone() const override { return new BenchObject(*this); }
    quint32 typeId() const override { return Code; }
    void read(InStream& in) override { in >> value >> name; }
    void write(OutStream& out) const override { out << value << name; }
    qint32 value = 0;
    QString name = QStringLiteral("fixture");
};

const ClassRegistrar registrar{BenchObject::Code, "BenchProjectObject", &ClassRegistrar::make<BenchObject>};

constexpr int kObjects = 60000;
constexpr int kResourceFiles = 40;
constexpr qint64 kResourceBytes = 5 * 1024 * 1024; // 40 x 5 MB = 200 MB

class BenchProject : public BrevixEditorProject {
public:
    explicit BenchProject(QString root) : BrevixEditorProject(1, 0, false), m_root(std::move(root)) {}
    QString rootFolder() const override { return m_root; }
    bool writeContents(QIODevice* device, int64_t& estimate, ProgressHandler* progress) override
    {
        FileArchive archive;
        archive.setProgressHandler(progress);
        if (!archive.open(FileArchive::Write, device, FileArchive::TarGzip))
            return false;
        for (const char* name : {ProjectFolderNames::Database, ProjectFolderNames::Resources})
            if (!archive.addPath(folderPath() + u'/' + QLatin1String(name)))
                return false;
        if (!archive.close())
            return false;
        estimate = archive.blockBytes();
        return true;
    }

private:
    QString m_root;
};

// One project for the whole run: its working folder, its saved file and its size.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<BenchProject> project;
    QString file;
    qint64 folderBytes = 0;

    Fixture()
    {
        project = std::make_unique<BenchProject>(dir.filePath(QStringLiteral("projects/")));
        project->setUuid(QUuid::createUuid());
        project->createFolder(project->uuid(), QString(), nullptr);
        const QString folder = project->folderPath();

        // Media-like content: incompressible bytes, as images and video are.
        QDir().mkpath(folder + QStringLiteral("/resources"));
        QByteArray block(kResourceBytes, Qt::Uninitialized);
        for (int i = 0; i < kResourceFiles; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            QFile f(folder + QStringLiteral("/resources/") + QUuid::createUuid().toString() + QStringLiteral(".mov"));
            f.open(QIODevice::WriteOnly);
            f.write(block);
            folderBytes += block.size();
        }

        Archive::DatabaseConfig c = makeBrevixDatabaseConfig(2147483647, 2147483647);
        const int db = Archive::createDatabase(c, Archive::projectArrayTable(), -1);
        Archive::DatabaseLoadRequest r;
        r.path = folder + QStringLiteral("/archive.molt");
        r.expectedVersion = CurrentStreamVersion;
        r.openExisting = false;
        Archive::loadDatabase(r, db);
        {
            Archive::EditTransaction t(db);
            for (int i = 0; i < kObjects; ++i) {
                Archive::ObjectPtr p(new BenchObject());
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                Archive::addObject(2, id, p, db);
            }
            t.commit();
        }
        Archive::saveDatabase(db, Archive::SAVE_FORCE);
        Archive::deleteDatabase(db);
        for (QDirIterator it(folder + QStringLiteral("/archive.molt"), QDir::Files | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            it.next();
            folderBytes += it.fileInfo().size();
        }
        file = dir.filePath(QStringLiteral("bench.molt"));
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void SaveProject(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        if (!f.project->save(f.file, nullptr))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * f.folderBytes);
}
BENCHMARK(SaveProject)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void TarCzfSameFolder(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString out = f.dir.filePath(QStringLiteral("plain.tgz"));
    for (auto _ : state) {
        QProcess tar;
        tar.start(QStringLiteral("tar"), {QStringLiteral("czf"), out, QStringLiteral("-C"), f.project->folderPath(),
                                          QStringLiteral("archive.molt"), QStringLiteral("resources")});
        if (!tar.waitForFinished(-1) || tar.exitCode() != 0)
            state.SkipWithError("tar failed");
    }
    state.SetBytesProcessed(state.iterations() * f.folderBytes);
}
BENCHMARK(TarCzfSameFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void OpenProject(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!QFileInfo::exists(f.file))
        f.project->save(f.file, nullptr);
    int round = 0;
    for (auto _ : state) {
        // A fresh data location each time, so every open expands the whole file.
        auto opened = std::make_unique<BenchProject>(f.dir.filePath(QStringLiteral("open%1/").arg(round++)));
        if (opened->expand(f.file, nullptr) != WorkingFolder::Expanded)
            state.SkipWithError("open failed");
        state.PauseTiming();
        opened.reset(); // removes the expanded folder
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.folderBytes);
}
BENCHMARK(OpenProject)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void TarXzfSameFile(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString in = f.dir.filePath(QStringLiteral("plain.tgz"));
    if (!QFileInfo::exists(in)) {
        QProcess tar;
        tar.start(QStringLiteral("tar"), {QStringLiteral("czf"), in, QStringLiteral("-C"), f.project->folderPath(),
                                          QStringLiteral("archive.molt"), QStringLiteral("resources")});
        tar.waitForFinished(-1);
    }
    int round = 0;
    for (auto _ : state) {
        const QString out = f.dir.filePath(QStringLiteral("tarx%1").arg(round++));
        QDir().mkpath(out);
        QProcess tar;
        tar.start(QStringLiteral("tar"), {QStringLiteral("xzf"), in, QStringLiteral("-C"), out});
        if (!tar.waitForFinished(-1) || tar.exitCode() != 0)
            state.SkipWithError("tar failed");
        state.PauseTiming();
        QDir(out).removeRecursively();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * f.folderBytes);
}
BENCHMARK(TarXzfSameFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
