// The clipboard on a project database: copy and paste of 1,000 fixtures placed on a layout (the
// paste pushed through the undo stack, then undone so that every round starts alike), the
// fixtures payload encoded and decoded on its own, and the copy of 512 patched universes.
// Goals: under 300 ms, under 20 ms, under 50 ms.
#include "appengine/ArchiveCommand.h"
#include "appengine/clipboard/Clipboard.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/BinaryStream.h"
#include "model/Layout.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "output/Universe.h"

#include <QtCore/QBuffer>
#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int FixtureCount = 1000;
constexpr int UniverseCount = 512;
constexpr quint32 LayoutArray = 23;

class Project {
public:
    Project()
    {
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("Orchelin bench");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        m_db = Archive::createDatabase(c, Archive::projectArrayTable());
        Archive::setCurrentDatabase(m_db);
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        FixtureModel model;
        model.spec.name = QStringLiteral("Bar");
        model.spec.key = FixtureModelKey(5, 6, 1);
        model.spec.modelClass = FixModelClassLed;
        for (quint16 i = 0; i < 4; ++i) {
            FixtureModelElement e;
            e.index = i;
            e.patchPoints.push_back({0, 3});
            model.elements.push_back(e);
            model.spec.geometry.emplace_back(int(i) << 16, 0);
        }
        Archive::ObjectPtr m(new FixtureModel(model));
        Archive::ObjectId modelId = Archive::INVALID_OBJECT;
        Archive::addObject(FixtureModel::ArrayId, modelId, m);
        auto* layout = new Layout();
        layout->properties().size = QSize(100000, 100000);
        Archive::ObjectPtr l(layout);
        Archive::ObjectId layoutId = 5;
        Archive::addObject(LayoutArray, layoutId, l);
        Archive::ObjectPtr controller(new Controller(Patch::ControllerKvd));
        Archive::ObjectId controllerId = 0;
        Archive::addObject(Controller::ArrayId, controllerId, controller);
        instances = Clipboard::Bits(Clipboard::FixtureBits);
        for (int i = 0; i < FixtureCount; ++i) {
            Archive::ObjectPtr f(new Fixture());
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(Fixture::ArrayId, id, f);
            f.as<Fixture>()->createElementsFromModel(modelId);
            f.as<Fixture>()->setUserName(QStringLiteral("Fixture %1").arg(i));
            auto* placed = new FixtureInstance();
            Archive::ObjectPtr p(placed);
            placed->setFixtureId(id);
            placed->setPosition(QPointF(10 * (i % 40), 10 * (i / 40)));
            Archive::ObjectId instanceId = Archive::INVALID_OBJECT;
            Archive::addObject(FixtureInstance::ArrayId, instanceId, p);
            instances.set(instanceId);
            if (i < UniverseCount) {
                auto* u = new Universe(quint32(i + 1), {Patch::ProtocolArtNet, quint32(i), 0}, 0);
                u->addPatchRecord({qint32(f.as<Fixture>()->getElementIds().front()), 0, 1, 12});
                Archive::ObjectPtr up(u);
                Archive::ObjectId universeId = quint32(i);
                Archive::addObject(Universe::ArrayId, universeId, up);
                universes.push_back(universeId);
            }
        }
        t.commit();
        PatchCache::instance().rebuild(m_db);
        clipboard.activate();
    }
    ~Project()
    {
        clipboard.deactivate();
        UndoController::instance().clear();
        PatchCache::instance().clear();
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

    int m_db = -1;
    Clipboard clipboard;
    Clipboard::Bits instances;
    std::vector<quint32> universes;
    const QRect rect{0, 0, 400, 250};
};

Project* g_project = nullptr;

Project& project() { return *g_project; }

void BM_CopyAndPasteThousandFixtures(benchmark::State& state)
{
    Project& p = project();
    for (auto _ : state) {
        p.clipboard.copyFixtures(5, p.instances, p.rect);
        p.clipboard.pasteFixtures(5, false);
        state.PauseTiming();
        UndoController::instance().stack().undo();
        UndoController::instance().clear();
        state.ResumeTiming();
    }
    state.counters["fixtures"] = FixtureCount;
}
BENCHMARK(BM_CopyAndPasteThousandFixtures)->Unit(benchmark::kMillisecond);

void BM_FixturesPayloadEncodeDecode(benchmark::State& state)
{
    Project& p = project();
    std::vector<MIMEFixture> records;
    for (auto i = p.instances.find_first(); i != p.instances.npos; i = p.instances.find_next(i)) {
        MIMEFixture r;
        r.fill(quint32(i));
        records.push_back(std::move(r));
    }
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        BinaryOutStream out;
        out.setDevice(&buffer);
        for (const MIMEFixture& r : records) {
            out.openTag(int(MIMEFixture::ArchiveTypeId), true);
            r.write(out);
            out.closeTag(int(MIMEFixture::ArchiveTypeId));
        }
        buffer.close();
        buffer.open(QIODevice::ReadOnly);
        BinaryInStream in;
        in.setDevice(&buffer);
        std::vector<MIMEFixture> read(records.size());
        for (MIMEFixture& r : read) {
            in.openTag(int(MIMEFixture::ArchiveTypeId));
            r.read(in);
            in.closeTag(int(MIMEFixture::ArchiveTypeId));
        }
        benchmark::DoNotOptimize(read.data());
    }
    state.counters["records"] = double(records.size());
}
BENCHMARK(BM_FixturesPayloadEncodeDecode)->Unit(benchmark::kMillisecond);

void BM_CopyFiveHundredTwelveUniverses(benchmark::State& state)
{
    Project& p = project();
    for (auto _ : state)
        p.clipboard.copyUniverses(p.universes);
    state.counters["universes"] = double(p.universes.size());
}
BENCHMARK(BM_CopyFiveHundredTwelveUniverses)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Project p;
    g_project = &p;
    benchmark::RunSpecifiedBenchmarks();
    g_project = nullptr;
    benchmark::Shutdown();
    return 0;
}
