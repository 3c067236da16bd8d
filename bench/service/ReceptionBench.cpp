// How long the reception loop needs to drain 1000 minute records from a console on a serial
// line into MariaDB, beside the time its own pauses alone take (ratio = drain / pacing); and
// what one statement of the running programs costs on the SQL layer: time and the server's
// prepare/execute/close counts per statement.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/ConsolePeer.h"
#include "service/ServiceEngine.h"
#include "support/PrivateDb.h"
#include "support/Pty.h"
#include "support/TestDb.h"

namespace {

// One private instance for every benchmark of this program, started at first use.
vktest::PrivateDb& BenchDb() {
    // The static is built on the first BenchDb call and destroyed at program exit, so each
    // benchmark calls BenchDb before it touches the database.
    static vktest::PrivateDb db(VELSKAR_SOURCE_DIR, "velskar-bench-db", "auto");
    return db;
}

void BM_DrainBacklog1000(benchmark::State& state) {
    // Called only to make sure the instance is running; the reference is not needed.
    BenchDb();
    const int records = int(state.range(0));
    for (auto _ : state) {
        // Database reset, peer data, pty and engine setup stay out of the timed region; only
        // reception start to full drain is timed.
        state.PauseTiming();
        vktest::ResetTestDb();
        vktest::Pty pty;
        vktest::ConsolePeer peer;
        char moment[32];
        for (int i = 0; i < records; ++i) {
            // The record index becomes a minute of March: i = 1000 gives day 1, hour 1000 / 60 %
            // 24 = 16 and minute 40, so "2024-03-01 16:40:00"; index 1440 starts day 2.
            int day = 1 + i / 1440, hour = (i / 60) % 24, minute = i % 60;
            std::snprintf(moment, sizeof moment, "2024-03-%02d %02d:%02d:00", day, hour, minute);
            peer.AddMinute(moment, vktest::ConsolePeer::MinuteText(
                                       moment, "PLF1=1.5,RVF1=250.25,URFK1=40,URFK12_1=41,RGF1=0.375,"
                                               "TRRS1=12.5,TRRP1=3.25,TRFL1=1.125,ZRRS1=33,ZRRP1=8.5,"
                                               "ZRFL1=3,F1AR=1,F2AR=0,F1RR=0,F2RR=1,F1AFL=1,F2AFL=0,"
                                               "F1RFL=0,F2RFL=1"));
        }
        peer.SetState("RecMoment='2024-03-01 00:00:00',PLF1=1");
        // The peer answers on the pty's master side while the engine opens the slave path through
        // port_name, so the two talk as over a serial line.
        peer.ServeSerial(pty.MasterFd());
        TServiceEngine engine;
        TServiceSettings s;
        s.HostName = std::getenv("VELSKAR_TEST_DB_HOST");
        s.port_name = pty.SlavePath();
        engine.SetSettings(s);
        state.ResumeTiming();

        // A separate steady clock is read because drain time is reported as its own counter next
        // to the engine's pacing.
        const auto t0 = std::chrono::steady_clock::now();
        if (!engine.StartReception()) {
            state.SkipWithError("reception did not start");
            return;
        }
        // Polls every 10 ms until the peer has recorded as many saved minutes as were offered, so
        // drain is measured to about that step.
        while (peer.SavedOrder().size() < size_t(records))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const double drain = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        engine.StopReception();
        // PacingMs is in milliseconds; for example drain 12 s and pacing 10 s give ratio 1.2, and
        // zero pacing reports 0 instead of dividing by zero.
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
// One iteration, since each one loads a full backlog of Arg(1000) records from scratch.
BENCHMARK(BM_DrainBacklog1000)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Reads one server-wide status counter; atoll turns non-numeric text into 0.
int64_t ServerCount(const char* name) {
    return std::atoll(vktest::AdminScalar(std::string("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                                      "WHERE VARIABLE_NAME = '") + name + "'").c_str());
}

// The statements of a reception cycle and a parameterless one (as the client's clean-up),
// repeated on one connection as the programs repeat them.
void BM_StatementMix(benchmark::State& state) {
    BenchDb();
    vktest::ResetTestDb();
    vk::TSqlConnection c;
    if (!c.Open(vktest::TestDbParams())) {
        state.SkipWithError("cannot connect");
        return;
    }
    // These counters are read before and after the loop; as global status they also count other
    // sessions' work on the same server.
    const char* counters[] = {"COM_STMT_PREPARE", "COM_STMT_EXECUTE", "COM_STMT_CLOSE"};
    int64_t before[3];
    for (int i = 0; i < 3; ++i) before[i] = ServerCount(counters[i]);
    int64_t statements = 0;
    const vk::TDateTime moment = vk::EncodeDateTime(2024, 3, 1, 10, 0, 0, 0);
    vk::TSqlResult r;
    for (auto _ : state) {
        bool ok =
            c.Query("SELECT COUNT(*) AS n FROM puf_data WHERE RecMoment = ?", {vk::TSqlValue::Moment(moment)}, r);
        // The running statement count doubles as NPP, so successive inserts carry 0, 5, 10 and so
        // on.
        ok = ok && c.Execute("INSERT INTO puf_log (RecMoment, NPP, Message) VALUES (?, ?, ?)",
                             {vk::TSqlValue::Moment(moment), int64_t(statements), "x"});
        ok = ok && c.Query("select * from puf_state order by RecMoment DESC", {}, r);
        ok = ok && c.Query("select max(RecMoment)  MaxMoment from control_vector", {}, r);
        ok = ok && c.Execute("update puf_state set PLF1 = PLF1 where RecMoment < '2000-01-01 00:00:00'");
        if (!ok) {
            state.SkipWithError(c.LastError().Describe().c_str());
            return;
        }
        // Five statements run per successful iteration, matching the five calls above.
        statements += 5;
    }
    for (int i = 0; i < 3; ++i)
        state.counters[std::string(counters[i]) + "/stmt"] =
            double(ServerCount(counters[i]) - before[i]) / double(statements);
    state.counters["statements"] = double(statements);
}
// A fixed 400 iterations run 2000 statements, so the per-statement ratios rest on the same count
// on every run.
BENCHMARK(BM_StatementMix)->Iterations(400)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
