// Interface layouts: parsing one layout file, scanning a folder of layout files into the library
// (in the background, until the last row is in) and rendering a layout's preview icons.
#include "appengine/InterfaceLayoutLibrary.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A page of a typical template: a title, a 3 x 4 grid of buttons and a row of two sliders, with
// a variant for the large panel.
QByteArray typicalLayout(const QString& name)
{
    QByteArray body = "<vbox margin=\"8\" spacing=\"6\"><label height=\"30px\"><property name=\"caption\" value=\"Title\"/></label>"
                      "<grid rows=\"3\" columns=\"4\" spacing=\"6\">";
    for (int i = 0; i < 12; ++i)
        body += "<button><property name=\"caption\" value=\"Scene " + QByteArray::number(i + 1) + "\"/></button>";
    body += "</grid><hbox spacing=\"6\"><slider/><slider><property name=\"unit\" value=\"percent\"/></slider></hbox></vbox>";
    return "<?xml version=\"1.0\"?>\n<layout name=\"" + name.toUtf8() + "\">" + body +
           "<hardware target=\"WNQ8\">" + body + "</hardware></layout>\n";
}

void BM_ParseLayoutFile(benchmark::State& state)
{
    const QByteArray bytes = typicalLayout(QStringLiteral("Scenes"));
    for (auto _ : state) {
        InterfaceLayout layout;
        benchmark::DoNotOptimize(layout.parse(bytes));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseLayoutFile);

void BM_ScanLayoutFolder(benchmark::State& state)
{
    QTemporaryDir dir;
    const int files = int(state.range(0));
    for (int i = 0; i < files; ++i) {
        QFile file(dir.filePath(QStringLiteral("layout%1.xml").arg(i)));
        file.open(QIODevice::WriteOnly);
        file.write(typicalLayout(QStringLiteral("Layout %1").arg(i)));
    }
    for (auto _ : state) {
        InterfaceLayoutLibrary library(dir.path(), QString());
        while (library.isRefreshing())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (library.rowCount() != files + 1)
            state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_ScanLayoutFolder)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderPreviewIcons(benchmark::State& state)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("scenes.xml")));
    file.open(QIODevice::WriteOnly);
    file.write(typicalLayout(QStringLiteral("Scenes")));
    file.close();
    InterfaceLayoutLibrary library(dir.path(), QString());
    while (library.isRefreshing())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QModelIndex index = library.indexOfLayout(QStringLiteral("Scenes"));
    for (auto _ : state) {
        library.clearIcons();
        benchmark::DoNotOptimize(index.data(Qt::DecorationRole));
    }
}
BENCHMARK(BM_RenderPreviewIcons)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
