// The flotation graph window's Reload of a full production day (1440 rows) from MariaDB into
// its five charts, from the query to the painted picture; the query alone; and the update of
// one new minute. Run offscreen against the instance VELSKAR_TEST_DB_HOST/SOCKET names.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPixmap>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/DateTime.h"
#include "platform/ui/Application.h"
#include "support/TestDb.h"
#include "windows/FlotGraph.h"

using namespace vk::windows;

namespace {

const vk::TDateTime Day = vk::EncodeDate(2026, 3, 10);

// TDateTime counts in days: minute m is Day plus 7 hours plus m / 1440, so minute 0 is 07:00 and
// minute 1439 is 06:59 on the next day.
vk::TDateTime Minute(int m) { return Day + 7.0 / 24 + m / 1440.0; }

std::string RowText(int m) {
    char row[300];
    // ph is the fraction of the day times about 2π, so each column follows whole sine or cosine
    // cycles across 1440 minutes; at m = 360, ph is about 1.571 and RVF1 is 700 + 120 * sin(4.71),
    // about 580.
    const double ph = m / 1440.0 * 6.283;
    // The seven numbers follow InsertHead's column order, RVF1 first and ZRRP1 last.
    std::snprintf(row, sizeof row, "('%s', %.1f, %.1f, %.1f, %.1f, %.1f, %.1f, %.1f)",
                  vk::FormatDateTime("yyyy-mm-dd hh:nn:ss", Minute(m)).c_str(), 700 + 120 * std::sin(ph * 3),
                  220 + 30 * std::cos(ph * 5), 90 + 20 * std::sin(ph * 2), 600 + 150 * std::sin(ph * 4),
                  4500 + 1200 * std::cos(ph * 3), 30 + 8 * std::sin(ph * 6), 200 + 60 * std::cos(ph * 2));
    return row;
}

const char* InsertHead = "INSERT INTO velskar.puf_data (RecMoment, RVF1, PLF1, RGF1, TRRS1, ZRRS1, TRRP1, ZRRP1) VALUES ";

void SeedDay(int minutes) {
    vktest::ResetTestDb();
    std::string sql = InsertHead;
    // All rows go into one multi-row INSERT after the reset, with commas only between rows.
    for (int m = 0; m < minutes; ++m) sql += (m ? "," : "") + RowText(m);
    vktest::AdminExec(sql);
}

// The data source always reports itself connected and hands the window the test instance's
// connection parameters.
TGraphDataSource Source() {
    TGraphDataSource s;
    s.Connected = [] { return true; };
    s.Params = [](vk::TSqlConnectParams& p) {
        p = vktest::TestDbParams("fnvr_llxcqk");
        return true;
    };
    return s;
}

// LoadBusy is polled with SleepProcessing(1) between checks until the window's load has finished.
void WaitLoad(TFormFlotGraph& w) {
    while (w.LoadBusy()) vk::ui::SleepProcessing(1);
}

bool Ready() {
    if (std::getenv("VELSKAR_TEST_DB_HOST") && std::getenv("VELSKAR_TEST_DB_SOCKET")) return true;
    std::fprintf(stderr, "set VELSKAR_TEST_DB_HOST and VELSKAR_TEST_DB_SOCKET\n");
    return false;
}

void BM_ReloadDay(benchmark::State& state) {
    // Skips before seeding when either environment variable is missing.
    if (!Ready()) return state.SkipWithError("no database");
    SeedDay(1440);
    TFormFlotGraph w(nullptr, "", 0, Source());
    // With the update timer off, only the benchmark's own calls start a load.
    w.TimerUpdate->SetEnabled(false);
    w.SetPickerDate(Day);
    w.resize(1000, 760);
    w.Show();
    w.ShowAllGraphs();
    for (auto _ : state) {
        w.Reload();
        WaitLoad(w);
        // grab renders the widget into a pixmap, so the time includes painting the loaded data.
        QPixmap picture = w.grab();  // every chart painted
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_ReloadDay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QueryDay(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no database");
    SeedDay(1440);
    const std::vector<std::string> columns = {"RVF1", "PLF1", "RGF1", "TRRS1", "ZRRS1", "TRRP1", "ZRRP1"};
    // The window's reader keeps its connection between reads: the query alone is measured.
    vk::TSqlConnection c;
    if (!c.Open(vktest::TestDbParams("fnvr_llxcqk"))) return state.SkipWithError(c.LastError().Describe().c_str());
    for (auto _ : state) {
        TGraphRows rows;
        std::string error;
        // 07:00 on Day to 07:00 the next day spans exactly the 1440 seeded minutes.
        if (!ReadPufDataRows(c, Day + 7.0 / 24, Day + 31.0 / 24, columns, rows, error))
            return state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_QueryDay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UpdateOneMinute(benchmark::State& state) {
    if (!Ready()) return state.SkipWithError("no database");
    // Seeds 600 minutes so each iteration can add the next minute beyond what the window already
    // shows.
    SeedDay(600);
    TFormFlotGraph w(nullptr, "", 0, Source());
    w.TimerUpdate->SetEnabled(false);
    w.SetPickerDate(Day);
    w.resize(1000, 760);
    w.Show();
    w.Reload();
    WaitLoad(w);
    int next = 600;
    for (auto _ : state) {
        state.PauseTiming();
        // The insert of minute next runs with timing paused, so only the window's pickup and
        // repaint are timed.
        vktest::AdminExec(std::string(InsertHead) + RowText(next++));
        state.ResumeTiming();
        w.CheckForUpdates();
        WaitLoad(w);
        QPixmap picture = w.grab();
        benchmark::DoNotOptimize(picture);
    }
}
// 200 iterations add minutes 600 to 799, all still inside the seeded day.
BENCHMARK(BM_UpdateOneMinute)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Overwrite flag 0 keeps any platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vk::ui::InitApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
