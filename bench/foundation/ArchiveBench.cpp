// One day of per-second records (86,400) written through TArcManager the way a recorder does
// (cursor, channels, Writed; a synced run to the disk every 1801 records) and read back from a
// reopened file. Items per second = records per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "foundation/ArcManager.h"
#include "platform/core/DateTime.h"

namespace {

constexpr int kSeconds = 86400;
const double kDay = vk::EncodeDate(2026, 3, 10);

std::string ArchivePath() {
    return (std::filesystem::temp_directory_path() / ("velskar-bench-arc-" + std::to_string(::getpid()) + ".bin"))
        .string();
}

void WriteDay(const std::string& file) {
    TArcManager arc;
    arc.SetFileName(file);
    arc.SetArcSize(2);
    arc.SetActive(true);
    for (int s = 0; s < kSeconds; ++s) {
        arc.SetWriteCursor(kDay + s / 86400.0);
        arc.SetWrCh0(static_cast<uint16_t>(s));
        arc.SetWrCh1(s >> 1);
        arc.SetWrCh2(s >> 2);
        arc.SetWrited(true);
    }
}

void BM_ArcWriteDay(benchmark::State& state) {
    const std::string file = ArchivePath();
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(file.c_str());
        state.ResumeTiming();
        WriteDay(file);  // creation of the two-day file included
    }
    std::remove(file.c_str());
    state.SetItemsProcessed(state.iterations() * kSeconds);
}
BENCHMARK(BM_ArcWriteDay)->Unit(benchmark::kMillisecond)->UseRealTime();  // the syncs are wall time

void BM_ArcReadDay(benchmark::State& state) {
    const std::string file = ArchivePath();
    std::remove(file.c_str());
    WriteDay(file);
    long sum = 0;
    for (auto _ : state) {
        TArcManager arc;
        arc.SetFileName(file);
        arc.SetActive(true);
        TArcRecord r;
        for (int s = 0; s < kSeconds; ++s) {
            arc.GetData(kDay + s / 86400.0, &r);
            sum += r.Ch[0];
        }
    }
    benchmark::DoNotOptimize(sum);
    std::remove(file.c_str());
    state.SetItemsProcessed(state.iterations() * kSeconds);
}
BENCHMARK(BM_ArcReadDay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
