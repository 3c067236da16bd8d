// The thermometer scale: where its lines, marks, boxes and labels land for a number of lines,
// what it draws with too few lines, its appearance section, and what it looks like on screen.
#include <gtest/gtest.h>

#include <limits>

#include "support/ElementTestSupport.h"
#include "support/TempDir.h"
#include "components/TermoScale.h"
#include "platform/ui/RecordingCanvas.h"

using vktest::PaintProbe;

TEST(TermoScale, LinesMarksAndBoxesFillTheHeight) {
    // 50 x 100 (the constructor's size): centre 25, boxes 20 wide (15..35), 10 high.
    struct Case {
        std::vector<std::string> lines;
        // Box height as a percent of the control's height; 10 gives boxes 10 pixels high here.
        double textH;
        // Expected canvas calls in order: the background, the vertical axis, the level lines, the
        // marks, then a box and its text for each line from the top line down.
        std::vector<std::string> log;
    };
    // With no line or a single line only the background is drawn, since there is no second line to
    // space against.
    const Case cases[] = {
        {{"0", "100"}, 10,
         {"FillRect(0,0,50,100)", "MoveTo(25,0)", "LineTo(25,100)",
          "MoveTo(0,5)", "LineTo(50,5)", "MoveTo(0,95)", "LineTo(50,95)",
          "MoveTo(10,50)", "LineTo(40,50)",
          "Rectangle(15,0,35,10)", "TextOut(15,-1,\"100\")",
          "Rectangle(15,90,35,100)", "TextOut(22,88,\"0\")"}},
        {{"a", "b", "c"}, 10,
         {"FillRect(0,0,50,100)", "MoveTo(25,0)", "LineTo(25,100)",
          "MoveTo(0,5)", "LineTo(50,5)", "MoveTo(0,50)", "LineTo(50,50)", "MoveTo(0,95)", "LineTo(50,95)",
          "MoveTo(10,27)", "LineTo(40,27)", "MoveTo(10,72)", "LineTo(40,72)",
          "Rectangle(15,0,35,10)", "TextOut(22,-1,\"c\")",
          "Rectangle(15,45,35,55)", "TextOut(22,43,\"b\")",
          "Rectangle(15,90,35,100)", "TextOut(22,88,\"a\")"}},
        // Boxes as high as the control: no step, all on one another, line 0 drawn last.
        {{"lo", "hi"}, 100,
         {"FillRect(0,0,50,100)", "MoveTo(25,0)", "LineTo(25,100)",
          "MoveTo(0,50)", "LineTo(50,50)", "MoveTo(0,50)", "LineTo(50,50)",
          "MoveTo(10,50)", "LineTo(40,50)",
          "Rectangle(15,0,35,100)", "TextOut(18,43,\"hi\")",
          "Rectangle(15,0,35,100)", "TextOut(18,43,\"lo\")"}},
        {{}, 10, {"FillRect(0,0,50,100)"}},
        {{"only"}, 10, {"FillRect(0,0,50,100)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines.size() << " lines, boxes " << c.textH << "%");
        // A fresh probe for each case, so no case's lines or percentage carry into the next.
        PaintProbe<TTermoScale> s;
        EXPECT_EQ(s.Width(), 50);
        EXPECT_EQ(s.Height(), 100);
        s.SetLines(c.lines);
        s.SetTextHPercent(c.textH);
        vk::TRecordingCanvas rc(50, 100);
        s.PaintOn(rc);
        EXPECT_EQ(rc.Log(), c.log);
    }
}

// With Transparent set and no lines, nothing reaches the canvas at all, not even the background
// fill.
TEST(TermoScale, TransparentDrawsNoBackgroundAndOddPercentagesDoNoHarm) {
    PaintProbe<TTermoScale> s;
    s.SetTransparent(true);
    vk::TRecordingCanvas rc(50, 100);
    s.PaintOn(rc);
    EXPECT_TRUE(rc.Log().empty());
    s.SetLines({"1", "2", "3", "4"});
    // Zero, negative, huge and NaN percentages are each applied to all three settings, and the
    // painter must still put out one box per line.
    for (double p : {0.0, -50.0, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(p);
        s.SetTextHPercent(p);
        s.SetTextWPercent(p);
        s.SetSLineXPercent(p);
        // Clear drops the previous pass, so the count covers this pass only.
        rc.Clear();
        s.PaintOn(rc);
        EXPECT_EQ(rc.OpsNamed("Rectangle").size(), 4u);
    }
}

TEST(TermoScale, PensBrushesAndFontAreTheOnesSet) {
    PaintProbe<TTermoScale> s;
    s.SetLines({"0", "1"});
    vk::TPen v, w, sp, t;
    v.SetColor(vk::clRed);
    w.SetColor(vk::clBlue);
    sp.SetColor(vk::clLime);
    t.SetColor(vk::clNavy);
    s.SetVPen(&v);
    s.SetWPen(&w);
    s.SetSPen(&sp);
    s.SetTextPen(&t);
    vk::TBrush b, tb;
    b.SetColor(vk::clSilver);
    tb.SetColor(vk::clYellow);
    s.SetBrush(&b);
    s.SetTextBrush(&tb);
    vk::TRecordingCanvas rc(50, 100);
    s.PaintOn(rc);
    const auto& ops = rc.Ops();
    // Two lines give 13 calls, as in the first layout case: the fill, the axis pair, two
    // level-line pairs, one mark pair, then a rectangle and its text twice.
    ASSERT_EQ(ops.size(), 13u);
    EXPECT_EQ(ops[0].Brush.Color(), vk::clSilver);
    // Op 2 is the axis LineTo, op 4 the first level-line LineTo, op 8 the mark LineTo and op 9 the
    // first box.
    EXPECT_EQ(ops[2].Pen.Color(), vk::clRed);
    EXPECT_EQ(ops[4].Pen.Color(), vk::clBlue);
    EXPECT_EQ(ops[8].Pen.Color(), vk::clLime);
    EXPECT_EQ(ops[9].Pen.Color(), vk::clNavy);
    EXPECT_EQ(ops[9].Brush.Color(), vk::clYellow);
    // Text goes out with a transparent background mode, so the box fill stays visible behind the
    // letters.
    EXPECT_EQ(ops[10].BkMode, vk::bkTransparent);
}

TEST(TermoScale, AppearanceRoundTrip) {
    vktest::TempDir dir;
    const std::string file = dir.file("Colors.INI");
    TTermoScale a(nullptr), b(nullptr);
    a.SetName("TermoScale1");
    b.SetName("TermoScale2");
    a.SetConfigName(file);
    b.SetConfigName(file);
    vk::TPen pen;
    pen.SetColor(vk::clMaroon);
    pen.SetWidth(2);
    // The same pen object is reused for the next setter, yet WPen still reads maroon after the
    // reload, so the control keeps its own copy of the pen.
    a.SetWPen(&pen);
    pen.SetColor(vk::clBtnFace);
    a.SetSPen(&pen);
    vk::TBrush brush;
    brush.SetColor(vk::clAqua);
    a.SetBrush(&brush);
    brush.SetColor(vk::clFuchsia);
    a.SetTextBrush(&brush);
    vk::TFont font;
    font.SetName("Arial");
    font.SetSize(9);
    a.SetFont(&font);
    a.SetLines({"x", "y"});  // not stored
    // Set away from the default of 40 to show that the percentages are not stored in the section
    // either: b still reads 40.
    a.SetTextWPercent(70);
    ASSERT_TRUE(a.SaveConfig());
    // b loads a's section by a's name, so both controls share one file with a section per control
    // name.
    ASSERT_TRUE(b.LoadConfig("TermoScale1"));
    EXPECT_EQ(b.WPen()->Color(), vk::clMaroon);
    EXPECT_EQ(b.WPen()->Width(), 2);
    EXPECT_EQ(b.SPen()->Color(), vk::clBtnFace);
    EXPECT_EQ(b.Brush()->Color(), vk::clAqua);
    EXPECT_EQ(b.TextBrush()->Color(), vk::clFuchsia);
    EXPECT_EQ(b.Font()->Name(), "Arial");
    EXPECT_EQ(b.Font()->Size(), 9);
    EXPECT_TRUE(b.Lines().empty());
    EXPECT_DOUBLE_EQ(b.TextWPercent(), 40.0);
    EXPECT_TRUE(b.LoadConfig(""));  // no section of its own: unchanged
    EXPECT_EQ(b.Brush()->Color(), vk::clAqua);

    // A file in a directory that does not exist makes SaveConfig report failure.
    a.SetConfigName(dir.file("missing/C.ini"));
    EXPECT_FALSE(a.SaveConfig());
}

// The host paints its own area pure green, so a green pixel means nothing of the scale was drawn
// there.
TEST(TermoScale, OnScreen) {
    vktest::GreenHost host(100, 140);
    auto* s = new TTermoScale(&host.parent);
    // The scale sits at 20,20 and is 60 wide and 100 high; the pixel checks add that offset.
    s->SetBounds(20, 20, 60, 100);
    s->SetLines({"0", "50", "100"});
    vk::TBrush back;
    back.SetColor(vk::clWhite);
    s->SetBrush(&back);
    vk::TBrush box;
    box.SetColor(vk::clYellow);
    s->SetTextBrush(&box);
    host.Show();
    QImage img = host.Shot();
    EXPECT_EQ(vktest::Rgb(img, 20 + 2, 20 + 20), 0xFFFFFFu);   // background
    EXPECT_EQ(vktest::Rgb(img, 20 + 19, 20 + 47), 0xFFFF00u);  // the middle box
    EXPECT_EQ(vktest::Rgb(img, 20 + 2, 20 + 50), 0x000000u);   // the line through its middle
    EXPECT_EQ(vktest::Rgb(img, 5, 5), 0x00FF00u);

    s->SetTransparent(true);
    // processEvents lets the repaint caused by SetTransparent happen before the next shot is
    // taken.
    QApplication::processEvents();
    img = host.Shot();
    EXPECT_EQ(vktest::Rgb(img, 20 + 2, 20 + 20), 0x00FF00u);  // the parent shows through
}
