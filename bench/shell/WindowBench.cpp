// Goals (offscreen, with the views built so far): a new main window under 150 ms, a mode switch
// under 30 ms; parsing a 1 MB release feed under 50 ms.

#include "appengine/BrevixAppEngine.h"
#include "appengine/VersionChecker.h"
#include "nimbet_core/VersionedSettings.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "orchelin/BrevixGUI.h"
#include "orchelin/BrevixWindow.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

namespace {

struct Shell {
    QTemporaryDir dir;
    std::unique_ptr<VersionedSettings> settings;
    BrevixAppEngine engine;
    int db = -1;

    Shell()
    {
        settings = std::make_unique<VersionedSettings>(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat),
            SoftwareVersion::currentVersion().toString());
        BrevixGUI::setGeometrySettings(settings.get());
        db = Archive::createDatabase(ModelTest::projectConfig(), Archive::projectArrayTable());
        Archive::setCurrentDatabase(db);
        {
            Archive::EditTransaction t;
            UsageTracker::addRecords();
            t.commit();
        }
        BrevixAppEngine::Environment e;
        e.isProjectOpen = [] { return true; };
        e.projectFolder = [this] { return dir.filePath(QStringLiteral("project")); };
        e.downloadsFolder = dir.filePath(QStringLiteral("downloads"));
        e.downloadedIoModuleFolder = dir.filePath(QStringLiteral("downloads/io_modules"));
        engine.initialise(e, dir.filePath(QStringLiteral("user")));
        ProgressHandler progress(nullptr, nullptr, nullptr);
        BrevixGUI::create(&engine, progress);
        BrevixGUI::instance()->projectChanged(db);
    }
    ~Shell()
    {
        BrevixGUI::destroy();
        BrevixGUI::setGeometrySettings(nullptr);
        Archive::setCurrentDatabase(-1);
        Archive::deleteDatabase(db);
    }
};

void BM_NewWindow(benchmark::State& state)
{
    Shell shell;
    BrevixGUI* gui = BrevixGUI::instance();
    for (auto _ : state) {
        BrevixWindow* window = gui->createWindow(Mode::Timeline, nullptr);
        window->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        gui->closeWindow(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewWindow)->Unit(benchmark::kMillisecond);

void BM_ModeSwitch(benchmark::State& state)
{
    Shell shell;
    BrevixGUI* gui = BrevixGUI::instance();
    BrevixWindow* window = gui->primaryWindow();
    window->show();
    bool layout = false;
    for (auto _ : state) {
        gui->switchMode(layout ? Mode::Layout : Mode::Patch, window);
        QCoreApplication::processEvents();
        layout = !layout;
    }
}
BENCHMARK(BM_ModeSwitch)->Unit(benchmark::kMillisecond);

QByteArray megabyteFeed()
{
    QByteArray document = "<?xml version=\"1.0\"?>\n<releases>\n";
    for (int i = 0; document.size() < 1024 * 1024; ++i) {
        const QByteArray version = "2." + QByteArray::number(16 + i / 200) + '.' + QByteArray::number(i % 200);
        document += "<release version=\"" + version + "\"><notes>Notes of release " + version +
                    " with a few words of text.</notes><platform os=\"linux\"><downloadpage>https://example.com/" +
                    version + "</downloadpage><downloadfile>https://example.com/" + version +
                    ".tar.gz</downloadfile></platform><platform os=\"win32\"><downloadpage>https://example.com/w/" +
                    version + "</downloadpage></platform></release>\n<message from=\"2.0.0\" before=\"3.0.0\">Note " +
                    version + "</message>\n";
    }
    document += "</releases>\n";
    return document;
}

void BM_ParseFeed1MB(benchmark::State& state)
{
    const QByteArray document = megabyteFeed();
    VersionChecker checker(SoftwareVersion(2, 16, 5));
    for (auto _ : state)
        benchmark::DoNotOptimize(checker.parse(document));
    state.counters["bytes"] = double(document.size());
    state.counters["releases"] = double(checker.releases().size());
}
BENCHMARK(BM_ParseFeed1MB)->Unit(benchmark::kMillisecond);

// The XML reader alone over the same document: the floor of the parse in this build.
void BM_ReadFeedTokensOnly(benchmark::State& state)
{
    const QByteArray document = megabyteFeed();
    for (auto _ : state) {
        QXmlStreamReader reader(document);
        int tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
}
BENCHMARK(BM_ReadFeedTokensOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
