// Serial payload texts and patch point texts at their largest sizes. Goals: a 64 KiB payload
// with 1,000 wildcards read and written under 5 ms each; the patch point texts of 10,000
// fixtures patched on 512 universes under 100 ms in all.

#include "util/names/PatchPointTexts.h"
#include "util/names/SerialText.h"

#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/SerialString.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int PayloadBytes = 64 * 1024 - 1;
constexpr int Wildcards = 1000;
constexpr quint32 Fixtures = 10000;
constexpr quint32 Universes = 512;
constexpr quint16 ChannelsPerFixture = 3;

// Printable text with an escape now and then and a two-byte decimal wildcard every 65 bytes.
QString payloadText()
{
    QString text;
    int bytes = 0;
    for (int w = 0; w < Wildcards; ++w) {
        for (int i = 0; i < 60; ++i, ++bytes)
            text += i % 20 == 0 ? QStringLiteral("\\n") : QString(QLatin1Char(char('A' + i % 26)));
        text += QStringLiteral("<2d>");
        bytes += 2;
    }
    while (bytes++ < PayloadBytes)
        text += QLatin1Char('z');
    return text;
}

void BM_ReadPayload(benchmark::State& state)
{
    const QString text = payloadText();
    for (auto _ : state) {
        SerialString s;
        const QStringList messages = textToSerialString(text, 0, s, true);
        benchmark::DoNotOptimize(s.bytes.data());
        if (!messages.isEmpty() || s.wildcards.size() != std::size_t(Wildcards))
            state.SkipWithError("the payload did not read cleanly");
    }
}
BENCHMARK(BM_ReadPayload)->Unit(benchmark::kMillisecond);

void BM_WritePayload(benchmark::State& state)
{
    SerialString s;
    textToSerialString(payloadText(), 0, s, true);
    for (auto _ : state) {
        const QString text = serialStringToText(s, 0, true);
        benchmark::DoNotOptimize(text.constData());
    }
}
BENCHMARK(BM_WritePayload)->Unit(benchmark::kMillisecond);

class PatchedProject {
public:
    PatchedProject()
    {
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("bench");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        m_db = Archive::createDatabase(c, Archive::projectArrayTable(), -1);
        Archive::setCurrentDatabase(m_db);
        Archive::EditTransaction t;
        auto* model = new FixtureModel;
        model->spec.name = QStringLiteral("Par");
        FixtureModelElement element;
        element.index = 0;
        element.patchPoints.push_back({0, ChannelsPerFixture});
        model->elements.push_back(element);
        add(FixtureModel::ArrayId, 0, model);
        auto* controller = new Controller(4);
        controller->setUserName(QStringLiteral("Main"));
        add(Controller::ArrayId, 0, controller);
        std::vector<Universe*> universes;
        for (quint32 u = 0; u < Universes; ++u) {
            universes.push_back(new Universe(u + 1, Patch::UniverseKey{Patch::ProtocolSacn, u, 0}, 0));
        }
        for (quint32 f = 0; f < Fixtures; ++f) {
            Archive::ObjectPtr p(new Fixture);
            Archive::ObjectId id = f;
            Archive::addObject(Fixture::ArrayId, id, p);
            p.as<Fixture>()->createElementsFromModel(0);
            const quint32 element = p.as<Fixture>()->getElementIds().front();
            const quint16 start = quint16((f / Universes) * ChannelsPerFixture);
            universes[f % Universes]->addPatchRecord(Patch::FixtureRecord{qint32(element), 0, start, ChannelsPerFixture});
        }
        for (quint32 u = 0; u < Universes; ++u)
            add(Universe::ArrayId, u, universes[u]);
        t.commit();
        PatchCache::instance().rebuild();
    }
    ~PatchedProject()
    {
        PatchCache::instance().clear();
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }

private:
    static void add(quint32 arrayId, quint32 id, Archive::ObjectBase* object)
    {
        Archive::ObjectPtr p(object);
        Archive::ObjectId objectId = id;
        Archive::addObject(arrayId, objectId, p);
    }
    int m_db = -1;
};

void BM_PatchPointTextsOfAllFixtures(benchmark::State& state)
{
    PatchedProject project;
    for (auto _ : state) {
        qsizetype lines = 0;
        for (quint32 f = 0; f < Fixtures; ++f)
            lines += fixturePatchPointTexts(f, 0, 0).size();
        if (lines != qsizetype(Fixtures))
            state.SkipWithError("every fixture should have one line");
    }
}
BENCHMARK(BM_PatchPointTextsOfAllFixtures)->Unit(benchmark::kMillisecond);

} // namespace
