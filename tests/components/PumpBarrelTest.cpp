// The pump and the barrel: the pump's figure and its mirror image, the barrel's bands, walls
// and level range, their appearance sections (also read from another element's section, as the
// editor dialogs do), and what they look like on screen.
#include <gtest/gtest.h>

#include "support/ElementTestSupport.h"
#include "support/TempDir.h"
#include "components/Barrel.h"
#include "components/Pump.h"
#include "platform/ui/RecordingCanvas.h"

using vktest::PaintProbe;

// The mirrored case checks that every x coordinate is reflected across the 60-pixel width (x
// becomes 60 - x, so Rectangle(40,0,60,40) becomes (20,0,0,40)), while the y values stay the same;
// the outline's far ends are the exception and land at 59, not 60.
TEST(Pump, FigureAndItsMirrorImage) {
    struct Case {
        const char* name;
        bool flip;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"discharge pipe at the right",
         false,
         {"Rectangle(40,0,60,40)", "Ellipse(20,20,60,60)", "Arc(20,30,40,50,30,50,30,30)", "FillRect(0,30,30,50)", "MoveTo(30,50)",
          "LineTo(0,50)", "LineTo(0,30)", "LineTo(30,30)"}},
        {"mirrored",
         true,
         {"Rectangle(20,0,0,40)", "Ellipse(40,20,0,60)", "Arc(40,30,20,50,30,30,30,50)", "FillRect(60,30,30,50)", "MoveTo(30,50)",
          "LineTo(59,50)", "LineTo(59,30)", "LineTo(30,30)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintProbe<TPump> p;
        p.SetBounds(0, 0, 60, 60);
        p.SetVertFlip(c.flip);
        vk::TRecordingCanvas rc(60, 60);
        p.PaintOn(rc);
        EXPECT_EQ(rc.Log(), c.log);
        // Op 1 is the body's Ellipse, and it is drawn with the default yellow brush and red pen
        // whether or not the figure is mirrored.
        EXPECT_EQ(rc.Ops()[1].Brush.Color(), vk::clYellow);
        EXPECT_EQ(rc.Ops()[1].Pen.Color(), vk::clRed);
    }
}

TEST(Pump, OnScreen) {
    vktest::GreenHost host(100, 100);
    auto* p = new TPump(&host.parent);
    p->SetBounds(10, 10, 50, 50);
    host.Show();
    const QImage img = host.Shot();
    vktest::SaveShot(img, "elements_pump.png");
    // Each probe point is written as the control's offset 10 plus a point inside the 50-pixel
    // figure.
    EXPECT_EQ(vktest::Rgb(img, 10 + 35, 10 + 40), 0xFFFF00u);  // the yellow body
    EXPECT_EQ(vktest::Rgb(img, 10 + 42, 10 + 10), 0xFFFF00u);  // the discharge pipe
    EXPECT_EQ(vktest::Rgb(img, 10 + 10, 10 + 35), 0xFFFF00u);  // the suction pipe
    // The top-left corner lies outside every shape, so the parent's green shows through there.
    EXPECT_EQ(vktest::Rgb(img, 10 + 5, 10 + 5), 0x00FF00u);    // the parent at the top left
    EXPECT_EQ(vktest::Rgb(img, 10 + 33, 10 + 5), 0xFF0000u);   // the pipe's red outline
}

// The preview is saved under its own name, TestPump, and a pump with a different name loads that
// section by name, the way the editor dialogs take another element's looks.
TEST(Pump, AppearanceFromTheEditorsPreview) {
    vktest::TempDir dir;
    const std::string file = dir.file("FormMnemo.INI");
    PaintProbe<TPump> preview;
    preview.SetName("TestPump");
    preview.SetConfigName(file);
    vk::TPen pen;
    pen.SetColor(vk::clNavy);
    pen.SetWidth(2);
    preview.SetPen(&pen);
    vk::TBrush brush;
    brush.SetColor(vk::clLime);
    preview.SetBrush(&brush);
    preview.SetVertFlip(true);
    ASSERT_TRUE(preview.SaveConfig());

    PaintProbe<TPump> pump;
    pump.SetName("Pump1");
    pump.SetConfigName(file);
    ASSERT_TRUE(pump.LoadConfig("TestPump"));
    EXPECT_EQ(pump.Pen()->Color(), vk::clNavy);
    EXPECT_EQ(pump.Pen()->Width(), 2);
    EXPECT_EQ(pump.Brush()->Color(), vk::clLime);
    // The preview's flip was true but is not written, so the loaded pump keeps its default.
    EXPECT_FALSE(pump.VertFlip());  // not stored
    ASSERT_TRUE(pump.LoadConfig(""));  // no section of its own: unchanged
    EXPECT_EQ(pump.Brush()->Color(), vk::clLime);

    // SaveConfig reports false when the file's directory does not exist; it does not create the
    // directory.
    pump.SetConfigName(dir.file("missing/x.ini"));
    EXPECT_FALSE(pump.SaveConfig());
}

namespace {

// The barrel's range from min to max, and the water level to paint against it.
struct Level {
    double min, max, level;
};

// The band fills (after the background) and whether the walls were drawn.
std::vector<vk::TCanvasOp> Bands(const Level& l, bool* walls = nullptr, TColor down = 0x800000, TColor up = 0xFF0000) {
    PaintProbe<TBarrel> b;
    b.SetBounds(0, 0, 40, 200);
    b.SetMinLevel(l.min);
    b.SetMaxLevel(l.max);
    b.SetWaterLevel(l.level);
    b.SetDownColor(down);
    b.SetUpColor(up);
    vk::TRecordingCanvas rc(40, 200);
    b.PaintOn(rc);
    std::vector<vk::TCanvasOp> fills = rc.OpsNamed("FillRect");
    EXPECT_FALSE(fills.empty());
    // The first FillRect is the background, so it is dropped and only the bands remain.
    if (!fills.empty()) fills.erase(fills.begin());
    // The walls are the only LineTo calls, so any LineTo at all means the walls were drawn.
    if (walls != nullptr) *walls = !rc.OpsNamed("LineTo").empty();
    return fills;
}

}  // namespace

// Worked example: level 5 in the range 0 to 10 fills half of the 200 pixels, which is 50 bands of
// 2 pixels, and the highest band starts at 200 - 100 = 100. Level 5.05 gives 50.5 bands, which
// rounds down to 50.
TEST(Barrel, BandsFollowTheLevelWithinItsRange) {
    struct Case {
        const char* name;
        Level level;
        size_t bands;
        int top;  // top of the highest band
        bool walls;
    };
    const Case cases[] = {
        {"half full", {0, 10, 5}, 50, 100, true},
        {"a little more shows no further band", {0, 10, 5.05}, 50, 100, true},
        {"full", {0, 10, 10}, 100, 0, true},
        {"above the range is full", {0, 10, 99}, 100, 0, true},
        {"at the bottom", {0, 10, 0}, 0, 0, true},
        {"below the range is empty", {2, 10, -5}, 0, 0, true},
        {"a level that is no number is empty", {0, 10, std::nan("")}, 0, 0, true},
        {"no range: nothing but the background", {5, 5, 5}, 0, 0, false},
        {"an upside-down range likewise", {10, 0, 5}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool walls = false;
        const auto bands = Bands(c.level, &walls);
        EXPECT_EQ(bands.size(), c.bands);
        EXPECT_EQ(walls, c.walls);
        if (!bands.empty()) {
            // Whenever any band is drawn, the lowest one spans the full width from row 198 to row
            // 200.
            EXPECT_EQ(bands.front().Args, (std::vector<int>{0, 198, 40, 200}));
            EXPECT_EQ(bands.back().Args[1], c.top);
        }
    }
}

TEST(Barrel, ShadesFromTheBottomColourTowardsTheTop) {
    // The red channel runs from 128 for band 0 and rises by 127/100 per band, with the result
    // truncated. Band 99 gives 128 + 99*127/100 = 253.7, which truncates to 253 (0xFD).
    const auto bands = Bands({0, 10, 10});
    ASSERT_EQ(bands.size(), 100u);
    EXPECT_EQ(bands[0].Brush.Color(), 0x800000);   // DownColor
    EXPECT_EQ(bands[49].Brush.Color(), 0xBE0000);  // 128 + 49 * 127 / 100 = 190
    EXPECT_EQ(bands[99].Brush.Color(), 0xFD0000);  // one hundredth short of UpColor
    // When DownColor and UpColor are the same, every band has that one colour.
    for (const auto& b : Bands({0, 10, 10}, nullptr, vk::clTeal, vk::clTeal)) EXPECT_EQ(b.Brush.Color(), vk::clTeal);
}

// With a pen 4 wide, the walls sit half a pen width (2 pixels) inside the bounds. The path runs
// down the left side, across the bottom and up the right side, and no line closes the top.
TEST(Barrel, WallsOpenAtTheTop) {
    PaintProbe<TBarrel> b;
    b.SetBounds(0, 0, 40, 200);
    vk::TPen pen;
    pen.SetWidth(4);
    b.SetPen(&pen);
    vk::TRecordingCanvas rc(40, 200);
    b.PaintOn(rc);
    std::vector<std::string> lines;
    // A string is kept only if rfind at position 0 finds the name, which means it starts with
    // MoveTo or LineTo.
    for (const std::string& s : rc.Log())
        if (s.rfind("MoveTo", 0) == 0 || s.rfind("LineTo", 0) == 0) lines.push_back(s);
    EXPECT_EQ(lines, (std::vector<std::string>{"MoveTo(2,2)", "LineTo(2,198)", "LineTo(38,198)", "LineTo(38,2)"}));
}

TEST(Barrel, NoRangeKeepsTheRedrawMarkForTheNextPaint) {
    vktest::GreenHost host(100, 240);
    auto* b = new TBarrel(&host.parent);
    b->SetBounds(10, 10, 40, 200);
    b->SetWaterLevel(5);
    host.Show();
    const QImage img = host.Shot();
    vktest::SaveShot(img, "elements_barrel.png");
    EXPECT_EQ(vktest::Rgb(img, 30, 209), 0x000080u);  // navy at the bottom
    // The mask removes the alpha byte so the value compares with Rgb's 24-bit result.
    EXPECT_EQ(vktest::Rgb(img, 30, 30), vk::ToQColor(b->Color()).rgb() & 0xFFFFFFu);  // the panel above
    EXPECT_FALSE(b->RedrawMark());
    // A range with no width leaves the redraw mark set after the paint, and once the range is
    // valid again the next paint clears the mark.
    b->SetMaxLevel(0);
    QApplication::processEvents();
    EXPECT_TRUE(b->RedrawMark());
    b->SetMaxLevel(10);
    QApplication::processEvents();
    EXPECT_FALSE(b->RedrawMark());
}

TEST(Barrel, AppearanceRoundTripAndAnotherElementsLooks) {
    vktest::TempDir dir;
    const std::string file = dir.file("FormMnemo.INI");
    PaintProbe<TBarrel> preview;
    preview.SetName("TestBarrel");
    preview.SetConfigName(file);
    preview.SetUpColor(vk::clYellow);
    preview.SetDownColor(vk::clMaroon);
    vk::TBrush brush;
    brush.SetColor(vk::clSilver);
    preview.SetBrush(&brush);
    vk::TPen pen;
    pen.SetWidth(3);
    pen.SetColor(vk::clGreen);
    preview.SetPen(&pen);
    preview.SetWaterLevel(7);
    ASSERT_TRUE(preview.SaveConfig());
    const std::string text = vktest::ReadFileBytes(file);
    // The match checks only that these four keys appear in this order, each line ending in CR LF.
    EXPECT_NE(text.find("[TestBarrel]\r\nUpColor=65535\r\nDownColor=128\r\nBackColor=12632256\r\nPenWidth=3\r\n"), std::string::npos);

    PaintProbe<TBarrel> barrel;
    barrel.SetName("Barrel1");
    barrel.SetConfigName(file);
    ASSERT_TRUE(barrel.LoadConfig("TestBarrel"));
    EXPECT_EQ(barrel.UpColor(), vk::clYellow);
    EXPECT_EQ(barrel.DownColor(), vk::clMaroon);
    EXPECT_EQ(barrel.Brush()->Color(), vk::clSilver);
    EXPECT_EQ(barrel.Pen()->Width(), 3);
    EXPECT_EQ(barrel.Pen()->Color(), vk::clGreen);
    // The preview's level of 7 is not carried over, so the loaded barrel keeps its own level.
    EXPECT_EQ(barrel.WaterLevel(), 3.5);  // levels are not stored

    barrel.SetConfigName(dir.file("missing/x.ini"));
    EXPECT_FALSE(barrel.SaveConfig());
}
