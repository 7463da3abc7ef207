// The flag export of 10,000 flags (goal under 100 ms), and the plan transform controls over
// 5,000 selected fixtures: one recompute (goal under 10 ms) and one hit test (goal under 50 µs).
#include "widgets/PlanTransformControls.h"
#include "widgets/TimelineTimeEntry.h"

#include "../widgets/BenchApplication.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "programming/Timeline.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QTransform>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>

namespace {

Archive::DatabaseConfig config()
{
    Archive::DatabaseConfig c;
    c.applicationName = QStringLiteral("Orchelin bench");
    c.binaryFileExtension = QStringLiteral("molt");
    c.textFileExtension = QStringLiteral("moltt");
    c.headerFileName = QStringLiteral(".brevix_project");
    c.streamVersion = CurrentStreamVersion;
    return c;
}

void flagExport(benchmark::State& state)
{
    benchApplication();
    const int db = Archive::createDatabase(config(), Archive::projectArrayTable());
    Archive::setCurrentDatabase(db);
    Timeline timeline;
    timeline.setLength(Timeline::MaxLength);
    ChangeKeys keys;
    for (int i = 0; i < 10000; ++i) {
        const quint32 id = timeline.addFlag(i * 1000, 0xFFFFFFFFu, keys, 0);
        timeline.setFlagName(id, i % 7 == 0 ? QStringLiteral("Cue %1, part two").arg(i) : QStringLiteral("Cue %1").arg(i));
    }
    Archive::ObjectId timelineId = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(new Timeline(timeline));
        Archive::addObject(Timeline::ArrayId, timelineId, p);
        t.commit();
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flags.csv"));
    for (auto _ : state) {
        const FlagExportResult result =
            exportTimelineFlags(path, timelineId, state.range(0) ? FlagTimeFormat::BarsAndBeats : FlagTimeFormat::Timecode, true);
        if (!result.ok)
            state.SkipWithError("export failed");
    }
    Archive::setCurrentDatabase(-1);
    Archive::deleteDatabase(db);
}
BENCHMARK(flagExport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Rectangles a third of them turned; outlined ones make each shape a stroked path (the costly
// case), plain ones a filled rectangle.
struct Plan {
    explicit Plan(bool outlined = true)
    {
        for (int i = 0; i < 5000; ++i) {
            auto* item = scene.addRect(0, 0, 20, 10, outlined ? QPen(Qt::black) : QPen(Qt::NoPen), QBrush(Qt::gray));
            item->setPos((i % 100) * 30, (i / 100) * 30);
            item->setRotation(i % 3 == 0 ? 15 : 0);
            items << item;
        }
        controls.setShown(true);
        controls.setEnabled(true);
    }
    // The application before the scene.
    struct Application {
        Application() { benchApplication(); }
    } application;
    QGraphicsScene scene;
    QList<QGraphicsItem*> items;
    PlanTransformControls controls;
};

void planRecompute(benchmark::State& state)
{
    Plan plan(state.range(0) != 0);
    for (auto _ : state)
        plan.controls.setSelection(plan.items);
}
BENCHMARK(planRecompute)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void planHitTest(benchmark::State& state)
{
    Plan plan;
    plan.controls.setSelection(plan.items);
    QTransform view;
    view.scale(0.5, 0.5);
    int hits = 0;
    double x = 0;
    for (auto _ : state) {
        hits += plan.controls.hitTest(QPointF(x, 200), view) != PlanTransformControls::NoControl;
        x = x > 1600 ? 0 : x + 7;
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(planHitTest)->Unit(benchmark::kMicrosecond);

} // namespace
