// The application style repainting 100 combo boxes, 100 line edits and 100 check boxes offscreen
// once the first paint has filled the pixmap cache (goal under 10 ms a repaint).
// Debug + ASan on a loaded 8-core machine: 35 ms.
#include "widgets/style/BrevixStyle.h"

#include "../widgets/BenchApplication.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLineEdit>

namespace {

void repaintControls(benchmark::State& state)
{
    QApplication& app = benchApplication();
    QDir::setSearchPaths(QStringLiteral("vlmr"), {QStringLiteral(":/light"), QStringLiteral(":/")});
    auto* style = new BrevixStyle;
    app.setPalette(style->standardPalette());
    QWidget page;
    page.setStyle(style);
    auto* grid = new QGridLayout(&page);
    for (int i = 0; i < 100; ++i) {
        auto* combo = new QComboBox(&page);
        combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
        grid->addWidget(combo, i % 25, (i / 25) * 3);
        grid->addWidget(new QLineEdit(QStringLiteral("text %1").arg(i), &page), i % 25, (i / 25) * 3 + 1);
        grid->addWidget(new QCheckBox(QStringLiteral("check %1").arg(i), &page), i % 25, (i / 25) * 3 + 2);
    }
    for (QWidget* w : page.findChildren<QWidget*>())
        w->setStyle(style);
    page.resize(1200, 900);
    QPixmap target(page.size());
    page.render(&target); // the first paint fills the caches
    for (auto _ : state)
        page.render(&target);
    delete style;
}
BENCHMARK(repaintControls)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
