// The cone vessel: the vessel and its liquid in both branches (liquid above the cone's top, or
// within the cone, widening in proportion to its level), the half cone, the surface held at the
// cone's upper corners, levels held to 0..100, and what it looks like on screen.
#include <gtest/gtest.h>

#include "support/ElementTestSupport.h"
#include "components/ConusBox.h"
#include "platform/ui/RecordingCanvas.h"

using vktest::PaintProbe;

namespace {

struct Box {
    int conusH = 60, downW = 45, waterH = 90;
    bool half = false, flip = false;
};

// Paints a probe of the given size and pen width onto a recording canvas of the same size and
// returns its operations, brushes included, so a test can check colours as well as geometry.
std::vector<vk::TCanvasOp> DrawOps(const Box& b, int w = 148, int h = 75, int pen = 2) {
    PaintProbe<TConusBox> c;
    c.SetBounds(0, 0, w, h);
    vk::TPen p;
    p.SetWidth(pen);
    c.SetPen(&p);
    c.SetConusH(b.conusH);
    c.SetDownW(b.downW);
    c.SetWaterH(b.waterH);
    c.SetHalfConus(b.half);
    c.SetXFlip(b.flip);
    vk::TRecordingCanvas rc(w, h);
    c.PaintOn(rc);
    return rc.Ops();
}

// Turns each recorded operation into its text, such as "Polygon(2,30,40,73,107,73,146,30)", so one
// whole paint compares as one list of strings.
std::vector<std::string> Draw(const Box& b, int w = 148, int h = 75, int pen = 2) {
    std::vector<std::string> log;
    for (const vk::TCanvasOp& op : DrawOps(b, w, h, pen)) log.push_back(op.ToString());
    return log;
}

}  // namespace

// Each case lists a whole paint in order: background, cylinder (split in two when the level is
// above the cone's top), cone polygon, a strip over the joint at y = 30, then a liquid polygon
// only when the level lies within the cone, and last a fill over the top edge. At level 30 the
// surface stands at y = 52, between the cone's top at 30 and the outlet at 73, and at level 60 the
// liquid polygon is the cone itself.
TEST(ConusBox, VesselAndLiquid) {
    struct Case {
        const char* name;
        Box box;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"liquid above the cone: empty top, full cylinder part and cone",
         {60, 45, 90},
         {"FillRect(0,0,148,75)", "Rectangle(2,2,148,7)", "Rectangle(2,7,148,30)", "Polygon(2,30,40,73,107,73,146,30)",
          "FillRect(4,28,144,32)", "FillRect(0,0,148,4)"}},
        {"liquid within the cone: half way up, the surface half way from the outlet to the full width",
         {60, 45, 30},
         {"FillRect(0,0,148,75)", "Rectangle(2,0,148,30)", "Polygon(2,30,40,73,107,73,146,30)", "FillRect(4,28,144,32)",
          "Polygon(20,52,40,73,107,73,127,52)", "FillRect(0,0,148,4)"}},
        {"liquid low in the cone",
         {60, 45, 15},
         {"FillRect(0,0,148,75)", "Rectangle(2,0,148,30)", "Polygon(2,30,40,73,107,73,146,30)", "FillRect(4,28,144,32)",
          "Polygon(30,63,40,73,107,73,117,63)", "FillRect(0,0,148,4)"}},
        {"liquid at the cone's top stays inside the cone's corners",
         {60, 45, 60},
         {"FillRect(0,0,148,75)", "Rectangle(2,0,148,30)", "Polygon(2,30,40,73,107,73,146,30)", "FillRect(4,28,144,32)",
          "Polygon(2,30,40,73,107,73,146,30)", "FillRect(0,0,148,4)"}},
        {"no cone and no liquid",
         {0, 45, 0},
         {"FillRect(0,0,148,75)", "Rectangle(2,0,148,75)", "Polygon(2,75,40,73,107,73,146,75)", "FillRect(4,73,144,77)",
          "FillRect(0,0,148,4)"}},
        {"half cone: outlet and vertical wall at the right",
         {60, 45, 90, true, false},
         {"FillRect(0,0,148,75)", "Rectangle(2,2,148,7)", "Rectangle(2,7,148,30)", "Polygon(2,30,81,73,146,73,146,30)",
          "FillRect(4,28,144,32)", "FillRect(0,0,148,4)"}},
        {"half cone flipped: at the left, liquid on the slanted wall",
         {60, 45, 30, true, true},
         {"FillRect(0,0,148,75)", "Rectangle(2,0,148,30)", "Polygon(2,30,2,73,66,73,146,30)", "FillRect(4,28,144,32)",
          "Polygon(2,52,2,73,66,73,107,52)", "FillRect(0,0,148,4)"}},
        {"half cone: liquid on the slanted wall at the left",
         {60, 45, 30, true, false},
         {"FillRect(0,0,148,75)", "Rectangle(2,0,148,30)", "Polygon(2,30,81,73,146,73,146,30)", "FillRect(4,28,144,32)",
          "Polygon(40,52,81,73,146,73,146,52)", "FillRect(0,0,148,4)"}},
        {"half cone flipped, liquid at the cone's top stays inside the cone's corners",
         {60, 45, 60, true, true},
         {"FillRect(0,0,148,75)", "Rectangle(2,0,148,30)", "Polygon(2,30,2,73,66,73,146,30)", "FillRect(4,28,144,32)",
          "Polygon(2,30,2,73,66,73,146,30)", "FillRect(0,0,148,4)"}},
    };
    // All cases share one assertion, so the trace names the case that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Draw(c.box), c.log);
    }
}

// Only the outlines are compared here, so the clamping shows in the body brush and not in any
// liquid polygon.
TEST(ConusBox, LevelsOutsideTheRangeAreAFullOrAnEmptyVessel) {
    // The same outline either way: only the liquid's brush tells a full vessel from an empty one.
    struct Case {
        const char* name;
        int level;
        vk::TColor body;  // the brush of the cylinder and the cone
    } cases[] = {
        {"a level above 100 is a full vessel", 150, vk::clAqua},
        {"a level of 100 is a full vessel", 100, vk::clAqua},
        {"a negative level is an empty vessel", -20, vk::clBlack},
        {"a level of 0 is an empty vessel", 0, vk::clBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<vk::TCanvasOp> ops = DrawOps({60, 45, c.level});
        std::vector<std::string> figures;
        for (const vk::TCanvasOp& op : ops) {
            // Fills (the background, the joint strip and the top edge) are skipped, since only the
            // outlines carry the body brush.
            if (op.Name != "Rectangle" && op.Name != "Polygon") continue;
            figures.push_back(op.ToString());
            EXPECT_EQ(op.Brush.Color(), c.body) << op.ToString();
        }
        // Even levels 150 and 100 give one cylinder rectangle from y = 0, not the two rectangles
        // of the level-90 case, and no level here adds a liquid polygon.
        EXPECT_EQ(figures, (std::vector<std::string>{"Rectangle(2,0,148,30)", "Polygon(2,30,40,73,107,73,146,30)"}));
    }
}

// Default shape with level 30 within the cone gives six operations; op 3, the joint strip, is left
// unchecked.
TEST(ConusBox, ColoursOfEachPart) {
    PaintProbe<TConusBox> c;
    c.SetBounds(0, 0, 148, 75);
    c.SetWaterH(30);
    c.SetColor(vk::clGray);
    c.SetBackColor(vk::clNavy);
    c.SetWaterColor(vk::clAqua);
    vk::TRecordingCanvas rc(148, 75);
    c.PaintOn(rc);
    const auto& ops = rc.Ops();
    // The count guards the indices read below.
    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops[0].Brush.Color(), vk::clNavy);  // background
    EXPECT_EQ(ops[1].Brush.Color(), vk::clGray);  // empty cylinder
    EXPECT_EQ(ops[2].Brush.Color(), vk::clGray);  // empty cone
    EXPECT_EQ(ops[4].Brush.Color(), vk::clAqua);  // liquid
    EXPECT_EQ(ops[5].Brush.Color(), vk::clNavy);  // the top edge hidden
}

// A real widget on a green parent, so pixels are read at offsets from the element's corner at (20,
// 20).
TEST(ConusBox, OnScreen) {
    vktest::GreenHost host(200, 120);
    // The widget is owned by host.parent through Qt's parent link, so the test never deletes it.
    auto* c = new TConusBox(&host.parent);
    c->SetBounds(20, 20, 148, 75);
    c->SetWaterH(30);
    c->SetBackColor(vk::clWhite);
    host.Show();
    const QImage img = host.Shot();
    vktest::SaveShot(img, "elements_conusbox.png");
    // x = 94 is the vessel's middle column (74 of 148); y = 85 lies low in the cone, below the
    // surface for level 30.
    EXPECT_EQ(vktest::Rgb(img, 20 + 74, 20 + 65), 0x00FFFFu);  // aqua liquid low in the cone
    EXPECT_EQ(vktest::Rgb(img, 20 + 74, 20 + 8), 0x000000u);   // the empty cylinder, black
    EXPECT_EQ(vktest::Rgb(img, 20 + 5, 20 + 70), 0xFFFFFFu);   // background beside the cone
    EXPECT_EQ(vktest::Rgb(img, 10, 10), 0x00FF00u);            // the parent outside
    // Raising the level past the cone's top fills the cylinder too; processEvents lets the queued
    // repaint run before the next shot.
    c->SetWaterH(90);
    QApplication::processEvents();
    EXPECT_EQ(vktest::Rgb(host.Shot(), 20 + 74, 20 + 8), 0x00FFFFu);
}
