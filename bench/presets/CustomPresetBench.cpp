// A user Lua preset over 32 x 32 pixels for 300 frames: 307,200 calls of its `pixel` function in
// the script sandbox (goal: under 3 s).

#include "programming/presets/CustomPresetBuilder.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LuaPreset32x32For300Frames(benchmark::State& state)
{
    const QString source = QStringLiteral("property(\"speed\", FLOAT, 2.5, 0, 10)\n"
                                          "function pixel(f, x, y)\n"
                                          "  local d = dist_from_center(x, y)\n"
                                          "  local r, g, b = hsi_to_rgb((d + f * speed) % 6.28, 1, 1)\n"
                                          "  return r, g, b\n"
                                          "end");
    for (auto _ : state) {
        CustomPresetBuilder builder(source);
        if (!builder.initialise(300, 32, 32, true)) {
            state.SkipWithError("the script did not initialise");
            return;
        }
        int sum = 0;
        int failed = 0;
        for (int f = 0; f < 300; ++f) {
            builder.sandbox().startRun();
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    int r = 0, g = 0, b = 0;
                    failed += builder.pixel(f, x, y, r, g, b) ? 0 : 1;
                    sum += r + g + b;
                }
        }
        benchmark::DoNotOptimize(sum);
        state.counters["failed"] = failed; // calls that raised an error: 0
    }
}
BENCHMARK(BM_LuaPreset32x32For300Frames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
