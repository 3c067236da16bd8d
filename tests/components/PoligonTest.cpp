// The polygon: corners in per cent of its size (flipped, truncated), the point-list checks
// with their messages and the outline kept whole on a bad list, its appearance section, and
// what it looks like over its parent.
#include <gtest/gtest.h>

#include "support/ElementTestSupport.h"
#include "support/TempDir.h"
#include "components/Poligon.h"
#include "platform/core/FloatFormat.h"
#include "platform/ui/RecordingCanvas.h"

using vktest::PaintProbe;

namespace {

// Sets the decimal separator to a point before each test, so that list entries such as "33.3" are
// read as fractions.
class PoligonTest : public ::testing::Test {
protected:
    void SetUp() override { vk::SetDecimalSeparator('.'); }
};

}  // namespace

// Each entry is "x; y" in per cent of the width and height, and the product is truncated. For
// example, 50% of 99 is 49.5, which gives 49; 33.3% of 30 is 9.99, which gives 9; and 12.5% of 40
// gives 5. A flip maps x to width minus x. Values outside 0..100 scale the same way: -10% of 10 is
// -1 and 200% is 20.
TEST_F(PoligonTest, CornersInPerCentOfTheSize) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool flip;
        int w, h;
        std::vector<int> polygon;  // empty: nothing drawn
    };
    const Case cases[] = {
        {"the constructor's triangle", {"50; 0", "0; 100", "100; 100"}, false, 100, 100, {50, 0, 0, 100, 100, 100}},
        {"triangle over the width", {"0; 0", "100; 0", "50; 100"}, false, 100, 100, {0, 0, 100, 0, 50, 100}},
        {"mirrored", {"0; 0", "0; 100", "100; 100"}, true, 100, 100, {100, 0, 100, 100, 0, 100}},
        {"width 99 truncates", {"50; 0", "0;50", "100 ;  100"}, false, 99, 99, {49, 0, 0, 49, 99, 99}},
        {"fractions", {"33.3; 12.5", "0; 100", "100; 100"}, false, 30, 40, {9, 5, 0, 40, 30, 40}},
        {"outside 0..100 is not clipped", {"-10; 0", "150; 0", "50; 200"}, false, 10, 10, {-1, 0, 15, 0, 5, 20}},
        {"two lines draw nothing", {"0; 0", "100; 100"}, false, 100, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintProbe<TPoligon> p;
        p.SetXFlip(c.flip);
        // The bounds are set after the list, yet the corners follow them, so the per cent values
        // are kept and scaled only at paint time.
        p.SetPointList(c.lines);
        p.SetBounds(0, 0, c.w, c.h);
        vk::TRecordingCanvas rc(c.w, c.h);
        p.PaintOn(rc);
        if (c.polygon.empty()) {
            EXPECT_EQ(p.PointCount(), 0);
            EXPECT_TRUE(rc.Ops().empty());
            continue;
        }
        // A single Polygon and no background fill, in the default yellow brush and red pen.
        ASSERT_EQ(rc.Ops().size(), 1u);
        EXPECT_EQ(rc.Ops()[0].Name, "Polygon");
        EXPECT_EQ(rc.Ops()[0].Args, c.polygon);
        EXPECT_EQ(rc.Ops()[0].Brush.Color(), vk::clYellow);
        EXPECT_EQ(rc.Ops()[0].Pen.Color(), vk::clRed);
    }
}

TEST_F(PoligonTest, FlipAppliesToTheListAlreadyGiven) {
    PaintProbe<TPoligon> p;
    p.SetPointList({"0; 0", "0; 100", "100; 100"});
    p.SetXFlip(true);
    vk::TRecordingCanvas rc(100, 100);
    p.PaintOn(rc);
    ASSERT_EQ(rc.Log(), std::vector<std::string>{"Polygon(100,0,100,100,0,100)"});
}

// Each case first gives a valid triangle and then a bad list. Exactly one error box is expected,
// with its text, caption and icon. PointList returns the rejected text, but the paint still uses
// the earlier triangle.
TEST_F(PoligonTest, BadListIsReportedAndKeepsThePreviousOutlineWhole) {
    std::vector<std::string> tooMany;
    // 101 entries is one over what is taken; the 100-entry test below shows where the limit lies.
    for (int i = 0; i < 101; ++i) tooMany.push_back("1; 1");
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string message;
    };
    const Case cases[] = {
        {"101 lines", tooMany, "Слишком большое количество точек!"},
        {"no separator", {"10; 10", "abc", "5; 5"}, "Правильно указываете координаты точек.\n\r"},
        {"separator first", {"10; 10", "; 5", "5; 5"}, "Правильно указываете координаты точек.\n\r"},
        {"text for a number", {"10; 10", "20; 20", "5; x"}, "Правильно указываете координаты точек.\n\r"},
        {"empty x", {"10; 10", " ; 5", "5; 5"}, "Правильно указываете координаты точек.\n\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vktest::CatchBoxes boxes;
        PaintProbe<TPoligon> p;
        p.SetPointList({"0; 0", "100; 0", "50; 100"});
        p.SetPointList(c.lines);
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].text, c.message);
        EXPECT_EQ(boxes.seen[0].caption, "Ошибка");
        EXPECT_EQ(boxes.seen[0].flags, vk::MB_ICONERROR);
        EXPECT_EQ(p.PointList(), c.lines);  // the text stays for the editor
        vk::TRecordingCanvas rc(100, 100);
        p.PaintOn(rc);
        EXPECT_EQ(rc.Log(), std::vector<std::string>{"Polygon(0,0,100,0,50,100)"});
    }
}

TEST_F(PoligonTest, HundredPointsAreTaken) {
    std::vector<std::string> lines;
    // x runs from 0 to 99, and i % 2 * 100 alternates y between 0 and 100.
    for (int i = 0; i < 100; ++i) lines.push_back(std::to_string(i) + "; " + std::to_string(i % 2 * 100));
    vktest::CatchBoxes boxes;
    TPoligon p(nullptr);
    p.SetPointList(lines);
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(p.PointCount(), 100);
}

// SaveConfig writes a section headed by the control's name, with CRLF lines for the pen width,
// colour and style and the brush colour. Colours are written as decimal numbers: clNavy is
// 0x800000, which is 8388608. Neither the points nor XFlip are written.
TEST_F(PoligonTest, AppearanceTakesPenAndFillNotPoints) {
    vktest::TempDir dir;
    const std::string file = dir.file("FormMnemo.INI");
    TPoligon a(nullptr), b(nullptr);
    a.SetName("Poligon1");
    b.SetName("Poligon2");
    EXPECT_EQ(a.ConfigName(), ".\\Colors.INI");
    a.SetConfigName(file);
    b.SetConfigName(file);
    vk::TPen pen;
    pen.SetColor(vk::clNavy);
    pen.SetWidth(3);
    a.SetPen(&pen);
    vk::TBrush brush;
    brush.SetColor(vk::clGray);
    a.SetBrush(&brush);
    a.SetPointList({"0; 0", "100; 0", "100; 100", "0; 100"});
    a.SetXFlip(true);
    ASSERT_TRUE(a.SaveConfig());
    EXPECT_NE(vktest::ReadFileBytes(file).find("[Poligon1]\r\nPenWidth=3\r\nPenColor=8388608\r\nPenStyle=0\r\n"
                                               "BrushColor=8421504\r\n"),
              std::string::npos);

    // b takes Poligon1's pen and brush but keeps its own three default corners and no flip.
    // SaveConfig then writes them under b's own name, Poligon2.
    ASSERT_TRUE(b.LoadConfig("Poligon1"));  // the Tag group's copy
    ASSERT_TRUE(b.SaveConfig());
    EXPECT_EQ(b.Pen()->Color(), vk::clNavy);
    EXPECT_EQ(b.Pen()->Width(), 3);
    EXPECT_EQ(b.Brush()->Color(), vk::clGray);
    EXPECT_EQ(b.PointCount(), 3);
    EXPECT_FALSE(b.XFlip());
    b.SetName("Poligon2");
    TPoligon c(nullptr);
    c.SetName("Poligon2");
    c.SetConfigName(file);
    // An empty section name makes c read the section of its own name, Poligon2, which b has just
    // written.
    ASSERT_TRUE(c.LoadConfig(""));
    EXPECT_EQ(c.Brush()->Color(), vk::clGray);

    // Nothing of a missing section changes anything.
    ASSERT_TRUE(c.LoadConfig("Nobody"));
    // Loading a section that does not exist still returns true and leaves the pen from Poligon2 as
    // it was.
    EXPECT_EQ(c.Pen()->Color(), vk::clNavy);

    // A directory that does not exist makes the write fail, and SaveConfig reports false.
    c.SetConfigName(dir.file("missing/x.ini"));
    EXPECT_FALSE(c.SaveConfig());
}

// Each bad value is skipped on its own: a negative width, a colour of 2^32, a non-numeric style
// and an empty brush colour. The defaults stay, and the load as a whole still succeeds.
TEST_F(PoligonTest, BadAppearanceValuesKeepTheCurrentOnes) {
    vktest::TempDir dir;
    const std::string file = dir.file("bad.ini");
    vktest::WriteFileBytes(file, "[P]\r\nPenWidth=-1\r\nPenColor=4294967296\r\nPenStyle=x\r\nBrushColor=\r\n");
    TPoligon p(nullptr);
    p.SetConfigName(file);
    EXPECT_TRUE(p.LoadConfig("P"));
    EXPECT_EQ(p.Pen()->Width(), 1);
    EXPECT_EQ(p.Pen()->Color(), vk::clRed);
    EXPECT_EQ(p.Pen()->Style(), vk::psSolid);
    EXPECT_EQ(p.Brush()->Color(), vk::clYellow);
}

// The default triangle at (20, 10) puts its apex at (70, 10). The point (25, 15) lies outside the
// triangle, so the green parent shows through there.
TEST_F(PoligonTest, OnScreenOverItsParent) {
    vktest::GreenHost host(140, 120);
    auto* p = new TPoligon(&host.parent);
    p->SetBounds(20, 10, 100, 100);
    host.Show();
    const QImage img = host.Shot();
    vktest::SaveShot(img, "elements_poligon.png");
    EXPECT_EQ(vktest::Rgb(img, 70, 80), 0xFFFF00u);  // yellow inside
    EXPECT_EQ(vktest::Rgb(img, 25, 15), 0x00FF00u);  // the parent beside the apex
    EXPECT_EQ(vktest::Rgb(img, 70, 10), 0xFF0000u);  // red outline at the apex
    // A pen change shows at once.
    vk::TPen blue;
    blue.SetColor(vk::clBlue);
    // The shot is taken with no event processing in between, so the pen change must repaint at
    // once.
    p->SetPen(&blue);
    EXPECT_EQ(vktest::Rgb(host.Shot(), 70, 10), 0x0000FFu);
}

// A width of 0 and a height of -4 put all three corners at (0, 0). The triangle is still drawn
// there.
TEST_F(PoligonTest, EmptySizeDrawsAPointAndNeverFails) {
    PaintProbe<TPoligon> p;
    p.SetBounds(0, 0, 0, -4);
    vk::TRecordingCanvas rc(0, 0);
    p.PaintOn(rc);
    EXPECT_EQ(rc.Log(), std::vector<std::string>{"Polygon(0,0,0,0,0,0)"});
}
