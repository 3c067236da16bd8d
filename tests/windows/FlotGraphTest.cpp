// The flotation graph window offscreen against the private MariaDB instance: the step and gap
// rule, the right-axis mapping, loads of a shift and a day, the update from the last point, a
// slow read during which nothing re-enters the window, zoom, the cursor synchronisation, the
// limits file, the cursor-value window and the console's fill from its minute list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QTimer>
#include <QDateEdit>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <thread>

#include "GuiMain.h"
#include "support/Events.h"
#include "support/Ports.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "support/TestDb.h"
#include "support/Wait.h"
#include "platform/core/Cp1251.h"
#include "platform/core/DateTime.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "foundation/Utils.h"
#include "platform/ui/Application.h"
#include "platform/ui/FontDialog.h"
#include "windows/FlokGraph.h"
#include "windows/FlotGraph.h"
#include "windows/GraphBakLevel.h"
#include "windows/GraphFtPoint.h"
#include "windows/OperatorForms.h"
#include "windows/GraphFlPoint.h"
#include "windows/FormColorConfig.h"
#include "windows/FormEditGraph.h"
#include "windows/WebPrint.h"

using namespace vk::windows;
using vktest::WaitFor;
using namespace std::chrono_literals;

namespace {

int64_t Ms(int h, int m, int s = 0) { return (int64_t(h) * 3600 + m * 60 + s) * 1000; }

std::string Moment(vk::TDateTime t) { return vk::FormatDateTime("yyyy-mm-dd hh:nn:ss", t); }

// A row of section 1 whose values tell the minute apart: RVF1 = 100 + minute of the day.
void InsertRow(vk::TDateTime t, double rvf, double zrrs = 3000, double zrrp = 250) {
    char sql[512];
    std::snprintf(sql, sizeof sql,
                  "INSERT INTO velskar.puf_data (RecMoment, RVF1, PLF1, RGF1, TRRS1, ZRRS1, TRRP1, ZRRP1) "
                  "VALUES ('%s', %g, 200, 80, 600, %g, 30, %g)",
                  Moment(t).c_str(), rvf, zrrs, zrrp);
    vktest::AdminExec(sql);
}

struct Fixture : ::testing::Test {
    void SetUp() override {
        if (!vktest::TestDbConfigured()) GTEST_SKIP() << "no test database";
        vktest::ResetTestDb();
        day = vk::EncodeDate(2026, 3, 10);
        params = vktest::TestDbParams("fnvr_llxcqk");
        // Limits files of earlier tests would change the design limits.
        for (const char* f : {"FormFlotGraph1.INI", "FormFlotGraph2.INI"})
            std::filesystem::remove(std::filesystem::path(vk::ProgramDir()) / "config" / f);
        std::filesystem::remove(std::filesystem::path(vk::ProgramDir()) / "FormFlokGraph.INI");
        std::filesystem::remove(std::filesystem::path(vk::ProgramDir()) / "config" / "FormGraphBakLevel.INI");
    }
    TGraphDataSource Source() {
        TGraphDataSource s;
        s.Connected = [this] { return connected; };
        s.Params = [this](vk::TSqlConnectParams& p) {
            p = params;
            return true;
        };
        s.ReadRows = [this](vk::TSqlConnection& c, vk::TDateTime from, vk::TDateTime to,
                            const std::vector<std::string>& cols, TGraphRows& out, std::string& err) {
            ++reads;
            while (holdRead) std::this_thread::sleep_for(5ms);
            return ReadPufDataRows(c, from, to, cols, out, err);
        };
        s.MinuteList = [this] { return minutes; };
        s.LastShownChild = [this]() -> TForm* { return lastShown; };
        return s;
    }
    std::unique_ptr<TFormFlotGraph> Make() {
        auto w = std::make_unique<TFormFlotGraph>(nullptr, "", 0, Source());
        w->TimerUpdate->SetEnabled(false);
        w->SetPickerDate(day);
        w->resize(1000, 760);
        return w;
    }
    void Load(TGraphWindow& w) {
        w.Reload();
        ASSERT_TRUE(WaitFor([&] { return !w.LoadBusy(); }, 20s, 5ms, [] { vk::ui::ProcessMessages(); }));
    }
    vk::TDateTime At(int64_t ms) const { return vk::MsToDateTime(vk::DateTimeToMs(day) + ms); }

    vk::TDateTime day = 0;
    vk::TSqlConnectParams params;
    bool connected = true;
    std::atomic<bool> holdRead{false};
    std::atomic<int> reads{0};
    std::vector<TMinuteRecord> minutes;
    TForm* lastShown = nullptr;
};

}  // namespace

TEST(StepRule, RowsHeldAsStepsAndBrokenOverGaps) {
    struct Case {
        const char* name;
        std::vector<int64_t> rows;
        bool gapRule;
        std::vector<int64_t> points;
    };
    auto range = [](int64_t a, int64_t b) {  // a, a+10 s, ... <= b
        std::vector<int64_t> v;
        for (int64_t t = a; t <= b; t += 10000) v.push_back(t);
        return v;
    };
    auto cat = [](std::vector<int64_t> a, const std::vector<int64_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"08:00 08:01 08:10", {Ms(8, 0), Ms(8, 1), Ms(8, 10)}, true, cat(range(Ms(8, 0), Ms(8, 0)), cat(range(Ms(8, 0), Ms(8, 0, 50)), {Ms(8, 10)}))},
        {"exactly 5 min bridged", {Ms(8, 0), Ms(8, 5)}, true, cat({Ms(8, 0)}, range(Ms(8, 0), Ms(8, 4, 50)))},
        {"08:00 08:01 08:06 breaks", {Ms(8, 0), Ms(8, 1), Ms(8, 6)}, true, cat(cat({Ms(8, 0)}, range(Ms(8, 0), Ms(8, 0, 50))), {Ms(8, 6)})},
        {"no gap rule bridges", {Ms(8, 0), Ms(8, 10)}, false, cat({Ms(8, 0)}, range(Ms(8, 0), Ms(8, 9, 50)))},
        {"duplicate moment", {Ms(8, 0), Ms(8, 0)}, true, {Ms(8, 0), Ms(8, 0)}},
        {"out of order", {Ms(8, 5), Ms(8, 4)}, true, {Ms(8, 5), Ms(8, 5)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int64_t> got;
        int64_t p = 0;
        bool has = false;
        for (int64_t m : c.rows) StepRowMoments(p, has, m, c.gapRule, [&](int64_t t) { got.push_back(t); });
        EXPECT_EQ(got, c.points);
    }
}

TEST(RightAxis, ValueLandsBesideItsLabelAndComesBack) {
    TLevelGraph g(nullptr);
    struct Case {
        const char* name;
        double yMax, step, rMin, rMax, rStep, right, left;
    };
    const Case cases[] = {
        {"collector 1500 at first label", 1200, 200, 1500, 9000, 1500, 1500, 200},
        {"collector 9000 at top", 1200, 200, 1500, 9000, 1500, 9000, 1200},
        {"collector 0 at bottom", 1200, 200, 1500, 9000, 1500, 0, 0},
        {"frother 200 beside label 200", 60, 10, 50, 400, 50, 200, 40},
        {"frother 250 beside label 250", 60, 10, 50, 400, 50, 250, 50},
        {"below the scale clipped to 0", 60, 10, 50, 400, 50, -100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g.SetYMin(0);
        g.SetYMax(c.yMax);
        g.SetYLabelStep(c.step);
        g.SetRightYMin(c.rMin);
        g.SetRightYMax(c.rMax);
        g.SetRightScaleStep(c.rStep);
        EXPECT_DOUBLE_EQ(RightToLeftAxis(g, c.right), c.left);
        if (c.right >= 0) {
            EXPECT_NEAR(LeftToRightAxis(g, c.left), c.right, 1e-9);
        }
    }
    g.SetRightScaleStep(0);  // no labels: nothing to map onto, and nothing hangs
    EXPECT_DOUBLE_EQ(RightToLeftAxis(g, 300), 0);
}

TEST_F(Fixture, DayLoadFollowsTheStepAndGapRuleAcrossMidnight) {
    // The production day runs 07:00 to 06:59:59 of the next date.
    InsertRow(At(Ms(6, 59)), 1);  // the day before: not shown
    for (int m = 0; m < 10; ++m) InsertRow(At(Ms(23, 55) + m * 60000), 100 + m);  // 23:55 .. 00:04
    InsertRow(At(Ms(24 + 3, 0)), 500);  // after a gap of hours
    auto w = Make();
    Load(*w);
    TLevelGraph* g = w->LevelGraphRP;
    EXPECT_EQ(w->IntervalStart, At(Ms(7, 0)));
    EXPECT_FALSE(g->HasValue(0, At(Ms(7, 0))));
    // A row's value is held from the previous point up to 10 s before its own moment, so a
    // minute's slot shows the next row's value (the lowest of its points).
    EXPECT_DOUBLE_EQ(g->GetPoint(0, At(Ms(23, 55))), 100);
    EXPECT_DOUBLE_EQ(g->GetPoint(0, At(Ms(23, 58))), 104);
    EXPECT_DOUBLE_EQ(g->GetPoint(0, At(Ms(23, 59))), 105);
    EXPECT_DOUBLE_EQ(g->GetPoint(0, At(Ms(24, 0))), 106);
    EXPECT_FALSE(g->HasValue(0, At(Ms(24, 4))));
    EXPECT_FALSE(g->HasValue(0, At(Ms(24, 30))));  // the gap is not bridged
    EXPECT_DOUBLE_EQ(g->GetPoint(0, At(Ms(27, 0))), 500);
    // The right axis: 3000 ml/t of collector two labels above the first (1500 at 200).
    EXPECT_DOUBLE_EQ(w->LevelGraphRS->GetPoint(1, At(Ms(23, 55))), 400);
}

TEST_F(Fixture, ShiftTwoAndTheUpdateContinuingFromTheLastPoint) {
    for (int m = 0; m < 3; ++m) InsertRow(At(Ms(20, m)), 10 + m);
    auto w = Make();
    w->ComboBox1->SetItemIndex(1);
    Load(*w);
    EXPECT_EQ(w->IntervalStart, At(Ms(19, 0)));
    EXPECT_EQ(w->LastPointTime, At(Ms(20, 1, 50)));
    InsertRow(At(Ms(20, 3)), 13);
    InsertRow(At(Ms(20, 4)), 14);
    w->CheckForUpdates();
    ASSERT_TRUE(WaitFor([&] { return !w->LoadBusy(); }, 20s, 5ms, [] { vk::ui::ProcessMessages(); }));
    // The update's first row is the newest one drawn (one point at 20:02); the rest step on.
    EXPECT_DOUBLE_EQ(w->LevelGraphRP->GetPoint(0, At(Ms(20, 1))), 12);
    EXPECT_DOUBLE_EQ(w->LevelGraphRP->GetPoint(0, At(Ms(20, 2, 30))), 12);
    EXPECT_DOUBLE_EQ(w->LevelGraphRP->GetPoint(0, At(Ms(20, 3, 30))), 14);
    EXPECT_EQ(w->LastPointTime, At(Ms(20, 3, 50)));
}

TEST_F(Fixture, EmptyReloadThenUpdateLeavesSlotZeroEmpty) {
    InsertRow(At(Ms(6, 59)), 77);  // the minute before the interval
    auto w = Make();
    w->ComboBox1->SetItemIndex(0);
    Load(*w);
    EXPECT_EQ(vk::DateTimeToMs(w->LastPointTime), vk::DateTimeToMs(At(Ms(6, 59))));
    w->CheckForUpdates();
    ASSERT_TRUE(WaitFor([&] { return !w->LoadBusy(); }, 20s, 5ms, [] { vk::ui::ProcessMessages(); }));
    EXPECT_FALSE(w->LevelGraphRP->HasValue(0, At(Ms(7, 0))));
}

TEST_F(Fixture, NothingReEntersDuringASlowRead) {
    for (int m = 0; m < 30; ++m) InsertRow(At(Ms(8, m)), m);
    auto w = Make();
    w->Show();
    holdRead = true;
    w->Reload();
    ASSERT_TRUE(w->LoadBusy());
    EXPECT_TRUE(w->WaitPanel->Visible());
    // The window stays responsive while the read waits; what is asked meanwhile is deferred.
    for (int i = 0; i < 20; ++i) vk::ui::ProcessMessages();
    w->SetPickerDate(day + 1);
    w->Reload();            // kept, runs after this load
    w->InverseZoom(2);      // deferred
    w->Close();             // waits for the load
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->Zoomed[2]);
    EXPECT_EQ(reads.load(), 1);
    holdRead = false;
    ASSERT_TRUE(WaitFor([&] { return !w->isVisible(); }, 20s, 5ms, [] { vk::ui::ProcessMessages(); }));
    // The close ended the window; nothing ran on the half-filled charts.
    EXPECT_FALSE(w->LoadBusy());
    EXPECT_DOUBLE_EQ(w->LevelGraphRP->GetPoint(0, At(Ms(8, 20))), 21);

    // Without a close, the kept reload and then the zoom run after the load.
    auto w2 = Make();
    holdRead = true;
    w2->Reload();
    w2->SetPickerDate(day + 1);
    w2->Reload();
    w2->InverseZoom(2);
    holdRead = false;
    ASSERT_TRUE(WaitFor([&] { return reads.load() == 3 && !w2->LoadBusy(); }, 20s, 5ms,
                        [] { vk::ui::ProcessMessages(); }));
    EXPECT_EQ(w2->ChosenDate, day + 1);
    EXPECT_TRUE(w2->Zoomed[2]);
    EXPECT_FALSE(w2->LevelGraphRP->Visible());
    // Destroying a window while its read runs joins the read first.
    holdRead = true;
    auto w3 = Make();
    w3->Reload();
    std::thread release([&] {
        std::this_thread::sleep_for(50ms);
        holdRead = false;
    });
    w3.reset();
    release.join();
}

TEST_F(Fixture, ZoomLayoutCursorSyncAndLimits) {
    for (int m = 0; m < 60; ++m) InsertRow(At(Ms(9, m)), m);
    std::filesystem::remove(std::filesystem::path(vk::ProgramDir()) / "config" / "FormFlotGraph1.INI");
    {
        auto w = Make();
        w->Show();
        Load(*w);
        w->ShowAllGraphs();
        const int h = (w->ClientHeight() - w->PanelTop->Height() - 20) / 5;
        EXPECT_EQ(w->LevelGraphRP->Height(), h);
        EXPECT_FALSE(w->LevelGraphRP->ShowScaleX());
        EXPECT_TRUE(w->LevelGraphRN->ShowScaleX());
        w->ZoomButtons[3]->Click();
        EXPECT_TRUE(w->Zoomed[3]);
        EXPECT_FALSE(w->LevelGraphRP->Visible());
        EXPECT_EQ(w->LevelGraphRS->GraphSubHeight(), 30);
        w->ZoomButtons[3]->Click();
        EXPECT_FALSE(w->Zoomed[3]);
        EXPECT_TRUE(w->LevelGraphRP->Visible());

        // A user's cursor move on one chart moves the others; theirs raise nothing back.
        int changes = 0;
        for (int i = 0; i < 5; ++i) {
            auto prev = w->Graphs[i]->OnChange;
            w->Graphs[i]->OnChange = [&changes, prev](TLevelGraph* s) {
                ++changes;
                prev(s);
            };
        }
        w->LevelGraphPP->CursorClick(w->LevelGraphPP->PlotLeft + 100);
        EXPECT_EQ(changes, 1);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(w->Graphs[i]->CursorTime(), w->LevelGraphPP->CursorTime());

        w->LevelGraphRN->SetYMax(80);
        w->LevelGraphRN->SetRightScaleStep(0);   // never stored
        w->LevelGraphPP->SetYMax(std::nan(""));  // never stored
    }
    {
        vk::TIniFile ini(vk::ProgramDir() + "/config/FormFlotGraph1.INI");
        EXPECT_DOUBLE_EQ(ini.ReadFloat("LevelGraphRNLimits", "YMax", 0), 80);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("LevelGraphRNLimits", "RightScaleStep", -1), -1);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("LevelGraphPPLimits", "YMax", -1), -1);
        ini.WriteFloat("LevelGraphRPLimits", "YLabelStep", 0);
        ini.WriteString("LevelGraphWPLimits", "YMax", "nan");
    }
    auto w = Make();
    EXPECT_DOUBLE_EQ(w->LevelGraphRN->YMax(), 80);
    EXPECT_DOUBLE_EQ(w->LevelGraphRN->RightScaleStep(), 50);
    EXPECT_DOUBLE_EQ(w->LevelGraphRP->YLabelStep(), 200);
    EXPECT_DOUBLE_EQ(w->LevelGraphWP->YMax(), 150);
}

TEST_F(Fixture, CursorValueWindowStepsMinuteByMinuteAndShowsAddedValues) {
    InsertRow(At(Ms(7, 0)), 10, 4500, 200);
    InsertRow(At(Ms(7, 1)), 11, 6000, 250);
    InsertRow(At(Ms(7, 2)), 12, 9000, 400);
    auto w = Make();
    lastShown = w.get();
    w->ComboBox1->SetItemIndex(0);
    Load(*w);
    w->CmdShowSatelliteClick();
    TFormGraphFLPoint* s = w->Satellite;
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 5; ++i) w->Graphs[i]->SetCursorTime(At(Ms(7, 1)));
    s->ButGoLeftClick();
    EXPECT_EQ(vk::DateTimeToMs(w->LevelGraphRP->CursorTime()), vk::DateTimeToMs(At(Ms(7, 0))));
    s->ButGoLeftClick();  // at the start: nothing
    EXPECT_EQ(vk::DateTimeToMs(w->LevelGraphWP->CursorTime()), vk::DateTimeToMs(At(Ms(7, 0))));
    s->ButGoRightClick();
    s->Timer1->Fire();
    // 07:01 holds the 07:02 row from 07:01:00 (the step), shown as it was added.
    EXPECT_DOUBLE_EQ(s->OutFieldRP->OutValue(), 12);
    EXPECT_NEAR(s->OutFieldRS1->OutValue(), 9000, 1e-9);
    EXPECT_NEAR(s->OutFieldRN1->OutValue(), 400, 1e-9);
    EXPECT_EQ(s->OutFieldDateTime->Caption(), "10.03.2026 07:01:00");
    s->ButGoRightClick();
    s->Timer1->Fire();
    // Nothing was added at 07:02 itself (the last row ends 10 s before its moment): blank.
    EXPECT_LT(s->OutFieldRP->OutValue(), 0);
    EXPECT_LT(s->OutFieldRS1->OutValue(), 0);
    EXPECT_EQ(s->OutFieldDateTime->Caption(), "10.03.2026 07:02:00");
    lastShown = nullptr;
    s->Timer1->Fire();
    EXPECT_FALSE(s->Visible());
}

TEST_F(Fixture, ConsoleCopyFillsFromItsMinuteList) {
    connected = false;
    for (int m = 0; m < 3; ++m) {
        TMinuteRecord r;
        r.RecMoment = At(Ms(10, m));
        r.Values.RVF(0) = float(20 + m);
        r.Values.ZRRP[0] = 250;
        minutes.push_back(r);
    }
    TMinuteRecord late;
    late.RecMoment = At(Ms(10, 20));
    late.Values.RVF(0) = 99;
    minutes.push_back(late);
    auto w = Make();
    Load(*w);
    EXPECT_EQ(reads.load(), 0);
    // The list continues from one minute before the interval; 10:00 follows a gap and starts anew.
    EXPECT_DOUBLE_EQ(w->LevelGraphRP->GetPoint(0, At(Ms(10, 0))), 20);
    EXPECT_DOUBLE_EQ(w->LevelGraphRP->GetPoint(0, At(Ms(10, 1))), 22);
    EXPECT_FALSE(w->LevelGraphRP->HasValue(0, At(Ms(10, 2))));
    EXPECT_FALSE(w->LevelGraphRP->HasValue(0, At(Ms(10, 10))));
    EXPECT_DOUBLE_EQ(w->LevelGraphRP->GetPoint(0, At(Ms(10, 20))), 99);
    EXPECT_DOUBLE_EQ(w->LevelGraphRN->GetPoint(1, At(Ms(10, 0))), 50);
}

// The console's graphs while its database is down: an update takes the minute list on from the
// last point, draws the newest record again with the values the console rewrote into it, and
// never queries; a list whose newest record is older than the last point changes nothing. With
// the database up the list still comes first whenever its newest record is not older than the
// last point, and only otherwise is the database read.
TEST_F(Fixture, ConsoleUpdatesItsGraphsFromItsMinuteList) {
    const auto record = [this](int h, int m, float rvf) {
        TMinuteRecord r;
        r.RecMoment = At(Ms(h, m));
        r.Values.RVF(0) = rvf;
        return r;
    };
    connected = false;
    minutes = {record(10, 0, 20), record(10, 1, 21)};
    auto w = Make();
    Load(*w);
    ASSERT_EQ(w->LastPointTime, At(Ms(10, 0, 50)));
    TLevelGraph* g = w->LevelGraphRP;
    const auto update = [&] {
        w->CheckForUpdates();
        ASSERT_TRUE(WaitFor([&] { return !w->LoadBusy(); }, 20s, 5ms, [] { vk::ui::ProcessMessages(); }));
    };
    struct Step {
        const char* name;
        bool connected;
        std::vector<TMinuteRecord> list;
        int64_t lastPoint;  // ms of the day after the update
        std::vector<std::pair<int64_t, double>> points;  // minute slots and their lowest value; -1: empty
        int reads;
    } steps[] = {
        {"two new minutes continue from the last point", false,
         {record(10, 0, 20), record(10, 1, 21), record(10, 2, 22), record(10, 3, 23)}, Ms(10, 2, 50),
         {{Ms(10, 0), 20}, {Ms(10, 1), 22}, {Ms(10, 2), 23}, {Ms(10, 3), -1}}, 0},
        {"the current minute rewritten is drawn again", false,
         {record(10, 0, 20), record(10, 1, 21), record(10, 2, 22), record(10, 3, 5)}, Ms(10, 2, 50),
         {{Ms(10, 2), 5}, {Ms(10, 3), -1}}, 0},
        {"a list older than the last point changes nothing", false, {record(9, 0, 99)}, Ms(10, 2, 50),
         {{Ms(9, 0), -1}, {Ms(10, 2), 5}}, 0},
        {"connected: a list new enough still comes first", true,
         {record(10, 2, 22), record(10, 3, 5), record(10, 4, 24)}, Ms(10, 3, 50),
         {{Ms(10, 3), 24}, {Ms(10, 4), -1}}, 0},
        {"connected: a record after a gap is one point at its own moment", true,
         {record(10, 4, 24), record(10, 20, 40)}, Ms(10, 20), {{Ms(10, 10), -1}, {Ms(10, 20), 40}}, 0},
        {"connected: a newest record at the last point is still the list's", true,
         {record(10, 4, 24), record(10, 20, 40)}, Ms(10, 20), {{Ms(10, 20), 40}}, 0},
        {"connected: an old list leaves it to the database", true, {record(9, 0, 99)}, Ms(10, 20),
         {{Ms(9, 0), -1}, {Ms(10, 20), 40}}, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        connected = s.connected;
        minutes = s.list;
        update();
        EXPECT_EQ(vk::DateTimeToMs(w->LastPointTime), vk::DateTimeToMs(At(s.lastPoint)));
        for (const auto& [at, value] : s.points) {
            SCOPED_TRACE(vk::FormatDateTime("hh:nn", At(at)));
            EXPECT_DOUBLE_EQ(g->GetPoint(0, At(at)), value);
            EXPECT_EQ(g->HasValue(0, At(at)), value >= 0);
        }
        EXPECT_EQ(reads.load(), s.reads);
    }
}

TEST_F(Fixture, BothSectionsShowTheDaysCurves) {
    // A day of plausible minutes with a stop of two hours.
    std::string sql = "INSERT INTO velskar.puf_data (RecMoment, RVF1, PLF1, RGF1, TRRS1, ZRRS1, TRRP1, ZRRP1, "
                      "RVF2, PLF2, RGF2, TRRS2, ZRRS2, TRRP2, ZRRP2) VALUES ";
    bool first = true;
    for (int m = 0; m < 1440; ++m) {
        if (m >= 600 && m < 720) continue;
        const double ph = m / 1440.0 * 6.283;
        char row[400];
        std::snprintf(row, sizeof row, "%s('%s', %.1f, %.1f, %.1f, %.1f, %.1f, %.1f, %.1f, %.1f, %.1f, %.1f, %.1f, %.1f, %.1f, %.1f)",
                      first ? "" : ",", Moment(At(Ms(7, 0) + int64_t(m) * 60000)).c_str(), 700 + 120 * std::sin(ph * 3),
                      220 + 30 * std::cos(ph * 5), 90 + 20 * std::sin(ph * 2), 600 + 150 * std::sin(ph * 4),
                      4500 + 1200 * std::cos(ph * 3), 30 + 8 * std::sin(ph * 6), 200 + 60 * std::cos(ph * 2),
                      650 + 100 * std::cos(ph * 3), 210 + 25 * std::sin(ph * 5), 85 + 15 * std::cos(ph * 2),
                      550 + 120 * std::cos(ph * 4), 5000 + 1000 * std::sin(ph * 3), 28 + 6 * std::cos(ph * 6),
                      180 + 50 * std::sin(ph * 2));
        sql += row;
        first = false;
    }
    vktest::AdminExec(sql);
    for (int section = 0; section < 2; ++section) {
        auto w = std::make_unique<TFormFlotGraph>(nullptr, "", section, Source());
        w->TimerUpdate->SetEnabled(false);
        w->SetPickerDate(day);
        w->resize(1000, 760);
        w->Show();
        Load(*w);
        w->ShowAllGraphs();
        for (int i = 0; i < 5; ++i) w->Graphs[i]->SetCursorTime(At(Ms(15, 0)));
        vk::ui::ProcessMessages();
        SCOPED_TRACE(section);
        EXPECT_EQ(w->DateTimePicker1->date(), QDate(2026, 3, 10));
        EXPECT_EQ(w->ChosenDate, day);
        // Every chart carries the day's curves, broken over the stop.
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(w->Graphs[i]->HasValue(0, At(Ms(8, 0))));
            EXPECT_TRUE(w->Graphs[i]->HasValue(0, At(Ms(23, 0))));
            EXPECT_FALSE(w->Graphs[i]->HasValue(0, At(Ms(18, 0))));
        }
        vktest::SaveShot(w->grab(), ("graphs_flot" + std::to_string(section + 1) + ".png").c_str());
        if (section == 0) {
            lastShown = w.get();
            w->CmdShowSatelliteClick();
            w->Satellite->Timer1->Fire();
            vk::ui::ProcessMessages();
            vktest::SaveShot(w->Satellite->grab(), "graphs_flpoint.png");
            w->InverseZoom(3);
            vk::ui::ProcessMessages();
            vktest::SaveShot(w->grab(), "graphs_flot1_zoom.png");
            lastShown = nullptr;
        }
    }
}

namespace {
void InsertFlok(vk::TDateTime t, double trfl1, double zrfl1, double trfl2, double zrfl2) {
    char sql[300];
    std::snprintf(sql, sizeof sql,
                  "INSERT INTO velskar.puf_data (RecMoment, TRFL1, ZRFL1, TRFL2, ZRFL2) VALUES ('%s', %g, %g, %g, %g)",
                  Moment(t).c_str(), trfl1, zrfl1, trfl2, zrfl2);
    vktest::AdminExec(sql);
}
}  // namespace

TEST_F(Fixture, FlocculantWindowBridgesGapsAndMapsOntoItsScale) {
    InsertFlok(At(Ms(8, 0)), 10, 160, 11, 320);
    InsertFlok(At(Ms(8, 10)), 20, 320, 21, 0);
    TFormFlokGraph w(nullptr, Source());
    w.TimerUpdate->SetEnabled(false);
    w.SetPickerDate(day);
    w.resize(903, 615);
    const vk::TDateTime cursor = w.LevelGraphS1->CursorTime();
    Load(w);
    EXPECT_EQ(w.LevelGraphS1->CursorTime(), cursor);  // a reload leaves the cursor alone
    // The database fill bridges the gap: 08:10's values from 08:00 to 08:09:50.
    EXPECT_DOUBLE_EQ(w.LevelGraphS1->GetPoint(0, At(Ms(8, 5))), 20);
    EXPECT_DOUBLE_EQ(w.LevelGraphS2->GetPoint(0, At(Ms(8, 9))), 21);
    EXPECT_FALSE(w.LevelGraphS1->HasValue(0, At(Ms(8, 10))));
    // 320 ml/t beside the label 320 (400 on the left axis), 160 beside 160 (200).
    EXPECT_DOUBLE_EQ(w.LevelGraphS1->GetPoint(1, At(Ms(8, 5))), 400);
    EXPECT_DOUBLE_EQ(w.LevelGraphS1->GetPoint(1, At(Ms(8, 0))), 200);
    EXPECT_DOUBLE_EQ(w.LevelGraphS2->GetPoint(1, At(Ms(8, 5))), 0);
    // Both charts carry the same moments.
    for (int m = 0; m < 12; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(w.LevelGraphS1->HasValue(0, At(Ms(8, m))), w.LevelGraphS2->HasValue(0, At(Ms(8, m))));
    }
    // The cursor-value window steps the section-1 chart alone and shows the values added.
    lastShown = &w;
    w.CmdShowSatelliteClick();
    ASSERT_NE(FormGraphFtPoint, nullptr);
    w.LevelGraphS1->SetCursorTime(At(Ms(8, 4)));
    w.LevelGraphS2->SetCursorTime(At(Ms(8, 4)));
    FormGraphFtPoint->ButGoRightClick();
    FormGraphFtPoint->Timer1->Fire();
    EXPECT_EQ(vk::DateTimeToMs(w.LevelGraphS1->CursorTime()), vk::DateTimeToMs(At(Ms(8, 5))));
    EXPECT_EQ(vk::DateTimeToMs(w.LevelGraphS2->CursorTime()), vk::DateTimeToMs(At(Ms(8, 4))));
    EXPECT_DOUBLE_EQ(FormGraphFtPoint->OutFieldTR->OutValue(), 20);
    EXPECT_NEAR(FormGraphFtPoint->OutFieldUR->OutValue(), 320, 1e-9);
    lastShown = nullptr;
}

TEST_F(Fixture, FlocculantTimerRestsWithoutConnectionAndReloadsOnTheSixthTick) {
    TFormFlokGraph w(nullptr, Source());
    w.TimerUpdate->SetEnabled(false);
    w.SetPickerDate(day);
    connected = false;
    for (int i = 0; i < 3; ++i) w.TimerUpdateTimer();
    EXPECT_EQ(w.TickCount, 0);
    EXPECT_TRUE(w.ForceReload);
    connected = true;
    w.TimerUpdateTimer();  // the first tick loads
    ASSERT_TRUE(WaitFor([&] { return !w.LoadBusy(); }, 20s, 5ms, [] { vk::ui::ProcessMessages(); }));
    EXPECT_EQ(reads.load(), 1);
    for (int i = 0; i < 4; ++i) w.TimerUpdateTimer();  // a past day: no updates
    EXPECT_EQ(reads.load(), 1);
    w.TimerUpdateTimer();  // the sixth
    ASSERT_TRUE(WaitFor([&] { return !w.LoadBusy(); }, 20s, 5ms, [] { vk::ui::ProcessMessages(); }));
    EXPECT_EQ(reads.load(), 2);
}

TEST_F(Fixture, FlocculantWindowShowsTheDaysCurves) {
    for (int m = 0; m < 1440; m += 1) {
        if (m >= 300 && m < 420) continue;
        const double ph = m / 1440.0 * 6.283;
        InsertFlok(At(Ms(7, 0) + int64_t(m) * 60000), 12 + 4 * std::sin(ph * 4), 150 + 60 * std::cos(ph * 3),
                   10 + 3 * std::cos(ph * 4), 170 + 50 * std::sin(ph * 3));
    }
    TFormFlokGraph w(nullptr, Source());
    w.TimerUpdate->SetEnabled(false);
    w.SetPickerDate(day);
    w.resize(903, 615);
    w.Show();
    Load(w);
    w.FormResize();
    vk::ui::ProcessMessages();
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 3, 10));
    // The rows of the day on both charts, 08:00 being minute 60 of the day from 07:00 (a
    // chart's slot spans a few minutes of a day).
    const double ph = 60 / 1440.0 * 6.283;
    EXPECT_NEAR(w.LevelGraphS1->GetPoint(0, At(Ms(8, 0))), 12 + 4 * std::sin(ph * 4), 0.25);
    EXPECT_NEAR(w.LevelGraphS2->GetPoint(0, At(Ms(8, 0))), 10 + 3 * std::cos(ph * 4), 0.25);
    EXPECT_TRUE(w.LevelGraphS1->HasValue(0, At(Ms(23, 0))));
    EXPECT_TRUE(w.LevelGraphS2->HasValue(1, At(Ms(23, 0))));
    vktest::SaveShot(w.grab(), "graphs_flok.png");
}

namespace {
void InsertLevels(vk::TDateTime t, double s1, double s2, double m) {
    char sql[300];
    std::snprintf(sql, sizeof sql,
                  "INSERT INTO velskar.puf_data (RecMoment, URFK1, URFK2, URFK12_1, URFK12_2) VALUES ('%s', %g, %g, %g, 99)",
                  Moment(t).c_str(), s1, s2, m);
    vktest::AdminExec(sql);
}
}  // namespace

TEST_F(Fixture, TankLevelsShowTheCursorValuesAndGetAFloorOfFive) {
    InsertLevels(At(Ms(9, 0)), 1, 2, 3);
    InsertLevels(At(Ms(9, 1)), 1.5, 2.5, 3.5);
    TFormGraphBakLevel w(nullptr, Source());
    w.TimerUpdate->SetEnabled(false);
    w.SetPickerDate(day);
    w.resize(812, 516);
    w.LevelGraphBakLevel->SetYMax(3);
    Load(w);
    EXPECT_DOUBLE_EQ(w.LevelGraphBakLevel->YMax(), 5);
    w.LevelGraphBakLevel->SetCursorTime(At(Ms(9, 0)));
    w.LevelGraphBakLevelChange();
    EXPECT_DOUBLE_EQ(w.OutFieldCursorValS1->OutValue(), 1);
    EXPECT_DOUBLE_EQ(w.OutFieldCursorValM->OutValue(), 3);
    EXPECT_EQ(w.OutFieldCurTime->Caption(), "10.03.2026 09:00:00");
    // A minute without data: blanks (negative) and still the moment.
    w.LevelGraphBakLevel->SetCursorTime(At(Ms(12, 0)));
    w.LevelGraphBakLevelChange();
    EXPECT_LT(w.OutFieldCursorValS2->OutValue(), 0);
    EXPECT_EQ(w.OutFieldCurTime->Caption(), "10.03.2026 12:00:00");
    // The curves take their colours from the legend arrows.
    EXPECT_EQ(w.LevelGraphBakLevel->GetGraphPen(2)->Color(), vk::clGreen);
    // The fifth tick reloads.
    for (int i = 0; i < 4; ++i) w.TimerUpdateTimer();
    EXPECT_EQ(reads.load(), 1);
    w.TimerUpdateTimer();
    ASSERT_TRUE(WaitFor([&] { return !w.LoadBusy(); }, 20s, 5ms, [] { vk::ui::ProcessMessages(); }));
    EXPECT_EQ(reads.load(), 2);
}

TEST_F(Fixture, TankLevelWindowShowsTheDaysCurves) {
    std::string sql = "INSERT INTO velskar.puf_data (RecMoment, URFK1, URFK2, URFK12_1) VALUES ";
    for (int m = 0; m < 1440; ++m) {
        char row[160];
        std::snprintf(row, sizeof row, "%s('%s', %.1f, %.1f, %.1f)", m ? "," : "",
                      Moment(At(Ms(7, 0) + int64_t(m) * 60000)).c_str(), 80 - (m % 480) / 8.0, 60 - (m % 360) / 9.0,
                      45 + 20 * std::sin(m / 200.0));
        sql += row;
    }
    vktest::AdminExec(sql);
    TFormGraphBakLevel w(nullptr, Source());
    w.TimerUpdate->SetEnabled(false);
    w.SetPickerDate(day);
    w.resize(812, 516);
    w.Show();
    Load(w);
    w.LevelGraphBakLevel->SetCursorTime(At(Ms(13, 0)));
    w.LevelGraphBakLevelChange();
    w.FormResize();
    vk::ui::ProcessMessages();
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 3, 10));
    // 13:00 is minute 360 from 07:00 (a chart's slot spans a few minutes of a day); all three
    // curves run through the day.
    EXPECT_EQ(w.OutFieldCurTime->Caption(), "10.03.2026 13:00:00");
    EXPECT_NEAR(w.OutFieldCursorValS1->OutValue(), 80 - 360 / 8.0, 0.5);
    EXPECT_NEAR(w.OutFieldCursorValS2->OutValue(), 60, 0.5);
    for (int curve = 0; curve < 3; ++curve) {
        EXPECT_TRUE(w.LevelGraphBakLevel->HasValue(curve, At(Ms(7, 30)))) << curve;
        EXPECT_TRUE(w.LevelGraphBakLevel->HasValue(curve, At(Ms(30, 30)))) << curve << ": the next morning";
    }
    vktest::SaveShot(w.grab(), "graphs_levels.png");
}

namespace {

// Prints `w` through its public print routine into a print window that closes once the page is
// up, and checks the page against its template: every tag the template holds is in the tag list
// and filled with its value, and no tag is left in the page. The number of pages shown is given back.
int PrintAndCheckPage(TGraphWindow& w, const std::string& templateName) {
    const char* src = std::getenv("VELSKAR_SOURCE_DIR");
    EXPECT_NE(src, nullptr);
    if (src == nullptr) return 0;
    TemplateDir = std::string(src) + "/Template";
    TFormWebPrint print(nullptr);
    FormWebPrint = &print;
    int shown = 0;
    print.OnShow = [&] {
        ++shown;
        QTimer::singleShot(0, &print, [&print] { print.ButClose->Click(); });
    };
    w.PrintGraphs();
    FormWebPrint = nullptr;
    if (shown == 0) return 0;
    SCOPED_TRACE(templateName);
    const std::string templ = vk::Cp1251ToUtf8(vktest::ReadFileBytes(TemplateDir + "/" + templateName));
    const std::string page = vk::Cp1251ToUtf8(vktest::ReadFileBytes(print.PagePath));
    const std::regex tag(R"(QRLabel[A-Za-z]+|LabelName[0-9]+|pic[0-9]+\.BMP)");
    int tags = 0;
    for (auto it = std::sregex_iterator(templ.begin(), templ.end(), tag); it != std::sregex_iterator(); ++it) {
        const std::string t = it->str();
        SCOPED_TRACE(t);
        ++tags;
        const auto at = std::find(print.TagList.begin(), print.TagList.end(), t);
        if (at == print.TagList.end()) {
            ADD_FAILURE() << "a tag of the template with no value";
            continue;
        }
        EXPECT_EQ(page.find(t), std::string::npos) << "a tag left in the page";
        const std::string& value = print.ValueList[at - print.TagList.begin()];
        EXPECT_FALSE(value.empty());
        EXPECT_NE(page.find(value), std::string::npos) << value;
    }
    EXPECT_EQ(static_cast<size_t>(tags), print.TagList.size()) << "every tag given is one of the template's";
    return shown;
}

}  // namespace

TEST_F(Fixture, PrintWritesEveryChartPictureAndNeverDuringALoad) {
    for (int m = 0; m < 120; ++m) InsertRow(At(Ms(8, m)), 500 + m, 3000 + 10 * m, 100 + m);
    const std::string dir = (std::filesystem::temp_directory_path() / "graphs-print-test").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    vktest::CurrentFolder here{dir};  // where the page files go
    TempDir = dir;
    auto w = Make();
    w->Show();
    holdRead = true;
    w->Reload();
    EXPECT_EQ(PrintAndCheckPage(*w, TemplateFlot), 0) << "refused: the charts are half filled";
    EXPECT_FALSE(std::filesystem::exists(dir + "/FL_pic0.bmp"));
    holdRead = false;
    ASSERT_TRUE(WaitFor([&] { return !w->LoadBusy(); }, 20s, 5ms, [] { vk::ui::ProcessMessages(); }));
    w->InverseZoom(1);
    EXPECT_EQ(PrintAndCheckPage(*w, TemplateFlot), 1);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        QImage picture(QString::fromStdString(dir + "/FL_pic" + std::to_string(k) + ".bmp"));
        EXPECT_EQ(picture.width(), 1000);
        EXPECT_EQ(picture.height(), 150);
    }
    // Printing lays out all charts but keeps the zoom flag.
    EXPECT_TRUE(w->Zoomed[1]);
    EXPECT_TRUE(w->LevelGraphRP->Visible());
    vktest::SaveShot(QImage(QString::fromStdString(dir + "/FL_pic3.bmp")), "graphs_print_rs.png");

    InsertLevels(At(Ms(11, 0)), 40, 50, 60);
    TFormGraphBakLevel levels(nullptr, Source());
    levels.TimerUpdate->SetEnabled(false);
    levels.SetPickerDate(day);
    levels.resize(812, 516);
    Load(levels);
    EXPECT_EQ(PrintAndCheckPage(levels, TemplateLevel), 1);
    QImage picture(QString::fromStdString(dir + "/DIV_pic0.bmp"));
    EXPECT_EQ(picture.size(), QSize(1000, 500));
}

// A print whose chart pictures cannot be written says so once and offers no page.
TEST_F(Fixture, PrintWithPicturesThatCannotBeWrittenOffersNoPage) {
    vktest::TempDir dir;
    vktest::WriteFileBytes(dir.file("Temp"), "");  // a file where the folder should be
    TempDir = dir.file("Temp");
    TFormWebPrint print(nullptr);
    FormWebPrint = &print;
    std::vector<std::unique_ptr<TGraphWindow>> windows;
    windows.push_back(Make());
    windows.push_back(std::make_unique<TFormFlokGraph>(nullptr, Source()));
    windows.push_back(std::make_unique<TFormGraphBakLevel>(nullptr, Source()));
    for (auto& w : windows) {
        SCOPED_TRACE(w->Name());
        BoxRecorder boxes;
        w->PrintGraphs();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "Ошибка");
        EXPECT_NE(boxes.boxes[0].text.find(TempDir), std::string::npos) << boxes.boxes[0].text;
        EXPECT_EQ(print.PageNumber, 0);  // no page was made or shown
    }
    FormWebPrint = nullptr;
}

// Printed legends stay whole, inside their picture and apart from each other at every window
// width (positions scale to the picture, texts keep their size).
namespace {
// A flocculant window on `source`, its timer off, showing `day` at its design size.
std::unique_ptr<TFormFlokGraph> MakeFlok(TGraphDataSource source, vk::TDateTime day) {
    auto w = std::make_unique<TFormFlokGraph>(nullptr, std::move(source));
    w->TimerUpdate->SetEnabled(false);
    w->SetPickerDate(day);
    w->resize(903, 615);
    return w;
}
}  // namespace

// The flocculant print through a real print window: its page has every tag filled and none
// left, the title with its date, then each section's caption above its own chart's picture;
// the pictures are 1000 x 400, the legend only on section 1's, and both charts keep
// GraphSubWidth 120 afterwards.
TEST_F(Fixture, FlocculantPrintFillsItsPageWithBothSectionsInOrder) {
    // Section 1's flow high on the chart, section 2's low: the red of each picture's curve
    // tells which chart it shows.
    vktest::AdminExec("use velskar; insert into puf_data (RecMoment, TRFL1, ZRFL1, TRFL2, ZRFL2) select '" +
                      Moment(At(Ms(8, 0))) + "' + interval seq minute, 300, 100, 10 + seq % 7, 200 from seq_0_to_119");
    vktest::TempDir dir;
    vktest::CurrentFolder here{dir.path()};  // where the page files go
    TempDir = dir.path().string();
    const auto flok = MakeFlok(Source(), day);
    TFormFlokGraph& w = *flok;
    w.Show();
    Load(w);
    ASSERT_EQ(w.LevelGraphS1->GraphSubWidth(), 60);
    ASSERT_EQ(PrintAndCheckPage(w, TemplateFlok), 1);
    for (TLevelGraph* g : {w.LevelGraphS1, w.LevelGraphS2}) EXPECT_EQ(g->GraphSubWidth(), 120) << g->Name();

    const std::string page = vk::Cp1251ToUtf8(vktest::ReadFileBytes(dir.file("Type1.html")));
    const std::string pic0 = dir.file("FLOK_pic0.bmp"), pic1 = dir.file("FLOK_pic1.bmp");
    const std::vector<std::string> order{"График расхода флокулянта за 10.03.2026", " Секция №1", pic0, " Секция №2", pic1};
    size_t at = 0;
    for (const std::string& text : order) {
        SCOPED_TRACE(text);
        const size_t found = page.find(text, at);
        ASSERT_NE(found, std::string::npos) << page;
        at = found + text.size();
    }

    const QImage s1(QString::fromStdString(pic0)), s2(QString::fromStdString(pic1));
    EXPECT_EQ(s1.size(), QSize(1000, 400));
    EXPECT_EQ(s2.size(), QSize(1000, 400));
    ASSERT_EQ(w.PrintedLegends.size(), 2u);
    EXPECT_FALSE(w.PrintedLegends[0].empty()) << "section 1's picture carries the legend";
    EXPECT_TRUE(w.PrintedLegends[1].empty());
    // The red of the flow curve outside the legend's boxes: how much, and its mean height.
    const auto curve = [](const QImage& img, const std::vector<QRect>& legends, double& meanY) {
        int n = 0;
        double sumY = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if ((img.pixel(x, y) & 0xFFFFFF) != 0xFF0000) continue;
                bool inLegend = false;
                for (const QRect& r : legends) inLegend |= r.adjusted(-2, -2, 2, 2).contains(x, y);
                if (inLegend) continue;
                ++n;
                sumY += y;
            }
        meanY = n ? sumY / n : -1;
        return n;
    };
    double y1 = 0, y2 = 0;
    EXPECT_GT(curve(s1, w.PrintedLegends[0], y1), 200);
    EXPECT_GT(curve(s2, {}, y2), 200);
    EXPECT_LT(y1, 200) << "300 l/h of section 1 in the upper half";
    EXPECT_GT(y2, 300) << "about 13 l/h of section 2 near the bottom";
    vktest::SaveShot(s1, "print_flok_s1.png");
    vktest::SaveShot(s2, "print_flok_s2.png");
}

TEST_F(Fixture, PrintedLegendsWholeAndApartAtEveryWidth) {
    vktest::TempDir dir;
    TempDir = dir.path().string();
    // 0: windows never opened (the client prints them all the same).
    for (const int width : {0, 800, 1280, 1920}) {
        std::vector<std::unique_ptr<TGraphWindow>> windows;
        windows.push_back(Make());
        windows.push_back(std::make_unique<TFormFlokGraph>(nullptr, Source()));
        windows.push_back(std::make_unique<TFormGraphBakLevel>(nullptr, Source()));
        for (auto& w : windows) {
            SCOPED_TRACE(w->Name() + " " + std::to_string(width));
            w->TimerUpdate->SetEnabled(false);
            if (width > 0) {
                w->resize(width, width * 9 / 16);
                w->Show();
            }
            vk::ui::ProcessMessages();
            w->PrintGraphs();  // no print window: the pictures only
            ASSERT_FALSE(w->PrintedLegends.empty());
            int drawn = 0;
            for (size_t p = 0; p < w->PrintedLegends.size(); ++p) {
                const auto& boxes = w->PrintedLegends[p];
                drawn += static_cast<int>(boxes.size());
                for (size_t i = 0; i < boxes.size(); ++i) {
                    EXPECT_GE(boxes[i].left(), 0) << p << "/" << i;
                    EXPECT_LT(boxes[i].right(), 996) << p << "/" << i;
                    for (size_t j = i + 1; j < boxes.size(); ++j)
                        EXPECT_FALSE(boxes[i].intersects(boxes[j])) << p << ": " << i << " and " << j;
                }
            }
            // Every window prints a legend: the flotation and flocculant windows their labels
            // inside the chart, the tank-level window its own under the time scale.
            EXPECT_GT(drawn, 0);
            vktest::SaveShot(QImage(QString::fromStdString(dir.file(w->Name() == "FormFlokGraph" ? "FLOK_pic0.bmp"
                                                                : w->Name() == "FormGraphBakLevel" ? "DIV_pic0.bmp"
                                                                                                   : "FL_pic3.bmp"))),
                             ("print_legends_" + w->Name() + "_" + std::to_string(width) + ".png").c_str());
        }
    }
}

// A print asked for while a graph window loads comes out when the load ends, on the charts it
// filled, for each of the three graph windows.
TEST_F(Fixture, PrintAskedDuringALoadComesOutWhenItEnds) {
    InsertRow(At(Ms(8, 0)), 500);
    InsertFlok(At(Ms(8, 1)), 10, 160, 11, 320);
    InsertLevels(At(Ms(8, 2)), 40, 50, 60);
    const char* src = std::getenv("VELSKAR_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    TemplateDir = std::string(src) + "/Template";
    vktest::TempDir dir;
    vktest::CurrentFolder here{dir.path()};
    TempDir = dir.path().string();
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TGraphWindow>()> make;
    } cases[] = {
        {"flotation", [&]() -> std::unique_ptr<TGraphWindow> { return Make(); }},
        {"flocculant", [&]() -> std::unique_ptr<TGraphWindow> { return std::make_unique<TFormFlokGraph>(nullptr, Source()); }},
        {"tank levels",
         [&]() -> std::unique_ptr<TGraphWindow> { return std::make_unique<TFormGraphBakLevel>(nullptr, Source()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = c.make();
        w->TimerUpdate->SetEnabled(false);
        w->SetPickerDate(day);
        TFormWebPrint print(nullptr);
        FormWebPrint = &print;
        int shown = 0;
        bool filledWhenPrinted = false;
        print.OnShow = [&] {
            ++shown;
            // The window's row lies in 08:00..08:02 (held as a step from the row before).
            for (int m = 0; m <= 2; ++m) filledWhenPrinted = filledWhenPrinted || w->Graphs[0]->HasValue(0, At(Ms(8, m)));
            QTimer::singleShot(0, &print, [&print] { print.ButClose->Click(); });
        };
        holdRead = true;
        w->Reload();
        ASSERT_TRUE(w->LoadBusy());
        w->PrintGraphs();
        vk::ui::ProcessMessages();
        EXPECT_EQ(shown, 0) << "never on half-filled charts";
        holdRead = false;
        EXPECT_TRUE(WaitFor([&] { return shown == 1 && !w->LoadBusy(); }, 20s, 5ms, [] { vk::ui::ProcessMessages(); }));
        FormWebPrint = nullptr;
        EXPECT_TRUE(filledWhenPrinted);
        ASSERT_GE(print.ValueList.size(), 2u);
        EXPECT_EQ(print.ValueList[1], "10.03.2026");
    }
}

// A flocculant reload the operator asked for (Enter, the reload button) that cannot read goes to
// the error box with the server's text and not to the daily log; the timer's goes to the log
// alone. The flotation window posts its reload failure whoever asked.
TEST_F(Fixture, FlocculantReloadFailureGoesToTheBoxOnlyWhenTheOperatorAsked) {
    auto flot = Make();
    TFormFlokGraph flok(nullptr, Source());
    flok.TimerUpdate->SetEnabled(false);
    flok.SetPickerDate(day);
    auto enter = [](TGraphWindow& w) {
        w.Show();
        QApplication::setActiveWindow(&w);
        w.DateTimePicker1->setFocus();
        QTest::keyClick(w.DateTimePicker1, Qt::Key_Return);
    };
    struct Case {
        const char* name;
        TGraphWindow* window;
        std::function<void(TGraphWindow&)> ask;
        bool box;
        const char* event;  // the start of the daily-log event, or null
    } cases[] = {
        {"flocculant, Enter", &flok, enter, true, nullptr},
        {"flocculant, the reload button", &flok, [](TGraphWindow& w) { w.ButReload->Click(); }, true, nullptr},
        {"flocculant, the timer's reload",
         &flok,
         [](TGraphWindow& w) {
             w.ForceReload = true;  // as on its reload ticks
             w.TimerUpdateTimer();
         },
         false,
         "Ошибка в TFormFlotGraph::TimerUpdateTimer "},
        {"flotation, Enter", flot.get(), enter, false, "Ошибка в TFormFlotGraph::Reload() "},
    };
    // Every read fails with the server's own error while the table is away.
    vktest::AdminExec("rename table velskar.puf_data to velskar.puf_data_away");
    struct Back {
        ~Back() { vktest::AdminExec("rename table velskar.puf_data_away to velskar.puf_data"); }
    } back;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vktest::DrainEventTexts();
        BoxRecorder boxes;
        const int before = reads.load();
        c.ask(*c.window);
        EXPECT_TRUE(WaitFor([&] { return reads.load() > before && !c.window->LoadBusy(); }, 20s, 5ms,
                            [] { vk::ui::ProcessMessages(); }));
        const auto events = vktest::DrainEventTexts();
        if (c.box) {
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_NE(boxes.boxes[0].text.find("puf_data"), std::string::npos) << boxes.boxes[0].text;
            EXPECT_TRUE(events.empty()) << events.front();
        } else {
            EXPECT_TRUE(boxes.boxes.empty());
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].rfind(c.event, 0), 0u) << events[0];
        }
        EXPECT_FALSE(c.window->WaitPanel->Visible());
    }
}

// The tank-level window's update reads on its own connection whatever the main connection's
// state: a client started while the server was down posts each failed update as an event and
// fills today's chart by itself once the server answers.
TEST_F(Fixture, TankLevelUpdateReadsWithoutTheMainConnectionAndFillsWhenTheServerAnswers) {
    // The production day that holds the present.
    const vk::TDateTime now = vk::Now();
    vk::TDateTime today = vk::Date(), start = 0, stop = 0;
    ShiftInterval(today, 3, start, stop);
    if (now < start) today -= 1;
    if (now > stop) today += 1;
    ShiftInterval(today, 3, start, stop);
    ASSERT_TRUE(start <= now && now <= stop);
    const vk::TDateTime row = vk::MsToDateTime((vk::DateTimeToMs(start) + vk::DateTimeToMs(now)) / 2 / 1000 * 1000);
    InsertLevels(row, 40, 50, 60);
    connected = false;  // the main connection never opened
    const vk::TSqlConnectParams up = params;
    params.host = "127.0.0.1";
    params.port = unsigned(vktest::RefusingPort());  // the server is down
    TFormGraphBakLevel w(nullptr, Source());
    w.TimerUpdate->SetEnabled(false);
    w.SetPickerDate(today);
    const auto tick = [&] {
        w.TimerUpdateTimer();
        ASSERT_TRUE(WaitFor([&] { return !w.LoadBusy(); }, 20s, 5ms, [] { vk::ui::ProcessMessages(); }));
    };
    tick();  // the first tick loads from the (empty) minute list
    vktest::DrainEventTexts();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        tick();
        const auto events = vktest::DrainEventTexts();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].rfind("Ошибка в TFormGraphDSUS::CheckForUpdates().", 0), 0u) << events[0];
    }
    EXPECT_FALSE(w.LevelGraphBakLevel->HasValue(0, row));
    params = up;  // the server answers again; the main connection is still closed
    tick();
    EXPECT_TRUE(vktest::DrainEventTexts().empty());
    EXPECT_DOUBLE_EQ(w.LevelGraphBakLevel->GetPoint(0, row), 40);
    EXPECT_DOUBLE_EQ(w.LevelGraphBakLevel->GetPoint(2, row), 60);
}

// The printed tank-level graph carries its legend: a line in each curve's colour with its
// caption, inside the picture under the time scale and apart from each other.
TEST_F(Fixture, PrintedTankLevelGraphHasItsLegend) {
    InsertLevels(At(Ms(11, 0)), 40, 50, 60);
    vktest::TempDir dir;
    TempDir = dir.path().string();
    for (const int width : {0, 812, 1600}) {
        SCOPED_TRACE(width);
        TFormGraphBakLevel w(nullptr, Source());
        w.TimerUpdate->SetEnabled(false);
        w.SetPickerDate(day);
        if (width > 0) {
            w.resize(width, width * 9 / 16);
            w.Show();
        }
        Load(w);
        w.PrintGraphs();  // no print window: the picture only
        ASSERT_EQ(w.PrintedLegends.size(), 1u);
        const auto& boxes = w.PrintedLegends[0];
        ASSERT_EQ(boxes.size(), 6u);  // three lines, three captions
        const QImage picture(QString::fromStdString(dir.file("DIV_pic0.bmp")));
        ASSERT_EQ(picture.size(), QSize(1000, 500));
        const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 128, 0)};
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const QRect line = boxes[2 * k], text = boxes[2 * k + 1];
            EXPECT_EQ(picture.pixelColor(line.center()), colours[k]);
            EXPECT_GT(line.top(), 500 - 95) << "under the chart's plot";
            EXPECT_GE(line.left(), 0);
            EXPECT_LT(text.right(), 1000);
            EXPECT_LT(text.bottom(), 500);
            for (size_t j = 0; j < boxes.size(); ++j)
                if (j != size_t(2 * k + 1)) {
                    EXPECT_FALSE(text.intersects(boxes[j])) << j;
                }
            // Some of the caption's pixels are drawn in the text colour.
            int inked = 0;
            for (int y = text.top(); y <= text.bottom(); ++y)
                for (int x = text.left(); x <= text.right(); ++x)
                    if (picture.pixelColor(x, y) == QColor(0, 0, 128)) ++inked;
            EXPECT_GT(inked, 20);
        }
        vktest::SaveShot(picture, ("print_levels_legend_" + std::to_string(width) + ".png").c_str());
    }
}

// The cursor-value windows show their "Дата, время:" label whole, clear of the moment and the
// step buttons.
TEST_F(Fixture, CursorValueWindowsShowTheirWholeDateLabel) {
    auto flot = Make();
    TFormFlokGraph flok(nullptr, Source());
    flot->CmdShowSatelliteClick();
    flok.CmdShowSatelliteClick();
    vk::ui::ProcessMessages();
    for (TGraphPointBase* s : std::initializer_list<TGraphPointBase*>{flot->Satellite, FormGraphFtPoint}) {
        ASSERT_NE(s, nullptr);
        SCOPED_TRACE(s->Name());
        QLabel* label = nullptr;
        for (QLabel* l : s->findChildren<QLabel*>())
            if (l->text() == QString::fromUtf8("Дата, время:")) label = l;
        ASSERT_NE(label, nullptr);
        const QRect r = label->geometry();
        EXPECT_GE(r.width(), label->fontMetrics().horizontalAdvance(label->text()));
        EXPECT_TRUE(label->parentWidget()->rect().contains(r));
        for (QWidget* other : std::initializer_list<QWidget*>{s->OutFieldDateTime, s->ButGoLeft, s->ButGoRight})
            EXPECT_FALSE(r.intersects(other->geometry())) << other->objectName().toStdString();
        EXPECT_TRUE(label->parentWidget()->rect().contains(s->OutFieldDateTime->geometry()));
        vktest::SaveShot(s->grab(), (s->Name() + ".png").c_str());
    }
}

TEST_F(Fixture, EditModeHooksLabelsAndChartsAndUnhooksThem) {
    EditMode = true;
    auto w = Make();
    EXPECT_TRUE(static_cast<bool>(w->LabelTop->OnClick));
    EXPECT_TRUE(static_cast<bool>(w->LevelGraphRS->OnMouseDown));
    EditMode = false;
    w->ApplyComponentConfig();
    EXPECT_FALSE(static_cast<bool>(w->LabelTop->OnClick));
    EXPECT_FALSE(static_cast<bool>(w->LevelGraphRS->OnMouseDown));
}

// Edit mode switched on after the windows were built reaches every open graph window: a right
// press on a flotation or tank-level chart then offers its scale dialog (the flocculant charts
// offer none); switched off, the charts are unhooked again.
TEST_F(Fixture, SwitchingEditModeRewiresTheOpenGraphWindows) {
    EditMode = false;
    auto flot = Make();
    TFormFlokGraph flok(nullptr, Source());
    TFormGraphBakLevel levels(nullptr, Source());
    ASSERT_FALSE(static_cast<bool>(flot->LevelGraphPP->OnMouseDown));
    TFormColorConfig dialog(nullptr, nullptr);
    dialog.ButColorConfigOnClick();
    EXPECT_TRUE(static_cast<bool>(flot->LevelGraphPP->OnMouseDown));
    EXPECT_TRUE(static_cast<bool>(flot->LabelTop->OnClick));
    EXPECT_FALSE(static_cast<bool>(flok.LevelGraphS1->OnMouseDown));
    EXPECT_TRUE(static_cast<bool>(flok.ArrowLegendTRS->OnClick));
    EXPECT_TRUE(static_cast<bool>(levels.LevelGraphBakLevel->OnMouseDown));
    dialog.ButColorConfigOffClick();
    EXPECT_FALSE(static_cast<bool>(flot->LevelGraphPP->OnMouseDown));
    EXPECT_FALSE(static_cast<bool>(flok.LevelGraphS1->OnMouseDown));
    EXPECT_FALSE(static_cast<bool>(levels.LevelGraphBakLevel->OnMouseDown));
}

// A real right click on a chart (press and release, as the window system delivers them, with
// the context-menu request that follows the press): in edit mode a flotation or tank-level
// chart opens its scale dialog and nothing else, so no values menu is left on screen once the
// dialog closes; a flocculant chart has no scale dialog and shows its values menu in edit mode
// as outside it; the tank-level window has no values menu, and shows no empty one.
TEST_F(Fixture, RightClickOnAChartOpensTheScaleDialogOrTheValuesMenu) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TGraphWindow>()> make;
        bool editMode;
        bool dialog, menu;
    } cases[] = {
        {"flotation, edit mode", [&]() -> std::unique_ptr<TGraphWindow> { return Make(); }, true, true, false},
        {"flotation", [&]() -> std::unique_ptr<TGraphWindow> { return Make(); }, false, false, true},
        {"flocculant, edit mode",
         [&]() -> std::unique_ptr<TGraphWindow> { return std::make_unique<TFormFlokGraph>(nullptr, Source()); }, true,
         false, true},
        {"tank levels, edit mode",
         [&]() -> std::unique_ptr<TGraphWindow> { return std::make_unique<TFormGraphBakLevel>(nullptr, Source()); },
         true, true, false},
        {"tank levels",
         [&]() -> std::unique_ptr<TGraphWindow> { return std::make_unique<TFormGraphBakLevel>(nullptr, Source()); },
         false, false, false},
    };
    struct Off {
        ~Off() { EditMode = false; }
    } off;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditMode = c.editMode;
        auto w = c.make();
        w->TimerUpdate->SetEnabled(false);
        w->resize(1000, 700);
        w->Show();
        vk::ui::ProcessMessages();
        TLevelGraph* g = w->Graphs[0];
        const QPoint at(g->width() / 2, g->height() / 2);
        bool dialog = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = dynamic_cast<TFormEditGraph*>(top); d != nullptr && d->isVisible()) {
                    dialog = true;
                    d->BitBtn2->Click();
                }
        });
        // Through the window, as the window system delivers a click (the request for the
        // context menu follows the press there).
        QWindow* window = g->window()->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint p = g->mapTo(g->window(), at);
        int asked = 0;
        QObject::connect(g, &QWidget::customContextMenuRequested, [&] { ++asked; });
        QTest::mousePress(window, Qt::RightButton, {}, p);
        QTest::mouseRelease(window, Qt::RightButton, {}, p);
        vk::ui::ProcessMessages();
        ASSERT_EQ(asked, 1) << "the press asks for the context menu";
        EXPECT_EQ(dialog, c.dialog);
        EXPECT_EQ(w->PopupMenu1->isVisible(), c.menu);
        w->PopupMenu1->hide();
    }
}

// The legend labels' font colours are the pens of the collector and frother curves. A colour
// chosen in edit mode in the font dialog of "LabelLegendRSLeft" reaches the label and the
// window's label fonts file at once, the collector curve when edit mode is switched off (the
// window reloads its looks), and label and curve again in the window of the next start.
TEST_F(Fixture, ALegendColourChosenInTheFontDialogBecomesTheCurvesPen) {
    vktest::TempDir folder;
    vktest::CurrentFolder here(folder.path());
    std::filesystem::create_directories("config");
    const TColor chosen = vk::RGBColor(0x20, 0x90, 0x40);
    EditMode = true;
    auto w = Make();
    ASSERT_EQ(w->LevelGraphRS->GetGraphPen(0)->Color(), vk::clRed);
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<vk::ui::TFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->TextColor(), vk::clRed);
        d->SetTextColor(chosen);
        answered = true;
        d->accept();
    });
    ASSERT_TRUE(static_cast<bool>(w->LabelLegendRSLeft->OnClick));
    w->LabelLegendRSLeft->OnClick();
    ASSERT_TRUE(answered);
    EXPECT_EQ(w->LabelLegendRSLeft->FontColor(), chosen);
    EXPECT_EQ(vk::TIniFile("config/FormFlotGraph.INI").ReadInteger("LabelLegendRSLeft", "FontColor", 0), chosen);

    TFormColorConfig dialog(nullptr, nullptr);
    dialog.ButColorConfigOffClick();
    EXPECT_EQ(w->LabelLegendRSLeft->FontColor(), chosen);
    EXPECT_EQ(w->LevelGraphRS->GetGraphPen(0)->Color(), chosen);
    EXPECT_EQ(w->LevelGraphRS->GetGraphPen(1)->Color(), vk::clBlue);
    EXPECT_EQ(w->LevelGraphRN->GetGraphPen(0)->Color(), vk::clRed);

    w.reset();
    auto next = Make();
    EXPECT_EQ(next->LabelLegendRSLeft->FontColor(), chosen);
    EXPECT_EQ(next->LevelGraphRS->GetGraphPen(0)->Color(), chosen);
    EXPECT_EQ(next->LabelLegendRPLeft->FontColor(), vk::clRed);
    EXPECT_EQ(next->LevelGraphRN->GetGraphPen(0)->Color(), vk::clRed);
}

// The cursor-value windows open clear of the main window's menu and tool bar, and Escape
// closes them.
TEST_F(Fixture, CursorValueWindowsOpenBelowTheBarsAndCloseOnEscape) {
    TForm frame(nullptr, fsMDIForm);
    auto* bar = new QToolBar(&frame);
    bar->addAction(QString::fromUtf8("Главное меню"));
    bar->setMinimumHeight(48);
    frame.addToolBar(bar);
    frame.SetBounds(0, 0, 1000, 700);
    TForm::SetMainForm(&frame);
    frame.Show();
    QApplication::processEvents();
    const QRect area(frame.MdiArea()->mapToGlobal(QPoint(0, 0)), frame.MdiArea()->size());
    ASSERT_GT(area.top(), 40);

    auto w = Make();
    lastShown = w.get();
    TFormFlokGraph flok(nullptr, Source());
    w->CmdShowSatelliteClick();
    flok.CmdShowSatelliteClick();
    QApplication::processEvents();
    for (TForm* s : std::initializer_list<TForm*>{w->Satellite, FormGraphFtPoint}) {
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->Visible());
        EXPECT_GE(s->frameGeometry().top(), area.top()) << s->Name();
        EXPECT_TRUE(area.contains(s->frameGeometry().topLeft())) << s->Name();
        QTest::keyClick(s, Qt::Key_Escape);
        EXPECT_FALSE(s->Visible()) << s->Name();
    }
    TForm::SetMainForm(nullptr);
}

// After a load of shift 1 every chart's cursor stands at mid-shift, which is the 13:00 line of
// the dotted hourly net: it is a solid black column there, black also where it crosses the red
// curve; at the right end it leaves the frame whole; the picture printing exports shows it so.
TEST_F(Fixture, CursorIsSolidBlackOnTheNetLineOverTheCurveAndAtTheFrame) {
    std::string sql = "INSERT INTO velskar.puf_data (RecMoment, RVF1, PLF1, RGF1, TRRS1, ZRRS1, TRRP1, ZRRP1) VALUES ";
    // Flat curves; the right-axis ones land apart from the red ones.
    for (int m = 0; m < 12 * 60; ++m)
        sql += (m ? ",('" : "('") + Moment(At(Ms(7, m))) + "', 500, 150, 75, 600, 3000, 30, 100)";
    vktest::AdminExec(sql);
    const std::string dir = (std::filesystem::temp_directory_path() / "graphs-cursor-test").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TempDir = dir;
    auto w = Make();
    w->ComboBox1->SetItemIndex(0);
    w->Show();
    Load(*w);
    vk::ui::ProcessMessages();
    vktest::SaveShot(w->grab(), "graphs_cursor_window.png");
    const vk::TDateTime mid = (w->IntervalStart + w->IntervalStop) / 2;
    const auto black = [](const QImage& img, int x, int y) { return QColor(img.pixel(x, y)) == QColor(Qt::black); };
    const auto red = [](const QImage& img, int x, int y) { return QColor(img.pixel(x, y)) == QColor(Qt::red); };
    // Rows of the plot in column x that are not black.
    const auto gaps = [&](const QImage& img, const TLevelGraph& g, int x) {
        int n = 0;
        for (int y = g.PlotTop; y < g.PlotBottom; ++y) n += !black(img, x, y);
        return n;
    };
    // The row where the red curve crosses column x (its neighbours show it), or -1.
    const auto curveRow = [&](const QImage& img, const TLevelGraph& g, int x) {
        for (int y = g.PlotTop; y < g.PlotBottom; ++y)
            if (red(img, x - 2, y) && red(img, x + 2, y)) return y;
        return -1;
    };
    std::vector<int> frameColumns;
    for (int k = 0; k < 5; ++k) {
        TLevelGraph& g = *w->Graphs[k];
        SCOPED_TRACE(g.Name());
        EXPECT_DOUBLE_EQ(g.CursorTime(), mid);
        const QImage img = g.grab().toImage();
        const int x = vk::TruncPixel(g.TimeToScreenX(mid));
        EXPECT_EQ(x, vk::TruncPixel(g.TimeToScreenX(At(Ms(13, 0))))) << "the cursor is on the 13:00 net line";
        EXPECT_EQ(gaps(img, g, x), 0) << "a solid black column";
        const int y = curveRow(img, g, x);
        ASSERT_GE(y, 0) << "the red curve crosses the cursor";
        EXPECT_TRUE(black(img, x, y));
        if (k == 0) vktest::SaveShot(img, "graphs_cursor_mid.png");
    }
    // At the end of the interval the cursor stands on the right frame, which stays whole.
    for (int k = 0; k < 5; ++k) {
        TLevelGraph& g = *w->Graphs[k];
        SCOPED_TRACE(g.Name());
        const QImage before = g.grab().toImage();
        g.SetCursorTime(w->IntervalStop);
        vk::ui::ProcessMessages();
        const QImage after = g.grab().toImage();
        const int x = vk::TruncPixel(g.TimeToScreenX(w->IntervalStop));
        EXPECT_EQ(x, g.PlotRight);
        EXPECT_EQ(gaps(after, g, x), 0);
        int frame = 0, lost = 0;
        for (int fx = g.PlotRight - 3; fx <= g.PlotRight + 3; ++fx)
            for (int fy = g.PlotTop - 3; fy <= g.PlotBottom + 3; ++fy)
                if (black(before, fx, fy)) {
                    ++frame;
                    lost += !black(after, fx, fy);
                }
        EXPECT_GT(frame, 2 * (g.PlotBottom - g.PlotTop)) << "a frame two pixels wide";
        EXPECT_EQ(lost, 0) << "frame pixels the cursor wiped";
        if (k == 0) vktest::SaveShot(after, "graphs_cursor_right.png");
        g.SetCursorTime(mid);
    }
    // The pictures printing saves.
    w->PrintGraphs();  // no print window: the pictures only
    for (int k = 0; k < 5; ++k) {
        TLevelGraph& g = *w->Graphs[k];
        SCOPED_TRACE(g.Name());
        const QImage printed(QString::fromStdString(dir + "/FL_pic" + std::to_string(k) + ".bmp"));
        ASSERT_EQ(printed.size(), QSize(1000, 150));
        g.Bitmap().SetSize(1000, 150);  // the geometry of the printed picture
        g.CalcRegion();
        const int x = vk::TruncPixel(g.TimeToScreenX(mid));
        int gapsOutsideLegends = 0;
        for (int y = g.PlotTop; y < g.PlotBottom; ++y) {
            bool underLegend = false;
            for (const QRect& r : w->PrintedLegends[k]) underLegend = underLegend || r.contains(x, y);
            gapsOutsideLegends += !underLegend && !black(printed, x, y);
        }
        EXPECT_EQ(gapsOutsideLegends, 0) << "a solid black column in the printed picture";
        const int y = curveRow(printed, g, x);
        ASSERT_GE(y, 0) << "the red curve crosses the cursor";
        EXPECT_TRUE(black(printed, x, y));
        if (k == 0) vktest::SaveShot(printed, "graphs_cursor_printed.png");
        g.UpdateChanges();
    }
    std::filesystem::remove_all(dir);
}

TEST_F(Fixture, DatabaseAndMinuteListDrawTheSameQuantities) {
    // Six minutes in which every value of the record differs from every other one and from the
    // same value of the other minutes, so a curve fed the wrong column, the wrong section or the
    // wrong minute shows. The rows are stored column by column as every writer stores a record.
    constexpr int Rows = 6;
    std::vector<TMinuteRecord> records(Rows);
    std::string sql = "INSERT INTO velskar.puf_data (RecMoment";
    for (const TStateColumn& c : StateColumns)
        if (!c.IsFlag()) sql += std::string(", ") + c.Name;
    sql += ") VALUES ";
    for (int m = 0; m < Rows; ++m) {
        TMinuteRecord& r = records[m];
        r.RecMoment = At(Ms(9, m));
        sql += (m ? ", ('" : "('") + Moment(r.RecMoment) + "'";
        for (int k = 0; k < StateColumnCount; ++k) {
            if (StateColumns[k].IsFlag()) continue;
            const float v = float(100 + 10 * k + m);  // positive: no right-axis value is clipped
            StateColumnValue(r.Values, StateColumns[k]) = v;
            sql += ", " + std::to_string(int(v));
        }
        sql += ")";
    }
    vktest::AdminExec(sql);
    minutes = records;

    // The quantity each curve shows, read from the record's own fields.
    using Field = float (*)(const TStateValues&);
    struct Curve {
        const char* column;
        int place, curve;
        bool right;
        Field field;
    };
    struct Window {
        const char* name;
        std::function<std::unique_ptr<TGraphWindow>()> make;
        std::vector<Curve> curves;
    };
    const Window windows[] = {
        {"flotation, section 1",
         [this] { return std::make_unique<TFormFlotGraph>(nullptr, "", 0, Source()); },
         {{"RVF1", 0, 0, false, [](const TStateValues& v) { return v.RVF(0); }},
          {"PLF1", 1, 0, false, [](const TStateValues& v) { return v.PLF(0); }},
          {"RGF1", 2, 0, false, [](const TStateValues& v) { return v.RGF[0]; }},
          {"TRRS1", 3, 0, false, [](const TStateValues& v) { return v.TRRS[0]; }},
          {"ZRRS1", 3, 1, true, [](const TStateValues& v) { return v.ZRRS[0]; }},
          {"TRRP1", 4, 0, false, [](const TStateValues& v) { return v.TRRP[0]; }},
          {"ZRRP1", 4, 1, true, [](const TStateValues& v) { return v.ZRRP[0]; }}}},
        {"flotation, section 2",
         [this] { return std::make_unique<TFormFlotGraph>(nullptr, "", 1, Source()); },
         {{"RVF2", 0, 0, false, [](const TStateValues& v) { return v.RVF(1); }},
          {"PLF2", 1, 0, false, [](const TStateValues& v) { return v.PLF(1); }},
          {"RGF2", 2, 0, false, [](const TStateValues& v) { return v.RGF[1]; }},
          {"TRRS2", 3, 0, false, [](const TStateValues& v) { return v.TRRS[1]; }},
          {"ZRRS2", 3, 1, true, [](const TStateValues& v) { return v.ZRRS[1]; }},
          {"TRRP2", 4, 0, false, [](const TStateValues& v) { return v.TRRP[1]; }},
          {"ZRRP2", 4, 1, true, [](const TStateValues& v) { return v.ZRRP[1]; }}}},
        {"flocculant",
         [this] { return std::make_unique<TFormFlokGraph>(nullptr, Source()); },
         {{"TRFL1", 0, 0, false, [](const TStateValues& v) { return v.TRFL[0]; }},
          {"ZRFL1", 0, 1, true, [](const TStateValues& v) { return v.ZRFL[0]; }},
          {"TRFL2", 1, 0, false, [](const TStateValues& v) { return v.TRFL[1]; }},
          {"ZRFL2", 1, 1, true, [](const TStateValues& v) { return v.ZRFL[1]; }}}},
        {"tank levels",
         [this] { return std::make_unique<TFormGraphBakLevel>(nullptr, Source()); },
         {{"URFK1", 0, 0, false, [](const TStateValues& v) { return v.In[0][SlotURFK]; }},
          {"URFK2", 0, 1, false, [](const TStateValues& v) { return v.In[1][SlotURFK]; }},
          {"URFK12_1", 0, 2, false, [](const TStateValues& v) { return v.In[0][SlotURFK12]; }}}},
    };
    for (const Window& win : windows) {
        SCOPED_TRACE(win.name);
        // The same interval once from the database and once from the console's minute list.
        std::unique_ptr<TGraphWindow> loaded[2];
        for (int fromList = 0; fromList < 2; ++fromList) {
            connected = fromList == 0;
            const int readsBefore = reads.load();
            loaded[fromList] = win.make();
            TGraphWindow& w = *loaded[fromList];
            w.TimerUpdate->SetEnabled(false);
            w.SetPickerDate(day);
            Load(w);
            ASSERT_EQ(reads.load() - readsBefore, fromList ? 0 : 1) << "each fill from its own source";
        }
        for (const Curve& c : win.curves) {
            SCOPED_TRACE(c.column);
            TLevelGraph& db = *loaded[0]->Graphs[c.place];
            TLevelGraph& list = *loaded[1]->Graphs[c.place];
            // Every point of both fills, at every 10 seconds around the rows.
            int drawn = 0;
            for (int64_t t = Ms(8, 58); t <= Ms(9, 8); t += 10'000) {
                SCOPED_TRACE(Moment(At(t)));
                ASSERT_EQ(db.HasValue(c.curve, At(t)), list.HasValue(c.curve, At(t)));
                if (!db.HasValue(c.curve, At(t))) continue;
                ++drawn;
                EXPECT_DOUBLE_EQ(db.GetPoint(c.curve, At(t)), list.GetPoint(c.curve, At(t)));
            }
            EXPECT_GT(drawn, 0);
            // And the quantity is the curve's: a minute's slot holds the next row's value.
            for (int m = 1; m + 1 < Rows; ++m) {
                SCOPED_TRACE(m);
                const double v = c.field(records[m + 1].Values);
                EXPECT_DOUBLE_EQ(list.GetPoint(c.curve, At(Ms(9, m))), c.right ? RightToLeftAxis(list, v) : v);
            }
        }
    }
}
