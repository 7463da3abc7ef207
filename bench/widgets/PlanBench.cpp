// Plans: repainting a 1920 x 1080 view of a 200 m x 200 m plan in millimetres with a line grid
// (goal under 4 ms at any zoom), and one move of a progressive band selection over 10,000 items
// (goal under 16 ms).
#include "nimbet_widgets/plan/PlanScene.h"
#include "nimbet_widgets/plan/PlanTransformController.h"
#include "nimbet_widgets/plan/PlanView.h"

#include "BenchApplication.h"

#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsRectItem>

#include <memory>

namespace {

void repaint(benchmark::State& state)
{
    benchApplication();
    PlanScene scene;
    scene.setSceneRect(0, 0, 200000, 200000);
    scene.setBackgroundColour(Qt::white);
    scene.setGridMode(PlanScene::LineGrid);
    scene.setGridSpacing(100); // 10 cm fine, 1 m coarse
    scene.setGridSubdivisions(10);
    PlanTransformController controller;
    controller.setZoomRange(0.1, 10000);
    PlanView view;
    view.setZoomFactor(0.01);
    view.setTransformController(&controller);
    view.setPlanScene(&scene);
    view.resize(1920, 1080);
    view.show();
    controller.setZoomLevel(double(state.range(0)) / 10);
    view.centerOn(100000, 100000);
    QImage canvas(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&canvas);
        view.render(&painter, QRectF(), view.viewport()->rect());
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.SetLabel("zoom " + std::to_string(double(state.range(0)) / 10) + " %");
}
BENCHMARK(repaint)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Selects what the band holds, as the layout scenes do.
class SelectingScene : public PlanScene {
public:
    void selectItems(const QList<QGraphicsItem*>& items, Qt::KeyboardModifiers) override
    {
        clearSelection();
        for (QGraphicsItem* item : items)
            item->setSelected(true);
    }
};

void progressiveBand(benchmark::State& state)
{
    benchApplication();
    SelectingScene scene;
    scene.setSceneRect(0, 0, 10000, 10000);
    scene.progressiveSelection = true;
    for (int i = 0; i < 10000; ++i) {
        auto* item = scene.addRect(0, 0, 40, 40);
        item->setPos((i % 100) * 100, (i / 100) * 100);
        item->setFlag(QGraphicsItem::ItemIsSelectable);
    }
    double end = 1000;
    for (auto _ : state) {
        // The band grows and shrinks over about a quarter of the items.
        end = end >= 5000 ? 1000 : end + 37;
        scene.selectItemsInRect(QPointF(0, 0), QPointF(end, end), Qt::NoModifier, PlanScene::Update);
    }
    state.SetLabel(std::to_string(scene.selectedItems().size()) + " selected at the end");
}
BENCHMARK(progressiveBand)->Unit(benchmark::kMillisecond);

} // namespace
