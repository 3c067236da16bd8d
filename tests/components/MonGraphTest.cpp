// The monitor graph: its store and readings, the time axis and the cursor, the automatic
// limits, input, the drawing through the recording canvas, and what it looks like on screen.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <set>

#include "support/ElementTestSupport.h"
#include "components/ChartAxes.h"
#include "components/MonGraph.h"
#include "platform/core/FloatFormat.h"
#include "platform/ui/RecordingCanvas.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

class Probe : public TMonGraph {
public:
    explicit Probe(QWidget* owner = nullptr) : TMonGraph(owner) {}
    void PaintOn(vk::TCanvas& c) { Paint(c); }
    void Press(TMouseButton b, int x) { MouseDown(b, 0, x, 10); }
    int Key(int key) {
        KeyDown(key, 0);
        return key;
    }
};

const vk::TDateTime Jan1 = vk::EncodeDateTime(2026, 1, 1, 0, 0, 0, 0);

}  // namespace

TEST(MonGraph, FreshControl) {
    const vk::TDateTime before = vk::Now();
    TMonGraph g(nullptr);
    EXPECT_EQ(g.Width(), 210);
    EXPECT_EQ(g.Height(), 100);
    EXPECT_EQ(g.GraphCount(), 3);
    EXPECT_EQ(g.GraphColor(0), vk::clYellow);
    EXPECT_EQ(g.GraphColor(1), vk::clGreen);
    EXPECT_EQ(g.GraphColor(2), vk::clBlue);
    EXPECT_EQ(g.GraphSize(), 720);
    EXPECT_EQ(g.IntervalSize(), 720);
    EXPECT_NEAR(g.StartDateTime(), before - 1, 2.0 / 86400);
    EXPECT_EQ(g.CursorTime(), g.StartDateTime());
    EXPECT_EQ(g.TimeToIndex(g.StopDateTime()), 719);
    EXPECT_EQ(g.TimeStep(), 120);
    EXPECT_EQ(g.TimeFormat(), "hh:nn");
    EXPECT_DOUBLE_EQ(g.NetDY(), 5000);
    EXPECT_GE(g.FirstLabel(), 1);
    EXPECT_LE(g.FirstLabel(), 120);
    EXPECT_EQ(g.CursorPen()->Mode(), vk::pmNotXor);
    EXPECT_TRUE(g.RedrawMark());
}

TEST(MonGraph, AddPointKeepsLowAndHighReadings) {
    struct Case {
        std::vector<double> readings;
        double v, m;
        bool present;
    };
    const Case cases[] = {
        {{5, 3, 7}, 3, 7, true},
        {{5, 5}, 5, 0, true},
        {{5, 7, 6, 2}, 2, 7, true},
        {{0}, 0, 0, false},  // 0 marks an empty slot: ignored, no mark either
        {{-4, -9}, -9, -4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.readings.size() << " readings, first " << c.readings[0]);
        TMonGraph g(nullptr);
        for (double r : c.readings) g.AddPoint(10, 1, r, r == 7);
        double v = -1, m = -1;
        bool alarm = true;
        g.GetPoint(10, 1, v, m, alarm);
        EXPECT_DOUBLE_EQ(v, c.v);
        EXPECT_DOUBLE_EQ(m, c.m);
        EXPECT_EQ(g.IsPresent(1, 10), c.present);
        EXPECT_EQ(alarm, c.readings.back() == 7 && c.present);  // the last reading decides
    }
}

TEST(MonGraph, OutOfRangeCurvesSlotsAndSizesAreIgnored) {
    TMonGraph g(nullptr);
    g.AddPoint(720, 0, 4, false);  // slot GraphSize is still a slot
    EXPECT_DOUBLE_EQ(g.GetGraphPoint(0, 720), 4);
    g.AddPoint(721, 0, 4, false);
    g.AddPoint(-1, 0, 4, false);
    g.AddPoint(5, 3, 4, false);
    g.SetPoint(5, -1, 4, 5, false);
    EXPECT_DOUBLE_EQ(g.GetGraphPoint(0, 721), 0);
    EXPECT_DOUBLE_EQ(g.GetGraphPoint(3, 5), 0);
    double v = 9, m = 9;
    bool a = true;
    g.GetPoint(5, 7, v, m, a);  // untouched
    EXPECT_EQ(v, 9);
    EXPECT_TRUE(a);

    g.SetGraphCount(0);
    g.SetGraphCount(33);
    g.SetGraphSize(2);
    g.SetGraphSize(5000);  // the store holds slots 0 .. 4999, slot GraphSize included
    g.SetGraphSize(34560000);
    EXPECT_EQ(g.GraphCount(), 3);
    EXPECT_EQ(g.GraphSize(), 720);
    g.SetGraphSize(4999);
    EXPECT_EQ(g.GraphSize(), 4999);
    g.AddPoint(4999, 2, 1, true);
    EXPECT_TRUE(g.IsAlarm(2, 4999));

    EXPECT_FALSE(g.SetGraphData(std::vector<double>(4999, 1), 3));
    EXPECT_FALSE(g.SetGraphData(std::vector<double>(10, 1), 0));  // fewer than GraphSize
    EXPECT_FALSE(g.ResetGraphData(-1, false));
    EXPECT_FALSE(g.SetPaintNums({2, 1}));       // fewer than GraphCount
    EXPECT_FALSE(g.SetPaintNums({2, 1, 3}));    // no curve 3
    EXPECT_FALSE(g.SetPaintNums({0, -1, 1}));
    EXPECT_EQ(g.PaintNum(0), 0);
    EXPECT_TRUE(g.SetPaintNums({2, 0, 1}));
    EXPECT_EQ(g.PaintNum(0), 2);

    g.SetNetDY(0);
    g.SetLabelDY(-1);
    g.SetLabelDX(0);
    g.SetMiniLabelStep(NaN);
    g.SetMiniLabelsTime(1.0 / 86400);  // one second: refused
    EXPECT_DOUBLE_EQ(g.NetDY(), 5000);
    EXPECT_DOUBLE_EQ(g.LabelDY(), 5000);
    EXPECT_EQ(g.LabelDX(), 60);
    EXPECT_DOUBLE_EQ(g.MiniLabelStep(), 2);
    EXPECT_DOUBLE_EQ(g.MiniLabelsTime(), 20.0 / 1440);
    g.SetIntervalSize(0);
    g.SetIntervalSize(-5);
    EXPECT_EQ(g.IntervalSize(), 720);
}

TEST(MonGraph, TimeStepAndLabelsFollowTheInterval) {
    struct Case {
        int interval;
        int step;
        std::string format;
    };
    const Case cases[] = {
        {720, 120, "hh:nn"},  {300, 60, "hh:nn"}, {60, 20, "hh:nn:ss"}, {3600, 600, "hh:nn"},
        {86400, 14400, "dd.mm hh:nn"}, {2592000, 432000, "dd.mm"}, {1, 10, "hh:nn:ss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        TMonGraph g(nullptr);
        g.SetStartDateTime(Jan1 + 125.0 / 86400);  // 125 s into the year
        g.SetIntervalSize(c.interval);
        EXPECT_EQ(g.IntervalSize(), c.interval);
        EXPECT_EQ(g.TimeToIndex(g.StopDateTime()), c.interval - 1);
        EXPECT_EQ(g.TimeStep(), c.step);
        EXPECT_EQ(g.TimeFormat(), c.format);
        EXPECT_EQ(g.FirstLabel(), c.step - 125 % c.step);
    }
    TMonGraph g(nullptr);
    g.SetStartDateTime(Jan1 + 240.0 / 86400);  // on a multiple: the first line is a step in
    g.SetIntervalSize(720);  // the start alone kept the old stop
    EXPECT_EQ(g.FirstLabel(), 120);
    // Start and stop keep each other's day or time.
    g.SetStartTime(vk::EncodeTime(6, 0, 0, 0));
    EXPECT_EQ(vk::FormatDateTime("yyyy-mm-dd hh:nn:ss", g.StartDateTime()), "2026-01-01 06:00:00");
    g.SetStopDateTime(g.StartDateTime() + 1.0 / 24);
    EXPECT_EQ(g.IntervalSize(), 3601);
    g.SetStopDate(vk::EncodeDate(2026, 1, 2));
    EXPECT_EQ(g.IntervalSize(), 86400 + 3601);
    g.SetStopDateTime(g.StartDateTime() - 1);  // before the start: one second, no division by 0
    EXPECT_EQ(g.IntervalSize(), 1);
    g.SetStartDateTime(NaN);
    EXPECT_EQ(vk::FormatDateTime("hh:nn", g.StartDateTime()), "06:00");
    g.SetRealInterval(true);
    EXPECT_TRUE(g.RealInterval());
    g.SetStartDateTime(Jan1);
    EXPECT_FALSE(g.RealInterval());
}

TEST(MonGraph, AutomaticLimitsFollowBothReadingsOfASlot) {
    // Each case writes its readings into a fresh chart that keeps its limits; a slot keeps its
    // lowest and its highest reading, and the scale must reach the highest.
    struct Write {
        int slot;
        double value, valueM;  // valueM < 0: AddPoint of value; else SetPoint of both
    };
    struct Case {
        const char* name;
        std::vector<Write> writes;
        double autoYMax;
    };
    const Case cases[] = {
        {"one reading", {{3, 100, -1}}, 110},
        {"a second, higher reading in the slot", {{3, 5, -1}, {3, 7, -1}}, 7.7},
        {"a lower reading after a higher one", {{3, 7, -1}, {3, 5, -1}}, 7.7},
        {"low, lower, then higher", {{3, 5, -1}, {3, 3, -1}, {3, 7, -1}}, 7.7},
        {"a higher reading in a slot below the scale", {{1, 100, -1}, {2, 50, -1}, {2, 120, -1}}, 132},
        {"a slot set with its range", {{1, 20, -1}, {2, 10, 40}}, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMonGraph g(nullptr);
        g.SetKeepAutoLimits(true);
        for (const Write& w : c.writes) {
            if (w.valueM < 0) g.AddPoint(w.slot, 0, w.value, false);
            else g.SetPoint(w.slot, 0, w.value, w.valueM, false);
        }
        EXPECT_DOUBLE_EQ(g.AutoYMax(), c.autoYMax);
        EXPECT_DOUBLE_EQ(g.YMax(), c.autoYMax);
        EXPECT_DOUBLE_EQ(g.AutoYMin(), 0);
    }
}

TEST(MonGraph, AutomaticLimits) {
    TMonGraph g(nullptr);
    g.SetKeepAutoLimits(true);
    g.AddPoint(3, 0, 100, false);
    EXPECT_DOUBLE_EQ(g.AutoYMax(), 110);
    EXPECT_DOUBLE_EQ(g.AutoYMin(), 0);
    EXPECT_DOUBLE_EQ(g.YMax(), 110);
    EXPECT_DOUBLE_EQ(g.NetDY(), 50);  // 110 / 5 = 22: the first step from 22 is 50
    g.AddPoint(4, 0, -50, false);
    EXPECT_DOUBLE_EQ(g.AutoYMin(), -45);  // 0.9 of the reading: above it
    EXPECT_DOUBLE_EQ(g.YMin(), 0);        // YMin follows only when enabled
    g.SetEnableAutoYMin(true);
    g.AddPoint(5, 0, -100, false);
    EXPECT_DOUBLE_EQ(g.YMin(), -90);
    g.SetAutoYMin(7);  // writes ignored
    EXPECT_DOUBLE_EQ(g.AutoYMin(), -90);

    TMonGraph h(nullptr);
    h.SetEnablePresentArray(true);
    h.SetAutoYLimit(true);  // nothing present
    EXPECT_DOUBLE_EQ(h.YMin(), 0);
    EXPECT_DOUBLE_EQ(h.YMax(), 1);
    h.SetAutoYLimit(false);
    h.SetPoint(1, 1, 20, 40, false);
    h.SetPoint(2, 1, 10, 0, false);
    h.SetAutoYLimit(true);
    EXPECT_DOUBLE_EQ(h.YMin(), 0);  // the high value 0 of slot 2 counts
    EXPECT_DOUBLE_EQ(h.YMax(), 40);
    EXPECT_DOUBLE_EQ(h.NetDY(), 10);
}

TEST(MonGraph, CursorSecondsSlotsAndKeys) {
    Probe g;
    g.SetIntervalSize(1440);  // two seconds a slot
    int changes = 0, lefts = 0, rights = 0;
    g.OnChange = [&](TMonGraph*) { ++changes; };
    g.OnLeftScroll = [&](TMonGraph*) { ++lefts; };
    g.OnRightScroll = [&](TMonGraph*) { ++rights; };
    g.SetAbsCursorSecond(5);
    EXPECT_EQ(g.CursorX(), 3);  // trunc(2.5 + 0.5)
    EXPECT_DOUBLE_EQ(g.CursorTime(), g.IndexToTime(5));
    g.SetAbsCursorSecond(100000);
    EXPECT_EQ(g.AbsCursorSecond(), 1439);
    EXPECT_EQ(g.Key(39), 0);  // consumed at the end: scrolls
    EXPECT_EQ(rights, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(g.AbsCursorSecond(), 1439);
    EXPECT_EQ(g.Key(37), 0);
    EXPECT_EQ(g.AbsCursorSecond(), 1438);
    EXPECT_EQ(g.Key(65), 65);  // other keys pass on
    g.SetAbsCursorSecond(-3);
    EXPECT_EQ(g.AbsCursorSecond(), 0);
    EXPECT_EQ(g.Key(37), 0);
    EXPECT_EQ(lefts, 1);
    g.SetCursorX(100);
    EXPECT_EQ(g.AbsCursorSecond(), 200);
    g.SetCursorX(721);  // outside 0 .. GraphSize
    g.SetCursorX(-1);
    EXPECT_EQ(g.CursorX(), 100);
    g.SetCursorTime(g.IndexToTime(50));
    EXPECT_EQ(g.AbsCursorSecond(), 50);
    EXPECT_EQ(g.CursorX(), 25);

    // A press: plot 30 .. 195 over 720 slots.
    changes = 0;
    g.CalcRegion();
    g.Press(mbLeft, 30 + 165 / 2);  // trunc(82 * 720 / 165)
    EXPECT_EQ(g.CursorX(), 357);
    EXPECT_EQ(changes, 1);
    g.Press(mbRight, 40);
    EXPECT_EQ(g.CursorX(), 357);
    g.Press(mbLeft, -500);
    EXPECT_EQ(g.CursorX(), 0);
    g.Press(mbLeft, 5000);
    EXPECT_EQ(g.CursorX(), 719);
    EXPECT_EQ(changes, 3);

    g.SetCursorY(12.5);
    EXPECT_DOUBLE_EQ(g.GetGraphPoint(0, 719), 12.5);
    EXPECT_DOUBLE_EQ(g.CursorY(), 12.5);
}

namespace {

// 10 slots over 100 pixels (plot 10 .. 110 x 10 .. 110), values 0 .. 100 one pixel each.
struct MonPaint : ::testing::Test {
    Probe g;
    vk::TRecordingCanvas rc{120, 120};
    void SetUp() override {
        vk::SetDecimalSeparator('.');
        g.SetBounds(0, 0, 120, 120);
        g.SetAddX(10);
        g.SetAddY(10);
        g.SetAddScale(10);
        g.SetGraphSize(10);
        g.SetGraphCount(1);
        g.SetYMax(100);
        g.SetViewNet(false);
        g.CalcRegion();
    }
    std::vector<std::string> Curve() {
        rc.Clear();
        g.PaintGraphics(rc);
        return rc.Log();
    }
};

}  // namespace

TEST_F(MonPaint, PolylineBreaksAtEmptySlotsAndShowsRanges) {
    g.SetPoint(1, 0, 20, 0, false);
    g.SetPoint(2, 0, 30, 60, true);  // a range, alarmed
    g.SetPoint(3, 0, 40, 0, false);
    g.SetPoint(5, 0, 150, 0, false);  // above YMax: top edge
    g.SetAlarmColor(vk::clRed);
    EXPECT_EQ(Curve(), (std::vector<std::string>{"MoveTo(10,110)", "MoveTo(20,90)", "LineTo(30,80)", "LineTo(30,50)",
                                                 "LineTo(40,70)", "MoveTo(50,110)", "MoveTo(60,10)", "MoveTo(70,110)",
                                                 "MoveTo(80,110)", "MoveTo(90,110)", "MoveTo(100,110)"}));
    EXPECT_EQ(rc.Ops()[2].Pen.Color(), vk::clRed);
    EXPECT_EQ(rc.Ops()[4].Pen.Color(), vk::clYellow);
    g.HideGraph(0);
    EXPECT_TRUE(Curve().empty());
}

TEST_F(MonPaint, StepsSkipEmptySlotsAndDrawRangesAsBars) {
    g.SetStepOut(true);
    g.SetPoint(1, 0, 20, 0, false);
    g.SetPoint(2, 0, 30, 60, false);
    g.SetPoint(9, 0, 40, 0, false);
    EXPECT_EQ(Curve(), (std::vector<std::string>{"MoveTo(20,90)", "LineTo(30,90)", "LineTo(30,80)",  // riser
                                                 "MoveTo(35,80)", "LineTo(35,50)",                   // the bar
                                                 "MoveTo(100,70)", "LineTo(110,70)"}));
    g.SetShowCursor(true);
    g.SetCursorX(4);
    rc.Clear();
    g.PaintCursor(rc);
    EXPECT_EQ(rc.Log(), (std::vector<std::string>{"MoveTo(55,10)", "LineTo(55,110)"}));  // mid-slot
    EXPECT_EQ(rc.Ops()[1].Pen.Mode(), vk::pmNotXor);
}

TEST_F(MonPaint, StepsSkipASlotWithoutANumber) {
    g.SetStepOut(true);
    g.SetPoint(1, 0, 20, 0, false);
    g.SetPoint(2, 0, NaN, 0, false);
    g.SetPoint(3, 0, 40, 0, false);
    // No riser to the control's top edge and no diagonal back: slot 2 draws nothing.
    EXPECT_EQ(Curve(), (std::vector<std::string>{"MoveTo(20,90)", "LineTo(30,90)", "MoveTo(40,70)", "LineTo(50,70)",
                                                 "LineTo(50,110)"}));
    g.SetEnablePresentArray(true);
    EXPECT_EQ(Curve(), (std::vector<std::string>{"MoveTo(20,90)", "LineTo(30,90)", "MoveTo(40,70)", "LineTo(50,70)",
                                                 "LineTo(50,110)"}));
}

TEST_F(MonPaint, EachStepSetsItsPenModeAfterTheCursor) {
    g.SetLabelNet(true);
    g.SetShowCursor(true);
    // The picture's canvas lives from paint to paint: the second paint starts with the pen the
    // cursor left.
    g.PaintOn(rc);
    rc.Clear();
    g.PaintOn(rc);
    const std::vector<vk::TCanvasOp> lines = rc.OpsNamed("LineTo");
    ASSERT_GT(lines.size(), 2u);
    // Only the cursor, drawn last, inverts; the label net before it copies.
    for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].Pen.Mode(), vk::pmCopy) << lines[i].ToString();
    EXPECT_EQ(lines.back().Pen.Mode(), vk::pmNotXor);
}

TEST_F(MonPaint, TheFirstCurvesInPaintOrderAfterTheCountShrinks) {
    g.SetGraphCount(3);
    ASSERT_TRUE(g.SetPaintNums({2, 0, 1}));
    g.SetGraphCount(2);
    g.SetPoint(1, 0, 20, 0, false);
    g.SetPoint(1, 1, 40, 0, false);
    std::vector<vk::TColor> colours;
    Curve();
    for (const vk::TCanvasOp& op : rc.Ops())
        if (colours.empty() || colours.back() != op.Pen.Color()) colours.push_back(op.Pen.Color());
    EXPECT_EQ(colours, (std::vector<vk::TColor>{vk::clYellow, vk::clGreen})) << "curves 0 and 1, not 2";
}

TEST_F(MonPaint, FlatRangeAndHugeRangesStayBounded) {
    g.SetYMin(50);
    g.SetYMax(50.0005);
    g.CalcRegion();
    EXPECT_EQ(g.YScale, 0.0);
    EXPECT_EQ(g.YtoScreen(50.0002), 110);

    g.SetViewNet(true);
    g.SetLabelNet(true);
    g.SetShowAxis(true);
    g.SetShowScaleY(true);
    g.SetShowMiniLabels(true);
    g.SetAbsPointNet(true);
    g.SetYMin(-1e300);
    g.SetYMax(1e300);
    g.SetNetDY(1e-9);
    g.SetLabelDY(1e-9);
    g.SetMiniLabelStep(1e-9);
    g.SetMiniLabelsTime(2.0 / 86400);
    g.SetIntervalSize(2000000000);
    g.SetPoint(3, 0, 5e299, 0, false);
    // Every family is bounded by the pixels, and every line stays on the control: no limit, step
    // or reading throws a coordinate off it.
    const auto bounded = [&](const char* what) {
        SCOPED_TRACE(what);
        rc.Clear();
        g.PaintOn(rc);
        // Lines and dots once per pixel (a dot twice where an even number of lines meet, as
        // parity asks), labels up to their limit: the work follows the control's 120 x 120
        // pixels, not the number of lines.
        std::map<std::string, int> dots;
        for (const vk::TCanvasOp& op : rc.OpsNamed("Rectangle")) ++dots[op.ToString()];
        for (const auto& [dot, times] : dots) EXPECT_LE(times, 2) << dot;
        EXPECT_LE(rc.OpsNamed("Rectangle").size(), 2u * 121 * 121);
        EXPECT_LE(rc.OpsNamed("LineTo").size(), 20u * 121);
        EXPECT_LE(rc.OpsNamed("TextOut").size(), size_t(2 * chartlines::MaxLabels));
        int lines = 0;
        for (const vk::TCanvasOp& op : rc.Ops()) {
            if (op.Name != "MoveTo" && op.Name != "LineTo") continue;
            ++lines;
            const int x = op.Args[0], y = op.Args[1];
            ASSERT_TRUE(x >= 0 && x <= 120 && y >= 0 && y <= 120) << op.ToString();
        }
        EXPECT_GT(lines, 0);
    };
    bounded("limits of +-1e300 and steps of 1e-9");
    g.SetYMin(0);
    g.SetYMax(1e6);
    g.SetNetDY(1e-3);
    g.SetLabelDY(1e-3);
    g.SetMiniLabelStep(1e-3);
    bounded("a billion lines in each family");
    g.SetYMin(NaN);
    bounded("a lower limit that is no number");
}

TEST_F(MonPaint, ScalesLabelsAndTransparency) {
    g.SetShowScaleY(true);
    g.SetYMin(-10);
    g.SetNetDY(25);
    g.SetShowZero(false);
    g.SetTransparent(true);
    rc.Clear();
    g.PaintOn(rc);
    const auto texts = rc.OpsNamed("TextOut");
    std::vector<std::string> got;
    for (const auto& t : texts) got.push_back(t.ToString());
    // YMin first, then the multiples of NetDY from YMin on, without 0.
    EXPECT_EQ(got, (std::vector<std::string>{"TextOut(-13,104,\"-10\")", "TextOut(-6,72,\"25\")",
                                             "TextOut(-6,49,\"50\")", "TextOut(-6,26,\"75\")"}));
    EXPECT_EQ(rc.Ops()[0].ToString(), "FillRect(10,10,110,110)");  // only the plot is filled

    // Time labels: a label that would end right of the plot is left out.
    g.SetShowScaleY(false);
    g.SetShowScaleX(true);
    g.SetStartDateTime(Jan1 + 6.0 / 24);
    g.SetIntervalSize(720);  // lines at 120, 240, ... 600 s: slots 2, 3, 5, 7, 8
    rc.Clear();
    g.PaintOn(rc);
    got.clear();
    for (const auto& t : rc.OpsNamed("TextOut")) got.push_back(t.ToString());
    EXPECT_EQ(got, (std::vector<std::string>{"TextOut(13,112,\"06:02\")", "TextOut(23,112,\"06:04\")",
                                             "TextOut(43,112,\"06:06\")", "TextOut(63,112,\"06:08\")",
                                             "TextOut(73,112,\"06:10\")"}));
}

TEST(MonGraph, OnScreenCursorMovesWithoutRedraw) {
    vktest::GreenHost host(230, 120);
    auto* g = new TMonGraph(&host.parent);
    g->SetBounds(10, 10, 210, 100);
    g->SetShowAxis(true);
    g->SetShowCursor(true);
    g->SetYMax(100);
    g->SetStartDateTime(Jan1);  // a fixed day: the time net lines stand where it puts them
    g->SetStopDateTime(Jan1 + 1);
    vk::TPen pen;
    pen.SetColor(vk::clRed);
    pen.SetWidth(2);
    g->SetCurrentGraphPen(&pen);
    for (int j = 0; j < 720; ++j) g->AddPoint(j, 0, 50 + 40 * std::sin(j / 60.0), j > 600);
    g->SetAlarmColor(vk::clBlue);
    g->UpdateChanges();
    host.Show();
    QImage img = host.Shot();
    EXPECT_EQ(vktest::Rgb(img, 10 + 100, 10 + 77), 0xC0C0C0u);  // the plot
    EXPECT_GT(vktest::CountColour(img, 40, 25, 205, 90, 0xFF0000u), 100);  // the curve
    EXPECT_GT(vktest::CountColour(img, 180, 25, 205, 90, 0x0000FFu), 5);   // alarmed part
    EXPECT_EQ(vktest::Rgb(img, 10 + 30, 10 + 83), 0x000000u);  // the y axis below the plot
    // The cursor at slot 0 sits on the y axis; moved, it shows as a dark line on the plot.
    ASSERT_FALSE(g->RedrawMark());
    const int x = 10 + g->XtoScreen(360);
    const int y = 10 + 20;
    const QRgb before = vktest::Rgb(img, x, y);
    g->SetCursorX(360);
    EXPECT_FALSE(g->RedrawMark());  // XOR on the picture, no rebuild
    QApplication::processEvents();
    // The black not-XOR pen inverts whatever lies under it, net line or plot.
    EXPECT_EQ(vktest::Rgb(host.Shot(), x, y), ~before & 0xFFFFFFu);
    g->SetCursorX(100);
    QApplication::processEvents();
    EXPECT_EQ(vktest::Rgb(host.Shot(), x, y), before);  // erased
}

TEST(MonGraph, PaintCursorDrawsOnTheControlAndTakesItsLineAwayAgain) {
    vktest::GreenHost host(230, 120);
    auto* g = new TMonGraph(&host.parent);
    g->SetBounds(10, 10, 210, 100);
    g->SetYMax(100);
    g->SetCursorX(360);
    host.Show();
    ASSERT_FALSE(g->RedrawMark());
    const QImage plain = g->Picture().Image().copy();
    const int x = g->XtoScreen(360), y = 40;  // picture coordinates, on the plot
    const QRgb under = vktest::Rgb(plain, x, y);

    g->PaintCursor();  // no cursor shown: this call draws it
    QApplication::processEvents();
    EXPECT_FALSE(g->RedrawMark()) << "drawn on the picture, not by a redraw";
    EXPECT_EQ(vktest::Rgb(g->Picture().Image(), x, y), ~under & 0xFFFFFFu);
    EXPECT_EQ(vktest::Rgb(host.Shot(), 10 + x, 10 + y), ~under & 0xFFFFFFu) << "shown at once";
    EXPECT_EQ(vktest::Rgb(g->Picture().Image(), x + 2, y), vktest::Rgb(plain, x + 2, y));
    g->PaintCursor();
    QApplication::processEvents();
    EXPECT_EQ(g->Picture().Image(), plain) << "the second call takes the line away";
    EXPECT_EQ(vktest::Rgb(host.Shot(), 10 + x, 10 + y), under);

    // With the cursor shown, a call takes the painted line away; a move afterwards must leave
    // exactly one line, at the new place.
    g->SetShowCursor(true);
    QApplication::processEvents();
    ASSERT_EQ(vktest::Rgb(g->Picture().Image(), x, y), ~under & 0xFFFFFFu);
    g->PaintCursor();
    EXPECT_EQ(vktest::Rgb(g->Picture().Image(), x, y), under);
    g->SetCursorX(100);
    QApplication::processEvents();
    const QImage moved = g->Picture().Image();
    const int x2 = g->XtoScreen(100);
    EXPECT_EQ(vktest::Rgb(moved, x, y), under) << "no line at the old place";
    EXPECT_EQ(vktest::Rgb(moved, x2, y), ~vktest::Rgb(plain, x2, y) & 0xFFFFFFu);
}

TEST(MonGraph, ActiveChangeDrawsAGreenOrBlackDot) {
    struct Case {
        const char* name;
        uint64_t wParam;
        QRgb dot;
    };
    const Case cases[] = {
        {"active", 1, 0x008000u},
        {"active in the high bits of the low word", 0x8000, 0x008000u},
        {"inactive", 0, 0x000000u},
        {"only the low 16 bits count", 0x10000, 0x000000u},
    };
    vktest::GreenHost host(230, 120);
    auto* g = new TMonGraph(&host.parent);
    g->SetBounds(10, 10, 210, 100);
    g->SetShowCursor(true);  // the paint leaves the canvas with the cursor's inverting pen
    g->SetCursorX(0);
    host.Show();
    ASSERT_FALSE(g->RedrawMark());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMonGraph::TMessage m;
        m.WParam = c.wParam;
        g->EvActiveChange(m);
        EXPECT_EQ(m.Result, 0);
        QApplication::processEvents();
        const QImage pic = g->Picture().Image();
        for (const auto& [px, py] : {std::pair{4, 4}, {1, 4}, {6, 4}, {4, 1}, {4, 6}})
            EXPECT_EQ(vktest::Rgb(pic, px, py), c.dot) << px << "," << py;
        EXPECT_EQ(vktest::Rgb(pic, 7, 4), 0xC0C0C0u) << "the disc ends before 7";
        EXPECT_EQ(vktest::Rgb(pic, 0, 0), 0xC0C0C0u);
        const QImage shot = host.Shot();
        if (c.wParam == 1) vktest::SaveShot(shot, "elements_mongraph_active.png");
        EXPECT_EQ(vktest::Rgb(shot, 10 + 4, 10 + 4), c.dot) << "shown at once";
    }
}

TEST(MonGraph, ACursorPenInCopyModeLeavesNoOldLine) {
    vktest::GreenHost host(230, 120);
    auto* g = new TMonGraph(&host.parent);
    g->SetBounds(10, 10, 210, 100);
    g->SetShowCursor(true);
    vk::TPen pen;
    pen.SetColor(vk::clRed);
    pen.SetMode(vk::pmCopy);
    g->SetCursorPen(&pen);
    host.Show();
    g->SetCursorX(100);
    QApplication::processEvents();
    const int old = 10 + g->XtoScreen(100), y = 10 + 40;
    ASSERT_EQ(vktest::Rgb(host.Shot(), old, y), 0xFF0000u);
    g->SetCursorX(500);
    QApplication::processEvents();
    const QImage img = host.Shot();
    EXPECT_NE(vktest::Rgb(img, old, y), 0xFF0000u) << "the old line is gone";
    EXPECT_EQ(vktest::Rgb(img, 10 + g->XtoScreen(500), y), 0xFF0000u);
}

TEST(MonGraph, ExportKeepsTheCallersBackgroundAndNumbersTheCurves) {
    TMonGraph g(nullptr);
    g.SetBounds(0, 0, 210, 100);
    g.SetStartDateTime(Jan1);
    g.SetIntervalSize(720);  // time lines at 120, 240, ... s: slots 120, 240, ...
    g.SetYMax(100);
    g.SetViewNet(false);
    g.AddPoint(240, 1, 50, false);
    g.AddPoint(240, 1, 70, false);  // the high value is numbered
    vk::TBitmap bmp;
    bmp.SetSize(210, 100);
    bmp.Canvas()->Brush()->SetColor(vk::clFuchsia);
    bmp.Canvas()->FillRect({0, 0, 210, 100});
    g.ExportImage(bmp, false, true);
    const QImage img = bmp.Image();
    EXPECT_EQ(vktest::Rgb(img, 2, 2), 0xFF00FFu);  // no background: the caller's stays
    // The export without numbers, and one number in the scale font written over it: centred on
    // the time line at the slot's high value.
    const auto withNumber = [&](const std::string& text, double value) {
        vk::TBitmap b;
        b.SetSize(210, 100);
        b.Canvas()->Brush()->SetColor(vk::clFuchsia);
        b.Canvas()->FillRect({0, 0, 210, 100});
        g.ExportImage(b, false, false);
        vk::TCanvas& c = *b.Canvas();
        c.Font()->Assign(*g.ScaleFont());
        c.SetBkMode(vk::bkTransparent);
        c.TextOut(g.XtoScreen(240) - c.TextWidth(text) / 2, g.YtoScreen(value), text);
        return b.Image();
    };
    EXPECT_TRUE(img == withNumber("2", 70)) << "curve 1 is numbered 2, at its high value";
    EXPECT_FALSE(img == withNumber("1", 70));
    EXPECT_FALSE(img == withNumber("2", 50));
    g.ExportImage(bmp, true, false);
    EXPECT_EQ(vktest::Rgb(bmp.Image(), 2, 2), 0xC0C0C0u);
}

TEST(MonGraph, RepaintIntervalShowsTheStripAndMarksThePicture) {
    vktest::GreenHost host(230, 120);
    auto* g = new TMonGraph(&host.parent);
    g->SetBounds(10, 10, 210, 100);
    g->SetYMax(100);
    g->SetViewNet(false);
    vk::TPen pen;
    pen.SetColor(vk::clRed);
    pen.SetWidth(3);
    g->SetCurrentGraphPen(&pen);
    host.Show();
    ASSERT_FALSE(g->RedrawMark());
    for (int j = 300; j < 400; ++j) g->AddPoint(j, 0, 50, false);  // no repaint of their own
    for (int j = 100; j < 200; ++j) g->AddPoint(j, 0, 50, false);  // outside the strip
    g->RepaintInterval(g->IndexToTime(300), g->IndexToTime(400));
    EXPECT_TRUE(g->RedrawMark());
    // What reached the screen, taken without a paint of its own: the strip at once, and
    // nothing of the readings outside it.
    const int y = 10 + g->YtoScreen(50);
    const QImage screen = host.Screen();
    vktest::SaveShot(screen, "elements_mongraph_repaint_interval.png");
    EXPECT_GT(vktest::CountColour(screen, 10 + g->XtoScreen(310), y - 2, 10 + g->XtoScreen(390), y + 3, 0xFF0000u), 20);
    EXPECT_EQ(vktest::CountColour(screen, 10 + g->XtoScreen(110), y - 2, 10 + g->XtoScreen(190), y + 3, 0xFF0000u), 0);
    g->RepaintInterval(g->IndexToTime(500), g->IndexToTime(100));  // reversed: nothing to copy
}

TEST(MonGraph, LowerAutomaticLimitFollowsReadingsBelowIt) {
    // Each case writes into a fresh chart that keeps its limits; the lower limit moves only for a
    // reading below it, with a margin of a tenth of the slot's low reading.
    struct Write {
        int slot;
        double value, valueM;
        bool set;  // SetPoint of both; else AddPoint of value
    };
    struct Case {
        const char* name;
        std::vector<Write> writes;
        double autoYMin;
    };
    const Case cases[] = {
        {"a reading below", {{3, -50, 0, false}}, -45},
        {"a reading above the limit moves nothing", {{3, -50, 0, false}, {4, -40, 0, false}}, -45},
        {"a positive reading moves nothing", {{3, 20, 0, false}}, 0},
        {"the slot's second value lower still, margin from the low one", {{3, -10, -100, true}}, -99},
        {"the second value above the new limit", {{3, -100, -50, true}}, -90},
        {"no second value", {{3, -100, 0, true}}, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMonGraph g(nullptr);
        for (const Write& w : c.writes) {
            if (w.set) g.SetPoint(w.slot, 0, w.value, w.valueM, false);
            else g.AddPoint(w.slot, 0, w.value, false);
        }
        EXPECT_DOUBLE_EQ(g.AutoYMin(), c.autoYMin);
        EXPECT_DOUBLE_EQ(g.YMin(), 0) << "limits not kept: YMin stays";
    }

    // Kept with EnableAutoYMin: YMin takes the limit directly, without a new net step or a redraw
    // of its own (YMax, already at its limit, is not set again).
    TMonGraph g(nullptr);
    g.SetKeepAutoLimits(true);
    g.SetEnableAutoYMin(true);
    g.AddPoint(3, 0, 100, false);
    ASSERT_DOUBLE_EQ(g.YMax(), 110);
    ASSERT_DOUBLE_EQ(g.NetDY(), 50);
    g.SetRedrawMark(false);
    g.SetPoint(4, 0, -1000, -2000, false);
    EXPECT_DOUBLE_EQ(g.AutoYMin(), -1900);
    EXPECT_DOUBLE_EQ(g.YMin(), -1900);
    EXPECT_DOUBLE_EQ(g.NetDY(), 50) << "a range of 2010 would step by 500";
    EXPECT_FALSE(g.RedrawMark());
}

// A family of fine ticks, net lines or label-net lines is drawn to the plot's far edge, however
// many lines it has: each pixel it lands on gets its line.
TEST(MonGraph, DenseFamiliesReachTheFarEdge) {
    struct Case {
        const char* name;
        std::function<void(Probe&)> set;
        bool vertical;  // lines across the time axis (else across the value axis)
        std::function<bool(const vk::TCanvasOp&, const Probe&)> isLine;
    };
    const auto from = [](const vk::TCanvasOp& op) { return op.From; };
    const Case cases[] = {
        {"mini ticks of a 30-day interval (2160 of them)",
         [](Probe& g) {
             g.SetShowMiniLabels(true);
             g.SetIntervalSize(30 * 86400);
         },
         true,
         [&](const vk::TCanvasOp& op, const Probe& g) {
             return from(op).Y == g.PlotTop && op.Args[1] == g.PlotTop + 5 && op.Args[0] == from(op).X;
         }},
        {"mini value ticks every 1 of 0 .. 30000",
         [](Probe& g) {
             g.SetShowMiniLabels(true);
             g.SetYMax(30000);
             g.SetMiniLabelStep(1);
         },
         false,
         [&](const vk::TCanvasOp& op, const Probe& g) {
             return from(op).X == g.PlotLeft && op.Args[0] == g.PlotLeft + 5 && op.Args[1] == from(op).Y;
         }},
        {"net lines every 1 of 0 .. 30000",
         [](Probe& g) {
             g.SetYMax(30000);
             g.SetNetDY(1);
         },
         false,
         [&](const vk::TCanvasOp& op, const Probe& g) {
             return from(op).X == g.PlotLeft && op.Args[0] == g.PlotRight && op.Args[1] == from(op).Y;
         }},
        {"label net every 1 of 0 .. 30000",
         [](Probe& g) {
             g.SetViewNet(false);
             g.SetLabelNet(true);
             g.SetYMax(30000);
             g.SetLabelDY(1);
         },
         false,
         [&](const vk::TCanvasOp& op, const Probe& g) {
             return from(op).X == g.PlotLeft && op.Args[0] == g.PlotRight && op.Args[1] == from(op).Y &&
                    op.Pen.Color() == vk::clBlack;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vktest::GreenHost host(230, 120);
        auto* g = new Probe(&host.parent);
        g->SetBounds(10, 10, 210, 100);
        g->SetStartDateTime(Jan1);
        vk::TPen net;
        net.SetColor(vk::clBlue);
        g->SetNetPen(&net);
        c.set(*g);
        g->CalcRegion();
        vk::TRecordingCanvas rc(210, 100);
        g->PaintOn(rc);
        std::set<int> at;
        for (const vk::TCanvasOp& op : rc.OpsNamed("LineTo"))
            if (c.isLine(op, *g)) at.insert(c.vertical ? op.Args[0] : op.Args[1]);
        ASSERT_FALSE(at.empty());
        // Denser than the pixels: every pixel from the first line to the far edge has one.
        const int farEdge = c.vertical ? g->PlotRight - 1 : g->PlotTop + 1;
        const int first = c.vertical ? *at.begin() : *at.rbegin();
        for (int p = std::min(first, farEdge); p <= std::max(first, farEdge); ++p) EXPECT_TRUE(at.count(p)) << "pixel " << p;
        // A line per pixel keeps the paint small: the fine ticks alone would be 4000 lines.
        EXPECT_LE(rc.OpsNamed("LineTo").size(), 1500u);
        host.Show();
        vktest::SaveShot(host.Screen(), ("elements_mongraph_dense_" + std::to_string(&c - cases) + ".png").c_str());
    }
}

// The label net takes the net pen's look (dashes and all) in the axes' colour and width.
TEST_F(MonPaint, LabelNetKeepsTheNetPensDashes) {
    vk::TPen net;
    net.SetStyle(vk::psDot);
    net.SetColor(vk::clBlue);
    g.SetNetPen(&net);
    g.SetLabelNet(true);
    g.SetAxisWidth(1);
    g.SetAxisColor(vk::clRed);
    g.SetLabelDX(5);
    g.SetLabelDY(50);
    for (bool viewNet : {true, false}) {
        SCOPED_TRACE(viewNet ? "with the net" : "without the net");
        g.SetViewNet(viewNet);
        rc.Clear();
        g.PaintOn(rc);
        int labelLines = 0;
        for (const vk::TCanvasOp& op : rc.OpsNamed("LineTo")) {
            if (op.Pen.Color() != vk::clRed) continue;
            ++labelLines;
            EXPECT_EQ(op.Pen.Style(), vk::psDot) << op.ToString();
            EXPECT_EQ(op.Pen.Width(), 1);
        }
        EXPECT_EQ(labelLines, 4);  // slots 0 and 5, values 0 and 50
    }
}
