// RDM discovery of a full universe: 512 one-channel devices classified, their gaps computed
// and auto-addressed (goal: under 50 ms together), and the device table taking them one by one.

#include "output/RdmDeviceModel.h"
#include "output/RdmDiscoveryModel.h"

#include <benchmark/benchmark.h>

namespace {

std::vector<Rdm::DeviceInfo> fullUniverse()
{
    std::vector<Rdm::DeviceInfo> records;
    for (uint32_t i = 0; i < 512; ++i) {
        Rdm::DeviceInfo info;
        info.id = {uint16_t(0x10 + i % 7), 0, i};
        info.modelId = uint16_t(i % 5);
        info.footprint = 1;
        info.startAddress = uint16_t((i * 37) % 512 + 1);
        records.push_back(info);
    }
    return records;
}

void ClassifyGapsAndAutoAddress(benchmark::State& state)
{
    const auto records = fullUniverse();
    for (auto _ : state) {
        Rdm::DiscoveryModel model(records);
        std::set<Rdm::DeviceId> half;
        for (const auto& r : records)
            if (r.id.device % 2 == 0)
                half.insert(r.id);
        model.selectDevicesToAddress(half);
        benchmark::DoNotOptimize(model.autoAddress(true));
    }
}
BENCHMARK(ClassifyGapsAndAutoAddress)->Unit(benchmark::kMillisecond);

class NoLink : public Rdm::NodeLink {
public:
    bool rdmDiscovery(const NodeKey&, const Rdm::UniverseKey&, bool) override { return false; }
    bool rdmIdentify(const NodeKey&, const Rdm::UniverseKey&, const Rdm::DeviceId&, bool) override { return false; }
    bool rdmSetStartAddress(const NodeKey&, const Rdm::UniverseKey&, const Rdm::DeviceId&, uint16_t) override { return false; }
    bool rdmSetPersonality(const NodeKey&, const Rdm::UniverseKey&, const Rdm::DeviceId&, uint8_t) override { return false; }
    Rdm::NodeRdmState nodeState(const NodeKey&) const override { return {}; }
};

void DeviceTableAddsAFullUniverse(benchmark::State& state)
{
    const auto records = fullUniverse();
    NoLink link;
    for (auto _ : state) {
        RdmDeviceModel model(Rdm::UniverseKey::dmx(0), &link);
        for (const auto& r : records)
            model.addDevice(r);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(DeviceTableAddsAFullUniverse)->Unit(benchmark::kMillisecond);

} // namespace
