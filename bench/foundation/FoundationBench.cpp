// The routines the console runs every second for every signal, and the number text every
// link answer and SQL statement carries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "foundation/Config.h"
#include "foundation/Eventlog.h"
#include "foundation/FlyAverage.h"
#include "foundation/Utils.h"
#include "platform/core/IniFile.h"

namespace {

TCalibrateTable MakeTable(bool shuffled) {
    TCalibrateTable t;
    t.Size = 511;
    std::vector<int> order(511);
    for (int i = 0; i < 511; ++i) order[i] = i;
    if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int i = 0; i < 511; ++i) {
        t.AVal[i] = order[i] * 8.0;
        t.FVal[i] = order[i] * 0.5 + (order[i] % 7) * 0.01;
    }
    return t;
}

void BM_Interpolate511(benchmark::State& state) {
    const TCalibrateTable table = MakeTable(state.range(0) != 0);
    std::mt19937 rnd(1);
    std::uniform_real_distribution<double> inside(-100, 4200);  // some beyond both ends
    std::vector<double> xs(1024);
    for (double& x : xs) x = inside(rnd);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(InterpolateCalibration(xs[i++ & 1023], &table, false));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Interpolate511)->Arg(0)->Arg(1)->ArgNames({"shuffled"});

// One input value into its moving average, as the input cycle adds one a second per signal;
// the sum is taken again from the ring once per wrap.
void BM_FlyAverageAdd(benchmark::State& state) {
    TFlyAverage avg;
    avg.SetSize(static_cast<int32_t>(state.range(0)));
    std::mt19937 rnd(3);
    std::uniform_real_distribution<double> level(40, 60);
    std::vector<double> xs(1024);
    for (double& x : xs) x = level(rnd);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(avg.Add(xs[i++ & 1023]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlyAverageAdd)->Arg(1)->Arg(60)->Arg(3600)->ArgNames({"size"});

void BM_FloatToStrDot(benchmark::State& state) {
    const double values[] = {12.5, -0.25, 1000000, 0.00001234, 1.0 / 3, 123.456, 1.5e20, 0};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStrDot(values[i++ & 7]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloatToStrDot);

// A whole settings save with fourteen full 511-point tables (the worst a file can hold).
void BM_SaveFullConfig(benchmark::State& state) {
    TConfig config;
    for (TSignalSet* s : config.ADC_signals)
        if (s) s->CalibrateTable = MakeTable(false);
    for (TSignalSet* s : config.DAC_signals)
        if (s) s->CalibrateTable = MakeTable(false);
    const std::string path = "/tmp/bench_foundation_config.INI";
    for (auto _ : state) {
        std::remove(path.c_str());
        vk::TIniFile ini(path);
        benchmark::DoNotOptimize(config.SaveToIni(&ini));
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveFullConfig)->Unit(benchmark::kMillisecond);

void BM_EventPostAndPop(benchmark::State& state) {
    TEventFIFO ring(400);
    std::string text;
    vk::TDateTime moment;
    int seconds, flags;
    for (auto _ : state) {
        ring.Push("Error in TranslateIn()", 0);
        ring.Pop(text, moment, seconds, flags);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventPostAndPop);

}  // namespace

BENCHMARK_MAIN();
