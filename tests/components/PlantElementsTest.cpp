// The plant drawing elements: each one's figure from its properties (the worked cases of the
// chute, tank with funnel, round vessel, ramp, conveyor and actuator bar), the bounds that keep
// a bad value from hanging or breaking a paint, and a look at each on screen.
#include <gtest/gtest.h>

#include "support/ElementTestSupport.h"
#include "support/TempDir.h"
#include "components/Pandus.h"
#include "components/Skat.h"
#include "components/Transporter.h"
#include "components/WaterBox.h"
#include "components/WaterCircle.h"
#include "components/WaterMEO.h"
#include "platform/ui/RecordingCanvas.h"

using vktest::PaintProbe;

namespace {

using vktest::DrawnLog;

template <class E>
std::vector<vk::TPoint> PolygonOf(PaintProbe<E>& e) {
    std::vector<vk::TPoint> points;
    const auto polys = vktest::OpsNamed(vktest::DrawnOps(e), "Polygon");
    if (polys.empty()) return points;
    const auto& a = polys.back().Args;
    for (size_t i = 0; i + 1 < a.size(); i += 2) points.push_back({a[i], a[i + 1]});
    return points;
}

}  // namespace

TEST(Skat, CornersAndParabolaWithinTheControl) {
    PaintProbe<TSkat> s;
    EXPECT_EQ(s.PointCount(), 13);  // four corners and nine parabola points
    // The left end of the flat top, top right and bottom right (held inside by the pen), bottom
    // left; then the parabola y = 100 (x / 30)^2 at x = 3, 6, .. 27, which a straight slope
    // from (0, 99) to (30, 0) would miss: at x = 15 the slope is at 50, the parabola at 75.
    EXPECT_EQ(PolygonOf(s), (std::vector<vk::TPoint>{{30, 0}, {99, 0}, {99, 99}, {0, 99}, {3, 99}, {6, 96}, {9, 91},
                                                     {12, 84}, {15, 75}, {18, 64}, {21, 51}, {24, 36}, {27, 19}}));

    s.SetXFlip(true);  // the parabola now rises from the bottom right
    EXPECT_EQ(PolygonOf(s), (std::vector<vk::TPoint>{{70, 0}, {0, 0}, {0, 99}, {99, 99}, {97, 99}, {94, 96}, {91, 91},
                                                     {88, 84}, {85, 75}, {82, 64}, {79, 51}, {76, 36}, {73, 19}}));

    s.SetXFlip(false);
    s.SetDetLevel(1);
    EXPECT_EQ(s.PointCount(), 4);  // a straight slope
    s.SetDetLevel(1000);
    EXPECT_EQ(s.DetLevel(), 80);
    EXPECT_LE(s.PointCount(), 84);
    s.SetTopWidth(150);
    EXPECT_EQ(s.TopWidth(), 99);
    EXPECT_GT(s.PointCount(), 4);
    s.SetTopWidth(0);
    s.SetDetLevel(10);
    // No flat top: the parabola y = 100 (x / 100)^2 spans the whole width to the top right.
    EXPECT_EQ(PolygonOf(s), (std::vector<vk::TPoint>{{99, 0}, {99, 0}, {99, 99}, {0, 99}, {10, 99}, {20, 96}, {30, 91},
                                                     {40, 84}, {50, 75}, {60, 64}, {70, 50}, {80, 36}, {90, 19}}));
}

TEST(Skat, NoOutlineDrawsNothingAndStoredOnlyValuesChangeNothing) {
    PaintProbe<TSkat> s;
    const auto before = DrawnLog(s);
    s.SetK1(5);
    s.SetK2(7);
    s.SetK3(9);
    s.SetTransparent(true);
    s.SetConfigName("other.ini");
    EXPECT_EQ(DrawnLog(s), before);
    for (const int level : {0, -3}) {
        s.SetDetLevel(level);
        EXPECT_EQ(s.PointCount(), 0);
        EXPECT_TRUE(DrawnLog(s).empty());
    }
    s.SetDetLevel(10);
    s.SetTopWidth(std::nan(""));
    EXPECT_EQ(s.PointCount(), 0);
}

TEST(WaterBox, TankFunnelAndOutlet) {
    struct Case {
        const char* name;
        double level;
        bool transparent;
        double mainW;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"the constructor's tank", 3, false, 3,
         {"FillRect(0,0,100,100)", "MoveTo(1,1)", "LineTo(99,1)", "LineTo(99,83)", "LineTo(1,83)", "LineTo(1,1)", "FillRect(2,31,98,83)",
          "Polygon(1,82,99,82,66,91,33,91)", "Rectangle(33,91,66,100)"}},
        {"full: one outlined body", 5, false, 3,
         {"FillRect(0,0,100,100)", "Rectangle(1,1,99,82)", "Polygon(1,82,99,82,66,91,33,91)", "Rectangle(33,91,66,100)"}},
        {"empty still shows a strip", 0, false, 3,
         {"FillRect(0,0,100,100)", "MoveTo(1,1)", "LineTo(99,1)", "LineTo(99,83)", "LineTo(1,83)", "LineTo(1,1)", "FillRect(2,81,98,83)",
          "Polygon(1,82,99,82,66,91,33,91)", "Rectangle(33,91,66,100)"}},
        {"transparent: no background", 5, true, 3,
         {"Rectangle(1,1,99,82)", "Polygon(1,82,99,82,66,91,33,91)", "Rectangle(33,91,66,100)"}},
        {"no width scale: the background only", 3, false, 0, {"FillRect(0,0,100,100)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintProbe<TWaterBox> b;
        b.SetWaterLevel(c.level);
        b.SetTransparent(c.transparent);
        b.SetMainW(c.mainW);
        EXPECT_EQ(DrawnLog(b), c.log);
    }
}

TEST(WaterBox, AppearanceRoundTripAndAFailedWrite) {
    vktest::TempDir dir;
    PaintProbe<TWaterBox> a;
    a.SetName("Tank1");
    a.SetConfigName(dir.file("looks.ini"));
    a.SetBackColor(vk::clNavy);
    a.SetBorderColor(vk::clRed);
    a.SetWaterColor(vk::clTeal);
    a.SetWaterLevel(1);
    ASSERT_TRUE(a.SaveConfig());
    PaintProbe<TWaterBox> b;
    b.SetConfigName(dir.file("looks.ini"));
    ASSERT_TRUE(b.LoadConfig("Tank1"));
    EXPECT_EQ(b.BackColor(), vk::clNavy);
    EXPECT_EQ(b.BorderColor(), vk::clRed);
    EXPECT_EQ(b.WaterColor(), vk::clTeal);
    EXPECT_EQ(b.WaterLevel(), 3.0);
    a.SetConfigName(dir.file("missing/looks.ini"));
    EXPECT_FALSE(a.SaveConfig());
}

TEST(WaterCircle, DiscAndJetsScaledByTheSmallerSide) {
    PaintProbe<TWaterCircle> c;
    auto log = DrawnLog(c);
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0], "Ellipse(15,15,34,34)");
    EXPECT_EQ(log[1], "MoveTo(14,31)");  // the down-left jet
    EXPECT_EQ(log[2], "LineTo(3,37)");
    c.SetBounds(0, 0, 100, 50);
    EXPECT_EQ(DrawnLog(c)[0], "Ellipse(40,15,59,34)");
    c.SetTransparent(false);
    EXPECT_EQ(DrawnLog(c)[0], "FillRect(0,0,100,50)");
    c.SetR3(0);
    EXPECT_EQ(DrawnLog(c), std::vector<std::string>{"FillRect(0,0,100,50)"});
}

TEST(Pandus, DeckAndSupportMirrored) {
    PaintProbe<TPandus> p;
    EXPECT_EQ(DrawnLog(p), (std::vector<std::string>{"Polygon(0,45,145,0,145,10,0,55)", "Polyline(145,10,0,55,60,75,145,10)"}));
    p.SetXFlip(true);
    EXPECT_EQ(DrawnLog(p), (std::vector<std::string>{"Polygon(145,45,0,0,0,10,145,55)", "Polyline(0,10,145,55,85,75,0,10)"}));
    p.SetvirtW(0);
    EXPECT_TRUE(DrawnLog(p).empty());
}

TEST(Transporter, BodyPulleysAndHubs) {
    PaintProbe<TTransporter> t;
    EXPECT_EQ(DrawnLog(t), (std::vector<std::string>{"Rectangle(10,0,90,20)", "Ellipse(0,0,20,20)", "Ellipse(80,0,100,20)", "Ellipse(3,3,17,17)",
                                                 "Ellipse(83,3,97,17)"}));
    vktest::GreenHost host(140, 60);
    auto* shown = new TTransporter(&host.parent);
    shown->SetBounds(20, 20, 100, 20);
    host.Show();
    const QImage first = host.Shot();
    vktest::SaveShot(first, "elements_transporter.png");
    EXPECT_EQ(vktest::Rgb(first, 20 + 50, 20 + 10), 0x000080u);  // the navy body
    EXPECT_EQ(vktest::Rgb(first, 20 + 2, 20 + 10), 0xFFFF00u);   // the yellow pulley
    EXPECT_EQ(vktest::Rgb(first, 20 + 15, 20 + 10), 0x000000u);  // the black hub, radius 7
}

TEST(Transporter, ANewHubSizeShowsAtTheNextRepaintSomethingElseCauses) {
    vktest::GreenHost host(140, 60);
    auto* t = new TTransporter(&host.parent);
    t->SetBounds(20, 20, 100, 20);
    host.Show();
    const auto hubEdge = [&] { return vktest::Rgb(t->Picture().Image(), 15, 10); };
    ASSERT_EQ(hubEdge(), 0x000000u);  // inside the hub of radius 7
    t->SetR1Persent(30);
    QApplication::processEvents();
    EXPECT_FALSE(t->RedrawMark());
    EXPECT_EQ(hubEdge(), 0x000000u) << "stored only: nothing repaints";
    t->repaint();  // covered and uncovered: nothing else changed
    EXPECT_EQ(hubEdge(), 0xFFFF00u) << "the hub of radius 3 leaves the pulley's yellow there";
    EXPECT_EQ(vktest::Rgb(host.Shot(), 20 + 15, 20 + 10), 0xFFFF00u);

    vk::TBrush body;
    body.SetColor(vk::clGreen);
    t->SetBodyBrush(&body);
    QApplication::processEvents();
    EXPECT_EQ(vktest::Rgb(host.Shot(), 20 + 50, 20 + 10), 0x008000u);  // a brush change shows
}

TEST(WaterMEO, HorizontalAndVerticalBars) {
    std::vector<std::string> ticks;
    for (int x = 8; x <= 72; x += 8) {
        ticks.push_back("MoveTo(" + std::to_string(x) + ",39)");
        ticks.push_back("LineTo(" + std::to_string(x) + ",20)");
    }
    PaintProbe<TWaterMEO> m;
    EXPECT_EQ(m.MeoLength(), 16);
    std::vector<std::string> expected{"Rectangle(16,0,80,40)", "Rectangle(0,0,16,40)"};
    expected.insert(expected.end(), ticks.begin(), ticks.end());
    expected.insert(expected.end(), {"MoveTo(16,2)", "LineTo(16,35)", "Polygon(16,39,13,35,18,35)"});
    EXPECT_EQ(DrawnLog(m), expected);

    m.SetVerticalFlag(true);
    m.SetBounds(0, 0, 40, 80);
    ticks.clear();
    for (int y = 8; y <= 72; y += 8) {
        ticks.push_back("MoveTo(39," + std::to_string(y) + ")");
        ticks.push_back("LineTo(19," + std::to_string(y) + ")");
    }
    expected = {"FillRect(0,16,40,80)", "FillRect(0,0,40,16)", "FrameRect(0,0,40,80)"};
    expected.insert(expected.end(), ticks.begin(), ticks.end());
    expected.insert(expected.end(), {"MoveTo(2,16)", "LineTo(35,16)", "Polygon(39,16,35,13,35,18)"});
    EXPECT_EQ(DrawnLog(m), expected);
}

// InvertScale moves the ticks to the top (or left) edge and points the arrow at it: ticks from
// the pen's width to ScaleH (12 here: on the plain side a tick would end at 28 or 27), the
// shaft from the far edge to EdgeLength, the tip at 1.
TEST(WaterMEO, InvertedScaleAndArrowAtTheOtherEdge) {
    struct Case {
        const char* name;
        bool vertical;
        int width, height;
        std::vector<std::string> log;
    };
    std::vector<std::string> horizontal{"Rectangle(16,0,80,40)", "Rectangle(0,0,16,40)"};
    std::vector<std::string> vertical{"FillRect(0,16,40,80)", "FillRect(0,0,40,16)", "FrameRect(0,0,40,80)"};
    for (int at = 8; at <= 72; at += 8) {
        const std::string a = std::to_string(at);
        horizontal.insert(horizontal.end(), {"MoveTo(" + a + ",1)", "LineTo(" + a + ",12)"});
        vertical.insert(vertical.end(), {"MoveTo(1," + a + ")", "LineTo(12," + a + ")"});
    }
    // The head: half-width tan(30 degrees) * 5 = 2.89 either side of the shaft, base at 5.
    horizontal.insert(horizontal.end(), {"MoveTo(16,38)", "LineTo(16,5)", "Polygon(16,1,13,5,18,5)"});
    vertical.insert(vertical.end(), {"MoveTo(38,16)", "LineTo(5,16)", "Polygon(1,16,5,13,5,18)"});
    const Case cases[] = {
        {"horizontal: ticks and tip at the top", false, 80, 40, horizontal},
        {"vertical: ticks and tip at the left", true, 40, 80, vertical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintProbe<TWaterMEO> m;
        m.SetVerticalFlag(c.vertical);
        m.SetBounds(0, 0, c.width, c.height);
        m.SetScaleH(12);
        m.SetInvertScale(true);
        EXPECT_TRUE(m.InvertScale());
        EXPECT_EQ(DrawnLog(m), c.log);
    }
}

TEST(WaterMEO, ScaleStepsThatCouldNeverEndAreRefusedOrBounded) {
    PaintProbe<TWaterMEO> m;
    EXPECT_FALSE(m.SetScaleStep(0));
    EXPECT_FALSE(m.SetScaleStep(-5));
    EXPECT_FALSE(m.SetScaleStep(std::nan("")));
    EXPECT_EQ(m.ScaleStep(), 10.0);
    ASSERT_TRUE(m.SetScaleStep(1e-9));
    vk::TRecordingCanvas rc(80, 40);
    m.PaintOn(rc);
    EXPECT_EQ(static_cast<int>(rc.OpsNamed("LineTo").size()), TWaterMEO::MaxTicks + 1);  // the ticks and the shaft

    m.SetScaleStep(10);
    m.SetPosition(100);  // a full bar
    EXPECT_EQ(DrawnLog(m)[1], "Rectangle(0,0,80,40)");
    m.SetMax(0);  // an empty range maps everything to 0
    EXPECT_EQ(m.MeoLength(), 0);
}

TEST(PlantElements, OnScreen) {
    vktest::GreenHost host(420, 140);
    auto* skat = new TSkat(&host.parent);
    skat->SetBounds(10, 10, 100, 100);
    auto* box = new TWaterBox(&host.parent);
    box->SetBounds(120, 10, 60, 120);
    auto* circle = new TWaterCircle(&host.parent);
    circle->SetBounds(190, 10, 50, 50);
    auto* ramp = new TPandus(&host.parent);
    ramp->SetBounds(250, 10, 145, 75);
    auto* meo = new TWaterMEO(&host.parent);
    meo->SetBounds(190, 90, 80, 40);
    vk::TBrush water;
    water.SetColor(vk::clBlue);
    meo->SetWaterBrush(&water);
    host.Show();
    const QImage img = host.Shot();
    vktest::SaveShot(img, "elements_plants.png");
    EXPECT_EQ(vktest::Rgb(img, 10 + 80, 10 + 50), 0xFFFF00u);   // the chute's yellow body
    EXPECT_EQ(vktest::Rgb(img, 120 + 30, 10 + 100), 0x00FFFFu);  // the funnel, always full
    EXPECT_EQ(vktest::Rgb(img, 120 + 30, 10 + 30), 0x000000u);   // the empty tank above the level
    EXPECT_EQ(vktest::Rgb(img, 190 + 25, 10 + 25), 0x0000FFu);   // the round vessel's disc
    EXPECT_EQ(vktest::Rgb(img, 190 + 5, 10 + 5), 0x00FF00u);     // transparent around it
    EXPECT_EQ(vktest::Rgb(img, 250 + 140, 10 + 5), 0xFF0000u);   // the ramp's red deck
    EXPECT_EQ(vktest::Rgb(img, 190 + 8, 90 + 8), 0x0000FFu);     // the actuator bar up to its position
}
