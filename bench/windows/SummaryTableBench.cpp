// The summary table's four row queries (shift 1, shift 2, the production day, the month to
// date) on five years of minute records in puf_data: the time of all four for one date, and the
// plans (EXPLAIN) printed once, to show the range on the RecMoment index. The rows are made by
// bench/windows/gen_puf_data.sh when the table holds fewer than 2.6 million.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "foundation/Config.h"
#include "foundation/Utils.h"
#include "support/PrivateDb.h"
#include "support/TestDb.h"
#include "windows/SvodTable.h"

namespace {

constexpr long kRows = 2600000;

void EnsureRows() {
    if (std::stol("0" + vktest::AdminScalar("select count(*) from velskar.puf_data")) >= kRows) return;
    const std::string cmd = "bash " VELSKAR_SOURCE_DIR "/bench/windows/gen_puf_data.sh " +
                            std::string(std::getenv("VELSKAR_TEST_DB_SOCKET")) + " 5";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "generating puf_data failed\n");
        std::exit(1);
    }
}

// The four intervals of a date, as the table loads them.
std::vector<std::pair<vk::TDateTime, vk::TDateTime>> Intervals(vk::TDateTime date) {
    std::vector<std::pair<vk::TDateTime, vk::TDateTime>> rows(4);
    for (int kind = 1; kind <= 3; ++kind) ShiftInterval(date, kind, rows[kind - 1].first, rows[kind - 1].second);
    const vk::DateTimeParts d = vk::DecodeDateTime(date);
    vk::TDateTime unused = 0;
    ShiftInterval(vk::EncodeDate(d.year, d.month, 1), 3, rows[3].first, unused);
    rows[3].second = rows[2].second;
    return rows;
}

void BM_SummaryTableFourRows(benchmark::State& state) {
    static vktest::PrivateDb db(VELSKAR_SOURCE_DIR, "velskar-bench-svod-db", "auto");
    EnsureRows();
    vk::TSqlConnection c;
    if (!c.Open(vktest::TestDbParams("fnvr_llxcqk"))) {
        state.SkipWithError(c.LastError().Describe().c_str());
        return;
    }
    // The last day of the month holds the longest month-to-date range (31 days).
    const auto rows = Intervals(vk::EncodeDate(2025, 12, 31));
    static bool explained = false;
    for (const auto& [start, stop] : rows) {
        std::string sql, error;
        vk::TSqlParams params;
        vk::windows::SummaryRowQuery(AppConfig, start, stop, sql, params, error);
        if (explained) continue;
        vk::TSqlResult plan;
        if (c.Query("explain " + sql, params, plan)) {
            for (size_t r = 0; r < plan.RowCount(); ++r) {
                std::string line = "EXPLAIN";
                for (size_t col = 0; col < plan.Columns().size(); ++col)
                    line += " " + plan.Columns()[col] + "=" + plan.Cell(r, col).AsString();
                std::fprintf(stderr, "%s\n", line.c_str());
            }
        }
    }
    explained = true;
    for (auto _ : state) {
        double total = 0;
        for (const auto& [start, stop] : rows) {
            std::string sql, error;
            vk::TSqlParams params;
            vk::windows::SummaryRowQuery(AppConfig, start, stop, sql, params, error);
            vk::TSqlResult r;
            if (!c.Query(sql, params, r) || r.Empty()) {
                state.SkipWithError(c.LastError().Describe().c_str());
                return;
            }
            total += r.Cell(0, "VF1").AsDouble();
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["rows_in_table"] = std::stod(vktest::AdminScalar("select count(*) from velskar.puf_data"));
}
BENCHMARK(BM_SummaryTableFourRows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
