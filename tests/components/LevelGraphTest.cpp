// The trend chart's drawing, limits, cursor and pens file, through the recording canvas (exact
// geometry) and the lasting picture (pixels).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QPalette>
#include <QWidget>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <set>

#include "support/ElementTestSupport.h"
#include "support/GuiEnvironment.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "components/ChartAxes.h"
#include "components/LevelGraph.h"
#include "platform/core/Hooks.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/IniFile.h"
#include "platform/ui/RecordingCanvas.h"

using namespace vk;

namespace {

constexpr TColor kNetColour = clGreen;

class LevelChartTest : public ::testing::Test {
protected:
    std::unique_ptr<TLevelGraph> chart = std::make_unique<TLevelGraph>(nullptr);
    TDateTime day = EncodeDate(2026, 12, 14);

    void SetUp() override {
        TPen net;
        net.SetColor(kNetColour);
        chart->SetLabelNetPen(net);
        chart->SetScaleYFormat("###0");
    }
    // An interval of `slotCount` minutes from `start`, on a picture whose plot has `plotWidth`
    // columns and `plotHeight` rows (margins as constructed: left 30, top 10, right 30, bottom 15).
    void Layout(TDateTime start, int slotCount, int plotWidth, int plotHeight) {
        chart->SetStartTime(start);
        chart->SetStopTime(start + slotCount / 1440.0);
        chart->Bitmap().SetSize(30 + plotWidth - 1 + 30, 10 + plotHeight - 1 + 15);
        chart->CalcRegion();
    }
    TRecordingCanvas recording;
    const TRecordingCanvas& Draw() {
        recording.Clear();
        chart->DrawChart(recording);
        return recording;
    }
    static std::vector<TCanvasOp> LinesOfColour(const TRecordingCanvas& rc, TColor colour) {
        std::vector<TCanvasOp> out;
        for (const TCanvasOp& op : rc.OpsNamed("LineTo"))
            if (op.Pen.Color() == colour) out.push_back(op);
        return out;
    }
    static std::vector<std::string> Texts(const TRecordingCanvas& rc) {
        std::vector<std::string> out;
        for (const TCanvasOp& op : rc.OpsNamed("TextOut")) out.push_back(op.Text);
        return out;
    }
};

TEST_F(LevelChartTest, ValueNetStandsStrictlyBetweenTheLimits) {
    Layout(day, 60, 100, 401);  // one pixel per value unit from 0 to 400
    chart->SetYMin(0);
    chart->SetYMax(401);
    chart->SetYLabelStep(50);
    chart->SetYMax(400);  // 401 rows for 400 units: YScale just above 1
    const TRecordingCanvas& rc = Draw();
    std::vector<int> rows;
    for (const TCanvasOp& op : LinesOfColour(rc, kNetColour)) {
        EXPECT_EQ(op.From.X, chart->PlotLeft);
        EXPECT_EQ(op.Args[0], chart->PlotRight);
        rows.push_back(op.From.Y);
    }
    // y = trunc(410 - v * 401/400), drawn one row up.
    EXPECT_EQ(rows, (std::vector<int>{358, 308, 258, 208, 158, 108, 58}));
    EXPECT_EQ(Texts(rc), (std::vector<std::string>{"50", "100", "150", "200", "250", "300", "350"}));
}

TEST_F(LevelChartTest, RightScaleLabelsTheSameLines) {
    Layout(day, 60, 100, 61);
    chart->SetYMin(0);
    chart->SetYMax(60);
    chart->SetYLabelStep(10);
    chart->SetShowRightScale(true);
    chart->SetRightYMin(50);
    chart->SetRightScaleStep(50);
    const TRecordingCanvas& rc = Draw();
    std::vector<std::string> left, right;
    for (const TCanvasOp& op : rc.OpsNamed("TextOut")) {
        if (op.Args[0] > chart->PlotRight) {
            EXPECT_EQ(op.Args[0], chart->PlotRight + 4);
            right.push_back(op.Text);
        } else {
            EXPECT_EQ(op.Args[0] + int(op.Text.size()) * 7 + 4, chart->PlotLeft);
            left.push_back(op.Text);
        }
    }
    EXPECT_EQ(left, (std::vector<std::string>{"10", "20", "30", "40", "50"}));
    EXPECT_EQ(right, (std::vector<std::string>{"50", "100", "150", "200", "250"}));
}

TEST_F(LevelChartTest, TimeNetOnEvenHoursOfANightShift) {
    // 19:30 to 07:30: 720 slots on 720 columns, so slot s stands at x = 30 + s.
    Layout(day + EncodeTime(19, 30, 0, 0), 720, 720, 100);
    chart->SetYMax(100);
    chart->SetXLabelStep(2.0 / 24);
    chart->SetMinXLabel(true);
    chart->SetMaxXLabel(true);
    const TRecordingCanvas& rc = Draw();
    std::vector<int> columns;
    for (const TCanvasOp& op : LinesOfColour(rc, kNetColour))
        if (op.From.X == op.Args[0]) columns.push_back(op.From.X);
    EXPECT_EQ(columns, (std::vector<int>{60, 180, 300, 420, 540, 660}));
    const std::vector<std::string> texts = Texts(rc);
    EXPECT_EQ(texts, (std::vector<std::string>{"20:00", "22:00", "00:00", "02:00", "04:00", "06:00", "19:30", "07:30"}));
    const auto ops = rc.OpsNamed("TextOut");
    EXPECT_EQ(ops[0].Args[0], 60 - 35 / 2);
    EXPECT_LT(ops[6].Args[0] + 35, ops[0].Args[0]);  // the start label keeps clear of the first one
    // PlotRight - 35 / 8 would run past the picture's edge: held inside it.
    EXPECT_EQ(ops[7].Args[0], chart->Bitmap().Width() - 35 - 2);
}

class LevelCurveTest : public LevelChartTest {
protected:
    // Ten slots on 100 columns (x = 30 + 10 j) and values 0..101 on 101 rows (y = 110 - v).
    void SetUp() override {
        LevelChartTest::SetUp();
        Layout(day, 10, 100, 101);
        chart->SetYMin(0);
        chart->SetYMax(101);
        chart->SetColumnMerge(false);
    }
    void Add(int slot, double v, bool alarm = false) { chart->AddPoint(0, day + slot / 1440.0, v, alarm); }
    // The curve's strokes as (x0, y0, x1, y1).
    std::vector<std::vector<int>> Strokes(const TRecordingCanvas& rc) {
        std::vector<std::vector<int>> out;
        for (const TCanvasOp& op : rc.OpsNamed("LineTo"))
            if (op.Pen.Color() != kNetColour && op.Pen.Mode() == pmCopy)
                out.push_back({op.From.X, op.From.Y, op.Args[0], op.Args[1]});
        return out;
    }
};

TEST_F(LevelCurveTest, RangeStrokeGoesFromTheNearerEnd) {
    Add(0, 80);
    Add(1, 30);
    Add(1, 70);
    Add(2, 50);
    const TRecordingCanvas& rc = Draw();
    // From 80 to the slot's 70 first, down to 30, and on from 30.
    EXPECT_EQ(Strokes(rc), (std::vector<std::vector<int>>{{30, 30, 40, 40}, {40, 40, 40, 80}, {40, 80, 50, 60}}));
}

TEST_F(LevelCurveTest, GapsBreakTheCurveOrDropToZero) {
    for (int s : {0, 1, 3, 5, 6}) Add(s, 50);
    EXPECT_EQ(Strokes(Draw()), (std::vector<std::vector<int>>{{30, 60, 40, 60}, {80, 60, 90, 60}}))
        << "slot 3 alone draws nothing";
    chart->SetEnablePresentArray(false);
    const auto strokes = Strokes(Draw());
    ASSERT_EQ(strokes.size(), 9u);
    EXPECT_EQ(strokes[1], (std::vector<int>{40, 60, 50, 110}));
    EXPECT_EQ(strokes[2], (std::vector<int>{50, 110, 60, 60}));
}

TEST_F(LevelCurveTest, SegmentIntoAnAlarmSlotTakesTheAlarmColour) {
    TPen pen;
    pen.SetColor(clBlue);
    chart->SetGraphPen(0, pen);
    Add(0, 10);
    Add(1, 20, true);
    Add(1, 20, false);
    Add(2, 30);
    std::vector<TColor> colours;
    for (const TCanvasOp& op : Draw().OpsNamed("LineTo"))
        if (op.Pen.Color() != kNetColour) colours.push_back(op.Pen.Color());
    EXPECT_EQ(colours, (std::vector<TColor>{clRed, clBlue}));
}

TEST_F(LevelCurveTest, CurvesAndSlotsPastTheStoreAreNeverDrawn) {
    // 20 curves asked for, 16 exist; the interval has more slots than the store.
    chart->SetGraphCount(20);
    chart->SetCurrentGraph(40);
    chart->GraphPen()->SetWidth(1);
    for (int i = 0; i < 16; ++i) {
        TPen pen;
        pen.SetColor(TColor(0x100 + i));
        chart->SetGraphPen(i, pen);
        chart->AddPoint(i, day, 5, false);
    }
    chart->SetStopTime(day + 3);
    // Empty slots drawn as 0: every slot the store has is drawn, and none past it.
    chart->SetEnablePresentArray(false);
    const TRecordingCanvas& rc = Draw();
    EXPECT_EQ(chart->IntervalPointCount(), 4320);
    std::set<TColor> colours;
    int right = 0;
    for (const TCanvasOp& op : rc.OpsNamed("LineTo")) {
        if (op.Pen.Color() == kNetColour || op.Pen.Mode() != pmCopy) continue;
        colours.insert(op.Pen.Color());
        right = std::max(right, op.Args[0]);
    }
    EXPECT_EQ(colours.size(), 16u) << "curves 16 to 19 do not exist";
    EXPECT_EQ(right, TruncPixel(chart->IndexToScreenX(TLevelStore::MaxSlots - 1))) << "the last slot of the store";
    EXPECT_LT(right, chart->PlotRight - 20) << "slots 3000 to 4319 are not drawn";
}

TEST_F(LevelCurveTest, ASampleThatIsNoNumberIsNoValue) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Case {
        const char* name;
        int slot;
        double value;
    } cases[] = {{"NaN in slot 0", 0, nan}, {"NaN in slot 4", 4, nan}, {"+inf", 4, inf}, {"-inf", 4, -inf}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chart->ResetData();
        for (int s = 0; s < 10; ++s) Add(s, s == c.slot ? c.value : 50);
        EXPECT_FALSE(chart->HasValue(0, day + c.slot / 1440.0));
        // A gap where the sample was: no drop to the plot's floor, no rise to its top.
        for (const auto& st : Strokes(Draw())) {
            EXPECT_EQ(st[1], 60);
            EXPECT_EQ(st[3], 60);
        }
        // Both limits automatic: the paint of the control runs through, without a beep.
        chart->SetAutoYMin(true);
        chart->SetAutoYMax(true);
        const unsigned long beeps = BeepCount();
        chart->resize(160, 126);
        chart->grab();
        EXPECT_EQ(BeepCount(), beeps);
        EXPECT_FALSE(chart->RedrawMark());
        EXPECT_TRUE(std::isfinite(chart->YMin()) && std::isfinite(chart->YMax()));
        chart->SetAutoYMin(false);
        chart->SetAutoYMax(false);
        chart->SetYMin(0);
        chart->SetYMax(101);
        Layout(day, 10, 100, 101);
    }
}

TEST_F(LevelCurveTest, SamplesNearTheLargestDoubleGiveFiniteLimitsCurvesAndLabels) {
    chart->SetAutoYMin(true);
    chart->SetAutoYMax(true);
    chart->SetAutoYScale(true);
    chart->SetColumnMerge(false);
    for (int s = 0; s < 10; ++s) Add(s, s % 2 ? 1e308 : -1e308);
    const TRecordingCanvas& rc = Draw();
    EXPECT_TRUE(std::isfinite(chart->YMin()));
    EXPECT_TRUE(std::isfinite(chart->YMax()));
    EXPECT_LT(chart->YMin(), chart->YMax());
    EXPECT_GT(chart->YScale, 0);
    EXPECT_FALSE(Texts(rc).empty()) << "value labels";
    // The curve swings between the plot's floor and its top.
    const auto strokes = Strokes(rc);
    ASSERT_FALSE(strokes.empty());
    EXPECT_EQ(strokes[0][1], chart->PlotBottom);
    EXPECT_EQ(strokes[0][3], chart->PlotTop);
}

TEST_F(LevelCurveTest, MultiScaleModeDrawsMinimaOnTheUnsetCurveBounds) {
    // Nothing sets the per-curve bounds (both 0): a positive minimum stands at YMax, any other
    // at YMin; maxima are not drawn.
    chart->SetMultiScaleMode(true);
    Add(0, 30);
    Add(1, -5);
    Add(1, 70);
    Add(2, 0);
    EXPECT_EQ(Strokes(Draw()), (std::vector<std::vector<int>>{{30, 10, 40, 110}, {40, 110, 50, 110}}));
}

// Each demo curve walks from a random start by a random step d (about (YMax - YMin) / slots):
// a step that would leave YMin .. YMax turns the walk round and leaves the value where it was,
// so from a start within the limits no value strays further than d beyond them. Whatever the
// random numbers, each curve is that walk for one start and one step.
TEST_F(LevelCurveTest, DemoDataFillsTheCurvesWithinTheLimits) {
    chart->SetGraphCount(15);
    chart->SetDemoData(true);
    const double lo = 0, hi = 101, dv = 101 / 10.0;
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        std::vector<double> v;
        for (int j = 0; j < 10; ++j) {
            const TLevelSlot& s = *chart->Store().Slot(i, j);
            ASSERT_TRUE(s.HasValue) << j;
            v.push_back(s.Minimum);
        }
        // Mean and spread of the start and the step: six deviations either way.
        EXPECT_NEAR(v[0], 50.5, 6 * 101 / 6.0);
        double step = 0;  // a turn leaves the value where it was, up to rounding
        for (int j = 1; j < 10 && step < 1e-6; ++j) step = std::fabs(v[j] - v[j - 1]) / 2;
        if (step < 1e-6) {
            // Never moving: only a start more than a step outside the limits stays put.
            EXPECT_TRUE(v[0] < lo || v[0] > hi) << v[0];
            continue;
        }
        EXPECT_NEAR(step, dv, 6 * dv * 0.125);
        bool walked = false;
        for (const double d0 : {step, -step}) {
            double w = v[0], d = d0;
            bool same = true;
            for (int j = 1; j < 10 && same; ++j) {
                w += d;
                if (w > hi || w < lo) d = -d;
                w += d;
                same = std::fabs(w - v[j]) < 1e-9;
            }
            walked = walked || same;
        }
        EXPECT_TRUE(walked) << testing::PrintToString(v);
        if (lo <= v[0] && v[0] <= hi)
            for (const double x : v) {
                EXPECT_GE(x, lo - step);
                EXPECT_LE(x, hi + step);
            }
    }
    EXPECT_FALSE(chart->Store().Slot(15, 0)->HasValue);
    chart->SetDemoData(false);
    EXPECT_FALSE(chart->Store().Slot(0, 0)->HasValue);
}

TEST_F(LevelCurveTest, CursorHiddenHidesTheWindowLimitsToo) {
    chart->SetWinLeftLimit(day + 2 / 1440.0);
    chart->SetWinLeftLimitOK(true);
    chart->SetCursorTime(day + 5 / 1440.0);
    TPen limits;
    limits.SetColor(clFuchsia);
    chart->SetWinLimitsPen(limits);
    EXPECT_TRUE(LinesOfColour(Draw(), clFuchsia).empty());
    chart->SetShowCursor(true);
    const TRecordingCanvas& rc = Draw();
    ASSERT_EQ(LinesOfColour(rc, clFuchsia).size(), 1u);
    const auto lines = rc.OpsNamed("LineTo");
    ASSERT_GE(lines.size(), 2u);
    // The cursor, then the window limit over it: the two lines drawn last.
    EXPECT_EQ(lines[lines.size() - 2].From, (TPoint{80, 10}));
    EXPECT_EQ(lines[lines.size() - 2].Args, (std::vector<int>{80, chart->PlotBottom}));
    EXPECT_EQ(lines.back().From, (TPoint{50, 10}));
    EXPECT_EQ(lines.back().Pen.Color(), clFuchsia);
}

TEST_F(LevelCurveTest, LegendStandsLeftOfTheNetLineAboveTheCurve) {
    chart->SetXLabelStep(5 / 1440.0);
    chart->SetShowLegend(true);
    chart->SetLegendStrings({"Плотность"});
    chart->LegendFont()->SetSize(8);
    for (int s = 0; s < 10; ++s) Add(s, 40);
    const TRecordingCanvas& rc = Draw();
    const auto texts = rc.OpsNamed("TextOut");
    // The net line of 00:05 at x = 80; the curve at y = 70.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].Text, "Плотность");
    EXPECT_EQ(texts[1].Args, (std::vector<int>{80 - 9 * 7 - 4, 70 - 8 - 4}));
}

// Steps that give more lines than the plot has pixels: every line the value and time loops
// would draw is there, up to the top and the right end of the plot (the pixels the lines land
// on, each once), and the first chartlines::MaxLabels lines carry their labels in order.
TEST_F(LevelChartTest, EveryNetLineOfATypedStepIsDrawn) {
    Layout(day, 1440, 1000, 401);
    chart->SetYMin(0);
    chart->SetYMax(400);
    chart->SetYLabelStep(0.1);    // 3999 value lines on 401 rows
    chart->SetXLabelStep(6 / 86400.0);  // 14399 time lines on 1000 columns
    chart->SetScaleYFormat("0.0");
    chart->SetScaleXFormat("hh:mm:ss");
    const TRecordingCanvas& rc = Draw();
    // Every whole multiple of the step strictly between the limits, every time line from the
    // first one after the start to the stop.
    std::set<int> rows, columns;
    std::vector<std::string> valueLabels, timeLabels;
    for (int k = 1; k < 4000; ++k) {
        rows.insert(int(chart->YToScreen(k * 0.1)) - 1);
        valueLabels.push_back(FormatFloat("0.0", k * 0.1));
    }
    for (int n = 0; n < 14399; ++n) {
        const TDateTime t = chart->XNetStart + n * (6 / 86400.0);
        columns.insert(int(chart->TimeToScreenX(t)));
        timeLabels.push_back(FormatDateTime("hh:mm:ss", t));
    }
    EXPECT_EQ(timeLabels.front(), "00:00:06");
    EXPECT_EQ(timeLabels.back(), "23:59:54");
    EXPECT_EQ(*rows.begin(), chart->PlotTop - 1);  // the top of the plot is reached
    EXPECT_EQ(*columns.rbegin(), chart->PlotRight);
    std::set<int> drawnRows, drawnColumns;
    for (const TCanvasOp& op : LinesOfColour(rc, kNetColour))
        (op.From.X == op.Args[0] ? drawnColumns : drawnRows).insert(op.From.X == op.Args[0] ? op.From.X : op.From.Y);
    EXPECT_EQ(drawnRows, rows);
    EXPECT_EQ(drawnColumns, columns);
    std::vector<std::string> drawnValues, drawnTimes;
    for (const TCanvasOp& op : rc.OpsNamed("TextOut"))
        (op.Args[1] > chart->PlotBottom ? drawnTimes : drawnValues).push_back(op.Text);
    valueLabels.resize(chartlines::MaxLabels);
    timeLabels.resize(chartlines::MaxLabels);
    EXPECT_EQ(drawnValues, valueLabels);
    EXPECT_EQ(drawnTimes, timeLabels);
}

TEST_F(LevelChartTest, TinyStepsNeverHangThePaint) {
    Layout(day, 1440, 1000, 200);
    chart->SetYMax(400);
    chart->SetYLabelStep(1e-12);
    chart->SetXLabelStep(1e-15);
    const TRecordingCanvas& rc = Draw();
    // The lines fill the plot, the labelled ones one by one and the rest once per pixel; each
    // label family stops at its limit.
    std::set<int> rows;
    for (const TCanvasOp& op : LinesOfColour(rc, kNetColour))
        if (op.From.Y == op.Args[1]) rows.insert(op.From.Y);
    // Values just above YMin stand one row above the bottom one, drawn one row up.
    EXPECT_EQ(rows.size(), size_t(chart->PlotBottom - chart->PlotTop));
    EXPECT_EQ(*rows.begin(), chart->PlotTop - 1);
    EXPECT_EQ(*rows.rbegin(), chart->PlotBottom - 2);
    EXPECT_LE(LinesOfColour(rc, kNetColour).size(), size_t(2 * chartlines::MaxLabels + 200 + 1000));
    EXPECT_EQ(rc.OpsNamed("TextOut").size(), size_t(2 * chartlines::MaxLabels));
}

TEST_F(LevelChartTest, AutomaticLimitsAsWorkedExamples) {
    struct Case {
        const char* name;
        std::vector<double> values;
        bool positive;
        double yMin, yMax, step;
        const char* mask;
    } cases[] = {
        {"20 to 120", {20, 120, 70}, false, 5, 135, 30, "###0"},
        {"all 5", {5, 5}, false, 4.775, 5.225, 0.1, "#0.000"},
        {"empty", {}, false, -0.15, 1.15, 0, nullptr},
        {"empty, positive", {}, true, 0, 1.15, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chart = std::make_unique<TLevelGraph>(nullptr);
        Layout(day, 60, 100, 100);
        chart->SetAutoYMin(true);
        chart->SetAutoYMax(true);
        chart->SetPositiveY(c.positive);
        chart->SetAutoYScale(c.mask != nullptr);
        for (double v : c.values) chart->AddPoint(0, day, v, false);
        chart->CheckAutoLimits();
        EXPECT_NEAR(chart->YMin(), c.yMin, 1e-9);
        EXPECT_NEAR(chart->YMax(), c.yMax, 1e-9);
        if (c.mask) {
            EXPECT_NEAR(chart->YLabelStep(), c.step, 1e-9);
            EXPECT_EQ(chart->ScaleYFormat(), c.mask);
        }
    }
}

TEST_F(LevelChartTest, ScaleMaskFollowsTheFinalRange) {
    struct Case {
        double range;
        const char* mask;
    } cases[] = {{1.3, "#0.00"}, {0.3, "#0.000"}, {50, "###0"}, {5, "#0.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        chart->SetYMin(0);
        chart->SetYMax(c.range);
        chart->SetAutoYScale(true);
        chart->CheckAutoLimits();
        EXPECT_EQ(chart->ScaleYFormat(), c.mask);
    }
}

TEST_F(LevelChartTest, GeometryFollowsTheLimitsOfTheSamePaint) {
    Layout(day, 60, 100, 101);
    chart->SetAutoYMin(true);
    chart->SetAutoYMax(true);
    chart->AddPoint(0, day, 20, false);
    chart->AddPoint(0, day + 1 / 1440.0, 120, false);
    Draw();
    EXPECT_DOUBLE_EQ(chart->YMin(), 5);
    EXPECT_DOUBLE_EQ(chart->YMax(), 135);
    EXPECT_DOUBLE_EQ(chart->YScale, 101 / 130.0);
}

TEST_F(LevelChartTest, SettersRepaintOnlyOnChange) {
    struct Case {
        const char* name;
        std::function<void(TLevelGraph&)> set;
        bool repaints;
    } cases[] = {
        {"a new YMax", [](TLevelGraph& c) { c.SetYMax(10); }, true},
        {"GraphTop as constructed", [](TLevelGraph& c) { c.SetGraphTop(10); }, false},
        {"StartTime stores only", [](TLevelGraph& c) { c.SetStartTime(1000); }, false},
        {"AutoYMin stores only", [](TLevelGraph& c) { c.SetAutoYMin(true); }, false},
        {"CurrentGraph stores only", [](TLevelGraph& c) { c.SetCurrentGraph(3); }, false},
        {"a curve pen's colour", [](TLevelGraph& c) { c.GetGraphPen(2)->SetColor(clBlue); }, true},
        {"the cursor pen onto itself", [](TLevelGraph& c) { c.SetCursorPen(*c.CursorPen()); }, false},
        {"the same legend", [](TLevelGraph& c) { c.SetLegendStrings({}); }, false},
    };
    chart->resize(200, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chart->grab();
        ASSERT_FALSE(chart->RedrawMark());
        c.set(*chart);
        EXPECT_EQ(chart->RedrawMark(), c.repaints);
    }
}

TEST_F(LevelChartTest, ReadOnlyAndOutOfRangeSettersShowTheirBox) {
    std::vector<std::string> boxes;
    SetMessageBoxHook([&](const std::string& text, const std::string& caption, unsigned) {
        boxes.push_back(caption + ": " + text);
        return IDOK;
    });
    chart->SetArraySize(5);
    EXPECT_EQ(chart->ArraySize(), 1000);
    chart->SetArraySize(3000);
    EXPECT_EQ(chart->ArraySize(), 3000);
    chart->SetIntervalPointCount(7);
    chart->SetDetectedYMax(7);
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Ошибка: Допускаются целые числа в диапазоне от 10 до 3000",
                                               "Справка: Это поле только для чтения 2.",
                                               "Справка: Это поле только для чтения 4."}));
}

TEST_F(LevelChartTest, NewIntervalTakesEffectOnAcceptance) {
    chart->SetNewIntervalAccepted(true);
    chart->SetNewStartTime(day);
    EXPECT_TRUE(chart->NewIntervalAccepted()) << "a new start alone keeps it";
    chart->SetNewStopTime(day + 0.5);
    EXPECT_FALSE(chart->NewIntervalAccepted());
    chart->SetNewCursorTime(day + 0.25);
    chart->grab();
    chart->SetNewIntervalAccepted(true);
    EXPECT_EQ(chart->StartTime(), day);
    EXPECT_EQ(chart->StopTime(), day + 0.5);
    EXPECT_EQ(chart->CursorTime(), day + 0.25);
    EXPECT_FALSE(chart->RedrawMark());
    // The slot count follows only at CalcRegion: feeding before it drops the samples.
    chart->AddPoint(0, day, 1, false);
    EXPECT_FALSE(chart->HasValue(0, day));
    chart->CalcRegion();
    chart->AddPoint(0, day, 1, false);
    EXPECT_TRUE(chart->HasValue(0, day));
}

// --- cursor -------------------------------------------------------------------------------

TEST_F(LevelChartTest, ArrowKeysStepTheCursorWithinTheInterval) {
    Layout(day, 60, 120, 100);
    int changes = 0;
    chart->OnChange = [&](TLevelGraph* sender) {
        EXPECT_EQ(sender, chart.get());
        ++changes;
    };
    const TDateTime half = chart->DataStep() / 2;
    struct Case {
        const char* name;
        TDateTime from;
        int key;
        TDateTime to;
        int changes;
    } cases[] = {
        {"left at the start", day, 37, day, 0},
        {"left inside", day + 0.01, 37, day + 0.01 - chart->DataStep(), 1},
        {"right half a step before the end", chart->StopTime() - half, 39, chart->StopTime() + half, 1},
        {"right past the end", chart->StopTime() + half, 39, chart->StopTime() + half, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chart->SetCursorTime(c.from);
        changes = 0;
        int key = c.key;
        EXPECT_TRUE(chart->CursorKey(key));
        EXPECT_EQ(key, 0);
        EXPECT_DOUBLE_EQ(chart->CursorTime(), c.to);
        EXPECT_EQ(changes, c.changes);
    }
    int other = 40;
    EXPECT_FALSE(chart->CursorKey(other));
    EXPECT_EQ(other, 40);
}

TEST_F(LevelChartTest, ClickMovesTheCursorSettingItDoesNotRaise) {
    Layout(day, 60, 120, 100);
    int changes = 0;
    chart->OnChange = [&](TLevelGraph*) { ++changes; };
    chart->SetCursorTime(day + 0.02);
    EXPECT_EQ(changes, 0);
    chart->CursorClick(chart->PlotLeft);
    EXPECT_EQ(chart->CursorTime(), day);
    chart->CursorClick(chart->PlotLeft + 60);  // two columns a slot
    EXPECT_NEAR(chart->CursorTime(), day + 30 / 1440.0, 1e-9);
    EXPECT_EQ(changes, 2);
}

TEST_F(LevelChartTest, ArrowKeysAndPressesReachTheControl) {
    Layout(day, 60, 120, 100);
    chart->resize(chart->Bitmap().Width(), chart->Bitmap().Height());
    int changes = 0;
    chart->OnChange = [&](TLevelGraph*) { ++changes; };
    chart->SetCursorTime(day + 0.01);
    struct Case {
        const char* name;
        Qt::Key key;
        TDateTime to;
        bool accepted;
    } cases[] = {
        {"left", Qt::Key_Left, day + 0.01 - chart->DataStep(), true},
        {"right", Qt::Key_Right, day + 0.01, true},
        {"up is not the chart's", Qt::Key_Up, day + 0.01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        press.setAccepted(false);
        QCoreApplication::sendEvent(chart.get(), &press);
        EXPECT_NEAR(chart->CursorTime(), c.to, 1e-9);
        EXPECT_EQ(press.isAccepted(), c.accepted);
    }
    EXPECT_EQ(changes, 2);
}

TEST_F(LevelChartTest, PressesMoveTheCursorUnlessTheRightButtonHasAHandler) {
    Layout(day, 60, 120, 100);
    chart->resize(chart->Bitmap().Width(), chart->Bitmap().Height());
    int changes = 0, handled = 0;
    chart->OnChange = [&](TLevelGraph*) { ++changes; };
    const auto press = [&](Qt::MouseButton button, int x) {
        const QPointF at(x, 50);
        QMouseEvent down(QEvent::MouseButtonPress, at, chart->mapToGlobal(at), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(chart.get(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, chart->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart.get(), &up);
    };
    press(Qt::LeftButton, chart->PlotLeft);
    EXPECT_EQ(chart->CursorTime(), day);
    press(Qt::RightButton, chart->PlotLeft + 60);  // no handler: a press like any other
    EXPECT_NEAR(chart->CursorTime(), day + 30 / 1440.0, 1e-9);
    EXPECT_EQ(changes, 2);

    chart->OnMouseDown = [&](TMouseButton button, TShiftState shift, int x, int) {
        EXPECT_EQ(button, mbRight);
        EXPECT_NE(shift & ssRight, 0u);
        EXPECT_EQ(x, chart->PlotLeft + 100);
        ++handled;
    };
    press(Qt::RightButton, chart->PlotLeft + 100);
    EXPECT_EQ(handled, 1);
    EXPECT_NEAR(chart->CursorTime(), day + 30 / 1440.0, 1e-9) << "the cursor stays";
    press(Qt::LeftButton, chart->PlotLeft + 100);
    EXPECT_EQ(handled, 1) << "a press that moves the cursor raises no OnMouseDown";
    EXPECT_NEAR(chart->CursorTime(), day + 50 / 1440.0, 1e-9);
    EXPECT_EQ(changes, 3);
}

// --- pens file ----------------------------------------------------------------------------

TEST_F(LevelChartTest, PensFileRoundTrip) {
    vktest::TempDir dir;
    const std::string file = dir.file("GraphColors.INI");
    chart->SetName("LevelGraphRS");
    chart->GetGraphPen(1)->SetWidth(2);
    chart->GetGraphPen(1)->SetColor(0x0000FF);
    chart->SetIniName(file);  // no file yet: the pens stay
    EXPECT_EQ(chart->GetGraphPen(1)->Width(), 2);
    chart->SaveToIni();
    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("LevelGraphRS", "pw1", ""), "2");
    EXPECT_EQ(ini.ReadString("LevelGraphRS", "pc1", ""), "255");
    EXPECT_EQ(ini.ReadSection("LevelGraphRS").size(), 32u);

    auto other = std::make_unique<TLevelGraph>(nullptr);
    other->SetName("LevelGraphRS");
    other->SetIniName(file);
    EXPECT_EQ(other->GetGraphPen(1)->Width(), 2);
    EXPECT_EQ(other->GetGraphPen(1)->Color(), 0x0000FF);
    // The same name again does not reload; the empty name stores without loading.
    other->GetGraphPen(1)->SetWidth(3);
    other->SetIniName(file);
    EXPECT_EQ(other->GetGraphPen(1)->Width(), 3);
    other->SetIniName("");
    EXPECT_EQ(other->IniName(), "");
    EXPECT_EQ(other->GetGraphPen(1)->Width(), 3);
}

TEST_F(LevelChartTest, PensFileWidthsTheOtherPenReadersRefuseAreRefused) {
    vktest::TempDir dir;
    const std::string file = dir.file("GraphColors.INI");
    {
        TIniFile ini(file);
        ini.WriteInteger("LevelGraphRS", "pw0", 2000000000);
        ini.WriteInteger("LevelGraphRS", "pw1", -7);
        ini.WriteInteger("LevelGraphRS", "pw2", 3);
    }
    chart->SetName("LevelGraphRS");
    chart->GetGraphPen(0)->SetWidth(2);
    chart->SetIniName(file);
    EXPECT_EQ(chart->GetGraphPen(0)->Width(), 2);
    EXPECT_EQ(chart->GetGraphPen(1)->Width(), 1);
    EXPECT_EQ(chart->GetGraphPen(2)->Width(), 3);
    chart->SaveToIni();
    EXPECT_EQ(TIniFile(file).ReadInteger("LevelGraphRS", "pw0", 0), 2);
    EXPECT_EQ(TIniFile(file).ReadInteger("LevelGraphRS", "pw1", 0), 1);
}

TEST_F(LevelChartTest, PensAreSavedWhenTheChartGoesAway) {
    vktest::TempDir dir;
    const std::string file = dir.file("GraphColors.INI");
    chart->SetName("LevelGraphRS");
    chart->SetIniName(file);
    chart->GetGraphPen(15)->SetColor(0x123456);
    // The forms' own spelling: ".\GraphColors.INI", from the current folder.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    auto second = std::make_unique<TLevelGraph>(nullptr);
    second->SetName("LevelGraphFL");
    second->SetIniName(".\\GraphColors.INI");
    second->GetGraphPen(0)->SetWidth(3);
    second.reset();
    std::filesystem::current_path(here);
    EXPECT_EQ(TIniFile(file).ReadInteger("LevelGraphFL", "pw0", 0), 3);
    chart.reset();
    EXPECT_EQ(TIniFile(file).ReadInteger("LevelGraphRS", "pc15", 0), 0x123456);
    EXPECT_EQ(TIniFile(file).ReadInteger("LevelGraphRS", "pw15", 0), 1);
}

// --- pixels -------------------------------------------------------------------------------

// A chart full of data: 16 curves x 3000 slots with ranges, alarms and gaps.
void FillChart(TLevelGraph& c, TDateTime day, int slotCount, unsigned seed) {
    c.SetGraphCount(16);
    c.SetSecondStep(30);
    c.SetStartTime(day);
    c.SetStopTime(day + slotCount * 30 / 86400.0);
    c.SetYMin(0);
    c.SetYMax(100);
    c.SetYLabelStep(20);
    c.SetXLabelStep(1.0 / 24);
    c.CalcRegion();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> step(-4, 4);
    for (int i = 0; i < 16; ++i) {
        TPen pen;
        pen.SetColor(TColor((i * 0x3F1F7F) & 0xFFFFFF));
        c.SetGraphPen(i, pen);
        double v = 10 + 5 * i;
        for (int j = 0; j < slotCount; ++j) {
            if ((j + 37 * i) % 500 < 7) continue;  // a gap now and then
            const TDateTime t = day + (j * 30 + 5) / 86400.0;
            v = std::clamp(v + step(random), -5.0, 105.0);
            c.AddPoint(i, t, v, (j + i) % 97 == 0);
            if (j % 3 == 0) c.AddPoint(i, t, v + step(random) * 2, false);
        }
    }
}

// A paint of the control at that size: the picture it shows.
QImage Render(TLevelGraph& c, int w, int h) {
    c.resize(w, h);
    const QImage shown = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(shown == c.Bitmap().Image());
    return shown;
}

TEST(LevelChartPixels, ColumnStrokesGiveTheSamePicture) {
    const TDateTime day = EncodeDate(2026, 12, 14);
    struct Case {
        const char* name;
        int slotCount, width, height;
    } cases[] = {
        {"3000 slots on 940 columns", 3000, 1000, 400},
        {"1440 slots on 1440 columns", 1440, 1499, 300},
        {"600 slots on 1200 columns", 600, 1260, 300},
        {"3000 slots on 140 columns", 3000, 200, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto merged = std::make_unique<TLevelGraph>(nullptr), plain = std::make_unique<TLevelGraph>(nullptr);
        FillChart(*merged, day, c.slotCount, 7);
        FillChart(*plain, day, c.slotCount, 7);
        plain->SetColumnMerge(false);
        const QImage a = Render(*merged, c.width, c.height), b = Render(*plain, c.width, c.height);
        ASSERT_EQ(a.size(), b.size());
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// A chart set up as the graph windows set theirs up: framed plot (frame pen 2 wide), dotted
// hourly net, shift 1 of minutes, a red curve at 50 over the whole shift.
struct WindowChart {
    std::unique_ptr<TLevelGraph> chart = std::make_unique<TLevelGraph>(nullptr);
    TDateTime start = EncodeDate(2026, 12, 14) + EncodeTime(7, 0, 0, 0);
    TDateTime stop = start + (12 * 3600 - 1) / 86400.0;
    TDateTime mid = (start + stop) / 2;

    WindowChart() {
        TLevelGraph& g = *chart;
        g.SetGraphTop(20);
        g.SetGraphLeft(50);
        g.SetGraphSubWidth(40);
        g.SetGraphSubHeight(10);
        g.SetShowBorder(true);
        TPen border;
        border.SetWidth(2);
        g.SetBorderPen(border);
        TPen net;
        net.SetStyle(psDot);
        g.SetLabelNetPen(net);
        g.SetDataStep(1.0 / 1440);
        g.SetXLabelStep(1.0 / 24);
        g.SetYMin(0);
        g.SetYMax(100);
        g.SetYLabelStep(20);
        g.SetScaleYFormat("###0");
        g.GraphPen()->SetColor(clRed);
        g.SetShowCursor(true);
        g.SetNewIntervalAccepted(false);
        g.SetNewStartTime(start);
        g.SetNewStopTime(stop);
        g.SetNewCursorTime(mid);
        g.SetNewIntervalAccepted(true);
        g.ResetData();
        g.CalcRegion();
        for (TDateTime t = start; t < stop; t += g.DataStep()) g.AddPoint(0, t, 50, false);
        g.UpdateChanges();
    }
    int CursorX() const { return TruncPixel(chart->TimeToScreenX(chart->CursorTime())); }
};

TColor PixelAt(const QImage& img, int x, int y) { return FromQColor(QColor(img.pixel(x, y))); }

// The cursor is one solid column of its pen from the plot's top to its bottom, drawn over
// the net, the curves and the frame, for every stored cursor style; nothing else differs
// from the picture without the cursor. The same holds for the exported picture the print
// uses.
TEST(LevelChartPixels, CursorIsASolidColumnOfItsPenOverEverything) {
    struct Place {
        const char* name;
        std::function<TDateTime(const WindowChart&)> at;
    } places[] = {
        {"mid-shift, on the dotted hourly net line", [](const WindowChart& w) { return w.mid; }},
        {"over the red curve between net lines", [](const WindowChart& w) { return w.start + 150 / 1440.0; }},
        {"at the right frame", [](const WindowChart& w) { return w.stop; }},
        {"a step past the right end", [](const WindowChart& w) { return w.stop + 1 / 1440.0; }},
        {"at the left frame", [](const WindowChart& w) { return w.start; }},
    };
    struct Surface {
        const char* name;
        std::function<QImage(TLevelGraph&)> picture;
    } surfaces[] = {
        {"shown", [](TLevelGraph& g) { return Render(g, 900, 260); }},
        {"exported for printing",
         [](TLevelGraph& g) {
             g.ExportImage(1000, 150, true);
             return g.Bitmap().Image().copy();
         }},
    };
    for (const Surface& surface : surfaces)
        for (const Place& place : places)
            for (TQuorvantCursorType style : {qv_cursor_VLine, qv_cursor_BigCross, qv_cursor_Cross}) {
                SCOPED_TRACE(std::string(surface.name) + ", " + place.name + ", style " + std::to_string(style));
                WindowChart w;
                w.chart->SetCursorType(style);
                w.chart->SetCursorTime(place.at(w));
                w.chart->SetShowCursor(false);
                const QImage bare = surface.picture(*w.chart);
                w.chart->SetShowCursor(true);
                const QImage img = surface.picture(*w.chart);
                if (style == qv_cursor_VLine)
                    vktest::SaveShot(img, ("level_cursor_" + std::to_string(&surface - surfaces) + "_" +
                                           std::to_string(&place - places) + ".png").c_str());
                if (std::string(place.name).find("net") != std::string::npos) {
                    // The case means what it says: a dotted net line and the curve stand there.
                    int white = 0;
                    for (int y = w.chart->PlotTop + 2; y < w.chart->PlotBottom - 2; ++y)
                        white += PixelAt(bare, w.CursorX(), y) == clWhite;
                    EXPECT_GT(white, 5) << "no dotted net line under the cursor";
                }
                const int y50 = TruncPixel(w.chart->YToScreen(50));
                const int x = w.CursorX();
                if (x > w.chart->PlotLeft + 2 && x < w.chart->PlotRight - 2) {
                    EXPECT_EQ(PixelAt(bare, x, y50), clRed) << "no curve under the cursor";
                }
                ASSERT_EQ(img.size(), bare.size());
                int cursorPixels = 0, otherChanges = 0;
                for (int y = 0; y < img.height(); ++y)
                    for (int xx = 0; xx < img.width(); ++xx) {
                        const bool onCursor = xx == x && y >= w.chart->PlotTop && y < w.chart->PlotBottom;
                        if (onCursor)
                            cursorPixels += PixelAt(img, xx, y) == clBlack;
                        else
                            otherChanges += img.pixel(xx, y) != bare.pixel(xx, y);
                    }
                EXPECT_EQ(cursorPixels, w.chart->PlotBottom - w.chart->PlotTop) << "a solid black column";
                EXPECT_EQ(otherChanges, 0) << "the cursor draws nothing else, the frame stays whole";
            }
}

// Records the areas of the chart that are painted on the screen.
struct PaintSpy : QObject {
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++paints;
        }
        return false;
    }
};

// A move puts back the old column as it was without the cursor and draws the new one: the
// picture is the one a whole redraw would give, nothing is redrawn, and only the columns of
// the two lines are painted on the screen.
TEST(LevelChartPixels, CursorMoveRestoresTheOldColumnAndPaintsOnlyTheTwoLines) {
    struct Step {
        const char* name;
        std::function<TDateTime(const WindowChart&)> to;
    } steps[] = {
        {"from mid-shift over the curve", [](const WindowChart& w) { return w.start + 150 / 1440.0; }},
        {"onto the window limit line", [](const WindowChart& w) { return w.start + 0.1; }},
        {"to the right frame", [](const WindowChart& w) { return w.stop; }},
        {"to the left frame", [](const WindowChart& w) { return w.start; }},
        {"back onto the net line", [](const WindowChart& w) { return w.mid; }},
        {"within the same column", [](const WindowChart& w) { return w.mid + 1 / 86400.0; }},
    };
    for (int width : {1, 3}) {
        SCOPED_TRACE("cursor pen width " + std::to_string(width));
        WindowChart moved;
        const auto setUp = [width](WindowChart& w) {
            w.chart->CursorPen()->SetWidth(width);
            w.chart->CursorPen()->SetColor(clBlue);
            w.chart->SetWinLeftLimit(w.start + 0.1);
            w.chart->SetWinLeftLimitOK(true);
            w.chart->resize(900, 260);
        };
        setUp(moved);
        PaintSpy spy;
        moved.chart->installEventFilter(&spy);
        moved.chart->show();
        vk::ui::ProcessMessages();
        ASSERT_GT(spy.paints, 0);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            const int oldX = moved.CursorX();
            spy.painted = QRegion();
            moved.chart->SetCursorTime(step.to(moved));
            EXPECT_FALSE(moved.chart->RedrawMark()) << "a move redraws nothing";
            vk::ui::ProcessMessages();
            const int newX = moved.CursorX();
            if (newX == oldX) {
                EXPECT_TRUE(spy.painted.isEmpty()) << "the line did not move: nothing to paint";
            } else {
                const int plotRows = moved.chart->PlotBottom - moved.chart->PlotTop;
                for (int x : {oldX, newX})
                    EXPECT_TRUE(spy.painted.contains(QRect(x, moved.chart->PlotTop, 1, plotRows)))
                        << "column " << x << " not painted";
                // Each line's column with the pen's width and a pixel either side; no more.
                const int widest = 2 * (2 * width + 3) * moved.chart->height();
                int area = 0;
                for (const QRect& r : spy.painted) area += r.width() * r.height();
                EXPECT_LE(area, widest);
            }
            // The picture the window copies from is the one of a whole redraw at the new place.
            WindowChart fresh;
            setUp(fresh);
            fresh.chart->SetCursorTime(step.to(fresh));
            EXPECT_TRUE(moved.chart->Bitmap().Image() == Render(*fresh.chart, 900, 260));
        }
        moved.chart->removeEventFilter(&spy);
    }
}

// A change that repaints nothing of its own shows at the next cursor move: what reaches the screen
// then is the picture of a whole paint with the cursor at its new place.
TEST(LevelChartPixels, CursorMoveAfterAChangeWithoutRepaintShowsAWholePaint) {
    struct Change {
        const char* name;
        std::function<void(WindowChart&)> apply;
    } changes[] = {
        {"AutoYMax, as the scale dialog sets it", [](WindowChart& w) { w.chart->SetAutoYMax(true); }},
        {"AutoYMin", [](WindowChart& w) { w.chart->SetAutoYMin(true); }},
        {"MinDeltaY", [](WindowChart& w) { w.chart->SetMinDeltaY(400); }},
        {"MultiScaleMode", [](WindowChart& w) { w.chart->SetMultiScaleMode(true); }},
        {"samples fed without UpdateChanges",
         [](WindowChart& w) {
             for (int m = 0; m < 120; ++m) w.chart->AddPoint(0, w.start + m / 1440.0, 85, m > 60);
         }},
        {"the interval's stop time", [](WindowChart& w) { w.chart->SetStopTime(w.stop + 2.0 / 24); }},
        {"the legend font through its object",
         [](WindowChart& w) { w.chart->LegendFont()->SetSize(w.chart->LegendFont()->Size() + 12); }},
    };
    const auto setUp = [](WindowChart& w) {
        TPen limits;
        limits.SetColor(clFuchsia);
        w.chart->SetWinLimitsPen(limits);
        w.chart->SetWinRightLimit(w.start + 0.3);
        w.chart->SetWinRightLimitOK(true);
        w.chart->SetShowLegend(true);
        w.chart->SetLegendStrings({"Уровень"});
        w.chart->resize(900, 260);
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        WindowChart moved;
        setUp(moved);
        moved.chart->show();
        vk::ui::ProcessMessages();
        ASSERT_FALSE(moved.chart->RedrawMark());
        const QImage before = vktest::OnScreen(*moved.chart);
        change.apply(moved);
        vk::ui::ProcessMessages();
        ASSERT_TRUE(vktest::OnScreen(*moved.chart) == before) << "the change alone repaints nothing";
        const TDateTime to = moved.start + 150 / 1440.0;
        moved.chart->SetCursorTime(to);
        vk::ui::ProcessMessages();
        const QImage shown = vktest::OnScreen(*moved.chart);

        WindowChart fresh;
        setUp(fresh);
        change.apply(fresh);
        fresh.chart->SetCursorTime(to);
        const QImage whole = Render(*fresh.chart, 900, 260);
        ASSERT_FALSE(whole == before) << "the change shows in a whole paint";
        if (&change == changes) vktest::SaveShot(shown, "level_cursor_after_autoymax.png");
        EXPECT_TRUE(shown == whole);
        // Afterwards the picture is current again: the next move draws only the two bands.
        moved.chart->SetCursorTime(moved.mid);
        EXPECT_FALSE(moved.chart->RedrawMark());
    }
}

// The window-limit lines stand over the cursor where the two meet, in a whole paint and after a
// move onto a limit; a move away leaves the limit whole.
TEST(LevelChartPixels, WindowLimitLinesStandOverTheCursor) {
    WindowChart w;
    w.chart->CursorPen()->SetColor(clBlue);
    TPen limits;
    limits.SetColor(clFuchsia);
    w.chart->SetWinLimitsPen(limits);
    const TDateTime limit = w.start + 0.1;
    w.chart->SetWinLeftLimit(limit);
    w.chart->SetWinLeftLimitOK(true);
    w.chart->SetWinRightLimit(w.start + 0.3);
    w.chart->SetWinRightLimitOK(true);
    w.chart->SetCursorTime(limit);
    const QImage painted = Render(*w.chart, 900, 260);
    const int x = w.CursorX(), y = (w.chart->PlotTop + w.chart->PlotBottom) / 2;
    ASSERT_EQ(x, TruncPixel(w.chart->TimeToScreenX(limit)));
    EXPECT_EQ(PixelAt(painted, x, y), clFuchsia) << "a whole paint";

    w.chart->SetCursorTime(w.mid);
    w.chart->show();
    vk::ui::ProcessMessages();
    ASSERT_EQ(PixelAt(vktest::OnScreen(*w.chart), w.CursorX(), y), clBlue);
    w.chart->SetCursorTime(limit);
    EXPECT_FALSE(w.chart->RedrawMark()) << "the move draws only the two bands";
    vk::ui::ProcessMessages();
    QImage shown = vktest::OnScreen(*w.chart);
    vktest::SaveShot(shown, "level_cursor_under_limit.png");
    EXPECT_EQ(PixelAt(shown, x, y), clFuchsia) << "after a move onto the limit";
    w.chart->SetCursorTime(limit + 1 / 1440.0);
    vk::ui::ProcessMessages();
    shown = vktest::OnScreen(*w.chart);
    EXPECT_EQ(PixelAt(shown, x, y), clFuchsia) << "the limit stays when the cursor leaves it";
    EXPECT_EQ(PixelAt(shown, w.CursorX(), y), clBlue);
}

// Outside the plot a transparent chart's picture is see-through: a cursor line at the right end
// stands there, and a move must leave no trace of it.
TEST(LevelChartPixels, TransparentChartCursorMoveLeavesNoLineOutsideThePlot) {
    WindowChart moved, fresh;
    const auto paint = [](WindowChart& w) {
        w.chart->resize(600, 200);
        w.chart->grab();
    };
    for (WindowChart* w : {&moved, &fresh}) {
        w->chart->SetShowBorder(false);
        w->chart->SetTransparent(true);
    }
    moved.chart->SetCursorTime(moved.stop);
    paint(moved);
    const int edge = moved.CursorX(), y = (moved.chart->PlotTop + moved.chart->PlotBottom) / 2;
    ASSERT_EQ(edge, moved.chart->PlotRight);
    ASSERT_EQ(qAlpha(moved.chart->Bitmap().Image().pixel(edge, y)), 255) << "the line stands there";
    moved.chart->SetCursorTime(moved.mid);
    paint(moved);
    EXPECT_EQ(qAlpha(moved.chart->Bitmap().Image().pixel(edge, y)), 0) << "the old line is gone";
    paint(fresh);
    EXPECT_TRUE(moved.chart->Bitmap().Image() == fresh.chart->Bitmap().Image());
}

TEST(LevelChartPixels, PaintedChartSamples) {
    const TDateTime day = EncodeDate(2026, 12, 14);
    auto chart = std::make_unique<TLevelGraph>(nullptr);
    chart->SetStartTime(day);
    chart->SetStopTime(day + 1);
    chart->SetSecondStep(3600);
    chart->SetYMin(0);
    chart->SetYMax(100);
    chart->GraphPen()->SetColor(clBlue);
    chart->SetShowCursor(true);
    chart->CursorPen()->SetColor(clGreen);
    chart->SetCursorTime(day + 0.75);
    chart->CalcRegion();
    for (int h = 0; h < 24; ++h) chart->AddPoint(0, day + h / 24.0, 50, h == 12);
    const QImage img = Render(*chart, 600, 200);
    const auto at = [&](int x, int y) { return FromQColor(QColor(img.pixel(x, y))); };
    EXPECT_EQ(at(5, 5), clSilver);                                    // outside the plot
    EXPECT_EQ(at(chart->PlotLeft + 3, chart->PlotTop + 3), clWhite);  // plot background
    const int y50 = TruncPixel(chart->YToScreen(50));
    const auto between = [&](int slot) { return TruncPixel(chart->IndexToScreenX(slot - 0.5)); };
    EXPECT_EQ(at(between(5), y50), clBlue);                  // the curve
    EXPECT_EQ(at(between(12), y50), clRed);                  // the segment into the alarm hour
    EXPECT_EQ(at(between(13), y50), clBlue);                 // and on in the curve's colour
    EXPECT_EQ(at(TruncPixel(chart->TimeToScreenX(day + 0.75)), chart->PlotTop + 3), clGreen);  // the cursor

    // Printing: the exported picture on white, framed, and the chart redrawn afterwards.
    chart->ExportImage(1000, 150, true);
    EXPECT_EQ(chart->Bitmap().Width(), 1000);
    EXPECT_EQ(chart->Bitmap().Height(), 150);
    const QImage printed = chart->Bitmap().Image().copy();
    EXPECT_EQ(FromQColor(QColor(printed.pixel(0, 75))), clBlack);
    EXPECT_EQ(FromQColor(QColor(printed.pixel(5, 5))), clWhite);
    EXPECT_EQ(FromQColor(QColor(printed.pixel(chart->PlotLeft, 75))), clBlack);
    EXPECT_TRUE(chart->RedrawMark());
    EXPECT_EQ(Render(*chart, 600, 200), img);
}

TEST(LevelChartPixels, TransparentLeavesTheParentVisibleOutsideThePlot) {
    QWidget parent;
    parent.resize(300, 150);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 0));
    parent.setPalette(pal);
    auto* chart = new TLevelGraph(&parent);
    chart->setGeometry(0, 0, 300, 150);
    chart->SetTransparent(true);
    const QImage img = parent.grab().toImage();
    EXPECT_EQ(FromQColor(QColor(img.pixel(5, 5))), clGreen);                                  // outside the plot
    EXPECT_EQ(FromQColor(QColor(img.pixel(chart->PlotLeft + 5, chart->PlotTop + 5))), clWhite);  // the plot
}

TEST(LevelChartPixels, ExportOfAChartNeverShownUsesTheLimitsOfItsData) {
    const TDateTime day = EncodeDate(2026, 12, 14);
    auto chart = std::make_unique<TLevelGraph>(nullptr);
    chart->SetStartTime(day);
    chart->SetStopTime(day + 1);
    chart->SetAutoYMin(true);
    chart->SetAutoYMax(true);
    chart->CalcRegion();
    chart->AddPoint(0, day, 20, false);
    chart->AddPoint(0, day + 0.5, 120, false);
    chart->ExportImage(1000, 150, true);
    EXPECT_DOUBLE_EQ(chart->YMin(), 5);
    EXPECT_DOUBLE_EQ(chart->YMax(), 135);
    EXPECT_DOUBLE_EQ(chart->YScale, (150 - 15 - 10 + 1) / 130.0);
}

TEST(LevelChartPixels, ADayWithTheRightScale) {
    // A production day of minutes, three curves, the right scale, legend, cursor and limits.
    const TDateTime day = EncodeDate(2026, 12, 14) + EncodeTime(8, 0, 0, 0);
    auto chart = std::make_unique<TLevelGraph>(nullptr);
    chart->SetName("LevelGraphRS");
    chart->SetGraphCount(3);
    chart->SetStartTime(day);
    chart->SetStopTime(day + 1);
    chart->SetYMin(0);
    chart->SetYMax(60);
    chart->SetYLabelStep(10);
    chart->SetScaleYFormat("###0");
    chart->SetShowRightScale(true);
    chart->SetRightYMin(50);
    chart->SetRightScaleStep(50);
    chart->SetGraphSubWidth(40);
    chart->SetXLabelStep(2.0 / 24);
    chart->SetMinXLabel(true);
    chart->SetMaxXLabel(true);
    chart->SetShowBorder(true);
    chart->SetShowLegend(true);
    chart->SetLegendStrings({"Расход", "Уровень", "Плотность"});
    chart->SetShowCursor(true);
    chart->SetCursorTime(day + 0.5);
    chart->CursorPen()->SetColor(clBlue);
    const TColor colours[] = {clRed, clGreen, clNavy};
    for (int i = 0; i < 3; ++i) {
        chart->GetGraphPen(i)->SetColor(colours[i]);
        chart->GetGraphPen(i)->SetWidth(i == 0 ? 2 : 1);
    }
    chart->CalcRegion();
    for (int m = 0; m < 1440; ++m) {
        if (m >= 600 && m < 640) continue;  // the link was down
        const TDateTime t = day + m / 1440.0;
        chart->AddPoint(0, t, 30 + 10 * std::sin(m / 120.0), false);
        chart->AddPoint(1, t, 45 + 5 * std::cos(m / 200.0), m > 900 && m < 960);
        chart->AddPoint(2, t, 15 + 3 * std::sin(m / 30.0), false);
        chart->AddPoint(2, t, 15 + 3 * std::sin(m / 30.0) + 2, false);
    }
    chart->UpdateChanges();
    const QImage img = Render(*chart, 1000, 300);
    vktest::SaveShot(img, "level_graph_day.png");
    // Right-scale labels stand right of the plot at the net lines: ink in the right margin.
    const int y = TruncPixel(chart->YToScreen(30));
    int ink = 0;
    for (int x = chart->PlotRight + 4; x < 1000; ++x)
        for (int dy = -6; dy <= 6; ++dy) ink += FromQColor(QColor(img.pixel(x, y + dy))) != clSilver;
    EXPECT_GT(ink, 10);
    // The gap: no curve colour in the columns of the missing 40 minutes, well inside.
    const int gapX = TruncPixel(chart->TimeToScreenX(day + 620 / 1440.0));
    for (int yy = chart->PlotTop + 1; yy < chart->PlotBottom; ++yy)
        EXPECT_NE(FromQColor(QColor(img.pixel(gapX, yy))), clRed) << "row " << yy;
}

}  // namespace
