// The recording canvas logs exactly what an element draws, with the state in force.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/ui/Bitmap.h"
#include "platform/ui/RecordingCanvas.h"

using namespace vk;

// Each call appends one text entry, "Name(args)". Polygon flattens its points as x,y pairs, and
// text is quoted.
TEST(RecordingCanvas, LogsPrimitivesInOrderWithTheirArguments) {
    TRecordingCanvas c;
    c.MoveTo(1, 2);
    c.LineTo(10, 2);
    c.Rectangle(0, 0, 5, 6);
    c.Polygon({{1, 1}, {4, 1}, {2, 3}});
    c.Pie(0, 0, 10, 10, 10, 5, 5, 0);
    c.TextOut(3, 4, "Секция 1");
    c.TextRect({0, 0, 20, 10}, 1, 1, "x");
    const std::vector<std::string> expected = {
        "MoveTo(1,2)",     "LineTo(10,2)", "Rectangle(0,0,5,6)", "Polygon(1,1,4,1,2,3)", "Pie(0,0,10,10,10,5,5,0)",
        "TextOut(3,4,\"Секция 1\")", "TextRect(0,0,20,10,1,1,\"x\")"};
    EXPECT_EQ(c.Log(), expected);
    // A LineTo entry records where it started: the pen position left by MoveTo, (1,2).
    EXPECT_EQ(c.OpsNamed("LineTo").at(0).From, (TPoint{1, 2}));
}

TEST(RecordingCanvas, FixedTextMetricsCountCharactersNotBytes) {
    TRecordingCanvas c;
    c.CharWidth = 6;
    c.CharHeight = 12;
    // Widths count UTF-8 characters, not bytes. "л/ч" is 5 bytes but 3 characters, and 3 × 6 = 18.
    EXPECT_EQ(c.TextWidth("л/ч"), 18);
    EXPECT_EQ(c.TextWidth(""), 0);
    EXPECT_EQ(c.TextHeight("x"), 12);
    c.TextOut(10, 20, "abc");
    // TextOut moves the pen by the text's width, so 10 + 3 × 6 = 28.
    EXPECT_EQ(c.PenPos(), (TPoint{28, 20}));
}

TEST(RecordingCanvas, EachOpCarriesThePenBrushFontAndBackgroundInForce) {
    TRecordingCanvas c;
    c.Pen()->SetColor(clRed);
    c.Pen()->SetMode(pmNotXor);
    c.LineTo(5, 5);
    c.Brush()->SetStyle(bsClear);  // a clear brush makes the background transparent...
    c.TextOut(0, 0, "a");
    c.SetBkMode(bkOpaque);         // ...until set directly...
    c.TextOut(0, 0, "b");
    c.Brush()->SetColor(clYellow); // ...and a solid brush makes it opaque again
    c.Font()->SetOrientation(900);
    c.TextOut(0, 0, "c");
    c.SetBkMode(bkTransparent);
    c.TextOut(0, 0, "d");

    const auto& ops = c.Ops();
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[0].Pen.Color(), clRed);
    EXPECT_EQ(ops[0].Pen.Mode(), pmNotXor);
    // These are the background modes of ops 1–4, "a" to "d", following the rules noted on the
    // calls above.
    const TBkMode modes[] = {bkTransparent, bkOpaque, bkOpaque, bkTransparent};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ops[1 + i].BkMode, modes[i]) << ops[1 + i].Text;
    EXPECT_EQ(ops[3].Brush.Color(), clYellow);
    EXPECT_EQ(ops[3].Font.Orientation(), 900);
    // Each op holds a copy of the font as it was then, so the later orientation does not reach
    // "a".
    EXPECT_EQ(ops[1].Font.Orientation(), 0);
}

TEST(RecordingCanvas, PixelsAndPicturesAreLoggedNotDrawn) {
    TRecordingCanvas c;
    // A pixel never set reads as clNone.
    EXPECT_EQ(c.Pixel(1, 1), clNone);
    c.SetPixel(1, 1, clBlue);
    EXPECT_EQ(c.Pixel(1, 1), clBlue);
    TBitmap b(4, 3);
    c.Draw(2, 2, b);
    c.StretchDraw({0, 0, 8, 6}, b);
    // The destination rectangle is logged first, then the bitmap's own size, 4×3.
    EXPECT_EQ(c.Log().back(), "StretchDraw(0,0,8,6,4,3)");
    c.Clear();
    EXPECT_TRUE(c.Ops().empty());
}

int main(int argc, char** argv) {
    // A QGuiApplication must exist before any test runs, because Qt's font and image classes need
    // one.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
