// The custom preset list at working size. Goals: the first paint of 100 preset thumbnails (each
// a real Lua script run for 1,024 pixels) under 500 ms; a later screen of 40 rows from the cache
// under 1 ms; a folder-tree drag payload of 1,000 presets written and read under 20 ms.

#include "models/CustomPresetModel.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "model/DragPayloads.h"
#include "model/ObjectFolder.h"
#include "programming/CustomPreset.h"

#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

const QString Script = QStringLiteral(
    "function pixel(f, x, y)\n"
    "  local r = (x * 8 + f) % 256\n"
    "  return r, (y * 8) % 256, 128\n"
    "end\n");

struct PresetProject {
    explicit PresetProject(int presets)
    {
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("Orchelin bench");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        db = Archive::createDatabase(c, Archive::projectArrayTable());
        Archive::setCurrentDatabase(db);
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        for (quint32 root = 0; root < 4; ++root) {
            Archive::ObjectPtr p(new ObjectFolder());
            Archive::ObjectId id = root;
            Archive::addObject(ObjectFolder::ArrayId, id, p);
        }
        for (int i = 0; i < presets; ++i) {
            auto* preset = new CustomPreset();
            preset->setUserName(QStringLiteral("Preset %1").arg(i));
            preset->source = Script;
            Archive::ObjectPtr p(preset);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(CustomPreset::ArrayId, id, p);
            Archive::editObject(ObjectFolder::ArrayId, 1)
                .as<ObjectFolder>()
                ->insertObject(Archive::ObjectTag(0, CustomPreset::ArrayId, id), 1 << 30);
        }
        t.commit();
    }
    ~PresetProject()
    {
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(-1);
    }
    int db = -1;
};

void BM_FirstPaintOf100Thumbnails(benchmark::State& state)
{
    PresetProject project(100);
    for (auto _ : state) {
        CustomPresetModel model(nullptr);
        model.reset();
        for (int row = 0; row < model.rowCount(); ++row)
            benchmark::DoNotOptimize(model.index(row, 0).data(Qt::DecorationRole));
    }
}
BENCHMARK(BM_FirstPaintOf100Thumbnails)->Unit(benchmark::kMillisecond);

void BM_ScreenOfCachedRows(benchmark::State& state)
{
    PresetProject project(100);
    CustomPresetModel model(nullptr);
    model.reset();
    for (int row = 0; row < model.rowCount(); ++row)
        model.index(row, 0).data(Qt::DecorationRole);
    int first = 0;
    for (auto _ : state) {
        for (int row = first; row < first + 40; ++row) {
            const QModelIndex index = model.index(row, 0);
            benchmark::DoNotOptimize(index.data(Qt::DecorationRole));
            benchmark::DoNotOptimize(index.data(Qt::DisplayRole));
        }
        first = (first + 20) % 60;
    }
}
BENCHMARK(BM_ScreenOfCachedRows)->Unit(benchmark::kMicrosecond);

void BM_TreePayloadOf1000Presets(benchmark::State& state)
{
    ObjectFolderTree root;
    for (int f = 0; f < 10; ++f) {
        ObjectFolderTree folder;
        folder.name = QStringLiteral("Folder %1").arg(f);
        folder.folderId = f + 10;
        for (int i = 0; i < 100; ++i)
            folder.items.push_back({QStringLiteral("Preset %1").arg(i), Script, quint32(f * 100 + i)});
        root.folders.push_back(folder);
    }
    const QUuid instance = QUuid::createUuid();
    for (auto _ : state) {
        const QByteArray bytes = DragPayloads::writeFolderTree(instance, root);
        ObjectFolderTree read;
        if (!DragPayloads::readFolderTree(bytes, read) || read.itemCount() != 1000)
            state.SkipWithError("payload did not read back");
    }
}
BENCHMARK(BM_TreePayloadOf1000Presets)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
