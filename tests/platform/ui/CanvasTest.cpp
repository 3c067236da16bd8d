// Drawing semantics of the canvas on real offscreen images: which pixels each primitive
// covers, the raster mixes, text placement and the bitmap's files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPalette>

#include <climits>
#include <fstream>

#include "support/TempDir.h"
#include "platform/ui/Bitmap.h"

using namespace vk;

namespace {

// Background every Picture is cleared to; Inked counts any other colour as ink, so each test
// measures only what it drew itself.
constexpr TColor kBack = clWhite;

// A picture cleared to white.
struct Picture {
    // bmp is declared before c, so it is already built when c's initializer asks it for its
    // canvas; swapping the two members would make c read an unconstructed bitmap.
    TBitmap bmp;
    TCanvas* c;
    // The white fill covers the whole w by h image, because FillRect covers exactly its rectangle
    // (checked in FillAndFrameRectCoverExactlyTheRectangle).
    explicit Picture(int w = 60, int h = 60) : bmp(w, h), c(bmp.Canvas()) {
        c->Brush()->SetColor(kBack);
        c->FillRect({0, 0, w, h});
    }
    // Reads go through the canvas, which gives clNone outside the image (see
    // PixelsReadAndWriteInsideOnly).
    TColor At(int x, int y) { return c->Pixel(x, y); }
    // Pixels in [l, r) x [t, b) that are not the background.
    int Inked(int l, int t, int r, int b) {
        // clNone is excluded as well, so a range reaching past the edge counts nothing there; one
        // black pixel on a fresh 60 by 60 picture gives Inked(0, 0, 60, 60) == 1.
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                if (At(x, y) != kBack && At(x, y) != clNone) ++n;
        return n;
    }
};

}  // namespace

// Box (10, 10)-(30, 30) covers columns and rows 10 to 29; each case gives the last covered column
// on row 20, and the square box lets the same number check the last row on column 20.
TEST(Canvas, ShapesLeaveOutRightAndBottomEdge) {
    struct Case {
        const char* what;
        TPenStyle style;
        int width;
        bool ellipse;
        int lastCol;  // last column the shape covers on its middle row
    };
    // A clear pen leaves only the brush, which stops one pixel short (28); a 3-pixel inside-frame
    // pen stays within the box, ending at 29 like the 1-pixel pen.
    const Case cases[] = {
        {"rectangle, 1-pixel pen", psSolid, 1, false, 29},
        {"rectangle, no pen (one pixel less)", psClear, 1, false, 28},
        {"rectangle, 3-pixel inside-frame pen", psInsideFrame, 3, false, 29},
        {"ellipse, 1-pixel pen", psSolid, 1, true, 29},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Picture p;
        p.c->Pen()->SetStyle(k.style);
        p.c->Pen()->SetWidth(k.width);
        p.c->Pen()->SetColor(clBlack);
        p.c->Brush()->SetColor(clRed);
        if (k.ellipse) p.c->Ellipse(10, 10, 30, 30);
        else p.c->Rectangle(10, 10, 30, 30);
        EXPECT_NE(p.At(k.lastCol, 20), kBack);
        EXPECT_EQ(p.At(k.lastCol + 1, 20), kBack);
        EXPECT_NE(p.At(20, k.lastCol), kBack);
        EXPECT_EQ(p.At(20, k.lastCol + 1), kBack);
        // The left edge is included: column 10 is inked and column 9 is not.
        EXPECT_NE(p.At(10, 20), kBack);
        EXPECT_EQ(p.At(9, 20), kBack);
        EXPECT_EQ(p.At(20, 20), clRed);  // filled with the brush
    }
}

// FillRect {5, 5, 15, 10} is 10 columns by 5 rows, 50 pixels, ending at column 14 and row 9.
TEST(Canvas, FillAndFrameRectCoverExactlyTheRectangle) {
    Picture p;
    p.c->Brush()->SetColor(clBlue);
    p.c->FillRect({5, 5, 15, 10});
    EXPECT_EQ(p.Inked(0, 0, 60, 60), 10 * 5);
    EXPECT_EQ(p.At(14, 9), clBlue);
    EXPECT_EQ(p.At(15, 9), kBack);
    p.c->Brush()->SetColor(clGreen);
    // FrameRect {20, 20, 30, 26} is a one-pixel border: top and bottom rows of 10 each plus left
    // and right columns of 6 - 2 = 4 each, 28 pixels, with the inside left blank.
    p.c->FrameRect({20, 20, 30, 26});
    EXPECT_EQ(p.Inked(20, 20, 30, 26), 2 * 10 + 2 * 4);
    EXPECT_EQ(p.At(29, 25), clGreen);
    EXPECT_EQ(p.At(25, 23), kBack);
}

// The start pixel is drawn, the end pixel is not, and the count is the longer of |dx| and |dy|:
// for (5, 5) -> (40, 17) that is max(35, 12) = 35. The pen position ends on the end point.
TEST(Canvas, LineToStopsBeforeItsEndPixel) {
    struct Case {
        int x0, y0, x1, y1;
    };
    const Case cases[] = {{5, 5, 25, 5}, {25, 8, 5, 8},  {5, 5, 5, 30},  {5, 30, 5, 5},
                          {5, 5, 30, 30}, {30, 5, 5, 30}, {5, 5, 40, 17}, {10, 40, 16, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x0 << "," << k.y0 << " -> " << k.x1 << "," << k.y1);
        Picture p;
        p.c->Pen()->SetColor(clBlack);
        p.c->MoveTo(k.x0, k.y0);
        p.c->LineTo(k.x1, k.y1);
        EXPECT_EQ(p.At(k.x0, k.y0), clBlack);
        EXPECT_EQ(p.At(k.x1, k.y1), kBack);
        EXPECT_EQ(p.Inked(0, 0, 60, 60), std::max(std::abs(k.x1 - k.x0), std::abs(k.y1 - k.y0)));
        EXPECT_EQ(p.c->PenPos(), (TPoint{k.x1, k.y1}));
    }
}

TEST(Canvas, LinesOnOtherImageFormatsFollowTheSameRules) {
    // Pictures that are not our own 32-bit format go through the painter instead.
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        // The inner scope ends the canvas before the image is read. The XOR line runs from y 0 to
        // 40, so (20, 39) is its last drawn pixel.
        TCanvas c(&img);
        c.Pen()->SetColor(clBlack);
        c.MoveTo(5, 5);
        c.LineTo(30, 17);
        c.Pen()->SetMode(pmXor);
        c.Pen()->SetColor(clWhite);
        c.MoveTo(20, 0);
        c.LineTo(20, 40);
    }
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(30, 17), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(20, 30), QColor(Qt::black));  // white XOR white
    EXPECT_EQ(img.pixelColor(20, 39), QColor(Qt::black));
}

// Three 15-pixel segments each leave out their end, but the next segment starts there, so only (5,
// 20) is missing: 15 * 3 = 45.
TEST(Canvas, PolylineJoinsWithoutGapsAndLeavesOutOnlyTheLastPoint) {
    Picture p;
    p.c->Pen()->SetColor(clBlack);
    p.c->Polyline({{5, 5}, {20, 5}, {20, 20}, {5, 20}});
    EXPECT_EQ(p.At(20, 5), clBlack);   // inner corners are drawn by the next segment
    EXPECT_EQ(p.At(20, 20), clBlack);
    EXPECT_EQ(p.At(5, 20), kBack);     // the very last point is not
    EXPECT_EQ(p.Inked(0, 0, 60, 60), 45);
}

// Row 10 from x 0 to 47 is 48 pixels, two 24-pixel periods: 2 * 18 = 36 pen pixels (default pen,
// black) and 2 * 6 = 12 gap pixels, the first gap pixel being x = 18.
TEST(Canvas, DashedPenFollowsItsPattern) {
    // Dash: 18 on, 6 off. A transparent background leaves the gaps alone; an opaque one
    // fills them with the brush colour.
    for (TBkMode mode : {bkTransparent, bkOpaque}) {
        Picture p;
        p.c->Brush()->SetColor(clYellow);
        p.c->SetBkMode(mode);
        p.c->Pen()->SetStyle(psDash);
        p.c->MoveTo(0, 10);
        p.c->LineTo(48, 10);
        int pen = 0, gap = 0;
        for (int x = 0; x < 60; ++x) {
            pen += p.At(x, 10) == clBlack;
            gap += p.At(x, 10) == clYellow;
        }
        EXPECT_EQ(pen, 36);
        EXPECT_EQ(gap, mode == bkOpaque ? 12 : 0);
        EXPECT_EQ(p.At(18, 10), mode == bkOpaque ? clYellow : kBack);
    }
}

// All cases run on the same picture against one saved copy, so each mode must restore every pixel
// after its second pass, or the later cases fail too.
TEST(Canvas, XorDrawnTwiceRestoresThePicture) {
    Picture p(80, 60);
    p.c->Brush()->SetColor(clTeal);
    p.c->Ellipse(5, 5, 50, 40);
    p.c->Font()->SetColor(clMaroon);
    p.c->TextOut(10, 42, "0123");
    const QImage before = p.bmp.Image().copy();

    struct Case {
        const char* what;
        TPenMode mode;
        TPenStyle style;
        int width;
    };
    const Case cases[] = {{"xor, 1 pixel", pmXor, psSolid, 1},
                          {"not-xor, 1 pixel", pmNotXor, psSolid, 1},
                          {"xor, 3 pixels", pmXor, psSolid, 3},
                          {"xor, dotted", pmXor, psDot, 1},
                          {"not", pmNot, psSolid, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        p.c->Pen()->SetMode(k.mode);
        p.c->Pen()->SetStyle(k.style);
        p.c->Pen()->SetWidth(k.width);
        p.c->Pen()->SetColor(clRed);
        // The first pass must change the picture, so a mode that draws nothing cannot pass by
        // leaving it untouched.
        for (int pass = 0; pass < 2; ++pass) {
            p.c->MoveTo(30, 0);
            p.c->LineTo(30, 60);
            p.c->Polyline({{0, 0}, {79, 59}, {79, 0}});
            if (pass == 0) {
                EXPECT_NE(p.bmp.Image(), before);
            }
        }
        EXPECT_EQ(p.bmp.Image(), before);
    }
}

// The points are joined in star order, so the even-odd rule leaves the doubly crossed centre empty
// and fills the five tips.
TEST(Canvas, PolygonFillsAlternately) {
    // A five-pointed star drawn in one stroke: its middle pentagon is crossed twice and stays
    // empty, its points are filled.
    Picture p(100, 100);
    p.c->Pen()->SetStyle(psClear);
    p.c->Brush()->SetColor(clBlue);
    p.c->Polygon({{50, 5}, {79, 95}, {2, 39}, {98, 39}, {21, 95}});
    EXPECT_EQ(p.At(50, 55), kBack);  // centre
    EXPECT_EQ(p.At(50, 20), clBlue); // top point
    EXPECT_EQ(p.At(12, 42), clBlue); // left point
    EXPECT_EQ(p.At(88, 42), clBlue); // right point
}

// Each radial runs from the box centre toward the given point; the pie is filled counterclockwise
// from the first radial to the second, and each probe point sits in one quadrant of the ellipse.
TEST(Canvas, ArcsRunCounterClockwiseBetweenRadials) {
    struct Case {
        const char* what;
        int x3, y3, x4, y4;  // radials
        bool topRight, topLeft, bottomLeft, bottomRight;
    };
    // Box (10, 10)-(90, 70): centre (50, 40). Radials given by any point on their ray.
    const Case cases[] = {
        {"right to top", 100, 40, 50, 0, true, false, false, false},
        {"top to right: three quarters", 50, 0, 100, 40, false, true, true, true},
        {"left to right: lower half", 0, 40, 100, 40, false, false, true, true},
        {"equal radials: whole ellipse", 100, 40, 100, 40, true, true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Picture p(100, 80);
        p.c->Pen()->SetStyle(psClear);
        p.c->Brush()->SetColor(clRed);
        p.c->Pie(10, 10, 90, 70, k.x3, k.y3, k.x4, k.y4);
        EXPECT_EQ(p.At(70, 25) == clRed, k.topRight);
        EXPECT_EQ(p.At(30, 25) == clRed, k.topLeft);
        EXPECT_EQ(p.At(30, 55) == clRed, k.bottomLeft);
        EXPECT_EQ(p.At(70, 55) == clRed, k.bottomRight);
    }
    // The arc alone is a curve on the ellipse, no fill.
    Picture p(100, 80);
    p.c->Arc(10, 10, 90, 70, 100, 40, 50, 0);
    EXPECT_GT(p.Inked(50, 0, 100, 40), 20);
    EXPECT_EQ(p.Inked(0, 0, 49, 80), 0);
    EXPECT_EQ(p.Inked(0, 42, 100, 80), 0);
    EXPECT_EQ(p.At(70, 25), kBack);
}

// TextOut puts the top-left of the text cell at (20, 30); nothing lies above row 30, left of
// column 20 or below 30 + h, and the pen advances by the text width to (20 + w, 30).
TEST(Canvas, TextIsPlacedByItsTopLeftCornerAndTurnsAboutIt) {
    Picture p(200, 200);
    p.c->Font()->SetName("Arial");
    p.c->Font()->SetSize(12);
    p.c->Font()->SetColor(clBlack);
    p.c->SetBkMode(bkTransparent);
    const std::string s = "ABCDEF";
    const int w = p.c->TextWidth(s), h = p.c->TextHeight(s);
    ASSERT_GT(w, 30);
    ASSERT_GT(h, 10);

    p.c->TextOut(20, 30, s);
    EXPECT_GT(p.Inked(20, 30, 20 + w, 30 + h), 50);
    EXPECT_EQ(p.Inked(0, 0, 200, 30), 0);
    EXPECT_EQ(p.Inked(0, 0, 20, 200), 0);
    EXPECT_EQ(p.Inked(0, 30 + h, 200, 200), 0);
    EXPECT_EQ(p.c->PenPos(), (TPoint{20 + w, 30}));

    // Reading upwards (90 degrees): the text runs from (x, y) up, its cell to the right of x.
    Picture q(200, 200);
    q.c->Font()->Assign(*p.c->Font());
    q.c->Font()->SetOrientation(900);
    q.c->SetBkMode(bkTransparent);
    q.c->TextOut(100, 150, s);
    EXPECT_GT(q.Inked(100, 150 - w, 100 + h, 150), 50);
    EXPECT_EQ(q.Inked(0, 152, 200, 200), 0);
    EXPECT_EQ(q.Inked(0, 0, 98, 200), 0);
    EXPECT_EQ(q.Inked(100 + h + 2, 0, 200, 200), 0);
}

// A solid brush makes text opaque by default, so the cell's top-left pixel takes the brush colour;
// after bkTransparent it keeps the background.
TEST(Canvas, OpaqueTextFillsItsCellWithTheBrush) {
    Picture p(120, 40);
    p.c->Brush()->SetColor(clYellow);  // solid brush: opaque background
    p.c->TextOut(5, 5, "Hi");
    EXPECT_EQ(p.At(5, 5), clYellow);
    p.c->SetBkMode(bkTransparent);
    p.c->TextOut(60, 5, "Hi");
    EXPECT_EQ(p.At(60, 5), kBack);
    p.c->Brush()->SetColor(clAqua);  // a brush change brings the brush's mode back
    p.c->TextOut(60, 20, "Hi");
    EXPECT_EQ(p.At(60, 20), clAqua);
}

// Writes outside the image are ignored and reads give clNone, including the INT_MIN/INT_MAX pair,
// so only the one fuchsia pixel is inked. A canvas with no image reads clNone and draws nothing.
TEST(Canvas, PixelsReadAndWriteInsideOnly) {
    Picture p(10, 10);
    p.c->SetPixel(3, 4, clFuchsia);
    EXPECT_EQ(p.At(3, 4), clFuchsia);
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {10, 0}, {0, 10}, {INT_MIN, INT_MAX}}) {
        p.c->SetPixel(x, y, clRed);  // ignored
        EXPECT_EQ(p.At(x, y), clNone);
    }
    EXPECT_EQ(p.Inked(0, 0, 10, 10), 1);
    TCanvas unbound;
    EXPECT_EQ(unbound.Pixel(0, 0), clNone);
    unbound.Rectangle(0, 0, 5, 5);  // draws nothing, no crash
}

// The clip {0, 0, 5, 5} is given in origin coordinates, so with origin (10, 10) it is image pixels
// 10 to 14: the huge rectangle and the line both end up inside those 5 * 5 = 25 pixels, and
// ClipRect reports the rectangle as it was set.
TEST(Canvas, OriginAndClipKeepDrawingInsideTheElement) {
    Picture p(40, 40);
    p.c->SetOrigin(10, 10);
    p.c->SetClipRect({0, 0, 5, 5});
    p.c->Brush()->SetColor(clRed);
    p.c->Rectangle(-100, -100, 100, 100);
    p.c->MoveTo(-50, 2);
    p.c->LineTo(50, 2);
    EXPECT_EQ(p.c->ClipRect(), (TRect{0, 0, 5, 5}));
    // Origin and clip are reset before the checks so that reads at (10, 10) to (14, 14) address
    // the image's own pixels.
    p.c->SetOrigin(0, 0);
    p.c->ClearClipRect();
    EXPECT_EQ(p.Inked(0, 0, 40, 40), 25);
    EXPECT_NE(p.At(10, 10), kBack);
    EXPECT_NE(p.At(14, 14), kBack);
    EXPECT_EQ(p.At(15, 12), kBack);
}

// A line across the full int range still inks all 50 pixels of row 25; the remaining calls,
// including a zero-size pie and an INT_MAX pen width, are only required to return, which SUCCEED
// marks.
TEST(Canvas, ExtremeCoordinatesDrawTheVisiblePartAndReturn) {
    Picture p(50, 50);
    p.c->MoveTo(INT_MIN, 25);
    p.c->LineTo(INT_MAX, 25);
    EXPECT_EQ(p.Inked(0, 25, 50, 26), 50);
    p.c->Brush()->SetColor(clRed);
    p.c->Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    p.c->Ellipse(INT_MIN, 0, INT_MAX, 10);
    p.c->Polygon({{INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}});
    p.c->Pie(0, 0, 0, 0, 1, 1, 1, 1);
    p.c->Arc(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 0, 0);
    p.c->Pen()->SetWidth(INT_MAX);
    p.c->LineTo(0, 0);
    SUCCEED();
}

// Source {0, 0, 4, 3} and destination {20, 10, 24, 13} are both 4 by 3, so (1, 1) lands on (21,
// 11) and (2, 1) on (22, 11).
TEST(Canvas, CopyRectAndDrawCopyPixels) {
    Picture p(40, 20);
    p.c->SetPixel(1, 1, clRed);
    p.c->SetPixel(2, 1, clBlue);
    p.c->CopyRect({20, 10, 24, 13}, *p.c, {0, 0, 4, 3});  // within the same picture
    EXPECT_EQ(p.At(21, 11), clRed);
    EXPECT_EQ(p.At(22, 11), clBlue);

    // A transparent bitmap leaves out its key colour (by default its bottom-left pixel).
    TBitmap sprite(3, 3);
    sprite.Canvas()->Brush()->SetColor(clLime);
    sprite.Canvas()->FillRect({0, 0, 3, 3});
    sprite.Canvas()->SetPixel(1, 1, clNavy);
    sprite.SetTransparent(true);
    // Drawn transparent at (2, 2), the lime key pixels are skipped and only the navy centre lands,
    // at (3, 3); opaque at (6, 6), lime covers.
    Picture q(10, 10);
    q.c->Draw(2, 2, sprite);
    EXPECT_EQ(q.At(3, 3), clNavy);
    EXPECT_EQ(q.At(2, 2), kBack);
    sprite.SetTransparent(false);
    q.c->Draw(6, 6, sprite);
    EXPECT_EQ(q.At(6, 6), clLime);
    // Stretching 3 by 3 onto 9 by 9 scales by three, so the centre pixel (1, 1) fills 3 to 5 and
    // covers (4, 4).
    q.c->StretchDraw({0, 0, 9, 9}, sprite);
    EXPECT_EQ(q.At(4, 4), clNavy);
    EXPECT_EQ(q.At(0, 0), clLime);
}

// Growing keeps old pixels and whitens the new area; shrinking to 1 by 1 drops (1, 1), so growing
// again shows white there. Sizes are clamped: -5 becomes 0 and 1000000 becomes MaxSide, and a zero
// width makes the bitmap empty.
TEST(Bitmap, ResizingKeepsTheContentAndWhitensNewArea) {
    TBitmap b(4, 4);
    b.Canvas()->SetPixel(1, 1, clRed);
    b.SetSize(8, 6);
    EXPECT_EQ(b.Canvas()->Pixel(1, 1), clRed);
    EXPECT_EQ(b.Canvas()->Pixel(7, 5), clWhite);
    b.SetSize(1, 1);
    b.SetSize(3, 3);  // starts anew
    EXPECT_EQ(b.Canvas()->Pixel(1, 1), clWhite);
    b.SetSize(-5, 1000000);
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), TBitmap::MaxSide);
    EXPECT_TRUE(b.Empty());
}

// A BMP file header is 14 bytes and its info header 40, so 54 bytes come before any pixel data;
// byte 28 is the info header's bit count, 24 here.
TEST(Bitmap, SavesWindowsBitmapFilesAndReadsThemBack) {
    vktest::TempDir dir;
    TBitmap b(5, 3);
    b.Canvas()->SetPixel(4, 2, RGBColor(1, 2, 3));
    const std::string path = dir.file("FL_pic0.bmp");
    ASSERT_TRUE(b.SaveToFile(path));
    const std::string bytes = vktest::ReadFileBytes(path);
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24);  // bits per pixel

    TBitmap c;
    ASSERT_TRUE(c.LoadFromFile(path));
    EXPECT_EQ(c.Width(), 5);
    EXPECT_EQ(c.Canvas()->Pixel(4, 2), RGBColor(1, 2, 3));

    // A failed save to a missing folder, or a failed load of a corrupt file, returns false, and
    // the failed load leaves the loaded 5-pixel-wide bitmap as it was; an empty bitmap refuses to
    // save.
    EXPECT_FALSE(c.SaveToFile(dir.file("no/such/folder/x.bmp")));
    vktest::WriteFileBytes(dir.file("bad.bmp"), "BMnot a picture");
    EXPECT_FALSE(c.LoadFromFile(dir.file("bad.bmp")));
    EXPECT_EQ(c.Width(), 5);  // unchanged
    TBitmap empty;
    EXPECT_FALSE(empty.SaveToFile(dir.file("empty.bmp")));
}

// ColorToRGB(clAqua) is 0xFFFF00, which puts red, zero for aqua, in the low byte. System colours
// are negative values resolved through the application palette.
TEST(Colors, NamedAndSystemColours) {
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(clNavy), QColor(0, 0, 128));
    EXPECT_EQ(ColorToRGB(clAqua), 0xFFFF00);
    EXPECT_LT(clBtnFace, 0);
    const QPalette pal = QGuiApplication::palette();
    EXPECT_EQ(ToQColor(clWindow), pal.color(QPalette::Base));
    EXPECT_EQ(ToQColor(clBtnFace), pal.color(QPalette::Button));
    EXPECT_EQ(ToQColor(clHighlight), pal.color(QPalette::Highlight));
    EXPECT_EQ(ToQColor(clWindowText), pal.color(QPalette::Text));
    EXPECT_GE(ColorToRGB(SystemColor(200)), 0);  // unknown index: some plain colour
    EXPECT_EQ(FromQColor(QColor(1, 2, 3)), RGBColor(1, 2, 3));
}

// OnChange fires only when a value really changes; Assign sends one notification for all its
// settings and none when nothing differs, and a copy takes the settings but not the handler.
TEST(GraphicsObjects, ChangeNotificationOnlyOnRealChange) {
    TPen pen;
    int calls = 0;
    pen.OnChange = [&](TGraphicsObject* s) {
        EXPECT_EQ(s, &pen);
        ++calls;
    };
    pen.SetColor(clBlack);  // unchanged
    EXPECT_EQ(calls, 0);
    pen.SetColor(clRed);
    pen.SetWidth(2);
    EXPECT_EQ(calls, 2);
    TPen other;
    other.SetColor(clBlue);
    other.SetStyle(psDot);
    pen.Assign(other);  // several settings, one notification
    EXPECT_EQ(calls, 3);
    pen.Assign(other);
    EXPECT_EQ(calls, 3);
    TPen copy(pen);  // settings only, not the owner's handler
    EXPECT_FALSE(copy.OnChange);
    EXPECT_EQ(copy.Style(), psDot);

    // Giving a colour to a clear brush makes it solid.
    TBrush brush;
    brush.SetStyle(bsClear);
    brush.SetColor(clWhite);  // a colour makes a clear brush solid
    EXPECT_EQ(brush.Style(), bsSolid);
}

// Heights are negative for positive sizes; every pair fits size * 96 / 72 rounded, e.g. 8 gives
// 10.67, so -11, and size -13 gives a positive 17.
TEST(GraphicsObjects, FontSizeAndHeight) {
    struct Case {
        int size, height;
    };
    for (Case k : {Case{8, -11}, {10, -13}, {12, -16}, {9, -12}, {-13, 17}}) {
        TFont f;
        f.SetSize(k.size);
        EXPECT_EQ(f.Height(), k.height) << k.size;
        EXPECT_EQ(f.Size(), k.size) << k.size;
    }
    // The font name is mapped onto an installed family: Times New Roman resolves to Liberation
    // Serif at pixel size 13.
    TFont f;
    f.SetName("Times New Roman");
    f.SetSize(10);
    EXPECT_EQ(ToQFont(f).pixelSize(), 13);
    EXPECT_TRUE(ToQFont(f).families().contains("Liberation Serif"));
}

// Only the save of canvas_demo.png to the working directory is checked; the picture is there to
// look at.
TEST(Canvas, DemoPicture) {
    // A picture of the primitives, written beside the test for a look.
    TBitmap b(320, 200);
    TCanvas* c = b.Canvas();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect({0, 0, 320, 200});
    c->Pen()->SetColor(clNavy);
    c->Brush()->SetColor(clAqua);
    c->Rectangle(10, 10, 90, 60);
    c->Brush()->SetColor(clYellow);
    c->Ellipse(100, 10, 180, 60);
    c->Brush()->SetColor(clLime);
    c->RoundRect(190, 10, 310, 60, 20, 20);
    c->Brush()->SetColor(clFuchsia);
    c->Polygon({{60, 70}, {80, 130}, {20, 90}, {100, 90}, {40, 130}});
    c->Brush()->SetColor(clRed);
    c->Pie(110, 70, 180, 130, 180, 100, 145, 70);
    c->Brush()->SetStyle(bsDiagCross);
    c->Brush()->SetColor(clGreen);
    c->Chord(190, 70, 260, 130, 190, 100, 260, 100);
    c->Pen()->SetWidth(3);
    c->Pen()->SetColor(clMaroon);
    c->Arc(270, 70, 310, 130, 310, 100, 290, 70);
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psDashDot);
    c->MoveTo(10, 140);
    c->LineTo(310, 140);
    c->Pen()->SetStyle(psSolid);
    c->Font()->SetName("Times New Roman");
    c->Font()->SetSize(12);
    c->Font()->SetColor(clBlack);
    c->SetBkMode(bkTransparent);
    c->TextOut(10, 150, "Секция 1: 12,5 л/ч");
    c->Font()->SetOrientation(900);
    c->TextOut(290, 195, "Вверх");
    c->Pen()->SetMode(pmXor);
    c->Pen()->SetColor(clWhite);
    c->MoveTo(200, 145);
    c->LineTo(200, 200);
    ASSERT_TRUE(b.SaveToPng("canvas_demo.png"));
}

// The QApplication must exist before the tests run, since they use fonts and
// QGuiApplication::palette().
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
