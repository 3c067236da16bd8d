// The drawn-control bases driven offscreen through one tiny element each: a changed property
// redraws once, an unchanged one never, a covered and uncovered window-based control copies
// its picture without drawing, a resize redraws, a failed paint beeps and draws again next
// time, and a window-less control stays under its windowed siblings and shows its parent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <stdexcept>
#include <utility>
#include <vector>

#include "support/ElementTestSupport.h"
#include "platform/core/Hooks.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DrawnControls.h"
#include "platform/ui/Property.h"
#include "platform/ui/RecordingCanvas.h"

namespace {

// A filled square in one colour; Fail makes the next paints throw.
class TTestBox : public TCustomControl {
public:
    explicit TTestBox(QWidget* parent) : TCustomControl(parent) {}
    void SetFill(vk::TColor c) { vk::SetProperty(fill_, c, [this] { PropertyChanged(); }); }
    int Draws = 0;
    bool Fail = false;
    // Fail only after the fill has gone into the picture (a paint that breaks half-way).
    bool FailAfterFill = false;
    // Leave the left half undrawn (shows through when the picture is transparent).
    bool HalfOnly = false;
    // Keys and presses handed to the element; it consumes the arrows.
    std::vector<int> Keys;
    std::vector<std::pair<TMouseButton, QPoint>> Presses;

protected:
    void KeyDown(int& key, TShiftState shift) override {
        Keys.push_back(key);
        if (key == 37 || key == 39) key = 0;
        else TCustomControl::KeyDown(key, shift);
    }
    void MouseDown(TMouseButton b, TShiftState shift, int x, int y) override {
        Presses.push_back({b, QPoint(x, y)});
        TCustomControl::MouseDown(b, shift, x, y);
    }

    void Paint(vk::TCanvas& c) override {
        if (Fail) throw std::runtime_error("paint failed");
        ++Draws;
        c.Brush()->SetColor(fill_);
        c.FillRect({HalfOnly ? Width() / 2 : 0, 0, Width(), Height()});
        if (FailAfterFill) throw std::runtime_error("paint failed half-way");
    }

private:
    vk::TColor fill_ = vk::clRed;
};

// A window-less cross in one colour.
class TTestMark : public TGraphicControl {
public:
    explicit TTestMark(QWidget* parent) : TGraphicControl(parent) {}
    void SetFill(vk::TColor c) { vk::SetProperty(fill_, c, [this] { PropertyChanged(); }); }
    int Draws = 0;
    bool Fail = false;

protected:
    void Paint(vk::TCanvas& c) override {
        if (Fail) throw std::runtime_error("paint failed");
        ++Draws;
        c.Brush()->SetColor(fill_);
        c.FillRect({0, Height() / 2 - 1, Width(), Height() / 2 + 1});
    }

private:
    vk::TColor fill_ = vk::clBlue;
};

QRgb At(const QImage& img, int x, int y) { return vktest::Rgb(img, x, y); }

using Host = vktest::GreenHost;

}  // namespace

TEST(CustomControl, ChangedPropertyRedrawsOnceUnchangedNever) {
    Host h;
    auto* box = new TTestBox(&h.parent);
    box->SetBounds(10, 10, 40, 30);
    h.Show();
    ASSERT_EQ(box->Draws, 1);
    EXPECT_FALSE(box->RedrawMark());

    box->SetFill(vk::clRed);  // the value it has
    EXPECT_FALSE(box->RedrawMark());
    QApplication::processEvents();
    EXPECT_EQ(box->Draws, 1);

    box->SetFill(vk::clYellow);
    box->SetFill(vk::clNavy);  // two changes before the paint: one redraw
    EXPECT_TRUE(box->RedrawMark());
    QApplication::processEvents();
    EXPECT_EQ(box->Draws, 2);
    EXPECT_EQ(At(h.parent.grab().toImage(), 20, 20), 0x000080u);
}

TEST(CustomControl, CoveredAndUncoveredCopiesWithoutRedrawing) {
    Host h;
    auto* box = new TTestBox(&h.parent);
    box->SetBounds(0, 0, 40, 30);
    h.Show();
    ASSERT_EQ(box->Draws, 1);
    box->Refresh();  // what an uncovered window asks for
    box->Invalidate();
    QApplication::processEvents();
    const QImage shot = box->grab().toImage();
    EXPECT_EQ(box->Draws, 1);
    EXPECT_EQ(At(shot, 5, 5), 0xFF0000u);
}

TEST(CustomControl, ResizeRedrawsAtTheNewSize) {
    Host h;
    auto* box = new TTestBox(&h.parent);
    box->SetBounds(0, 0, 40, 30);
    h.Show();
    ASSERT_EQ(box->Draws, 1);
    box->SetBounds(0, 0, 80, 50);
    QApplication::processEvents();
    EXPECT_EQ(box->Draws, 2);
    EXPECT_EQ(box->Picture().Width(), 80);
    EXPECT_EQ(box->Picture().Height(), 50);
    EXPECT_EQ(At(h.parent.grab().toImage(), 75, 45), 0xFF0000u);
}

TEST(CustomControl, AlignedChildrenFollowAResize) {
    Host h;
    auto* box = new TTestBox(&h.parent);
    box->SetBounds(0, 0, 100, 80);
    auto* bottom = new TPanel(box);
    bottom->SetHeight(20);
    bottom->SetAlign(alBottom);
    auto* left = new TPanel(box);
    left->SetWidth(10);
    left->SetAlign(alLeft);
    h.Show();
    box->SetBounds(0, 0, 160, 110);
    QApplication::processEvents();
    EXPECT_EQ(bottom->geometry(), QRect(0, 90, 160, 20));
    EXPECT_EQ(left->geometry(), QRect(0, 0, 10, 90));
}

TEST(CustomControl, FailedPaintBeepsKeepsTheMarkAndDrawsNextTime) {
    Host h;
    auto* box = new TTestBox(&h.parent);
    box->SetBounds(0, 0, 40, 30);
    box->Fail = true;
    const unsigned long beeps = vk::BeepCount();
    h.Show();
    EXPECT_GE(vk::BeepCount(), beeps + 1);
    EXPECT_TRUE(box->RedrawMark());
    box->Fail = false;
    box->Refresh();
    EXPECT_EQ(box->Draws, 1);
    EXPECT_FALSE(box->RedrawMark());
}

TEST(CustomControl, AHalfDrawnPictureIsNeverShown) {
    Host h;
    auto* box = new TTestBox(&h.parent);
    box->SetBounds(0, 0, 40, 30);
    h.Show();
    ASSERT_EQ(At(h.Shot(), 10, 10), 0xFF0000u);
    box->FailAfterFill = true;
    box->SetFill(vk::clBlue);
    const QImage shown = h.Shot();
    EXPECT_EQ(box->Picture().Image().pixel(10, 10) & 0xFFFFFF, 0x0000FFu) << "the fill went into the picture";
    EXPECT_NE(At(shown, 10, 10), 0x0000FFu) << "but the failed paint copied it to the screen";
    EXPECT_TRUE(box->RedrawMark());
}

TEST(CustomControl, TransparentPictureShowsTheParentWhereNothingIsDrawn) {
    Host h;
    auto* box = new TTestBox(&h.parent);
    box->SetBounds(0, 0, 40, 30);
    box->HalfOnly = true;
    box->SetTransparentPicture(true);
    h.Show();
    const QImage shot = h.parent.grab().toImage();
    EXPECT_EQ(At(shot, 5, 5), 0x00FF00u);   // the parent's green
    EXPECT_EQ(At(shot, 35, 5), 0xFF0000u);  // the drawn half
    // A redraw starts clear: nothing of the last picture stays behind.
    box->HalfOnly = false;
    box->SetFill(vk::clBlue);
    box->HalfOnly = true;
    QApplication::processEvents();
    EXPECT_EQ(At(h.parent.grab().toImage(), 5, 5), 0x00FF00u);
}

TEST(CustomControl, ClickFiresOnReleaseInside) {
    Host h;
    auto* box = new TTestBox(&h.parent);
    box->SetBounds(0, 0, 40, 30);
    int clicks = 0;
    box->OnClick = [&] { ++clicks; };
    h.Show();
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 0);
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(60, 5));  // released outside
    EXPECT_EQ(clicks, 1);
}

TEST(CustomControl, KeysAndPressesReachTheElement) {
    Host h;
    auto* box = new TTestBox(&h.parent);
    box->SetBounds(0, 0, 40, 30);
    std::vector<std::pair<int, TShiftState>> handled;
    box->OnKeyDown = [&](int& key, TShiftState shift) { handled.push_back({key, shift}); };
    h.Show();
    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(7, 9));
    ASSERT_EQ(box->Presses.size(), 1u);
    EXPECT_EQ(box->Presses[0].first, mbRight);
    EXPECT_EQ(box->Presses[0].second, QPoint(7, 9));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(box->hasFocus());  // a click gives it the keyboard
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Right);
    QTest::keyClick(box, Qt::Key_A, Qt::ShiftModifier);
    // The shift key is a key of its own (16) and goes down before the letter: a handler sees
    // every key the operator presses, the modifiers included.
    EXPECT_EQ(box->Keys, (std::vector<int>{37, 39, 16, 'A'}));
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled[1], std::make_pair(int('A'), TShiftState(ssShift)));
}

TEST(GraphicControl, ChangedPropertyRepaintsAtOnceUnchangedNever) {
    Host h;
    auto* mark = new TTestMark(&h.parent);
    mark->SetBounds(10, 10, 40, 30);
    h.Show();
    const int before = mark->Draws;
    ASSERT_GE(before, 1);
    mark->SetFill(vk::clBlue);
    EXPECT_EQ(mark->Draws, before);
    mark->SetFill(vk::clRed);
    EXPECT_EQ(mark->Draws, before + 1);  // at once, before any event is processed
    const QImage shot = h.parent.grab().toImage();
    EXPECT_EQ(At(shot, 20, 25), 0xFF0000u);  // the cross line
    EXPECT_EQ(At(shot, 20, 12), 0x00FF00u);  // the parent's area shows around it
}

TEST(GraphicControl, StaysBelowWindowedSiblings) {
    Host h;
    auto* box = new TTestBox(&h.parent);
    box->SetBounds(0, 0, 40, 30);
    auto* mark = new TTestMark(&h.parent);  // made later, over the same place
    mark->SetBounds(0, 0, 40, 30);
    h.Show();
    const auto kids = h.parent.children();
    EXPECT_LT(kids.indexOf(mark), kids.indexOf(box));
    EXPECT_EQ(At(h.parent.grab().toImage(), 20, 15), 0xFF0000u);  // the box covers the cross
}

TEST(GraphicControl, FailedPaintBeeps) {
    Host h;
    auto* mark = new TTestMark(&h.parent);
    mark->SetBounds(0, 0, 40, 30);
    h.Show();
    mark->Fail = true;
    const unsigned long beeps = vk::BeepCount();
    mark->Refresh();
    EXPECT_EQ(vk::BeepCount(), beeps + 1);
}

TEST(DrawnControls, ExactClassNameIsTheClassAsWritten) {
    Host h;
    TCustomControl* box = new TTestBox(&h.parent);
    EXPECT_EQ(box->ClassName(), "TTestBox");
    TGraphicControl* mark = new TTestMark(&h.parent);
    EXPECT_EQ(mark->ClassName(), "TTestMark");
}

// ---- the canvas pieces elements use

TEST(FloodFill, FillsUpToTheBorderOrTheSurfaceOnly) {
    struct Case {
        vk::TFillStyle style;
        vk::TColor color;
        QRgb inside, ring, outside;
    };
    const Case cases[] = {
        {vk::fsBorder, vk::clBlack, 0x0000FF, 0x000000, 0xFFFFFF},   // up to the black ring
        {vk::fsSurface, vk::clWhite, 0x0000FF, 0x000000, 0xFFFFFF},  // the white inside only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        vk::TBitmap bmp(40, 40);
        vk::TCanvas& cv = *bmp.Canvas();
        cv.Brush()->SetStyle(vk::bsClear);
        cv.Pen()->SetColor(vk::clBlack);
        cv.Rectangle(5, 5, 30, 30);
        cv.Brush()->SetColor(vk::clBlue);
        cv.FloodFill(15, 15, c.color, c.style);
        const QImage& img = bmp.Image();
        EXPECT_EQ(At(img, 15, 15), c.inside);
        EXPECT_EQ(At(img, 6, 28), c.inside);
        EXPECT_EQ(At(img, 5, 15), c.ring);
        EXPECT_EQ(At(img, 35, 35), c.outside);
    }
}

TEST(FloodFill, StaysInsideTheClipRectangle) {
    vk::TBitmap bmp(40, 40);
    vk::TCanvas& cv = *bmp.Canvas();
    cv.SetOrigin(10, 10);
    cv.SetClipRect({0, 0, 10, 10});
    cv.Brush()->SetColor(vk::clBlue);
    cv.FloodFill(2, 2, vk::clWhite, vk::fsSurface);
    const QImage& img = bmp.Image();
    EXPECT_EQ(At(img, 10, 10), 0x0000FFu);
    EXPECT_EQ(At(img, 19, 19), 0x0000FFu);
    EXPECT_EQ(At(img, 20, 20), 0xFFFFFFu);
    EXPECT_EQ(At(img, 9, 9), 0xFFFFFFu);
}

TEST(FontWeight, BetweenNormalAndBoldReachesTheTypeface) {
    vk::TFont f;
    EXPECT_EQ(vk::ToQFont(f).weight(), QFont::Normal);
    f.SetStyle(vk::fsBold);
    EXPECT_EQ(vk::ToQFont(f).weight(), QFont::Bold);
    f.SetWeight(600);
    EXPECT_EQ(vk::ToQFont(f).weight(), QFont::DemiBold);
    vk::TFont copy;
    copy.Assign(f);
    EXPECT_EQ(copy.Weight(), 600);
}

TEST(RecordingCanvas, SizedCanvasRecordsOriginAndClipOfEachPrimitive) {
    vk::TRecordingCanvas c(100, 50);
    EXPECT_EQ(c.ClipRect(), vk::Rect(0, 0, 100, 50));
    c.SetOrigin(10, 5);
    c.SetClipRect({0, 0, 20, 20});
    c.Rectangle(1, 2, 3, 4);
    c.ClearClipRect();
    c.FloodFill(3, 4, vk::clBlack, vk::fsBorder);
    ASSERT_EQ(c.Ops().size(), 2u);
    EXPECT_EQ(c.Ops()[0].Origin, vk::Point(10, 5));
    EXPECT_EQ(c.Ops()[0].Clip, vk::Rect(0, 0, 20, 20));
    EXPECT_EQ(c.Ops()[1].Clip, vk::Rect(-10, -5, 90, 45));
    EXPECT_EQ(c.Ops()[1].ToString(), "FloodFill(3,4,0,1)");
}
