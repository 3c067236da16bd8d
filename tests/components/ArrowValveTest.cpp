// The flow line and the valve: their geometry (the arrow's tail, shaft and head at any angle,
// the valve's bow tie), the bubbles travelling along a chain of arrows, the arrow's appearance
// section, and what both look like over their parent.
#include <gtest/gtest.h>

#include <memory>

#include "support/ElementTestSupport.h"
#include "support/TempDir.h"
#include "components/Arrow.h"
#include "components/Valve.h"
#include "platform/core/FloatFormat.h"
#include "platform/ui/RecordingCanvas.h"

using vktest::PaintProbe;

namespace {

// Counts the paints an element runs.
template <class E>
class Counted : public E {
public:
    explicit Counted(QWidget* owner) : E(owner) {}
    int Paints = 0;

protected:
    // Each paint is counted before the element draws, so a test can tell whether a call led to a
    // repaint without looking at pixels.
    void Paint(vk::TCanvas& c) override {
        ++Paints;
        E::Paint(c);
    }
};

class ArrowTest : public ::testing::Test {
protected:
    // Bubble positions are held as text such as "46.1", and the tests compare that text, so the
    // decimal separator is fixed to a dot whatever the locale says.
    void SetUp() override { vk::SetDecimalSeparator('.'); }
};

// A painted arrow of the constructor's size: r = 24, full length 48, bubbles hand over past 45.
std::unique_ptr<PaintProbe<TArrow>> PaintedArrow() {
    auto a = std::make_unique<PaintProbe<TArrow>>();
    // The recording canvas is only a target for this one paint; its log is dropped with it.
    vk::TRecordingCanvas rc(50, 50);
    a->PaintOn(rc);
    return a;
}

}  // namespace

TEST_F(ArrowTest, TailShaftAndHeadAtAnyAngle) {
    struct Case {
        const char* name;
        int w, h;
        double angle;
        int edge;
        std::vector<std::string> log;
    };
    // In the cases the arrow runs along the box's longer side from a tail one pixel in. In the
    // constructor's 50 x 50 box pointing right, the tip is at 49 and a head of 5 leaves the shaft
    // ending at 49 - 5 = 44. A head of 48 is as long as the whole arrow, so nothing is drawn.
    const Case cases[] = {
        {"13 x 53 pointing down", 13, 53, -90, 8, {"MoveTo(6,1)", "LineTo(6,44)", "Polygon(6,52,1,44,11,44)"}},
        {"constructor's arrow pointing right", 50, 50, 0, 5, {"MoveTo(1,25)", "LineTo(44,25)", "Polygon(49,25,44,28,44,22)"}},
        {"no head: the line over the whole length", 50, 50, 90, 0, {"MoveTo(25,49)", "LineTo(25,1)"}},
        {"a head as long as the arrow leaves no shaft", 50, 50, 0, 48, {}},
        {"an empty box", 0, 0, 0, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintProbe<TArrow> a;
        a.SetBounds(0, 0, c.w, c.h);
        a.SetAngle(c.angle);
        a.SetEdgeLength(c.edge);
        vk::TRecordingCanvas rc(c.w, c.h);
        a.PaintOn(rc);
        EXPECT_EQ(rc.Log(), c.log);
        // The shaft uses the default red pen of width 3, and the head is a polygon filled red with
        // a one-pixel pen.
        for (const vk::TCanvasOp& op : rc.OpsNamed("LineTo")) {
            EXPECT_EQ(op.Pen.Color(), vk::clRed);
            EXPECT_EQ(op.Pen.Width(), 3);
        }
        for (const vk::TCanvasOp& op : rc.OpsNamed("Polygon")) {
            EXPECT_EQ(op.Brush.Color(), vk::clRed);
            EXPECT_EQ(op.Pen.Width(), 1);
        }
    }
}

TEST_F(ArrowTest, NegativeHeadLengthIsStoredAsNoHead) {
    PaintProbe<TArrow> a;
    a.SetEdgeLength(-4);
    vk::TRecordingCanvas rc(50, 50);
    a.PaintOn(rc);
    EXPECT_EQ(a.EdgeLength(), 0);
    // A head of -4 is stored as 0, so the shaft runs the full 1 .. 49.
    EXPECT_EQ(rc.Log(), (std::vector<std::string>{"MoveTo(1,25)", "LineTo(49,25)"}));
}

TEST_F(ArrowTest, SourceEmitsBubblesThatTravelAlongTheShaft) {
    auto a = PaintedArrow();
    a->SetBubbleSource(true);
    // Each step adds the speed of 2 to every bubble. The first enters at -2, and later ones enter
    // at -3 once the newest has moved on, at step 5 and again at step 10.
    const std::vector<std::vector<std::string>> expected = {
        {"-2"}, {"0"}, {"2"}, {"4"}, {"6", "-3"}, {"8", "-1"}, {"10", "1"}, {"12", "3"}, {"14", "5"}, {"16", "7", "-3"},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        a->BubbleStep();
        EXPECT_EQ(*a->BubbleList(), expected[i]);
    }
    // Drawn along the shaft in the bubble colour: 16 .. 19 pixels from the tail at (1, 25).
    vk::TRecordingCanvas rc(50, 50);
    a->PaintOn(rc);
    const auto lines = rc.OpsNamed("LineTo");
    ASSERT_EQ(lines.size(), 4u);
    // The shaft comes first. The bubble at 16 starts 16 pixels past the tail at x = 1, at 17, and
    // runs to 20.
    EXPECT_EQ(lines[1].From, vk::Point(17, 25));
    EXPECT_EQ(lines[1].Args, (std::vector<int>{20, 25}));
    EXPECT_EQ(lines[1].Pen.Color(), vk::clWhite);
}

TEST_F(ArrowTest, FirstStepOfASourceAddsABubbleWithoutRepainting) {
    vktest::GreenHost host;
    auto* a = new Counted<TArrow>(&host.parent);
    a->SetBubbleSource(true);
    host.Show();
    const int before = a->Paints;
    // The first step only adds a bubble at -2 and leaves the paint count as it was. The step after
    // it moves that bubble and repaints.
    a->BubbleStep();
    EXPECT_EQ(a->Paints, before);
    EXPECT_EQ(*a->BubbleList(), std::vector<std::string>{"-2"});
    a->BubbleStep();
    EXPECT_EQ(a->Paints, before + 1);
    // The bubble settings only store.
    a->SetBubbleLen(4);
    a->SetBubbleSpeed(3);
    a->SetBubbleInterval(9);
    a->SetBubbleColor(vk::clBlue);
    EXPECT_EQ(a->Paints, before + 1);
}

TEST_F(ArrowTest, BubblesHandOverOnceToTheNextArrow) {
    auto a = PaintedArrow();
    auto b = PaintedArrow();
    a->SetNextArrow(b.get());
    a->SetBubbleSpeed(2);
    // The next arrow's own speed is overwritten with the first arrow's speed when a bubble is
    // handed over, as the check below shows.
    b->SetBubbleSpeed(7);  // taken from the first arrow at each step
    *a->BubbleList() = {"44"};
    // The bubble moves from 44 to "46.1", past the hand-over point of 45. The next arrow gets a
    // new bubble at -2, and the first arrow keeps its own.
    a->BubbleStep();
    EXPECT_EQ(*a->BubbleList(), std::vector<std::string>{"46.1"});
    EXPECT_EQ(*b->BubbleList(), std::vector<std::string>{"-2"});
    EXPECT_EQ(b->BubbleSpeed(), 2);
    a->BubbleStep();
    EXPECT_TRUE(a->BubbleList()->empty());  // 48.1 is past the end, and not handed over again
    EXPECT_EQ(*b->BubbleList(), std::vector<std::string>{"0"});
}

TEST_F(ArrowTest, ChainsAndListsStayBounded) {
    // A chain that loops back steps each arrow once.
    auto a = PaintedArrow();
    auto b = PaintedArrow();
    a->SetNextArrow(b.get());
    b->SetNextArrow(a.get());
    *a->BubbleList() = {"1"};
    *b->BubbleList() = {"1"};
    // Although a and b point at each other, one step moves each list exactly once, from 1 to 3.
    a->BubbleStep();
    EXPECT_EQ(*a->BubbleList(), std::vector<std::string>{"3"});
    EXPECT_EQ(*b->BubbleList(), std::vector<std::string>{"3"});

    // A destroyed next arrow leaves the chain.
    b.reset();
    // Destroying the next arrow clears the link, so stepping afterwards touches only this arrow.
    EXPECT_EQ(a->NextArrow(), nullptr);
    a->BubbleStep();
    EXPECT_EQ(*a->BubbleList(), std::vector<std::string>{"5"});

    // Bubbles that never move and an interval they always pass: the list stops at its cap.
    auto c = PaintedArrow();
    c->SetBubbleSource(true);
    c->SetBubbleSpeed(0);
    // A speed of 0 and an interval of -10 would add a bubble at every step. Running MaxBubbles +
    // 50 steps shows the list stops at the cap.
    c->SetBubbleInterval(-10);
    for (int i = 0; i < TArrow::MaxBubbles + 50; ++i) c->BubbleStep();
    EXPECT_EQ(static_cast<int>(c->BubbleList()->size()), TArrow::MaxBubbles);

    // Lines that are no numbers are no bubbles: skipped when drawn, dropped at the next step.
    *c->BubbleList() = {"x", "3"};
    vk::TRecordingCanvas rc(50, 50);
    c->PaintOn(rc);
    // Two lines are drawn: the shaft and the bubble at 3. The "x" is skipped.
    EXPECT_EQ(rc.OpsNamed("LineTo").size(), 2u);
    c->SetBubbleSource(false);
    // With the source off and the speed still 0, the step drops "x" and leaves "3" where it was.
    c->BubbleStep();
    EXPECT_EQ(*c->BubbleList(), std::vector<std::string>{"3"});
}

TEST_F(ArrowTest, GivenBubbleListIsHeldNotCopied) {
    auto a = PaintedArrow();
    std::vector<std::string> mine{"10"};
    a->SetBubbleList(&mine);
    a->BubbleStep();
    // The step wrote into the caller's vector, so the arrow holds the given list rather than a
    // copy.
    EXPECT_EQ(mine, std::vector<std::string>{"12"});
    a->SetBubbleList(nullptr);
    // Passing null makes the arrow stop using the caller's list.
    EXPECT_NE(a->BubbleList(), &mine);
}

TEST_F(ArrowTest, AppearanceRestoresWidthAndColourOnly) {
    vktest::TempDir dir;
    PaintProbe<TArrow> a;
    a.SetName("ArrowFeed");
    a.SetConfigName(dir.file("FormMnemo.INI"));
    a.SetArrowWidth(6);
    a.SetColor(vk::clLime);
    a.SetEdgeLength(9);
    a.SetEdgeAngle(40);
    ASSERT_TRUE(a.SaveConfig());
    const std::string text = vktest::ReadFileBytes(dir.file("FormMnemo.INI"));
    // The section is named after the element's Name, and its lines end in CR LF.
    EXPECT_NE(text.find("[ArrowFeed]\r\nArrowWidth=6\r\nColor=65280\r\nEdgeLength=9\r\nEdgeAngle=40\r\n"), std::string::npos);

    a.SetArrowWidth(2);
    a.SetColor(vk::clRed);
    a.SetEdgeLength(3);
    a.SetEdgeAngle(90);
    // Only the width and the colour come back from the file. The head length and head angle keep
    // the values set just before loading.
    ASSERT_TRUE(a.LoadConfig(""));
    EXPECT_EQ(a.ArrowWidth(), 6);
    EXPECT_EQ(a.Color(), vk::clLime);
    EXPECT_EQ(a.EdgeLength(), 3);
    EXPECT_EQ(a.EdgeAngle(), 90);

    // Absurd or unreadable stored values keep the current ones.
    vktest::WriteFileBytes(dir.file("bad.ini"), "[ArrowFeed]\r\nArrowWidth=99999\r\nColor=red\r\n");
    a.SetConfigName(dir.file("bad.ini"));
    ASSERT_TRUE(a.LoadConfig(""));
    EXPECT_EQ(a.ArrowWidth(), 6);
    EXPECT_EQ(a.Color(), vk::clLime);

    a.SetConfigName(dir.file("no folder/x.ini"));
    // Saving into a folder that does not exist fails and returns false.
    EXPECT_FALSE(a.SaveConfig());
}

TEST(Valve, BowTieAcrossTheFlow) {
    struct Case {
        const char* name;
        int w, h, pen;
        bool vert;
        std::vector<int> polygon;
    };
    // The polygon corners are inset by the pen width, 1 or 3. Vertical flow lists the corners
    // across the top and then across the bottom, while horizontal flow lists them down the left
    // and then down the right. Either way the two triangles meet at the middle as a bow tie.
    const Case cases[] = {
        {"vertical flow, 22 x 26", 22, 26, 1, true, {1, 1, 21, 1, 1, 25, 21, 25}},
        {"horizontal flow, 22 x 26", 22, 26, 1, false, {1, 1, 1, 25, 21, 1, 21, 25}},
        {"pen width 3", 40, 40, 3, false, {3, 3, 3, 37, 37, 3, 37, 37}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintProbe<TValve> v;
        v.SetBounds(0, 0, c.w, c.h);
        v.SetVertMode(c.vert);
        v.Pen()->SetWidth(c.pen);
        vk::TRecordingCanvas rc(c.w, c.h);
        v.PaintOn(rc);
        ASSERT_EQ(rc.Ops().size(), 1u);
        EXPECT_EQ(rc.Ops()[0].Name, "Polygon");
        EXPECT_EQ(rc.Ops()[0].Args, c.polygon);
        // The default pen is yellow and the default brush red.
        EXPECT_EQ(rc.Ops()[0].Pen.Color(), vk::clYellow);
        EXPECT_EQ(rc.Ops()[0].Brush.Color(), vk::clRed);
    }
}

TEST(Valve, HeldBrushRecolourShowsOnlyWhenInvalidated) {
    vktest::GreenHost host(100, 100);
    auto* v = new Counted<TValve>(&host.parent);
    v->SetBounds(10, 10, 40, 40);
    vk::TBrush state;
    state.SetColor(vk::clBlue);
    v->SetBrush(&state);  // held, not copied
    EXPECT_EQ(v->Brush(), &state);
    host.Show();
    QImage img = host.Shot();
    vktest::SaveShot(img, "elements_valve.png");
    // (15, 30) lies inside the valve's left triangle, which sits at 10 .. 50 in the parent.
    EXPECT_EQ(vktest::Rgb(img, 15, 30), 0x0000FFu);  // left triangle blue
    EXPECT_EQ(vktest::Rgb(img, 30, 14), 0x00FF00u);                  // the parent above the waist
    const int before = v->Paints;
    state.SetColor(vk::clYellow);
    QApplication::processEvents();
    // Changing the held brush alone does not repaint the valve. The new colour shows only after
    // Invalidate.
    EXPECT_EQ(v->Paints, before);
    v->Invalidate();
    QApplication::processEvents();
    EXPECT_GT(v->Paints, before);
    EXPECT_EQ(vktest::Rgb(host.Shot(), 15, 30), 0xFFFF00u);
}

TEST_F(ArrowTest, OnScreenOverItsParent) {
    vktest::GreenHost host(100, 100);
    auto* a = new TArrow(&host.parent);
    a->SetBounds(10, 10, 50, 50);
    a->SetAngle(-90);
    host.Show();
    const QImage img = host.Shot();
    vktest::SaveShot(img, "elements_arrow.png");
    // At -90 degrees the 50 x 50 arrow at (10, 10) points down along x = 10 + 25 = 35.
    EXPECT_EQ(vktest::Rgb(img, 35, 30), 0xFF0000u);  // the shaft, pointing down
    EXPECT_EQ(vktest::Rgb(img, 35, 57), 0xFF0000u);  // the head near the tip
    EXPECT_EQ(vktest::Rgb(img, 15, 15), 0x00FF00u);  // the parent beside it
}
