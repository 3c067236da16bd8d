// How long the reception loop needs to drain 1000 minute records from a console on a serial
// line into MariaDB, beside the time its own pauses alone take (ratio = drain / pacing).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ConsolePeer.h"
#include "service/ServiceEngine.h"
#include "support/PrivateDb.h"
#include "support/Pty.h"
#include "support/TestDb.h"

namespace {

void BM_DrainBacklog1000(benchmark::State& state) {
    static vktest::PrivateDb db(VELSKAR_SOURCE_DIR, "velskar-bench-db", "33399");
    const int records = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        vktest::ResetTestDb();
        vktest::Pty pty;
        vktest::ConsolePeer peer;
        char moment[32];
        for (int i = 0; i < records; ++i) {
            int day = 1 + i / 1440, hour = (i / 60) % 24, minute = i % 60;
            std::snprintf(moment, sizeof moment, "2024-03-%02d %02d:%02d:00", day, hour, minute);
            peer.AddMinute(moment, vktest::ConsolePeer::MinuteText(
                                       moment, "PLF1=1.5,RVF1=250.25,URFK1=40,URFK12_1=41,RGF1=0.375,"
                                               "TRRS1=12.5,TRRP1=3.25,TRFL1=1.125,ZRRS1=33,ZRRP1=8.5,"
                                               "ZRFL1=3,F1AR=1,F2AR=0,F1RR=0,F2RR=1,F1AFL=1,F2AFL=0,"
                                               "F1RFL=0,F2RFL=1"));
        }
        peer.SetState("RecMoment='2024-03-01 00:00:00',PLF1=1");
        peer.ServeSerial(pty.MasterFd());
        TServiceEngine engine;
        TServiceSettings s;
        s.HostName = std::getenv("VELSKAR_TEST_DB_HOST");
        s.port_name = pty.SlavePath();
        engine.SetSettings(s);
        state.ResumeTiming();

        const auto t0 = std::chrono::steady_clock::now();
        if (!engine.StartReception()) {
            state.SkipWithError("reception did not start");
            return;
        }
        while (peer.SavedOrder().size() < size_t(records))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const double drain = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        engine.StopReception();
        const double pacing = double(engine.PacingMs.load()) / 1000.0;
        state.counters["records"] = records;
        state.counters["drain_s"] = drain;
        state.counters["pacing_s"] = pacing;
        state.counters["ratio"] = pacing > 0 ? drain / pacing : 0;
        state.counters["stored"] = engine.MinutesStored.load();
        peer.Stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DrainBacklog1000)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
