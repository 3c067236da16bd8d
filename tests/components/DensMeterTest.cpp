// The density meter: how far the cells fill for a value, the caption and value texts, the cell
// colour list, what repaints, its appearance section, and what it looks like on screen.
#include <gtest/gtest.h>

#include <limits>

#include "support/ElementTestSupport.h"
#include "support/TempDir.h"
#include "components/DensMeter.h"
#include "platform/core/FloatFormat.h"
#include "platform/ui/RecordingCanvas.h"

using vktest::PaintProbe;

namespace {

class DensMeterTest : public ::testing::Test {
protected:
    void SetUp() override { vk::SetDecimalSeparator('.'); }
};

// The rectangles between the bar's outline and the value box: the filled cells.
std::vector<std::string> Fills(const vk::TRecordingCanvas& rc) {
    std::vector<std::string> r;
    for (const auto& op : rc.OpsNamed("Rectangle")) r.push_back(op.ToString());
    if (r.size() < 3) return {"too few rectangles"};
    return {r.begin() + 2, r.end() - 1};
}

}  // namespace

TEST_F(DensMeterTest, CellsFillUpToTheValue) {
    // 120 wide: the bar runs 10..110 (100 pixels), four cells of 25 at 10, 35, 60, 85.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double min, max, value;
        int cells;
        std::vector<std::string> fills;
        int separators;
    };
    const Case cases[] = {
        {0, 200, 0, 4, {}, 8},                                          // at OutMin: nothing
        {0, 200, 200, 4,
         {"Rectangle(10,20,35,30)", "Rectangle(35,20,60,30)", "Rectangle(60,20,85,30)", "Rectangle(85,20,110,30)"}, 8},
        {0, 200, 500, 4,
         {"Rectangle(10,20,35,30)", "Rectangle(35,20,60,30)", "Rectangle(60,20,85,30)", "Rectangle(85,20,110,30)"}, 8},
        {0, 200, 90, 4, {"Rectangle(10,20,35,30)", "Rectangle(35,20,55,30)"}, 8},  // xv = 55
        {0, 200, 100, 4, {"Rectangle(10,20,35,30)", "Rectangle(35,20,60,30)"}, 8}, // on an edge
        {0, 200, -50, 4, {}, 8},
        {100, 100, 150, 4, {}, 8},                                      // empty range
        {200, 0, 150, 4, {}, 8},                                        // reversed range
        {0, 200, nan, 4, {}, 8},                                        // no number
        {0, 200, 100, 0, {}, 0},                                        // no cells
        {0, 200, 100, -3, {}, 0},
        {0, 200, 200, 2000000000, {}, 20},                              // at most the ten colours
        {0, 200, 100, 3, {"Rectangle(10,20,43,30)", "Rectangle(43,20,60,30)"}, 6},  // cw = 33.3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " value " << c.value << " cells " << c.cells);
        PaintProbe<TDensMeter> m;
        m.SetBounds(0, 0, 120, 80);
        m.SetOutMin(c.min);
        m.SetOutMax(c.max);
        m.SetOutValue(c.value);
        m.SetCellCount(c.cells);
        vk::TRecordingCanvas rc(120, 80);
        m.PaintOn(rc);
        if (c.cells == 2000000000) {
            EXPECT_EQ(Fills(rc).size(), 10u);
        } else {
            EXPECT_EQ(Fills(rc), c.fills);
        }
        const auto lines = rc.OpsNamed("LineTo");
        EXPECT_EQ(static_cast<int>(lines.size()), c.separators);
        if (!lines.empty()) {
            EXPECT_EQ(lines[0].From, (vk::TPoint{10, 20}));
            EXPECT_EQ(lines[0].Args, (std::vector<int>{10, 34}));  // 4 pixels below the bar
        }
    }
}

TEST_F(DensMeterTest, FrameCaptionValueBoxAndDefaultColours) {
    PaintProbe<TDensMeter> m;
    m.SetBounds(0, 0, 120, 80);
    m.SetCaption("Density");
    m.SetColor(vk::clSilver);
    m.SetOutValue(100);
    vk::TRecordingCanvas rc(120, 80);
    m.PaintOn(rc);
    const auto rects = rc.OpsNamed("Rectangle");
    ASSERT_EQ(rects.size(), 5u);
    EXPECT_EQ(rects[0].ToString(), "Rectangle(0,0,120,80)");
    EXPECT_EQ(rects[0].Brush.Color(), vk::clSilver);
    EXPECT_EQ(rects[1].ToString(), "Rectangle(10,20,110,30)");
    EXPECT_EQ(rects[1].Brush.Color(), vk::clBlack);  // the unfilled bar
    EXPECT_EQ(rects[2].Brush.Color(), vk::clRed);    // every cell red by default
    EXPECT_EQ(rects[3].Brush.Color(), vk::clRed);
    EXPECT_EQ(rects[4].ToString(), "Rectangle(20,35,100,75)");
    const auto texts = rc.OpsNamed("TextOut");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].ToString(), "TextOut(36,4,\"Density\")");  // 60 - 49 div 2
    EXPECT_EQ(texts[1].ToString(), "TextOut(42,48,\"100.0\")");   // 20 + (80 - 35) div 2
    EXPECT_EQ(texts[1].BkMode, vk::bkTransparent);
}

TEST_F(DensMeterTest, CellColourListFeedsTheCellsItHasLinesFor) {
    TDensMeter m(nullptr);
    m.SetStrCellColors({"0x0000FF00", "255", "$FF0000"});
    EXPECT_EQ(m.CellColor(0), vk::clLime);
    EXPECT_EQ(m.CellColor(1), vk::clRed);
    EXPECT_EQ(m.CellColor(2), vk::clBlue);
    EXPECT_EQ(m.CellColor(3), vk::clRed);  // beyond the list: as before
    EXPECT_EQ(m.CellColor(9), vk::clRed);
    // A line that is not an integer reaches the caller; the lines before it took effect.
    EXPECT_THROW(m.SetStrCellColors({"0", "blue", "0"}), EConvertError);
    EXPECT_EQ(m.CellColor(0), vk::clBlack);
    EXPECT_EQ(m.CellColor(1), vk::clRed);
    EXPECT_EQ(m.CellColor(2), vk::clBlue);
    std::vector<std::string> many(15, "16777215");
    m.SetStrCellColors(many);  // only the table's ten are read
    EXPECT_EQ(m.CellColor(9), vk::clWhite);
}

TEST_F(DensMeterTest, WhatMarksThePicture) {
    vktest::GreenHost host;
    auto* m = new TDensMeter(&host.parent);
    m->SetBounds(0, 0, 120, 80);
    host.Show();
    QApplication::processEvents();
    m->SetRedrawMark(false);
    m->SetOutValue(0.0);
    m->SetOutMax(200.0);
    m->SetCellCount(7);  // stores only: shows at the next repaint
    m->SetConfigName("other.ini");
    EXPECT_FALSE(m->RedrawMark());
    EXPECT_EQ(m->CellCount(), 7);
    vk::TPen pen;
    pen.SetColor(vk::clBlue);
    m->SetOutPen(&pen);
    EXPECT_TRUE(m->RedrawMark());
    m->SetRedrawMark(false);
    m->SetTermoTop(5);
    EXPECT_TRUE(m->RedrawMark());
}

TEST_F(DensMeterTest, ANewCellCountShowsAtAnUncoverRepaint) {
    vktest::GreenHost host;
    auto* m = new TDensMeter(&host.parent);
    m->SetBounds(0, 0, 120, 80);
    host.Show();
    QApplication::processEvents();
    m->repaint();
    const QImage four = m->Picture().Image().copy();
    m->SetCellCount(2);
    EXPECT_FALSE(m->RedrawMark()) << "the count only stores";
    m->repaint();  // covered and uncovered: nothing else changed
    const QImage two = m->Picture().Image().copy();
    EXPECT_NE(two, four);
    // The separator of four cells at x = 10 + 25 is gone; the one of two cells at 10 + 50 stands.
    const auto at = [&](const QImage& img, int x) { return img.pixel(x, 20 + 10 + 2) & 0xFFFFFF; };
    EXPECT_EQ(at(four, 35), 0u);
    EXPECT_NE(at(two, 35), 0u);
    EXPECT_EQ(at(two, 60), 0u);
}

TEST_F(DensMeterTest, AppearanceRoundTripAndAnotherElementsSection) {
    vktest::TempDir dir;
    const std::string file = dir.file("Colors.INI");
    TDensMeter a(nullptr), b(nullptr);
    a.SetName("DensMeter1");
    b.SetName("DensMeter2");
    a.SetConfigName(file);
    b.SetConfigName(file);
    a.SetTermoTop(11);
    a.SetTermoHeight(12);
    a.SetTermoXSpace(13);
    a.SetOutTop(14);
    a.SetTermoCellCount(6);
    a.SetCellCount(5);
    a.SetTermoBackColor(vk::clNavy);
    a.SetOutXSpace(15);
    a.SetOutHeight(16);
    a.SetOutMin(-1.5);
    a.SetOutMax(2.25);
    a.SetOutValue(0.5);
    a.SetOutFormat("0.000");
    vk::TPen pen;
    pen.SetColor(vk::clBtnFace);
    pen.SetWidth(3);
    a.SetTermoPen(&pen);
    vk::TFont font;
    font.SetName("Arial");
    font.SetSize(17);
    a.SetOutFont(&font);
    a.SetStrCellColors({"1", "2", "3"});
    vk::TBrush brush;
    brush.SetColor(vk::clYellow);
    a.SetOutBrush(&brush);  // not stored
    ASSERT_TRUE(a.SaveConfig());

    ASSERT_TRUE(b.LoadConfig("DensMeter1"));
    EXPECT_EQ(b.TermoTop(), 11);
    EXPECT_EQ(b.TermoHeight(), 12);
    EXPECT_EQ(b.TermoXSpace(), 13);
    EXPECT_EQ(b.OutTop(), 14);
    EXPECT_EQ(b.TermoCellCount(), 6);
    EXPECT_EQ(b.CellCount(), 5);
    EXPECT_EQ(b.TermoBackColor(), vk::clNavy);
    EXPECT_EQ(b.OutXSpace(), 15);
    EXPECT_EQ(b.OutHeight(), 16);
    EXPECT_DOUBLE_EQ(b.OutMin(), -1.5);
    EXPECT_DOUBLE_EQ(b.OutMax(), 2.25);
    EXPECT_DOUBLE_EQ(b.OutValue(), 0.5);
    EXPECT_EQ(b.OutFormat(), "0.000");
    EXPECT_EQ(b.TermoPen()->Color(), vk::clBtnFace);
    EXPECT_EQ(b.TermoPen()->Width(), 3);
    EXPECT_EQ(b.OutFont()->Name(), "Arial");
    EXPECT_EQ(b.OutFont()->Size(), 17);
    EXPECT_EQ(b.StrCellColors(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(b.CellColor(2), 3);
    EXPECT_EQ(b.CellColor(3), vk::clRed);
    EXPECT_NE(b.OutBrush()->Color(), vk::clYellow);

    ASSERT_TRUE(b.LoadConfig("NoSuchSection"));  // nothing changes
    EXPECT_EQ(b.TermoTop(), 11);
    b.SetTermoTop(1);
    ASSERT_TRUE(b.LoadConfig(""));  // its own section: none yet
    EXPECT_EQ(b.TermoTop(), 1);
}

TEST_F(DensMeterTest, BadStoredCellColourAndUnwritableFile) {
    vktest::TempDir dir;
    const std::string file = dir.file("Colors.INI");
    vktest::WriteFileBytes(file, "[D]\nTermoTop=7\nStrCellColorsCount=2\nStrCellColorsL0=4660\nStrCellColorsL1=red\n");
    TDensMeter m(nullptr);
    m.SetName("D");
    m.SetConfigName(file);
    EXPECT_FALSE(m.LoadConfig(""));  // reported, never thrown at the window
    EXPECT_EQ(m.TermoTop(), 7);
    EXPECT_EQ(m.CellColor(0), 4660);  // the line before the bad one was read
    EXPECT_EQ(m.CellColor(1), 255);   // the bad line left its cell as it was

    m.SetConfigName(dir.file("missing/D.ini"));
    EXPECT_FALSE(m.SaveConfig());
}

TEST_F(DensMeterTest, OnScreen) {
    vktest::GreenHost host(140, 100);
    auto* m = new TDensMeter(&host.parent);
    m->SetBounds(10, 10, 120, 80);
    m->SetCaption("Density");
    m->SetStrCellColors({"0x0000FF00", "0x0000FFFF", "0x000000FF", "0x00FF0000"});
    m->SetOutValue(90);  // cell 0 whole, cell 1 up to x = 55
    vk::TBrush white;
    white.SetColor(vk::clWhite);
    m->SetOutBrush(&white);
    host.Show();
    const QImage img = host.Shot();
    EXPECT_EQ(vktest::Rgb(img, 10 + 20, 10 + 25), 0x00FF00u);  // cell 0: lime
    EXPECT_EQ(vktest::Rgb(img, 10 + 45, 10 + 25), 0xFFFF00u);  // cell 1 before the value
    EXPECT_EQ(vktest::Rgb(img, 10 + 58, 10 + 25), 0x000000u);  // after it: the bar's black
    EXPECT_EQ(vktest::Rgb(img, 10 + 25, 10 + 60), 0xFFFFFFu);  // the value box
    EXPECT_GT(vktest::CountDark(img, 10 + 40, 10 + 45, 10 + 80, 10 + 65), 10);  // "90.0"
    EXPECT_EQ(vktest::Rgb(img, 5, 5), 0x00FF00u);
}
