// The shared colour picker dragged at 120 changes a second: one change-callback round (the picker
// reports a colour, the callback recolours a button) should stay under 2 ms. And 100,000 progress
// reports through a progress overlay's handler should take under 200 ms.
#include "widgets/BrevixColourPicker.h"
#include "widgets/ColourPickerWidget.h"
#include "widgets/ProgressOverlayWidget.h"

#include "../widgets/BenchApplication.h"

#include "appengine/BrevixPreferences.h"
#include "appengine/CredentialStore.h"
#include "nimbet_core/ProgressHandler.h"
#include "nimbet_widgets/colour/ColourButton.h"
#include "nimbet_widgets/popover/Popover.h"
#include "widgets/ApplicationPreferences.h"

#include <benchmark/benchmark.h>

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace {

struct BenchPreferences {
    BenchPreferences()
    {
        auto store = std::make_unique<QSettings>(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        preferences = std::make_unique<BrevixPreferences>(std::move(store), QStringLiteral("0.1.0"),
                                                          std::make_shared<MemoryCredentialStore>());
        setApplicationPreferences(preferences.get());
    }
    ~BenchPreferences() { setApplicationPreferences(nullptr); }
    QTemporaryDir dir;
    std::unique_ptr<BrevixPreferences> preferences;
};

void BM_ColourPickerChangeRound(benchmark::State& state)
{
    benchApplication();
    BenchPreferences prefs;
    QWidget window;
    window.resize(800, 600);
    auto* button = new ColourButton(&window);
    button->setGeometry(10, 10, 40, 24);
    window.show();
    ColourPickerWidget::show(button, Qt::BottomEdge, {}, {}, true, false);
    ColourPickerWidget* picker = ColourPickerWidget::sharedInstance();
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        // A drag across the wheel: a new hue each round.
        const RGBData colour(quint8(i), quint8(255 - i), quint8(i * 7));
        picker->picker()->setColour(colour);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(button->colour());
        ++i;
    }
    Popover::closeAll();
    ColourPickerWidget::destroySharedInstance();
}
BENCHMARK(BM_ColourPickerChangeRound)->Unit(benchmark::kMicrosecond);

void BM_ProgressHandlerReports(benchmark::State& state)
{
    benchApplication();
    QWidget view;
    view.resize(600, 400);
    auto* overlay = new ProgressOverlayWidget(&view);
    view.show();
    for (auto _ : state) {
        std::unique_ptr<ProgressHandler> handler = overlay->progressHandler();
        handler->beginStage(100000);
        for (uint64_t n = 0; n < 100000; ++n)
            handler->setProgress(n);
        handler->endStage();
    }
}
BENCHMARK(BM_ProgressHandlerReports)->Unit(benchmark::kMillisecond);

} // namespace
