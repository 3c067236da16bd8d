// The separation bath: balls moved one step at a time (the walls, the grid, the top, the hand-
// over to the next bath, collisions within a layer), balls taken as given without one of them
// spoiling its neighbours, and the bath's drawing with its grid bounded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "support/ElementTestSupport.h"
#include "components/Separator.h"
#include "platform/ui/RecordingCanvas.h"

using vktest::PaintProbe;

namespace {

// A separator whose flow and own motion leave the velocities as they are, so one step is plain
// arithmetic: inertia 1 takes the target at once, so targets are set to the ball's own values.
std::unique_ptr<PaintProbe<TSeparator>> StillWater() {
    auto s = std::make_unique<PaintProbe<TSeparator>>();
    s->SetBounds(0, 0, 100, 100);
    s->SetWaterK(0);  // AverageVal with c <= 0 gives the target: the water's velocity
    s->SetOwnK(1);    // own velocity: c = 1 gives the target too
    return s;
}

TRockBall Ball(double x, double y, int kind, double vx, double vy, double r = 2) {
    TRockBall b;
    b.X = x, b.Y = y, b.Kind = kind, b.Radius = r;
    b.Vx = b.OwnVx = vx;
    b.Vy = b.OwnVy = vy;
    return b;
}

}  // namespace

TEST(Separator, AverageMovesOneCthOfTheWay) {
    EXPECT_EQ(TSeparator::AverageVal(5, 9, 1), 9);
    EXPECT_EQ(TSeparator::AverageVal(2, 8, 3), 4);
    EXPECT_EQ(TSeparator::AverageVal(2, 8, 0), 8);
}

TEST(Separator, OneStepAtTheEdges) {
    struct Case {
        const char* name;
        TRockBall ball;
        bool kept;
        double x, y, vx, vy;
    };
    const Case cases[] = {
        {"a bubble whose top passes the surface is gone", Ball(50, 3, 2, 0, -2), false, 0, 0, 0, 0},
        {"a coal ball there is held under the top", Ball(50, 3, 0, 0, -2), true, 50, 2, 0, 0},
        {"coal falling onto the grid bounces with half its speed", Ball(30, 17, 0, 0, 4), true, 30, 18, 0, -2},
        {"rock bounces with 1/1.3 of it", Ball(30, 17, 1, 0, 4), true, 30, 18, 0, -4 / 1.3},
        {"against the back wall's face", Ball(95, 50, 0, 4, 0), true, 95, 50, -4, 0},
        {"the left wall turns it back at 2/3", Ball(1, 10, 0, -3, 0), true, 2, 10, 2, 0},
        {"through the bottom it is gone", Ball(90, 99, 0, 0, 3), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = StillWater();
        // The water flows at the ball's own velocity, so only the walls change it.
        s->SetWaterVx(c.ball.Vx);
        s->SetWaterVy(c.ball.Vy);
        ASSERT_TRUE(s->AddBall(&c.ball));
        EXPECT_TRUE(s->NextStep());
        ASSERT_EQ(s->BallCount(), c.kept ? 1 : 0);
        if (!c.kept) continue;
        const TRockBall& b = s->Balls()[0];
        EXPECT_NEAR(b.X, c.x, 1e-9);
        EXPECT_NEAR(b.Y, c.y, 1e-9);
        EXPECT_NEAR(b.Vx, c.vx, 1e-9);
        EXPECT_NEAR(b.Vy, c.vy, 1e-9);
    }
}

TEST(Separator, BallsLeavingOnTheRightGoToTheNextBath) {
    auto a = StillWater();
    auto b = StillWater();
    a->SetNextSeparator(b.get());
    a->SetWaterVx(4);
    a->SetBackWallWidth(0);
    a->SetBackWallTop(100);
    TRockBall ball = Ball(98, 5, 1, 4, 0);
    ball.Layer = 7;
    a->AddBall(&ball);
    a->NextStep();
    EXPECT_EQ(a->BallCount(), 0);
    ASSERT_EQ(b->BallCount(), 1);
    EXPECT_NEAR(b->Balls()[0].X, 2, 1e-9);
    EXPECT_EQ(b->Balls()[0].Layer, 7);
    EXPECT_EQ(b->Balls()[0].Kind, 1);

    // Without a next bath (or once it is gone) the ball is simply removed.
    b.reset();
    EXPECT_EQ(a->NextSeparator(), nullptr);
    a->AddBall(&ball);
    a->NextStep();
    EXPECT_EQ(a->BallCount(), 0);

    // Handed back to itself: moved from the next step on, never twice in one.
    a->SetNextSeparator(a.get());
    a->AddBall(&ball);
    a->NextStep();
    ASSERT_EQ(a->BallCount(), 1);
    EXPECT_NEAR(a->Balls()[0].X, 2, 1e-9);
}

TEST(Separator, CollisionsOnlyWithinALayer) {
    for (const double layer : {0.0, 1.0}) {
        SCOPED_TRACE(layer);
        auto s = StillWater();
        TRockBall p = Ball(50, 50, 0, 0, 0, 3);
        TRockBall q = Ball(52, 50, 0, 0, 0, 3);
        q.Layer = layer;
        s->AddBall(&p);
        s->AddBall(&q);
        s->CollisionControl(0);
        const bool pushed = s->Balls()[0].X != 50;
        EXPECT_EQ(pushed, layer == 0.0);
    }
}

TEST(Separator, AddBallRefusesOnlyAMissingBall) {
    PaintProbe<TSeparator> s;
    EXPECT_FALSE(s.AddBall(nullptr));
    EXPECT_EQ(s.BallCount(), 0);
    struct Case {
        const char* name;
        TRockBall ball;
    };
    TRockBall odd = Ball(10, 10, 7, 0, 0);
    odd.Reserved = -3;
    const Case cases[] = {
        {"an ordinary ball", Ball(10, 10, 0, 1, 2)},
        {"a ball without size", Ball(10, 10, 0, 0, 0, 0)},
        {"a ball of negative radius", Ball(10, 10, 1, 0, 0, -2)},
        {"a ball whose place is no number", Ball(std::nan(""), 10, 0, 0, 0)},
        {"a ball of infinite speed", Ball(10, 10, 2, HUGE_VAL, 0)},
        {"a ball of an unknown kind", odd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = s.BallCount();
        ASSERT_TRUE(s.AddBall(&c.ball));
        ASSERT_EQ(s.BallCount(), before + 1);
        const TRockBall& kept = s.Balls().back();  // a copy of the whole record
        EXPECT_EQ(std::memcmp(&kept, &c.ball, sizeof(TRockBall)), 0);
    }
    // No count of its own limits the balls.
    const TRockBall ok = Ball(10, 10, 0, 0, 0);
    const int before = s.BallCount();
    for (int i = 0; i < 1500; ++i) ASSERT_TRUE(s.AddBall(&ok));
    EXPECT_EQ(s.BallCount(), before + 1500);
    EXPECT_FALSE(s.DeleteBall(-1));
    EXPECT_FALSE(s.DeleteBall(s.BallCount()));
    EXPECT_TRUE(s.DeleteBall(0));
    s.SetBallCount(3);  // ignored
    EXPECT_EQ(s.BallCount(), before + 1499);
}

TEST(Separator, ABallWithoutSizeOrPlaceSpoilsNoNeighbour) {
    // An ordinary ball overlaps the odd one in the same layer; the odd one must not hand it a
    // division by zero or a non-number, in a collision or in the steps after it.
    struct Case {
        const char* name;
        TRockBall odd;
    };
    TRockBall noPlace = Ball(50, 50, 0, 0, 0, 3);
    noPlace.Y = std::nan("");
    const Case cases[] = {
        {"radius 0", Ball(50, 50, 0, 0, 0, 0)},
        {"infinite radius", Ball(50, 50, 0, 0, 0, HUGE_VAL)},
        {"radius that is no number", Ball(50, 50, 0, 0, 0, std::nan(""))},
        {"place that is no number", noPlace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = StillWater();
        const TRockBall ordinary = Ball(50.5, 50, 0, 0, 0, 3);
        s->AddBall(&c.odd);
        s->AddBall(&ordinary);
        s->CollisionControl(0);
        s->CollisionControl(1);
        for (int step = 0; step < 3; ++step) s->NextStep();
        ASSERT_GE(s->BallCount(), 1);
        const TRockBall& b = s->Balls().back();
        for (const double v : {b.X, b.Y, b.Vx, b.Vy}) EXPECT_TRUE(std::isfinite(v)) << v;
        EXPECT_NEAR(b.X, 50.5, 1e-9) << "nothing pushed it";
    }
    // Two ordinary balls there still push each other apart.
    auto s = StillWater();
    const TRockBall a = Ball(50, 50, 0, 0, 0, 3), b = Ball(50.5, 50, 0, 0, 0, 3);
    s->AddBall(&a);
    s->AddBall(&b);
    s->CollisionControl(0);
    EXPECT_LT(s->Balls()[0].X, 50);
    EXPECT_GT(s->Balls()[1].X, 50.5);
}

TEST(Separator, TheGridDrawsItsBarsUpToItsCap) {
    struct Case {
        const char* name;
        int gridCount, bathWidth;
        int bars;
    };
    const Case cases[] = {
        {"ten bars", 10, 80, 10},
        {"2e9 bars on a bath of 80 pixels: cells of no width, no bar", 2000000000, 80, 0},
        {"a million bars on a bath as wide as pixels go: the first of them", 1000000, 2000000000, TSeparator::MaxGridBars},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintProbe<TSeparator> s;
        s.SetBounds(0, 0, 100, 100);
        s.SetGridCount(c.gridCount);
        s.SetBathWidth(c.bathWidth);
        vk::TRecordingCanvas rc(100, 100);
        s.PaintOn(rc);
        int bars = 0;
        for (const vk::TCanvasOp& op : rc.OpsNamed("LineTo"))
            if (op.From.Y == 20 && op.Args[1] == 20) ++bars;  // the grid stands at GridHeight 20%
        EXPECT_EQ(bars, c.bars);
        EXPECT_EQ(rc.OpsNamed("Rectangle").size(), 1u) << "the paint went on to the back wall";
    }
}

TEST(Separator, BathWaterGridAndBackWall) {
    PaintProbe<TSeparator> s;
    s.SetBounds(0, 0, 100, 100);
    vk::TRecordingCanvas rc(100, 100);
    s.PaintOn(rc);
    const auto polys = rc.OpsNamed("Polygon");
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(polys[0].Args, (std::vector<int>{0, 0, 0, 75, 8, 75, 72, 75, 80, 75, 80, 20, 80, 100, 100, 100, 100, 0}));
    EXPECT_EQ(polys[0].Brush.Color(), vk::clSilver);
    EXPECT_EQ(polys[1].Args[1], 1);  // the water's surface
    EXPECT_EQ(polys[1].Brush.Color(), vk::clBlue);
    const auto lines = rc.OpsNamed("LineTo");
    ASSERT_EQ(lines.size(), 11u);  // the top line and ten grid bars
    EXPECT_EQ(lines[1].From, vk::Point(1, 20));
    EXPECT_EQ(lines[1].Args, (std::vector<int>{4, 20}));
    const auto wall = rc.OpsNamed("Rectangle");
    ASSERT_EQ(wall.size(), 1u);
    EXPECT_EQ(wall[0].Brush.Color(), vk::clYellow);
    EXPECT_EQ(wall[0].Args[1], 10);
}

TEST(Separator, BathPercentagesAreTakenAsTheyAre) {
    // Nothing divides by them: 0 and negative percentages draw a flat or folded bath.
    PaintProbe<TSeparator> s;
    s.SetBounds(0, 0, 100, 100);
    s.SetBathWidth(0);
    s.SetBathHeight(-5);
    EXPECT_EQ(s.BathWidth(), 0);
    EXPECT_EQ(s.BathHeight(), -5);
    vk::TRecordingCanvas rc(100, 100);
    s.PaintOn(rc);
    const auto polys = rc.OpsNamed("Polygon");
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(polys[0].Args, (std::vector<int>{0, 0, 0, -5, 0, -5, 0, -5, 0, -5, 0, 20, 0, 100, 100, 100, 100, 0}));
}

// Transparent: no background of its own, and the setter only stores it, so the control shows
// what it showed until its next redraw (a step here).
TEST(Separator, TransparentDrawsNoBackgroundFromItsNextRedrawOn) {
    PaintProbe<TSeparator> probe;
    probe.SetBounds(0, 0, 100, 100);
    const auto opaque = vktest::DrawnLog(probe);
    ASSERT_EQ(opaque.front(), "FillRect(0,0,100,100)");
    probe.SetTransparent(true);
    EXPECT_TRUE(probe.Transparent());
    EXPECT_EQ(vktest::DrawnLog(probe), std::vector<std::string>(opaque.begin() + 1, opaque.end()));

    // Below the bath (left of its width, under its bottom at 75%) nothing but the background
    // is drawn: the panel's black, or the parent's green through a transparent separator.
    vktest::GreenHost host(220, 140);
    auto* s = new TSeparator(&host.parent);
    s->SetBounds(10, 10, 200, 120);
    host.Show();
    const auto underTheBath = [&] { return vktest::Rgb(host.Shot(), 10 + 40, 10 + 110); };
    const auto water = [&] { return vktest::Rgb(host.Shot(), 10 + 100, 10 + 60); };
    ASSERT_EQ(underTheBath(), 0x000000u);
    ASSERT_FALSE(s->RedrawMark());
    struct Step {
        const char* name;
        std::function<void()> apply;
        bool marks;  // sets the redraw mark
        QRgb under;
    };
    const Step steps[] = {
        {"switched on: stored only", [&] { s->SetTransparent(true); }, false, 0x000000u},
        {"covered and uncovered: the same picture", [&] { s->repaint(); }, false, 0x000000u},
        {"the next step draws without background", [&] { s->NextStep(); }, true, 0x00FF00u},
        {"switched off: stored only", [&] { s->SetTransparent(false); }, false, 0x00FF00u},
        {"the next step fills the background again", [&] { s->NextStep(); }, true, 0x000000u},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply();
        EXPECT_EQ(s->RedrawMark(), step.marks);
        QApplication::processEvents();
        EXPECT_EQ(underTheBath(), step.under);
        EXPECT_EQ(water(), 0x0000FFu);
    }
    s->SetTransparent(true);
    TRockBall rock = Ball(30, 40, 1, 0, 0, 5);
    s->AddBall(&rock);
    s->UpdateChanges();
    QApplication::processEvents();
    vktest::SaveShot(host.Shot(), "elements_separator_transparent.png");
}

TEST(Separator, OnScreen) {
    vktest::GreenHost host(220, 140);
    auto* s = new TSeparator(&host.parent);
    s->SetBounds(10, 10, 200, 120);
    s->SetWaterLevel(30);
    for (int k = 0; k < 3; ++k) {
        TRockBall b = Ball(20 + 20 * k, 50, k, 0, 0, 5);
        s->AddBall(&b);
    }
    host.Show();
    const QImage img = host.Shot();
    vktest::SaveShot(img, "elements_separator.png");
    EXPECT_EQ(vktest::Rgb(img, 10 + 100, 10 + 80), 0x0000FFu);  // water
    EXPECT_EQ(vktest::Rgb(img, 10 + 198, 10 + 100), 0xFFFF00u);  // the yellow back wall
    EXPECT_EQ(vktest::Rgb(img, 10 + 80, 10 + 60), 0xC0C0C0u);    // the rock ball
}
