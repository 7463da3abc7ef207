// Long lists: refiltering a searchable combo box of 10,000 items per keystroke (goal under 30 ms),
// and the size hint of a shrink-wrapped list view over 10,000 rows (goal under 20 ms, then cached).
#include "nimbet_widgets/input/SearchField.h"
#include "nimbet_widgets/input/SearchableComboBox.h"
#include "nimbet_widgets/views/ShrinkWrappedListView.h"

#include <benchmark/benchmark.h>

#include <QtCore/QStringListModel>
#include <QtWidgets/QApplication>

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: its input devices must outlive everything the benchmarks leave behind.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

QStringList items(int count)
{
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("Fixture %1 on layout %2").arg(i).arg(i % 37);
    return list;
}

// One keystroke in the open pop-up: the search text grows by a character (or is cleared), the
// filter runs and the list lays out its rows.
void searchableComboBoxKeystroke(benchmark::State& state)
{
    application();
    SearchableComboBox box;
    box.addItems(items(10000));
    box.show();
    box.showPopup();
    SearchField* field = box.popup()->searchField();
    const QString texts[] = {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123"), QString()};
    size_t next = 0;
    for (auto _ : state) {
        field->setText(texts[next++ % std::size(texts)]);
        QCoreApplication::processEvents();
    }
    box.hidePopup();
}
BENCHMARK(searchableComboBoxKeystroke)->Unit(benchmark::kMillisecond);

void shrinkWrappedListSizeHint(benchmark::State& state)
{
    application();
    QStringListModel model(items(10000));
    ShrinkWrappedListView view;
    view.setModel(&model);
    view.setUniformItemSizes(state.range(1) != 0);
    const bool cached = state.range(0) != 0;
    view.sizeHint(); // the view's own item layout, done once whatever the hint
    for (auto _ : state) {
        if (!cached)
            view.invalidateSizeHint();
        benchmark::DoNotOptimize(view.sizeHint());
    }
}
BENCHMARK(shrinkWrappedListSizeHint)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->ArgNames({"cached", "uniform"})
    ->Unit(benchmark::kMillisecond);

} // namespace
