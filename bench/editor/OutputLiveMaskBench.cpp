// The Output Live mask: one driver frame (the mask of each of 512 universes copied into its
// packet; goal under 1 us per universe, no allocation) and ticking a group of 10,000 elements
// patched over 512 universes (goal under 20 ms).
#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "editor/OutputLiveMask.h"
#include "model/Group.h"
#include "output/Universe.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <array>

namespace {

constexpr int Universes = 512;
constexpr int Elements = 10000;
constexpr quint32 BigGroup = 10;

void makeProject()
{
    Archive::DatabaseConfig c;
    c.applicationName = QStringLiteral("bench");
    c.binaryFileExtension = QStringLiteral("molt");
    c.textFileExtension = QStringLiteral("moltt");
    c.headerFileName = QStringLiteral(".brevix_project");
    c.streamVersion = CurrentStreamVersion;
    const int db = Archive::createDatabase(c, Archive::projectArrayTable(), -1);
    Archive::setCurrentDatabase(db);
    Archive::EditTransaction t;
    // Elements spread evenly, 3 channels each, about 20 per universe.
    std::vector<Universe> universes;
    for (int u = 0; u < Universes; ++u)
        universes.emplace_back(quint32(u + 1), Patch::UniverseKey{Patch::ProtocolArtNet, quint32(u), 0});
    Group group;
    for (int e = 0; e < Elements; ++e) {
        const int u = e % Universes;
        const int slot = e / Universes;
        universes[std::size_t(u)].addPatchRecord(Patch::FixtureRecord{e, 0, quint16(slot * 3), 3});
        group.insertKey(FixOrGroupKey::element(quint16(e)));
    }
    for (int u = 0; u < Universes; ++u) {
        Archive::ObjectPtr p(new Universe(universes[std::size_t(u)]));
        Archive::ObjectId id = Archive::ObjectId(u);
        Archive::addObject(Universe::ArrayId, id, p);
    }
    Archive::ObjectPtr g(new Group(group));
    Archive::ObjectId gid = BigGroup;
    Archive::addObject(Group::ArrayId, gid, g);
    t.commit();
    OutputLiveMask::instance().activate();
}

void ChannelMaskFrame(benchmark::State& state)
{
    OutputLiveMask& mask = OutputLiveMask::instance();
    mask.setMaskType(OutputLiveMask::UniverseMask);
    for (int u = 0; u < Universes; u += 2)
        mask.setMasked(OutputLiveMask::UniverseMask, u, true);
    std::array<quint64, 8> packet{};
    for (auto _ : state) {
        for (int u = 0; u < Universes; ++u) {
            benchmark::DoNotOptimize(mask.copyChannelMask(u, packet.data(), 8));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * Universes);
    mask.setMaskType(OutputLiveMask::None);
}
BENCHMARK(ChannelMaskFrame)->Unit(benchmark::kMicrosecond);

void TickLargeGroup(benchmark::State& state)
{
    OutputLiveMask& mask = OutputLiveMask::instance();
    for (auto _ : state) {
        mask.setMaskType(OutputLiveMask::GroupMask);
        mask.setMasked(OutputLiveMask::GroupMask, qint32(BigGroup), true);
        state.PauseTiming();
        mask.setMaskType(OutputLiveMask::None);
        state.ResumeTiming();
    }
}
BENCHMARK(TickLargeGroup)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    makeProject();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
