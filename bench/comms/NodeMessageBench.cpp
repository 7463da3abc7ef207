// Goals: reassemble 200,000 OUTPUT_LIVE messages a second on one core from a byte stream (512
// universes at 44 Hz are 22,528 a second); build one in under 1 us without heap allocation;
// parse 1,000 discovery announcements in under 20 ms.

#include "common/comms/DiscoveryDatagram.h"
#include "common/comms/NodeMessageCodec.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> g_allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const QUuid kProject("{6f1c2a3b-4d5e-4f60-8172-8394a5b6c7d8}");

void BM_ReassembleOutputLive(benchmark::State& state)
{
    // A stream of 512 frames, as one pass of 512 universes would send them.
    OutputLive::Packet packet;
    OutputLive::initPacket(packet, 1, 0xFF);
    NodeMessages::Buffer buffer;
    QByteArray stream;
    for (int i = 0; i < 512; ++i) {
        packet.bytes[66] = uint8_t(i);
        const uint16_t n = NodeMessages::buildOutputLive(buffer, kProject, packet);
        stream.append(reinterpret_cast<const char*>(buffer.data()), n);
    }
    uint32_t progress = 0;
    QByteArray message;
    int64_t messages = 0;
    for (auto _ : state) {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(stream.constData());
        qsizetype available = stream.size();
        while (available > 0) {
            if (const uint8_t* m = NodeMessages::readNodeMessage(data, available, progress, message)) {
                benchmark::DoNotOptimize(m);
                ++messages;
            }
        }
    }
    state.SetItemsProcessed(messages);
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}
BENCHMARK(BM_ReassembleOutputLive);

void BM_BuildOutputLive(benchmark::State& state)
{
    OutputLive::Packet packet;
    OutputLive::initPacket(packet, 1, 0xFF);
    NodeMessages::Buffer buffer;
    const long before = g_allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(NodeMessages::buildOutputLive(buffer, kProject, packet));
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = double(g_allocations.load() - before);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_BuildOutputLive);

void BM_ParseAnnouncements(benchmark::State& state)
{
    const QByteArray reply = Discovery::replyDatagram(
        "(type=3),(port=38008),(serial=KVD-0012345),(version=2.16.5),(subnet=24),(ipv4=10.0.0.17),"
        "(variant=0),(patch=16384),(http=80),(https=443),(init=1),(mkey=3735928559),(name=Main hall)");
    const auto* data = reinterpret_cast<const uint8_t*>(reply.constData());
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            if (!Discovery::isValidDatagram(data, reply.size()))
                state.SkipWithError("invalid datagram");
            benchmark::DoNotOptimize(Discovery::parseAnnouncement(QString::fromUtf8(Discovery::datagramText(data, reply.size()))));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_ParseAnnouncements)->Unit(benchmark::kMillisecond);

} // namespace
