// The array graph: where curves, grids, axes and ticks land, what breaks a curve, the settings
// it refuses, the cursor and curve loading, and what it looks like on screen.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

#include "support/ElementTestSupport.h"
#include "components/ArGraph.h"
#include "components/ChartAxes.h"
#include "platform/ui/Bitmap.h"
#include "platform/core/Hooks.h"
#include "platform/ui/RecordingCanvas.h"

using vktest::PaintProbe;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// 110 x 110 with margins of 10: the plot is 10..100 both ways; 9 samples 10 pixels apart and
// values 0..90 one pixel each, so XtoScreen(i) = 10 + 10 i and YtoScreen(v) = 100 - v.
struct ArGraphTest : ::testing::Test {
    PaintProbe<TArGraph> g;
    vk::TRecordingCanvas rc{110, 110};
    void SetUp() override {
        g.SetBounds(0, 0, 110, 110);
        g.SetAddX(10);
        g.SetAddY(10);
        g.SetAddScale(10);
        g.SetGraphSize(9);
        g.SetGraphCount(1);
        g.SetYMin(0);
        g.SetYMax(90);
        g.SetViewNet(false);
    }
    std::vector<std::string> Slice(size_t from, size_t count) {
        const auto log = rc.Log();
        if (log.size() < from + count) return {"too short"};
        return {log.begin() + from, log.begin() + from + count};
    }
};

}  // namespace

TEST_F(ArGraphTest, CurveBreaksAtNoValueAndClampsToThePlot) {
    ASSERT_TRUE(g.SetGraphData({0, 50, 60, -5, 95, 30, 30, NaN, 40}, 0));
    g.PaintOn(rc);
    EXPECT_EQ(Slice(0, 2), (std::vector<std::string>{"FillRect(0,0,110,110)", "FillRect(10,10,100,100)"}));
    EXPECT_EQ(Slice(2, 9), (std::vector<std::string>{
                               "MoveTo(10,100)",  // 0 is at YMin: no value
                               "MoveTo(20,50)", "LineTo(30,40)",
                               "MoveTo(40,100)",  // below YMin: bottom edge, breaks
                               "MoveTo(50,10)",   // above YMax: top edge
                               "LineTo(60,70)", "LineTo(70,70)",
                               "MoveTo(80,100)",  // no number
                               "MoveTo(90,60)"}));
    EXPECT_EQ(rc.Ops()[4].Pen.Color(), vk::clRed);
    // Axes with their arrowheads, then one tick each way (LabelDX 60, LabelDY 100).
    EXPECT_EQ(Slice(11, 10), (std::vector<std::string>{
                                 "MoveTo(5,100)", "LineTo(100,100)", "Polygon(100,95,100,105,109,100)",
                                 "MoveTo(10,105)", "LineTo(10,10)", "Polygon(5,10,15,10,10,1)",
                                 "MoveTo(10,100)", "LineTo(10,105)", "MoveTo(10,100)", "LineTo(5,100)"}));
    EXPECT_EQ(rc.Ops()[13].Brush.Color(), vk::clBlack);
    EXPECT_EQ(rc.Ops()[12].Pen.Width(), 2);
    EXPECT_EQ(rc.Ops().size(), 21u);
}

TEST_F(ArGraphTest, GridsAtTheirSteps) {
    struct Case {
        bool viewNet, labelNet;
        int dx;
        double dy;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {true, false, 3, 30,
         {"MoveTo(10,10)", "LineTo(10,100)", "MoveTo(40,10)", "LineTo(40,100)", "MoveTo(70,10)", "LineTo(70,100)",
          "MoveTo(10,100)", "LineTo(100,100)", "MoveTo(10,70)", "LineTo(100,70)", "MoveTo(10,40)", "LineTo(100,40)"}},
        {false, true, 5, 45,
         {"MoveTo(10,10)", "LineTo(10,100)", "MoveTo(60,10)", "LineTo(60,100)",
          "MoveTo(10,100)", "LineTo(100,100)", "MoveTo(10,55)", "LineTo(100,55)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "net " << c.viewNet << " label net " << c.labelNet);
        g.SetViewNet(c.viewNet);
        g.SetLabelNet(c.labelNet);
        g.SetNetDX(c.dx);
        g.SetNetDY(c.dy);
        g.SetLabelDX(c.dx);
        g.SetLabelDY(c.dy);
        rc.Clear();
        g.PaintOn(rc);
        EXPECT_EQ(Slice(2, c.lines.size()), c.lines);
        EXPECT_EQ(rc.Ops()[3].Pen.Color(), c.labelNet ? vk::clBlack : g.NetPen()->Color());
    }
}

TEST_F(ArGraphTest, RefusedSettingsKeepTheirValues) {
    g.SetGraphCount(65);
    g.SetGraphCount(0);
    g.SetGraphSize(2);
    g.SetGraphSize(4097);
    g.SetLabelDX(0);
    g.SetNetDX(-1);
    g.SetNetDY(-1);
    g.SetNetDY(0);
    g.SetNetDY(NaN);
    g.SetLabelDY(0);
    g.SetLabelDY(-3);
    g.SetCurrentGraph(1);
    g.SetCurrentGraph(-1);
    g.SetCursorX(9);
    g.SetCursorX(-1);
    EXPECT_EQ(g.GraphCount(), 1);
    EXPECT_EQ(g.GraphSize(), 9);
    EXPECT_EQ(g.LabelDX(), 60);
    EXPECT_EQ(g.NetDX(), 10);
    EXPECT_DOUBLE_EQ(g.NetDY(), 20);
    EXPECT_DOUBLE_EQ(g.LabelDY(), 100);
    EXPECT_EQ(g.CurrentGraph(), 0);
    EXPECT_EQ(g.CursorX(), 0);
    EXPECT_FALSE(g.SetGraphData(std::vector<double>(9, 1.0), 1));   // index GraphCount
    EXPECT_FALSE(g.SetGraphData(std::vector<double>(9, 1.0), -1));
    EXPECT_FALSE(g.SetGraphData(std::vector<double>(8, 1.0), 0));   // short of GraphSize
    EXPECT_DOUBLE_EQ(g.Value(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(g.Value(3, 100), 0.0);  // outside the store
}

TEST_F(ArGraphTest, TinyStepsStayBoundedAndARangeWithoutScaleBeeps) {
    g.SetViewNet(true);
    g.SetLabelNet(true);
    g.SetNetDY(1e-12);
    g.SetLabelDY(1e-300);
    g.PaintOn(rc);
    // At most a line per pixel row or column and family.
    EXPECT_LT(rc.OpsNamed("LineTo").size(), 3u * (91 + 91) + 100);

    for (double top : {0.0, NaN}) {
        SCOPED_TRACE(top);
        g.SetYMax(top);
        const unsigned long beeps = vk::BeepCount();
        rc.Clear();
        g.PaintOn(rc);  // beeps, draws nothing past the background
        EXPECT_EQ(vk::BeepCount(), beeps + 1);
        EXPECT_TRUE(rc.OpsNamed("LineTo").empty());
    }
}

TEST_F(ArGraphTest, YMaxBelowYMinPinsEveryValueToAnEdgeWithoutABeep) {
    g.SetYMin(50);
    g.SetYMax(10);
    g.SetViewNet(true);
    g.SetNetDX(4);
    ASSERT_TRUE(g.SetGraphData({0, 60, 70, 30, 40, 80, 55, 50, 90}, 0));
    const unsigned long beeps = vk::BeepCount();
    g.PaintOn(rc);
    EXPECT_EQ(vk::BeepCount(), beeps);
    // Values up to YMin lie below it: bottom edge, breaking the curve; the others lie above
    // YMax: top edge. The fine grid has its columns and no rows (no value from YMin lies below
    // YMax).
    EXPECT_EQ(Slice(2, 6), (std::vector<std::string>{"MoveTo(10,10)", "LineTo(10,100)", "MoveTo(50,10)",
                                                     "LineTo(50,100)", "MoveTo(90,10)", "LineTo(90,100)"}));
    EXPECT_EQ(Slice(8, 9), (std::vector<std::string>{"MoveTo(10,100)", "MoveTo(20,10)", "LineTo(30,10)",
                                                     "MoveTo(40,100)", "MoveTo(50,100)", "MoveTo(60,10)",
                                                     "LineTo(70,10)", "MoveTo(80,10)", "MoveTo(90,10)"}));
    // Then the axes with their arrowheads and the one x tick; no value tick.
    EXPECT_EQ(rc.Ops().size(), 8u + 9u + 8u);
}

TEST_F(ArGraphTest, DenseGridsAndTicksReachTheTopOfThePlot) {
    struct Case {
        const char* name;
        std::function<void(TArGraph&)> set;
        int lineEndX;  // where a line of the family ends: the plot's right or the tick's left end
    };
    const Case cases[] = {
        {"fine grid every 1 of 0 .. 9000",
         [](TArGraph& a) {
             a.SetViewNet(true);
             a.SetNetDY(1);
         },
         100},
        {"label grid every 1 of 0 .. 9000",
         [](TArGraph& a) {
             a.SetLabelNet(true);
             a.SetLabelDY(1);
         },
         100},
        {"ticks every 1 of 0 .. 9000", [](TArGraph& a) { a.SetLabelDY(1); }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintProbe<TArGraph> a;
        a.SetBounds(0, 0, 110, 110);
        a.SetAddX(10);
        a.SetAddY(10);
        a.SetAddScale(10);
        a.SetGraphSize(9);
        a.SetGraphCount(1);
        a.SetYMin(0);
        a.SetYMax(9000);
        a.SetViewNet(false);
        c.set(a);
        vk::TRecordingCanvas r(110, 110);
        a.PaintOn(r);
        std::set<int> rows;
        for (const vk::TCanvasOp& op : r.OpsNamed("LineTo"))
            if (op.From.X == 10 && op.Args[0] == c.lineEndX && op.From.Y == op.Args[1]) rows.insert(op.Args[1]);
        // Every row from YMin's up to the top of the plot holds a line; one line per row.
        for (int y = 11; y <= 100; ++y) EXPECT_TRUE(rows.count(y)) << "row " << y;
        EXPECT_LT(r.OpsNamed("LineTo").size(), 200u);
    }
}

TEST(ArGraph, DenseGridOnScreenReachesTheTop) {
    vktest::GreenHost host(230, 120);
    auto* g = new TArGraph(&host.parent);
    g->SetBounds(10, 10, 210, 100);
    g->SetNetDX(90);
    g->SetNetDY(0.1);  // 5000 rows of 1700 .. 2200 on 65 pixels
    vk::TPen net;
    net.SetColor(vk::clBlue);
    g->SetNetPen(&net);
    host.Show();
    const QImage img = host.Screen();
    vktest::SaveShot(img, "elements_argraph_dense_grid.png");
    for (int y : {g->PlotTop + 1, (g->PlotTop + g->PlotBottom) / 2, g->PlotBottom - 1})
        EXPECT_EQ(vktest::Rgb(img, 10 + 100, 10 + y), 0x0000FFu) << "row " << y;
}

TEST(ArGraph, YMaxBelowYMinOnScreen) {
    vktest::GreenHost host(230, 120);
    auto* g = new TArGraph(&host.parent);
    g->SetBounds(10, 10, 210, 100);
    std::vector<double> curve(720, 2500.0);
    g->SetGraphData(curve, 0);
    g->SetYMin(2200);
    g->SetYMax(1700);
    const unsigned long beeps = vk::BeepCount();
    host.Show();
    const QImage img = host.Screen();
    vktest::SaveShot(img, "elements_argraph_ymax_below_ymin.png");
    EXPECT_EQ(vk::BeepCount(), beeps);
    EXPECT_EQ(vktest::Rgb(img, 10 + 100, 10 + g->PlotTop), 0xFF0000u) << "the curve on the top edge";
    EXPECT_EQ(vktest::Rgb(img, 10 + 100, 10 + 40), 0xC0C0C0u) << "the plot";
}

TEST_F(ArGraphTest, CursorEditsOneValueAndResizingDiscardsValues) {
    g.SetGraphCount(2);
    g.SetCurrentGraph(1);
    g.SetCursorX(4);
    g.SetCursorY(55.5);
    EXPECT_DOUBLE_EQ(g.Value(1, 4), 55.5);
    EXPECT_DOUBLE_EQ(g.CursorY(), 55.5);
    vk::TPen pen;
    pen.SetColor(vk::clPurple);
    g.SetCurrentGraphPen(&pen);
    g.SetCurrentGraphPen(nullptr);
    EXPECT_EQ(g.GrColors(1), vk::clPurple);
    g.SetGrColors(0, vk::clTeal);
    g.SetGrColors(5, vk::clTeal);  // no such curve
    EXPECT_EQ(g.GrColors(0), vk::clTeal);
    g.SetGraphSize(20);
    EXPECT_EQ(g.CursorX(), 0);
    EXPECT_EQ(g.CurrentGraph(), 0);
    EXPECT_DOUBLE_EQ(g.Value(1, 4), 0.0);
    EXPECT_EQ(g.GrColors(0), vk::clRed);
    g.FreeMemory();
    EXPECT_DOUBLE_EQ(g.CursorY(), 0.0);
    EXPECT_EQ(g.CurrentGraphPen(), g.NetPen());
    EXPECT_FALSE(g.SetGraphData(std::vector<double>(20, 1.0), 0));
    g.SetCursorY(3.0);  // nothing to write into
    rc.Clear();
    g.PaintOn(rc);
}

TEST(ArGraph, DefaultsAndCurveColours) {
    TArGraph g(nullptr);
    EXPECT_EQ(g.Width(), 210);
    EXPECT_EQ(g.Height(), 100);
    EXPECT_EQ(g.GraphSize(), 720);
    EXPECT_EQ(g.GraphCount(), 2);
    g.SetGraphCount(7);
    const TColor expected[] = {vk::clRed, vk::clBlue, vk::clYellow, vk::clGreen, vk::clLime, vk::clNavy, vk::clBlack};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(g.GrColors(i), expected[i]) << i;
    EXPECT_EQ(g.GrColors(7), vk::clBlack);
}

TEST(ArGraph, OnScreen) {
    vktest::GreenHost host(230, 120);
    auto* g = new TArGraph(&host.parent);
    g->SetBounds(10, 10, 210, 100);
    std::vector<double> curve(720);
    for (int i = 0; i < 720; ++i) curve[i] = 1950 + 200 * std::sin(i * 3.14159265 / 180);
    g->SetGraphData(curve, 0);
    g->SetNetDX(90);
    g->SetNetDY(50);
    host.Show();
    const QImage img = host.Shot();
    EXPECT_EQ(vktest::Rgb(img, 10 + 100, 10 + 20), 0xC0C0C0u);  // the plot (clSilver)
    EXPECT_EQ(vktest::Rgb(img, 10 + 33, 10 + 73), 0x000000u);   // a fine grid line (y = 1750)
    EXPECT_EQ(vktest::Rgb(img, 10 + 30, 10 + 50), 0x000000u);   // the y axis
    EXPECT_GT(vktest::CountColour(img, 10 + 30, 10 + 15, 10 + 195, 10 + 80, 0xFF0000u), 100);  // the red curve
    EXPECT_EQ(vktest::Rgb(img, 5, 5), 0x00FF00u);
}

// A dense net drawn once per pixel (twice for an even number of lines under an inverting pen)
// leaves exactly the pixels that drawing every one of its lines leaves, for any pen.
TEST(ChartAxes, ANetDrawnPerPixelLeavesThePixelsOfEveryLine) {
    TChartAxes a;
    a.PlotLeft = 10;
    a.PlotTop = 10;
    a.PlotRight = 110;
    a.PlotBottom = 100;
    a.Width = 120;
    a.GraphSize = 4001;  // 40 columns of samples a pixel, 4001 / 7 lines
    a.YMin = -3;
    a.YMax = 1000;  // 1003 / 0.37 rows of lines on 90 pixels
    a.XtoScreen = [&](double i) { return vk::TruncPixel(a.PlotLeft + i * 100 / a.GraphSize); };
    a.YtoScreen = [&](double v) { return vk::TruncPixel(a.PlotBottom - (v - a.YMin) * 90 / (a.YMax - a.YMin)); };
    const int dx = 7;
    const double dy = 0.37;
    const auto everyLine = [&](vk::TCanvas& c) {
        for (int i = 0; i < a.GraphSize; i += dx) {
            c.MoveTo(a.XtoScreen(i), a.PlotTop);
            c.LineTo(a.XtoScreen(i), a.PlotBottom);
        }
        for (int n = 0; a.YMin + n * dy < a.YMax; ++n) {
            c.MoveTo(a.PlotLeft, a.YtoScreen(a.YMin + n * dy));
            c.LineTo(a.PlotRight, a.YtoScreen(a.YMin + n * dy));
        }
    };
    for (vk::TPenMode mode : {vk::pmCopy, vk::pmXor, vk::pmNotXor, vk::pmMergePenNot, vk::pmMask})
        for (int width : {1, 3})
            for (vk::TPenStyle style : {vk::psSolid, vk::psDot}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " width " << width << " style " << style);
                vk::TBitmap perPixel(120, 110), whole(120, 110);
                for (vk::TBitmap* b : {&perPixel, &whole}) {
                    b->Canvas()->Brush()->SetColor(vk::clTeal);
                    b->Canvas()->FillRect({0, 0, 120, 110});
                    b->Canvas()->Pen()->SetColor(vk::clOlive);
                    b->Canvas()->Pen()->SetMode(mode);
                    b->Canvas()->Pen()->SetWidth(width);
                    b->Canvas()->Pen()->SetStyle(style);
                }
                PaintSteppedNet(*perPixel.Canvas(), a, dx, dy);
                everyLine(*whole.Canvas());
                EXPECT_TRUE(perPixel.Image() == whole.Image());
            }
}
