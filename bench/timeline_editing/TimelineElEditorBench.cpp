// The timeline element editor over a timeline of 1,000 selected elements: rebuilding the merged
// record (goal under 20 ms) and committing one edit to all of them through the undo stack (goal
// under 50 ms).
#include "editor/timeline/TimelineElEditor.h"
#include "editor/timeline/TimelineElSelection.h"
#include "editor/timeline/TimelinePainter.h"

#include "appengine/ArchiveCommand.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "media/library/MediaMetaDataProvider.h"
#include "models/PresetLibraryModel.h"
#include "programming/StaticPresetRecords.h"
#include "programming/Timeline.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

constexpr quint32 Elements = 1000;

struct Fixture {
    Fixture()
    {
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("bench");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        Archive::setCurrentDatabase(Archive::createDatabase(c, Archive::projectArrayTable(), -1));
        auto* timeline = new Timeline();
        timeline->setLength(Timeline::MaxLength);
        ChangeKeys keys;
        for (quint32 i = 0; i < Elements; ++i) {
            TimelineEl e;
            e.linkedRows.insert(makeRowKey(RowKind::Fixture, quint16(i % 50 + 1)));
            e.parameters.setType(11);
            e.parameters.record<ColourParameters>()->colour = RGBData(quint8(i), 0, quint8(i / 4));
            e.path = qint32(i % 3);
            const int start = int(i) * 1000;
            ids.push_back(timeline->addElement(e, start, start + 500, 0, 0, 0xFFFFFFFFu, TimelineFragment::NoFrameArray,
                                               keys));
        }
        Archive::EditTransaction t;
        Archive::ObjectPtr p(timeline);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Timeline::ArrayId, id, p);
        t.commit();
        presets = std::make_unique<PresetLibraryModel>(folder.path(), nullptr);
        painter = std::make_unique<TimelinePainter>(&metaData);
        editor = std::make_unique<TimelineElEditor>(&selection, presets.get(), painter.get());
        editor->setTimeline(qint32(id));
        selection.select(ids, true, false);
    }

    QTemporaryDir folder;
    MediaMetaDataProvider metaData;
    TimelineElSelection selection;
    std::unique_ptr<PresetLibraryModel> presets;
    std::unique_ptr<TimelinePainter> painter;
    std::unique_ptr<TimelineElEditor> editor;
    std::vector<quint32> ids;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void refreshThousandSelected(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.editor->refresh();
        benchmark::DoNotOptimize(f.editor->mergedElement().path);
    }
}
BENCHMARK(refreshThousandSelected)->Unit(benchmark::kMillisecond);

void commitThousandElements(benchmark::State& state)
{
    Fixture& f = fixture();
    f.editor->refresh();
    qint32 skew = 0;
    for (auto _ : state) {
        f.editor->mergedElement().skewType = skew++ % 5;
        f.editor->propertyEdited(6, true);
    }
    UndoController::instance().clear();
}
BENCHMARK(commitThousandElements)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
