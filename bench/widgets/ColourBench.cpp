// Colour widgets: rebuilding the hue/saturation wheel at 400 x 400 (goal under 20 ms), giving the
// colour picker 10,000 colours (goal under 30 ms) and painting a palette of 1,000 swatches (goal
// under 16 ms).
// Debug + ASan on a loaded 8-core machine: wheel 24-27 ms, 10,000 colours 4.3-4.8 ms, palette
// 12 ms.
#include "nimbet_widgets/colour/ColourPalette.h"
#include "nimbet_widgets/colour/ColourPaletteEditorWidget.h"
#include "nimbet_widgets/colour/ColourPicker.h"
#include "nimbet_widgets/colour/HSPicker.h"

#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <random>
#include <vector>

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void wheelRebuild(benchmark::State& state)
{
    application();
    for (auto _ : state) {
        auto wheels = HSPicker::buildWheels(400);
        benchmark::DoNotOptimize(wheels.first.constBits());
    }
}
BENCHMARK(wheelRebuild)->Unit(benchmark::kMillisecond);

void setManyColours(benchmark::State& state)
{
    application();
    ColourPicker picker;
    std::mt19937 random(7);
    std::vector<RGBData> colours;
    for (int i = 0; i < 10000; ++i)
        colours.emplace_back(quint8(random()), quint8(random()), quint8(random()));
    for (auto _ : state)
        picker.setColours(colours);
}
BENCHMARK(setManyColours)->Unit(benchmark::kMillisecond);

void paintPalette(benchmark::State& state)
{
    application();
    ColourPalette palette;
    for (int i = 0; i < 1000; ++i)
        palette.addColour(RGBData(quint8(i), quint8(i * 7), quint8(i * 13), i % 3 ? 255 : 128));
    ColourPaletteEditorWidget editor;
    editor.setPalette(&palette);
    editor.resize(600, editor.heightForWidth(600));
    QImage target(editor.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        editor.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(paintPalette)->Unit(benchmark::kMillisecond);

} // namespace
