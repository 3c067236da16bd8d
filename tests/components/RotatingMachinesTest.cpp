// The rotating machines: the blade wheel in perspective and as a strip, the mixer's vessel,
// liquid and impeller, the motor's stator and rotor (its point list checked like the polygon's)
// and the fan's blades and limits, from the worked cases, and a look at each on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>

#include "support/ElementTestSupport.h"
#include "components/BladeWheel.h"
#include "components/EBM.h"
#include "components/Fan.h"
#include "components/Mixer.h"
#include "platform/core/FloatFormat.h"
#include "platform/ui/RecordingCanvas.h"

using vktest::PaintProbe;

namespace {

// What a paint drew: every primitive, or those of one name.
struct Drawing {
    std::vector<vk::TCanvasOp> ops;
    std::vector<vk::TCanvasOp> OpsNamed(const std::string& name) const { return vktest::OpsNamed(ops, name); }
    std::vector<std::string> Log() const { return vktest::LogOf(ops); }
};

template <class E>
Drawing Drawn(PaintProbe<E>& e) {
    return {vktest::DrawnOps(e)};
}

// Heights of the blade wheel's lines, in drawing order.
std::vector<int> LineHeights(PaintProbe<TBladeWheel>& b) {
    std::vector<int> ys;
    for (const auto& op : Drawn(b).OpsNamed("LineTo")) ys.push_back(op.Args[1]);
    return ys;
}

}  // namespace

// Twenty line positions 18 degrees apart; those between a quarter and three quarters of a
// turn face away and are not drawn. Heights 25 - 25 sin(a), cut toward zero, in drawing order.
TEST(BladeWheel, PerspectiveShowsOnlyTheBladesFacingTheViewer) {
    struct Case {
        const char* name;
        int alpha;
        std::vector<int> heights;
    };
    const Case cases[] = {
        // 0 .. 90 degrees, then 288 .. 342. The blade at 90 degrees stands edge-on at the top
        // edge (its cosine comes out a hair above 0, so it counts as facing); the one at 270
        // degrees comes out a hair below 0 and is not drawn.
        {"turned 0", 0, {25, 17, 10, 4, 1, 0, 48, 45, 39, 32}},
        // 9 .. 81 degrees, then 279 .. 351: no blade edge-on.
        {"turned 9", 9, {21, 13, 7, 2, 0, 49, 47, 42, 36, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintProbe<TBladeWheel> b;
        b.SetBounds(0, 0, 100, 50);
        b.SetAlpha(c.alpha);
        EXPECT_EQ(LineHeights(b), c.heights);
    }
}

TEST(BladeWheel, StripModeMovesEvenlyAndWrapsAtAFullTurn) {
    PaintProbe<TBladeWheel> b;
    b.SetBounds(0, 0, 100, 50);
    b.SetCircleMode(false);
    b.SetAlpha(36);
    EXPECT_EQ(LineHeights(b), (std::vector<int>{45, 40, 35, 30, 25, 20, 15, 10, 5, 0}));
    b.SetAlpha(0);
    const auto zero = LineHeights(b);
    b.SetAlpha(360);
    EXPECT_EQ(LineHeights(b), zero);
    b.SetBladeCount(0);
    EXPECT_TRUE(LineHeights(b).empty());
    b.SetBladeCount(2000000000);
    EXPECT_LE(LineHeights(b).size(), static_cast<size_t>(2 * TBladeWheel::MaxBlades));
}

TEST(Mixer, VesselLiquidAndImpeller) {
    PaintProbe<TMixer> m;
    m.SetBounds(0, 0, 100, 100);
    const auto rc = Drawn(m);
    const auto fills = rc.OpsNamed("FloodFill");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].Args[0], 50);
    EXPECT_EQ(fills[0].Args[1], 60);  // midway between the surface at 20 and the bottom
    EXPECT_EQ(fills[0].Brush.Color(), 0xFFFF00);
    const auto log = rc.Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Arc(0,90,10,100,0,95,5,100)"), log.end());     // lower-left corner
    EXPECT_NE(std::find(log.begin(), log.end(), "Arc(90,90,100,100,95,100,100,95)"), log.end());  // lower-right corner
    EXPECT_NE(std::find(log.begin(), log.end(), "Ellipse(45,65,55,75)"), log.end());            // the hub
    const auto lines = rc.OpsNamed("LineTo");
    bool surface = false, spoke = false;
    for (const auto& l : lines) {
        if (l.From == vk::Point(0, 20) && l.Args == std::vector<int>{100, 20}) surface = true;
        if (l.From == vk::Point(50, 70) && l.Args == std::vector<int>{75, 70}) spoke = true;
    }
    EXPECT_TRUE(surface);
    EXPECT_TRUE(spoke);
}

// A level above the vessel: the surface line lies above the top edge, and the fill, starting
// at mid-height between it and the bottom, fills the vessel up to the top edge.
TEST(Mixer, ALevelAboveTheVesselFillsItToTheTopEdge) {
    PaintProbe<TMixer> m;
    m.SetBounds(0, 0, 100, 100);
    m.SetWaterLevel(150);
    const auto rc = Drawn(m);
    const auto fills = rc.OpsNamed("FloodFill");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].Args[0], 50);
    EXPECT_EQ(fills[0].Args[1], 25);  // (100 + (100 - 150)) / 2
    bool surface = false;
    for (const auto& l : rc.OpsNamed("LineTo"))
        if (l.From == vk::Point(0, -50) && l.Args == std::vector<int>{100, -50}) surface = true;
    EXPECT_TRUE(surface);

    vktest::GreenHost host(120, 120);
    auto* shown = new TMixer(&host.parent);
    shown->SetBounds(10, 10, 100, 100);
    shown->SetWaterLevel(150);
    host.Show();
    const QImage img = host.Shot();
    vktest::SaveShot(img, "elements_mixer_overfull.png");
    // Between the walls (x 0 and 100) from the top row down to the bottom corners, apart from
    // the impeller (hub at (50, 70), blades to radius 25), everything is liquid.
    for (const vk::TPoint p : {vk::Point(1, 0), vk::Point(50, 0), vk::Point(98, 0), vk::Point(20, 30), vk::Point(80, 50),
                               vk::Point(10, 95), vk::Point(50, 98)}) {
        SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
        EXPECT_EQ(vktest::Rgb(img, 10 + p.X, 10 + p.Y), 0x00FFFFu);
    }
    EXPECT_EQ(vktest::CountColour(img, 10 + 1, 10, 10 + 99, 10 + 40, 0xFFFFFFu), 0) << "nothing left white up there";
}

TEST(EBM, StatorAndRotorMirrored) {
    vk::SetDecimalSeparator('.');
    PaintProbe<TEBM> e;
    e.SetBounds(0, 0, 100, 100);
    auto rc = Drawn(e);
    ASSERT_EQ(rc.OpsNamed("Polygon").size(), 1u);
    EXPECT_EQ(rc.OpsNamed("Polygon")[0].Args,
              (std::vector<int>{10, 25, 10, 80, 20, 80, 20, 60, 40, 99, 70, 99, 90, 60, 99, 60, 99, 20, 90, 20, 90, 40, 20, 40, 20, 25}));
    EXPECT_EQ(rc.OpsNamed("Ellipse")[0].Args, (std::vector<int>{35, 15, 85, 65}));
    e.SetXFlip(true);
    rc = Drawn(e);
    EXPECT_EQ(rc.OpsNamed("Polygon")[0].Args[0], 90);
    EXPECT_EQ(rc.OpsNamed("Ellipse")[0].Args, (std::vector<int>{15, 15, 65, 65}));
}

TEST(EBM, BadStatorListsAreReportedAndKeepTheOutline) {
    vk::SetDecimalSeparator('.');
    vktest::CatchBoxes boxes;
    PaintProbe<TEBM> e;
    e.SetStatorPoints({"25", "10; 10", "20; 20"});
    e.SetStatorPoints({";25", "10; 10", "20; 20"});
    std::vector<std::string> tooMany(101, "1; 1");
    e.SetStatorPoints(tooMany);
    ASSERT_EQ(boxes.seen.size(), 3u);
    EXPECT_EQ(boxes.seen[0].text, "Правильно указываете координаты точек.\n\r");
    EXPECT_EQ(boxes.seen[1].text, "Правильно указываете координаты точек.\n\r");
    EXPECT_EQ(boxes.seen[2].text, "Слишком большое количество точек!");
    EXPECT_EQ(boxes.seen[2].caption, "Ошибка");
    EXPECT_EQ(e.PointCount(), 13);

    // The bad list stays stored: every pen or brush change parses it again and reports it.
    struct Change {
        const char* name;
        std::function<void()> apply;
        bool parses;
    };
    vk::TPen pen;
    pen.SetColor(vk::clGreen);
    vk::TBrush brush;
    brush.SetColor(vk::clGreen);
    const Change changes[] = {
        {"stator brush", [&] { e.SetStatorBrush(&brush); }, true},
        {"stator pen", [&] { e.SetStatorPen(&pen); }, true},
        {"rotor pen", [&] { e.SetRotorPen(&pen); }, true},
        {"rotor brush", [&] { e.SetRotorBrush(&brush); }, true},
        {"the same brush again changes nothing", [&] { e.SetRotorBrush(&brush); }, false},
        {"mirrored", [&] { e.SetXFlip(true); }, true},
        {"rotor radius", [&] { e.SetRotorR(30); }, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        const size_t before = boxes.seen.size();
        c.apply();
        ASSERT_EQ(boxes.seen.size(), before + (c.parses ? 1 : 0));
        if (c.parses) {
            EXPECT_EQ(boxes.seen.back().text, "Слишком большое количество точек!");
        }
        EXPECT_EQ(e.PointCount(), 13);
    }
    e.SetStatorPoints({"0; 0", "100; 0"});
    EXPECT_EQ(e.PointCount(), 0);
    EXPECT_TRUE(Drawn(e).OpsNamed("Polygon").empty());
}

TEST(Fan, BladesAndLimits) {
    PaintProbe<TFan> f;
    f.SetBounds(0, 0, 100, 100);
    const auto polys = Drawn(f).OpsNamed("Polygon");
    ASSERT_EQ(polys.size(), 3u);
    EXPECT_EQ(polys[0].Args, (std::vector<int>{50, 45, 89, 45, 99, 50, 89, 55, 50, 55}));
    EXPECT_EQ(polys[0].Brush.Color(), 0);
    struct Case {
        const char* name;
        void (TFan::*set)(int);
        int (TFan::*get)() const;
        int value, stored;
    };
    const Case cases[] = {
        {"40 blades", &TFan::SetBladeCount, &TFan::BladeCount, 40, 32},
        {"negative blades", &TFan::SetBladeCount, &TFan::BladeCount, -3, 0},
        {"width 0", &TFan::SetBladeWidth, &TFan::BladeWidth, 0, 1},
        {"length 500", &TFan::SetBladeLength, &TFan::BladeLength, 500, 100},
        {"edge 95", &TFan::SetEdgeLength, &TFan::EdgeLength, 95, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (f.*c.set)(c.value);
        EXPECT_EQ((f.*c.get)(), c.stored);
    }
    EXPECT_TRUE(Drawn(f).OpsNamed("Polygon").empty());  // no blades after the negative count
}

// Turned machines: blade i stands at the turn plus i equal shares of a full circle, each blade
// at its own angle, as the drawing formulas put them.
TEST(Machines, TurnedBladesLandWhereTheTurnPutsThem) {
    using Points = std::vector<std::vector<int>>;
    const double deg = std::numbers::pi / 180;
    PaintProbe<TMixer> mixer;
    mixer.SetBounds(0, 0, 100, 100);
    PaintProbe<TEBM> motor;
    motor.SetBounds(0, 0, 100, 100);
    motor.SetBladeCount(6);
    motor.SetIntR(8);
    PaintProbe<TFan> fan;
    fan.SetBounds(0, 0, 100, 100);
    struct Case {
        const char* name;
        std::function<Points(int)> drawn, expected;
    };
    const Case cases[] = {
        {"mixer: 4 spoke tips, counter-clockwise about the hub (50, 70), radius 25",
         [&](int turn) {
             mixer.SetAlpha(turn);
             Points out;
             for (const auto& l : Drawn(mixer).OpsNamed("LineTo"))
                 if (l.From == vk::Point(50, 70)) out.push_back(l.Args);
             return out;
         },
         [&](int turn) {
             Points out;
             for (int i = 0; i < 4; ++i) {
                 const double a = (turn + i * 90) * deg;
                 out.push_back({int(50 + std::cos(a) * 25), int(70 - std::sin(a) * 25)});
             }
             return out;
         }},
        {"motor: 6 spokes from radius 8 to 25, clockwise on the screen about (60, 40)",
         [&](int turn) {
             motor.SetBladeAngle(turn);
             Points out;
             for (const auto& l : Drawn(motor).OpsNamed("LineTo"))
                 out.push_back({l.From.X, l.From.Y, l.Args[0], l.Args[1]});
             return out;
         },
         [&](int turn) {
             Points out;
             for (int i = 0; i < 6; ++i) {
                 const double a = turn * deg + i * 2 * std::numbers::pi / 6;
                 out.push_back({int(60 + std::cos(a) * 8), int(40 + std::sin(a) * 8), int(60 + std::cos(a) * 25),
                                int(40 + std::sin(a) * 25)});
             }
             return out;
         }},
        {"fan: 3 blade tips, counter-clockwise about (50, 50), length 49",
         [&](int turn) {
             fan.SetRotorAlpha(turn);
             Points out;
             for (const auto& p : Drawn(fan).OpsNamed("Polygon")) out.push_back({p.Args[4], p.Args[5]});
             return out;
         },
         [&](int turn) {
             Points out;
             for (int i = 0; i < 3; ++i) {
                 const double a = turn * deg + i * 2 * std::numbers::pi / 3;
                 out.push_back({int(50 + std::cos(a) * 49), int(50 - std::sin(a) * 49)});
             }
             return out;
         }},
    };
    for (const Case& c : cases)
        for (const int turn : {0, 30, 100}) {
            SCOPED_TRACE(testing::Message() << c.name << ", turned " << turn);
            const Points expected = c.expected(turn);
            ASSERT_EQ(std::set<std::vector<int>>(expected.begin(), expected.end()).size(), expected.size());
            EXPECT_EQ(c.drawn(turn), expected);
        }
}

TEST(Machines, OnScreen) {
    vktest::GreenHost host(440, 130);
    auto* wheel = new TBladeWheel(&host.parent);
    wheel->SetBounds(10, 10, 100, 50);
    auto* mixer = new TMixer(&host.parent);
    mixer->SetBounds(120, 10, 100, 100);
    auto* motor = new TEBM(&host.parent);
    motor->SetBounds(230, 10, 100, 100);
    motor->SetBladeCount(6);
    motor->SetIntR(8);
    auto* fan = new TFan(&host.parent);
    fan->SetBounds(340, 10, 90, 90);
    host.Show();
    const QImage img = host.Shot();
    vktest::SaveShot(img, "elements_machines.png");
    EXPECT_EQ(vktest::Rgb(img, 10 + 50, 10 + 12), 0xFFFFFFu);   // the wheel's white background between lines
    EXPECT_EQ(vktest::Rgb(img, 120 + 20, 10 + 40), 0x00FFFFu);  // the mixer's liquid
    EXPECT_EQ(vktest::Rgb(img, 120 + 20, 10 + 10), 0xFFFFFFu);  // above the surface
    EXPECT_EQ(vktest::Rgb(img, 230 + 15, 10 + 70), 0x0000FFu);  // the motor's blue stator
    EXPECT_EQ(vktest::Rgb(img, 340 + 20, 10 + 20), 0x00FFFFu);  // the fan's aqua circle
}
