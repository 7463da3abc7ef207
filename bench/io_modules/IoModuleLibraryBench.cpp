// Project activation of the IO module library with 100 ".iom" files in the user library folder
// and 20 modules in the project (folders and archive objects). Goal: under 3 s.

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "io_modules/IoModuleLibrary.h"
#include "io_modules/tests/IoModuleTestPackages.h"
#include "nimbet_core/ProgressHandler.h"
#include "os/FileUtils.h"

#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace IoModuleTest;

QUuid uuidOf(int i)
{
    return QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(i + 1, 12, 10, QLatin1Char('0')));
}

PackageSpec specOf(int i)
{
    PackageSpec spec;
    spec.uuid = uuidOf(i);
    spec.name = QStringLiteral("Module %1").arg(i);
    QJsonArray triggers;
    for (int t = 0; t < 10; ++t)
        triggers.append(tca(qPrintable(QStringLiteral("Trigger %1").arg(t)), QJsonArray{spinbox("level", 0, 100, 5)}));
    spec.triggers = triggers;
    return spec;
}

void BM_ActivateWith100LibraryFilesAnd20ProjectModules(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString working = dir.filePath(QStringLiteral("working"));
    const QString user = dir.filePath(QStringLiteral("user"));
    QDir().mkpath(working);
    for (int i = 0; i < 100; ++i)
        if (!writeIom(user + QStringLiteral("/m%1.iom").arg(i), specOf(i)))
            qFatal("cannot write a library file");

    Archive::DatabaseConfig config;
    config.applicationName = QStringLiteral("Orchelin benchmark");
    config.binaryFileExtension = QStringLiteral("molt");
    config.textFileExtension = QStringLiteral("moltt");
    config.headerFileName = QStringLiteral(".brevix_project");
    config.streamVersion = CurrentStreamVersion;
    const int db = Archive::createDatabase(config, Archive::projectArrayTable());
    Archive::setCurrentDatabase(db);
    {
        Archive::EditTransaction t;
        for (int i = 100; i < 120; ++i) {
            auto* module = new IoModule;
            module->package().uuid = uuidOf(i);
            Archive::ObjectPtr object(module);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(IoModule::ArrayId, id, object);
        }
        t.commit();
    }
    IoModuleLibrary library(dir.filePath(QStringLiteral("system")), user, dir.filePath(QStringLiteral("downloaded")));
    for (auto _ : state) {
        state.PauseTiming();
        // The project's module folders as a reopened project has them; library copies go.
        removePathRecursively(working + QStringLiteral("/io_modules"), false);
        for (int i = 100; i < 120; ++i)
            writePackage(working + QStringLiteral("/io_modules/") + IoModuleLibrary::folderName(uuidOf(i)), specOf(i));
        state.ResumeTiming();
        ProgressHandler progress(nullptr, nullptr, nullptr);
        library.activateProject(working, progress);
        benchmark::DoNotOptimize(library.entriesAt(0).size());
    }
    if (library.entriesAt(0).size() != 20 || library.entriesAt(1).size() != 100)
        state.SkipWithError("the library did not load every module");
    Archive::setCurrentDatabase(-1);
    Archive::deleteDatabase(db);
}
BENCHMARK(BM_ActivateWith100LibraryFilesAnd20ProjectModules)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

