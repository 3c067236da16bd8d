// The pull-out symbol, the slurry box and the bucket elevator: their figures from the worked
// cases, the elevator's buckets following Position round the belt, its mirror image, and the
// bounds that keep bad geometry or counts from breaking or hanging a paint.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>

#include "support/ElementTestSupport.h"
#include "support/TempDir.h"
#include "components/AniTrans.h"
#include "components/PullOut.h"
#include "components/ShlamBox.h"
#include "platform/ui/RecordingCanvas.h"

using vktest::PaintProbe;

namespace {

using vktest::DrawnLog;

// The elevator's hinge circles: the ellipses after the four of the pulleys and hubs.
std::vector<std::vector<int>> Hinges(PaintProbe<TAniTrans>& t) {
    vk::TRecordingCanvas rc(t.Width(), t.Height());
    t.PaintOn(rc);
    auto ellipses = rc.OpsNamed("Ellipse");
    std::vector<std::vector<int>> hinges;
    for (size_t i = 4; i < ellipses.size(); ++i) hinges.push_back(ellipses[i].Args);
    return hinges;
}

}  // namespace

TEST(PullOut, CircleOnATriangle) {
    PaintProbe<TPullOut> p;
    p.SetBounds(0, 0, 40, 60);
    EXPECT_EQ(DrawnLog(p), (std::vector<std::string>{"FillRect(0,0,40,60)", "Polygon(0,20,40,20,20,60)", "Ellipse(0,0,40,40)"}));
}

TEST(ShlamBox, CompartmentsAndSlurry) {
    PaintProbe<TShlamBox> s;
    s.SetBounds(0, 0, 108, 104);
    EXPECT_EQ(DrawnLog(s), (std::vector<std::string>{"FillRect(0,0,108,104)", "Polygon(30,80,104,80,104,100)", "FillRect(4,56,104,80)",
                                                 "Polyline(4,4,4,80,30,80,104,100,104,4)", "MoveTo(30,4)", "LineTo(30,80)"}));
    s.SetWPercent(0);  // slurry only in the sloping part
    EXPECT_EQ(DrawnLog(s)[2], "FillRect(4,80,104,80)");
    s.SetTransparent(true);  // no background of its own
    EXPECT_EQ(DrawnLog(s)[0], "Polygon(30,80,104,80,104,100)");
}

TEST(ShlamBox, AppearanceNeedsAFileAndReportsAFailedWrite) {
    vktest::TempDir dir;
    PaintProbe<TShlamBox> s;
    s.SetName("Box1");
    EXPECT_TRUE(s.ConfigName().empty());
    EXPECT_FALSE(s.SaveConfig());
    EXPECT_FALSE(s.LoadConfig(""));
    s.SetConfigName(dir.file("looks.ini"));
    s.SetColor(vk::clNavy);
    vk::TBrush slurry;
    slurry.SetColor(vk::clOlive);
    s.SetBrush(&slurry);
    ASSERT_TRUE(s.SaveConfig());
    PaintProbe<TShlamBox> t;
    t.SetConfigName(dir.file("looks.ini"));
    ASSERT_TRUE(t.LoadConfig("Box1"));
    EXPECT_EQ(t.Color(), vk::clNavy);
    EXPECT_EQ(t.Brush()->Color(), vk::clOlive);
    s.SetConfigName(dir.file("missing/looks.ini"));
    EXPECT_FALSE(s.SaveConfig());
}

TEST(AniTrans, ScaleBeltAndPulleys) {
    PaintProbe<TAniTrans> t;
    vk::TRecordingCanvas rc(100, 100);
    t.PaintOn(rc);
    EXPECT_NEAR(t.Scale(), 101.0 / 60, 1e-12);
    EXPECT_NEAR(t.BeltLength(), 103.52, 0.01);
    EXPECT_NEAR(t.Spacing(), 17.25, 0.01);
    const auto ellipses = rc.OpsNamed("Ellipse");
    ASSERT_GE(ellipses.size(), 4u);
    EXPECT_EQ(ellipses[0].Args, (std::vector<int>{17, 66, 34, 83}));  // lower pulley
    EXPECT_EQ(ellipses[1].Args, (std::vector<int>{50, 16, 67, 33}));  // upper: 50.5 rounds to the even 50
    EXPECT_EQ(Hinges(t).size(), 6u);
}

TEST(AniTrans, BucketsFollowPositionRoundTheBelt) {
    PaintProbe<TAniTrans> t;
    // The first bucket's hinge at a travel off the spacing (17.25), worked out from the belt's
    // geometry as constructed: pulleys at (15, 15) and (35, 45) of radius 5, 101/60 pixels per
    // unit on 100 x 100, the y axis up.
    {
        const double k = 101.0 / 60, pi = std::acos(-1.0);
        const double theta = std::atan2(30.0, 20.0), len = std::hypot(20.0, 30.0), belt = 2 * (len + pi * 5);
        const double ox = std::fabs(std::cos(theta + pi / 2) * 5), oy = std::fabs(std::sin(theta + pi / 2) * 5);
        struct Case {
            const char* name;
            double position;
        };
        const Case cases[] = {{"on the rising straight", 20}, {"round the upper pulley", 40}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const double b = c.position * 0.01 * belt;
            double x, y;
            if (b <= len) {
                x = 15 - ox + b * 20 / len;
                y = 15 + oy + b * 30 / len;
            } else {
                ASSERT_LE(b, len + pi * 5);
                const double a = theta + pi / 2 - (b - len) / 5;
                x = 35 + 5 * std::cos(a);
                y = 45 + 5 * std::sin(a);
            }
            const int px = int(std::nearbyint(x * k)), py = int(std::nearbyint(100 - y * k));
            t.SetPosition(c.position);
            const auto hinges = Hinges(t);
            ASSERT_EQ(hinges.size(), 6u);
            EXPECT_EQ(hinges[0], (std::vector<int>{px - 3, py - 3, px + 3, py + 3}));
        }
        t.SetPosition(0);
    }
    auto start = Hinges(t);
    t.SetPosition(100);  // a whole turn
    EXPECT_EQ(Hinges(t), start);
    t.SetPosition(50);  // half a turn: three of six spacings, the same places in another order
    auto half = Hinges(t);
    std::sort(start.begin(), start.end());
    std::sort(half.begin(), half.end());
    EXPECT_EQ(half, start);
    // A tenth of the belt back: only the first bucket (travel -10.35) is before the belt's
    // start and left out; the other five stand where a start one spacing (a sixth of the belt)
    // further on puts its first five.
    t.SetPosition(-10 + 100.0 / 6);
    auto shifted = Hinges(t);
    ASSERT_EQ(shifted.size(), 6u);
    shifted.pop_back();
    t.SetPosition(-10);
    EXPECT_EQ(Hinges(t), shifted);
    t.SetPosition(std::nan(""));
    EXPECT_TRUE(Hinges(t).empty());
}

TEST(AniTrans, CoalOnlyWithoutScoopsShowsHeapsOnTheRisingSide) {
    PaintProbe<TAniTrans> t;
    t.SetShowCoal(true);
    vk::TRecordingCanvas rc(100, 100);
    t.PaintOn(rc);
    EXPECT_EQ(rc.OpsNamed("Ellipse").size(), 4u);  // no hinge circles
    const auto heaps = rc.OpsNamed("Polygon");
    ASSERT_FALSE(heaps.empty());
    EXPECT_LT(heaps.size(), 6u);
    for (const auto& h : heaps) {
        EXPECT_EQ(h.Args.size(), 10u);
        EXPECT_EQ(h.Brush.Color(), 0x808000);
        EXPECT_EQ(h.Pen.Color(), vk::clBlack);
    }
    // A coal picture fills the heaps instead of the colour.
    EXPECT_EQ(t.CoalBitmap(), nullptr);
    QImage coal(4, 4, QImage::Format_RGB32);
    coal.fill(Qt::darkGray);
    t.SetCoalBitmap(&coal);
    ASSERT_NE(t.CoalBitmap(), nullptr);
    EXPECT_NE(t.CoalBitmap(), &coal) << "a copy of its own";
    EXPECT_EQ(*t.CoalBitmap(), coal);
    vk::TRecordingCanvas rc2(100, 100);
    t.PaintOn(rc2);
    const auto filled = rc2.OpsNamed("Polygon");
    ASSERT_FALSE(filled.empty());
    ASSERT_TRUE(filled.front().Brush.Pattern() != nullptr);
    EXPECT_EQ(*filled.front().Brush.Pattern(), coal);
    t.SetCoalBitmap(nullptr);
    EXPECT_EQ(t.CoalBitmap(), nullptr);
}

TEST(AniTrans, MirroredAboutTheCentreLine) {
    PaintProbe<TAniTrans> t;
    t.SetShowScoops(true);
    const auto plain = Hinges(t);
    t.SetXFlip(true);
    const auto mirrored = Hinges(t);
    ASSERT_EQ(plain.size(), mirrored.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mirrored[i][1], plain[i][1]);
        EXPECT_EQ(mirrored[i][0] + mirrored[i][2], 200 - plain[i][0] - plain[i][2]);
    }
}

TEST(AniTrans, BadGeometryAndCountsStayBounded) {
    PaintProbe<TAniTrans> t;
    t.SetBladeCount(2000000000);
    t.SetScoopCount(2000000000);
    vk::TRecordingCanvas rc(100, 100);
    t.PaintOn(rc);
    EXPECT_EQ(static_cast<int>(rc.OpsNamed("LineTo").size()), 2 * TAniTrans::MaxBlades + 2);
    EXPECT_EQ(static_cast<int>(rc.OpsNamed("Ellipse").size()), 4 + TAniTrans::MaxScoops);

    PaintProbe<TAniTrans> same;
    same.SetX2(15);
    same.SetY2(15);  // both pulleys on one centre: no belt direction
    EXPECT_TRUE(Hinges(same).empty());

    PaintProbe<TAniTrans> tiny;
    tiny.SetBounds(0, 0, 8, 8);  // too small to scale: everything at the bottom-left corner
    vk::TRecordingCanvas rc3(8, 8);
    tiny.PaintOn(rc3);
    EXPECT_EQ(tiny.Scale(), 0);
    EXPECT_EQ(rc3.OpsNamed("Ellipse").front().Args, (std::vector<int>{0, 8, 0, 8}));
}

TEST(PlantElements2, OnScreen) {
    vktest::GreenHost host(320, 140);
    auto* pull = new TPullOut(&host.parent);
    pull->SetBounds(10, 10, 40, 60);
    auto* box = new TShlamBox(&host.parent);
    box->SetBounds(60, 10, 108, 104);
    auto* lift = new TAniTrans(&host.parent);
    lift->SetBounds(180, 10, 100, 100);
    lift->SetShowScoops(true);
    lift->SetShowCoal(true);
    lift->SetBladeCount(4);
    host.Show();
    const QImage img = host.Shot();
    vktest::SaveShot(img, "elements_plants2.png");
    EXPECT_EQ(vktest::Rgb(img, 10 + 20, 10 + 20), 0xFFFFFFu);       // the white circle
    EXPECT_EQ(vktest::Rgb(img, 60 + 50, 10 + 70), 0xFFFFFFu);       // the slurry
    EXPECT_EQ(vktest::Rgb(img, 180 + 5, 10 + 5), 0x000000u);        // the elevator's black background
    EXPECT_EQ(vktest::Rgb(img, 180 + 25, 10 + 75), 0xFFFBF0u);      // the lower hub, cream
}
