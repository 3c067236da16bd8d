// The spectrum display: view window and cursor rules, automatic limits, picks, input, the
// drawing through the recording canvas, the export, and what it looks like on screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "support/ElementTestSupport.h"
#include "components/ChartAxes.h"
#include "components/Spectr.h"
#include "platform/core/FloatFormat.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/RecordingCanvas.h"

namespace {

class Probe : public TSpectr {
public:
    explicit Probe(QWidget* owner = nullptr) : TSpectr(owner) {}
    void PaintOn(vk::TCanvas& c) { Paint(c); }
    void Press(TMouseButton b, int x) { MouseDown(b, 0, x, 10); }
    int Key(int key) {
        KeyDown(key, 0);
        return key;
    }
};

// The left end of the leftmost value label (above `belowY`) of the last margin round: the
// labels drawn after the last background fill `fill`.
int LeftmostValueLabel(const vk::TRecordingCanvas& rc, const std::string& fill, int belowY) {
    size_t last = 0;
    for (size_t i = 0; i < rc.Ops().size(); ++i)
        if (rc.Ops()[i].ToString() == fill) last = i;
    int leftmost = 1000;
    for (size_t i = last; i < rc.Ops().size(); ++i) {
        const auto& t = rc.Ops()[i];
        if (t.Name == "TextOut" && t.Args[1] < belowY) leftmost = std::min(leftmost, t.Args[0]);
    }
    return leftmost;
}

}  // namespace

TEST(Spectr, FreshControlAndViewWindowRules) {
    Probe s;
    EXPECT_EQ(s.Size(), 512);
    EXPECT_EQ(s.SpectrData.size(), 512u);
    EXPECT_DOUBLE_EQ(s.EnergyData[256], 1.75);
    EXPECT_DOUBLE_EQ(s.YMin(), 0);
    EXPECT_DOUBLE_EQ(s.YMax(), 50);
    EXPECT_DOUBLE_EQ(s.ScaleYStep(), 10);
    EXPECT_EQ(s.RightViewLimit(), 511);

    struct Case {
        int left, right;  // set in this order (-1: leave)
        int expectLeft, expectRight;
    };
    const Case cases[] = {
        {-1, 10, 0, 511}, {-1, 5, 0, 511}, {600, -1, 0, 511}, {-1, 512, 0, 511},
        {100, 300, 100, 300},
        {300, 200, 300, 511},  // a right limit at or before the left one is the last channel
        {50, 40, 50, 511},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.right);
        Probe t;
        if (c.left != -1) t.SetLeftViewLimit(c.left);
        if (c.right != -1) t.SetRightViewLimit(c.right);
        EXPECT_EQ(t.LeftViewLimit(), c.expectLeft);
        EXPECT_EQ(t.RightViewLimit(), c.expectRight);
    }
    int moves = 0;
    s.OnCursorMove = [&](TSpectr*) { ++moves; };
    s.SetCursorPosition(400);
    s.SetRightViewLimit(300);
    EXPECT_EQ(s.CursorPosition(), 150);
    EXPECT_EQ(moves, 2);
    s.SetCursorPosition(5000);  // held to the channels
    EXPECT_EQ(s.CursorPosition(), 511);
    s.SetCursorPosition(-3);
    EXPECT_EQ(s.CursorPosition(), 0);
    s.OnCursorMove = [](TSpectr*) { throw std::runtime_error("handler"); };
    s.SetCursorPosition(7);  // swallowed
    EXPECT_EQ(s.CursorPosition(), 7);
}

TEST(Spectr, SizeRechecksTheWindowAndTheCursor) {
    Probe s;
    s.SetLeftViewLimit(100);
    s.SetRightViewLimit(400);
    s.SetCursorPosition(300);
    s.SetAutoYMax(true);
    s.SetSize(64);
    EXPECT_EQ(s.SpectrData.size(), 64u);
    EXPECT_EQ(s.RightViewLimit(), 63);
    EXPECT_EQ(s.LeftViewLimit(), 0);
    EXPECT_EQ(s.CursorPosition(), 63);
    for (int n : {0, -5, TSpectr::MaxSize + 1}) {
        s.SetSize(n);
        EXPECT_EQ(s.Size(), 64) << n;
    }
    // One channel still draws: a histogram step across the whole plot (50 .. 180 x 10 .. 70) at
    // its value, and the cross cursor at the middle of the channel and at that value.
    s.SetSize(1);
    s.SetBounds(0, 0, 210, 100);
    s.SetAutoYMax(false);
    s.SetYMax(50);
    s.SpectrData[0] = 25;  // 70 - 25 * 60 / 50 = 40
    vk::TRecordingCanvas rc(210, 100);
    s.SetShowNet(false);
    s.SetShowCursor(true);
    s.SetCrossCursor(true);
    s.SetGistogramMode(true);
    s.SetColumnFill(false);  // the area as the one polygon it stands for
    vk::TPen cursor;
    cursor.SetColor(vk::clAqua);
    s.SetCursorPen(&cursor);
    s.PaintOn(rc);
    const auto polys = rc.OpsNamed("Polygon");
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].Args, (std::vector<int>{50, 70, 50, 40, 180, 40, 180, 70}));
    std::vector<std::vector<int>> cross;
    for (const auto& op : rc.OpsNamed("LineTo"))
        if (op.Pen.Color() == vk::clAqua) cross.push_back({op.From.X, op.From.Y, op.Args[0], op.Args[1]});
    // Channel 0.5 lies past the window's last channel (0): the plot's right edge.
    EXPECT_EQ(cross, (std::vector<std::vector<int>>{{180, 70, 180, 10}, {50, 40, 180, 40}}));
}

TEST(Spectr, AutomaticLimits) {
    struct Case {
        double value;  // every displayed channel
        double yMin, yMax, step;
        std::string format;
    };
    const Case cases[] = {
        {7, 5.5, 18.5, 5, "###0"},
        {0, 0, 11.5, 5, "###0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Probe s;
        s.SetAutoYMin(true);
        s.SetAutoYMax(true);
        s.SetAutoYScale(true);
        std::fill(s.SpectrData.begin(), s.SpectrData.end(), c.value);
        s.StyleChanged();
        EXPECT_DOUBLE_EQ(s.YMin(), c.yMin);
        EXPECT_DOUBLE_EQ(s.YMax(), c.yMax);
        EXPECT_DOUBLE_EQ(s.ScaleYStep(), c.step);
        EXPECT_EQ(s.ScaleYFormat(), c.format);
    }
    // 0 .. 40: lo 0 (-6 clipped), hi 46, step 5. A sample that is no number is passed over.
    Probe s;
    s.SetAutoYMin(true);
    s.SetAutoYMax(true);
    s.SetAutoYScale(true);
    for (int i = 0; i < 512; ++i) s.SpectrData[i] = i % 41;
    s.SpectrData[3] = std::numeric_limits<double>::quiet_NaN();
    s.StyleChanged();
    EXPECT_DOUBLE_EQ(s.YMin(), 0);
    EXPECT_DOUBLE_EQ(s.YMax(), 46);
    EXPECT_DOUBLE_EQ(s.ScaleYStep(), 5);
    s.SetAutoYMax(false);
    s.SetYMax(1.5);
    EXPECT_EQ(s.ScaleYFormat(), "#0.00");
    ASSERT_DOUBLE_EQ(s.YMax(), 1.5);
    ASSERT_DOUBLE_EQ(s.ScaleYStep(), 0.5);  // the automatic step of a range of 1.5

    // Values the drawing cannot step or scale by are refused: the property keeps its value.
    struct Refusal {
        const char* name;
        void (TSpectr::*set)(double);
        double (TSpectr::*get)() const;
        double value, kept;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Refusal refusals[] = {
        {"YMax infinite", &TSpectr::SetYMax, &TSpectr::YMax, inf, 1.5},
        {"YMax no number", &TSpectr::SetYMax, &TSpectr::YMax, std::nan(""), 1.5},
        {"YMin infinite", &TSpectr::SetYMin, &TSpectr::YMin, -inf, 0},
        {"energy step 0", &TSpectr::SetScaleXStep, &TSpectr::ScaleXStep, 0, 0.5},
        {"value step negative", &TSpectr::SetScaleYStep, &TSpectr::ScaleYStep, -1, 0.5},
        {"value step 0", &TSpectr::SetScaleYStep, &TSpectr::ScaleYStep, 0, 0.5},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        (s.*r.set)(r.value);
        EXPECT_DOUBLE_EQ((s.*r.get)(), r.kept);
    }
}

TEST(Spectr, PicksParseSortAndErase) {
    Probe s;
    s.SetPicList({"12[34]56", "12[3]45", "[34]56", "12[34]", "a[34]56", " 5[100]3"});
    struct Case {
        int n;
        bool ok;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{3, false}, Case{4, false},
                          Case{5, true}, Case{6, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.n);
        int l = -9, m = -9, r = -9;
        EXPECT_EQ(s.PickLCR(c.n, l, m, r), c.ok);
        if (c.n == 0) {
            EXPECT_EQ((std::vector<int>{l, m, r}), (std::vector<int>{12, 34, 56}));
        }
        if (!c.ok) {
            EXPECT_EQ(l, -9);
        }
    }
    EXPECT_EQ(s.PickLeft(0), 12);
    EXPECT_EQ(s.PickRight(0), 56);
    EXPECT_EQ(s.PickLeft(1), -1);
    EXPECT_EQ(s.PickCount(), 6);

    s.PickTable = {{300, 280, 320, "b"}, {100, 90, 110, "a"}, {100.5, 95, 105, "c"}};
    EXPECT_EQ(s.PointInPick(100), 2);
    EXPECT_EQ(s.PointInPick(200), 0);
    s.SortPickList();
    EXPECT_EQ(s.PicList(), (std::vector<std::string>{"90[100]110", "95[100.5]105", "280[300]320"}));
    EXPECT_FALSE(s.ErasePick(3));
    EXPECT_TRUE(s.ErasePick(0));
    EXPECT_EQ(s.PicList(), (std::vector<std::string>{"95[100.5]105", "280[300]320"}));
    s.SetPicList({});
    EXPECT_EQ(s.PointInPick(100), 0);
}

TEST(Spectr, DemoDataAndItsPicks) {
    Probe s;
    s.SetDemoData(true);
    EXPECT_EQ(s.PicList(), (std::vector<std::string>{"154[179]204", "300[332]364"}));
    double sum = 0;
    for (double v : s.SpectrData) sum += v;
    EXPECT_GT(sum, 5000);
    EXPECT_GT(s.SpectrData[179], s.SpectrData[20]);
    s.SetDemoData(false);
    EXPECT_TRUE(s.PicList().empty());
    EXPECT_EQ(*std::max_element(s.SpectrData.begin(), s.SpectrData.end()), 0);
}

TEST(Spectr, MouseKeysAndWheel) {
    Probe s;
    s.SetLeftViewLimit(100);
    s.SetRightViewLimit(230);  // 130 channels over 130 pixels (50 .. 180)
    s.CalcRegion();
    int downs = 0;
    s.OnMouseDown = [&](TMouseButton, TShiftState, int, int) { ++downs; };
    s.Press(mbLeft, 60);
    EXPECT_EQ(s.CursorPosition(), 110);
    s.Press(mbRight, 70);  // not without MoveOnRightClick
    EXPECT_EQ(s.CursorPosition(), 110);
    s.SetMoveOnRightClick(true);
    s.Press(mbRight, 70);
    EXPECT_EQ(s.CursorPosition(), 120);
    s.Press(mbLeft, 10);  // left of the plot
    EXPECT_EQ(s.CursorPosition(), 0);
    s.Press(mbLeft, 100000);
    EXPECT_EQ(s.CursorPosition(), 511);
    EXPECT_EQ(downs, 5);
    EXPECT_EQ(s.Key(39), 0);  // at the last channel: nothing, still consumed
    EXPECT_EQ(s.CursorPosition(), 511);
    EXPECT_EQ(s.Key(37), 0);
    EXPECT_EQ(s.CursorPosition(), 510);
    EXPECT_EQ(s.Key(13), 13);

    int wheels = 0;
    s.OnMouseWheel = [&](TSpectr*) { ++wheels; };
    QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&s, &up);
    EXPECT_EQ(s.WheelCounter(), 0);  // counted only while a cursor handler is set
    s.OnCursorMove = [](TSpectr*) {};
    QApplication::sendEvent(&s, &up);
    QApplication::sendEvent(&s, &up);
    EXPECT_EQ(s.WheelCounter(), 240);
    EXPECT_EQ(wheels, 3);
}

// Enter and Escape on a focused spectrum are the spectrum's own (its handler sees them); the
// dialog around it neither accepts nor closes. The same Escape typed into the dialog's edit
// closes it, so the dialog does answer its keys.
TEST(Spectr, AFocusedSpectrumInADialogKeepsEnterAndEscape) {
    TForm form;
    form.SetClientSize(300, 200);
    auto* s = new TSpectr(form.Client());
    s->SetBounds(8, 8, 210, 100);
    auto* edit = new TEdit(form.Client());
    edit->SetBounds(8, 120, 120, 21);
    auto* ok = new TButton(form.Client());
    ok->SetBounds(8, 160, 75, 25);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    auto* cancel = new TButton(form.Client());
    cancel->SetBounds(90, 160, 75, 25);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    int okClicks = 0, cancelClicks = 0;
    ok->OnClick = [&] { ++okClicks; };
    cancel->OnClick = [&] { ++cancelClicks; };
    std::vector<int> seen;
    s->OnKeyDown = [&](int& key, TShiftState) { seen.push_back(key); };

    bool stillOpen = false, pressed = false;
    QTimer::singleShot(0, [&] {
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form)) return;
        s->setFocus();
        QApplication::processEvents();
        if (QApplication::focusWidget() != s) return;
        QTest::keyClick(s, Qt::Key_Return);
        QTest::keyClick(s, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(s, Qt::Key_Escape);
        QApplication::processEvents();
        stillOpen = form.Visible() && form.ModalResult() == mrNone;
        edit->setFocus();
        QApplication::processEvents();
        QTest::keyClick(edit, Qt::Key_Escape);
        pressed = true;
    });
    QTimer::singleShot(5000, [&] { form.SetModalResult(mrAbort); });  // the guard
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(stillOpen) << "a key on the spectrum ended the dialog";
    EXPECT_EQ(seen, (std::vector<int>{13, 13, 27}));
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(cancelClicks, 1);  // the edit's Escape only
}

// EnergyToIndex is the first channel whose energy exceeds e, whatever order the owner wrote
// the energies in; Size - 1 when none does.
TEST(Spectr, EnergyToIndexIsTheFirstChannelAbove) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> energies;
        double e;
        double channel;
    };
    const Case cases[] = {
        {"rising, e = 0", {0, 0.5, 1, 1.5, 2, 2.5}, 0, 1},
        {"rising, between two channels", {0, 0.5, 1, 1.5, 2, 2.5}, 1.2, 3},
        {"rising, equal to a channel's energy", {0, 0.5, 1, 1.5, 2, 2.5}, 1.5, 4},
        {"falling: the first channel already exceeds", {3, 2, 1, 0.5, 0.2, 0.1}, 1, 0},
        {"falling, above every channel", {3, 2, 1, 0.5, 0.2, 0.1}, 3, 5},
        {"a dip after a peak", {0, 1, 2, 0.5, 0.6, 3}, 0.55, 1},
        {"a dip, above the peak", {0, 1, 2, 0.5, 0.6, 3}, 2, 5},
        {"a flat stretch", {0, 1, 1, 1, 2, 2}, 1, 4},
        {"a channel that is no number is passed over", {nan, 0, 2, 1, 3, 4}, 1.5, 2},
        {"none exceeds: the last channel", {0, 4, 0, 0, 0, 0}, 4, 5},
        {"all equal, e below them", {2, 2, 2, 2, 2, 2}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe s;
        s.SetSize(6);
        s.EnergyData = c.energies;
        EXPECT_EQ(s.EnergyToIndex(c.e), c.channel);
    }
}

// The energy net snaps each line to the first channel above its energy, on a table that does
// not rise too.
TEST(Spectr, EnergyNetOnATableThatDoesNotRise) {
    vk::SetDecimalSeparator('.');
    Probe s;
    s.SetBounds(0, 0, 210, 100);  // plot 50 .. 180 x 10 .. 70
    s.SetSize(13);
    s.SetRightViewLimit(12);  // 12 channels over 130 pixels
    s.SetShowScaleX(false);
    s.SetShowScaleY(false);
    s.EnergyData = {0, 0.2, 2.0, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 2.5, 3.0};
    vk::TRecordingCanvas rc(210, 100);
    s.PaintOn(rc);
    // Energies 0, 0.5, 1, 1.5, 2 below channel 11's 2.5: the first channels above them are
    // 1, 2, 2, 2 and 11, at 50 + channel * 130 / 12.
    std::vector<int> xs;
    for (const auto& l : rc.OpsNamed("LineTo"))
        if (l.From.X == l.Args[0] && l.From.Y == 70 && l.Args[1] == 10) xs.push_back(l.Args[0]);
    EXPECT_EQ(xs, (std::vector<int>{60, 71, 71, 71, 169}));
}

TEST(Spectr, DrawingGeometry) {
    vk::SetDecimalSeparator('.');
    Probe s;
    s.SetBounds(0, 0, 210, 100);  // plot 50 .. 180 x 10 .. 70
    s.SetSize(13);
    s.SetRightViewLimit(12);      // 12 channels over 130 pixels: not accepted (<= 10? no: 12 is)
    for (int i = 0; i < 13; ++i) s.SpectrData[i] = i * 5;
    s.SetShowNet(false);
    s.SetShowScaleX(false);
    s.SetShowScaleY(false);
    s.SetColumnFill(false);  // the area as the one polygon it stands for
    vk::TRecordingCanvas rc(210, 100);
    s.PaintOn(rc);
    const auto polys = rc.OpsNamed("Polygon");
    ASSERT_EQ(polys.size(), 1u);
    // XScale 130 / 12; YScale -60 / 50: value v at 70 - 1.2 v, clamped at the top (50 and up).
    const std::vector<int> expect{50, 70, 50, 70, 60, 64, 71, 58, 82, 52, 93, 46, 104, 40, 115, 34, 125, 28,
                                  136, 22, 147, 16, 158, 10, 169, 10, 180, 10, 180, 70};
    EXPECT_EQ(polys[0].Args, expect);
    EXPECT_EQ(polys[0].Brush.Color(), vk::clYellow);
    EXPECT_DOUBLE_EQ(s.ViewWindowSum(), 5 * 78);

    // Histogram: the last step ends at PlotRight; outline mode draws a polyline.
    s.SetGistogramMode(true);
    s.SetViewMode(1);
    rc.Clear();
    s.PaintOn(rc);
    const auto lines = rc.OpsNamed("Polyline");
    ASSERT_EQ(lines.size(), 1u);
    const auto& a = lines[0].Args;
    EXPECT_EQ(std::vector<int>(a.end() - 4, a.end()), (std::vector<int>{180, 10, 180, 70}));

    // Picks: a reversed one is its two base points; letters are skipped; beyond the store
    // only the channels inside are read.
    s.SetGistogramMode(false);
    s.SetViewMode(0);
    s.SetShowPics(true);
    s.SetPicList({"5[100]3", "10[20]400", "xx[yy]zz"});
    rc.Clear();
    s.PaintOn(rc);
    const auto picks = rc.OpsNamed("Polygon");
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_EQ(picks[1].Args, (std::vector<int>{104, 70, 82, 70}));
    EXPECT_EQ(picks[1].Brush.Color(), vk::clRed);
    EXPECT_EQ(picks[2].Args.size(), 2u * (2 + 3));  // channels 10, 11, 12
    EXPECT_EQ(picks[2].Brush.Color(), vk::clMaroon);

    // YMax = YMin is a range of 10.
    s.SetYMax(0);
    s.CalcRegion();
    EXPECT_DOUBLE_EQ(s.YMax(), 10);
}

// Steps that give more lines than the plot has pixels: every value line and every energy line
// the net's loops would draw is there, up to the top and the right of the plot (the pixels
// they land on), and the first chartlines::MaxLabels of each family carry their labels in order.
TEST(Spectr, EveryNetLineOfATypedStepIsDrawn) {
    vk::SetDecimalSeparator('.');
    Probe s;
    s.SetBounds(0, 0, 300, 220);
    s.SetYMax(100000);  // 10000 value lines on 161 rows
    s.SetScaleYStep(10);
    s.SetScaleXStep(0.0001);  // 34993 energy lines on 512 channels
    s.SetScaleYFormat("0");
    s.SetScaleXFormat("0.0000");
    vk::TPen net;
    net.SetColor(vk::clLime);
    s.SetNetPen(&net);
    vk::TRecordingCanvas rc(300, 220);
    s.PaintOn(rc);
    std::set<int> rows, columns;
    std::vector<std::string> values, energies;
    for (int k = 0; k < 10000; ++k) {
        rows.insert(int(s.SpYToScreen(k * 10.0)));
        values.push_back(std::to_string(k * 10));
    }
    const double eLast = s.EnergyData[s.RightViewLimit() - 1];
    for (int n = 0; n * 0.0001 < eLast; ++n) {  // from 0, the first channel's energy
        columns.insert(int(s.IndexToScreen(s.EnergyToIndex(n * 0.0001))));
        energies.push_back(vk::FormatFloat("0.0000", n * 0.0001));
    }
    EXPECT_EQ(*rows.begin(), s.PlotTop);
    EXPECT_EQ(*columns.rbegin(), int(s.IndexToScreen(s.RightViewLimit() - 1)));
    std::set<int> drawnRows, drawnColumns;
    for (const auto& op : rc.OpsNamed("LineTo")) {
        if (op.Pen.Color() != vk::clLime) continue;
        if (op.From.Y == op.Args[1]) drawnRows.insert(op.From.Y);
        else drawnColumns.insert(op.From.X);
    }
    EXPECT_EQ(drawnRows, rows);
    EXPECT_EQ(drawnColumns, columns);
    std::vector<std::string> drawnValues, drawnEnergies;
    for (const auto& op : rc.OpsNamed("TextOut"))
        (op.Args[1] > s.PlotBottom ? drawnEnergies : drawnValues).push_back(op.Text);
    values.resize(chartlines::MaxLabels);
    energies.resize(chartlines::MaxLabels);
    EXPECT_EQ(drawnValues, values);
    EXPECT_EQ(drawnEnergies, energies);
}

TEST(Spectr, NetLabelsAndTheSelfAdjustingMargin) {
    vk::SetDecimalSeparator('.');
    // A family of lines finer than the pixels labels its first 2000 lines
    // (chartlines::MaxLabels), each with its own line's value, and no more: the values (0 to
    // 50) first, then the energies (0 to 3.5), each family from 0 up.
    constexpr int kLabelled = 2000;
    struct Family {
        double step;
        const char* format;
        int decimals;  // the format's
        int units;     // the step in units of the last decimal place
    };
    struct Case {
        const char* name;
        Family values, energies;
    };
    const Case cases[] = {
        {"5000 values, 7000 energies", {0.01, "0.00", 2, 1}, {0.0005, "0.0000", 4, 5}},
        {"tiny steps", {1e-9, "0.000000000", 9, 1}, {1e-12, "0.000000000000", 12, 1}},
    };
    // Line n's label: n x units, written with the family's decimals.
    const auto labels = [](const Family& f) {
        std::vector<std::string> out;
        for (int n = 0; n < kLabelled; ++n) {
            std::string digits = std::to_string(n * f.units);
            if (int(digits.size()) <= f.decimals) digits.insert(0, size_t(f.decimals + 1 - int(digits.size())), '0');
            digits.insert(digits.size() - size_t(f.decimals), ".");
            out.push_back(digits);
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p;
        p.SetBounds(0, 0, 300, 120);
        p.SetScaleYStep(c.values.step);
        p.SetScaleYFormat(c.values.format);
        p.SetScaleXStep(c.energies.step);
        p.SetScaleXFormat(c.energies.format);
        vk::TRecordingCanvas rc(300, 120);
        p.PaintOn(rc);
        std::vector<std::string> expected = labels(c.values);
        for (const std::string& e : labels(c.energies)) expected.push_back(e);
        std::vector<std::string> texts;
        for (const auto& t : rc.OpsNamed("TextOut")) texts.push_back(t.Text);
        ASSERT_EQ(texts.size(), expected.size());
        for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(texts[i], expected[i]) << "label " << i;
    }

    Probe s;
    s.SetBounds(0, 0, 300, 120);
    vk::TRecordingCanvas rc(300, 120);
    s.SetScaleYStep(10);
    s.SetScaleXStep(0.5);
    s.SetScaleYFormat("0.000000000");  // wide labels push the plot right
    s.SetAutoSpectrLeft(true);
    rc.Clear();
    s.PaintOn(rc);
    EXPECT_GT(s.SpectrLeft(), 50);
    const int leftmost = LeftmostValueLabel(rc, "FillRect(0,0,300,120)", 90);
    EXPECT_GE(leftmost, 0);
    EXPECT_LE(leftmost, 20);

    // An energy label near the right edge ends 2 pixels before PlotRight.
    Probe e;
    e.SetBounds(0, 0, 210, 100);
    e.SetScaleXStep(1.0);
    e.SetScaleXFormat("#0.0000");  // 42 wide
    rc.Clear();
    e.PaintOn(rc);
    std::vector<std::string> energies;
    for (const auto& t : rc.OpsNamed("TextOut"))
        if (t.Args[1] == 75) energies.push_back(t.ToString());
    EXPECT_EQ(energies, (std::vector<std::string>{"TextOut(29,75,\"0.0000\")", "TextOut(66,75,\"1.0000\")",
                                                  "TextOut(103,75,\"2.0000\")",
                                                  "TextOut(136,75,\"3.0000\")"}));
}

TEST(Spectr, TheMarginSettlesFromAWideStartInOnePaint) {
    vk::SetDecimalSeparator('.');
    Probe s;
    s.SetBounds(0, 0, 600, 200);
    s.SetAutoSpectrLeft(true);
    s.SetSpectrLeft(250);
    vk::TRecordingCanvas rc(600, 200);
    s.PaintOn(rc);
    const int leftmost = LeftmostValueLabel(rc, "FillRect(0,0,600,200)", 170);
    EXPECT_GE(leftmost, 0);
    EXPECT_LE(leftmost, 20);
    EXPECT_LT(s.SpectrLeft(), 60) << "the plot spreads over the control again";
    EXPECT_EQ(s.PlotLeft, s.SpectrLeft());
}

TEST(Spectr, ArraysAnOwnerShortensAreBackAtSizeBeforeTheyAreRead) {
    Probe s;
    s.SetBounds(0, 0, 300, 120);
    s.SetSize(100);
    s.SetRightViewLimit(99);
    s.SetAutoYMax(true);
    s.SetShowCursor(true);
    s.SetCursorPosition(90);
    s.SetShowPics(true);
    s.SetPicList({"80[85]95"});
    s.SpectrData = std::vector<double>(10, 3.0);
    s.EnergyData = std::vector<double>{0, 0.1, 0.2};
    s.StyleChanged();  // the limits read the window's channels
    EXPECT_EQ(s.SpectrData.size(), 100u);
    EXPECT_EQ(s.EnergyData.size(), 100u);
    EXPECT_DOUBLE_EQ(s.SpectrData[50], 0);
    EXPECT_DOUBLE_EQ(s.EnergyData[1], 0.1);
    EXPECT_DOUBLE_EQ(s.EnergyData[50], 50 * 3.5 / 100);
    s.SpectrData.resize(5);
    s.EnergyData.clear();
    vk::TRecordingCanvas rc(300, 120);
    s.PaintOn(rc);
    EXPECT_EQ(s.SpectrData.size(), 100u);
    EXPECT_EQ(s.EnergyData.size(), 100u);
    EXPECT_DOUBLE_EQ(s.ViewWindowSum(), 5 * 3.0);
}

TEST(Spectr, ExportBlackOnWhite) {
    vk::SetDecimalSeparator('.');
    Probe s;
    s.SetBounds(0, 0, 210, 100);
    s.SetAutoYMax(false);
    s.SetYMax(50);
    for (int c = 200; c < 300; ++c) s.SpectrData[c] = 25;  // a block in the middle, the rest 0
    // Colours of their own that the print must turn black.
    vk::TPen net, outline;
    net.SetColor(vk::clRed);
    outline.SetColor(vk::clGreen);
    s.SetNetPen(&net);
    s.SetSpPen(&outline);
    vk::TFont labels;
    labels.SetColor(vk::clBlue);
    s.SetScaleXFont(&labels);
    s.SetScaleYFont(&labels);
    s.StyleChanged();
    s.ExportImage(400, 200, true);
    const QImage img = s.Picture().Image();
    ASSERT_EQ(img.width(), 400);
    // The plot of the export: 50 .. 370 x 10 .. 170.
    ASSERT_EQ(s.PlotRight, 370);
    ASSERT_EQ(s.PlotBottom, 170);
    EXPECT_EQ(vktest::Rgb(img, 1, 100), 0x000000u);  // the frame
    EXPECT_EQ(vktest::Rgb(img, 5, 5), 0xFFFFFFu);    // white, no plot fill
    EXPECT_EQ(vktest::Rgb(img, 360, 60), 0xFFFFFFu);
    // The value line of 40, above the block, runs black across the plot.
    const int net40 = int(s.SpYToScreen(40));
    EXPECT_GT(vktest::CountColour(img, 51, net40, 370, net40 + 1, 0x000000u), 300);
    // The block's top edge black, its inside in SpBrush.
    const int top = int(s.SpYToScreen(25)), x0 = int(s.IndexToScreen(202)), x1 = int(s.IndexToScreen(297));
    EXPECT_EQ(vktest::CountColour(img, x0, top, x1, top + 1, 0x000000u), x1 - x0);
    EXPECT_EQ(vktest::CountColour(img, x0, top + 2, x1, top + 3, 0xFFFF00u), x1 - x0);
    // Value labels left of the plot and energy labels below it are there, in black.
    EXPECT_GT(vktest::CountDark(img, 2, 2, 48, 172), 40);
    EXPECT_GT(vktest::CountDark(img, 2, 172, 398, 198), 40);
    // No trace of the screen colours.
    for (const QRgb colour : {0xFF0000u, 0x008000u, 0x0000FFu}) {
        SCOPED_TRACE(colour);
        int near = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor p = img.pixelColor(x, y);
                const QColor c(colour);
                if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) < 60)
                    ++near;
            }
        EXPECT_EQ(near, 0);
    }
    EXPECT_TRUE(s.RedrawMark());
    s.ExportImage(0, 10, true);  // refused
    EXPECT_EQ(s.Picture().Width(), 400);
}

TEST(Spectr, OnScreen) {
    vktest::GreenHost host(320, 180);
    auto* s = new TSpectr(&host.parent);
    s->SetBounds(10, 10, 300, 160);
    s->SetDemoData(true);
    s->SetAutoYMax(true);
    s->SetAutoYScale(true);
    s->SetShowPics(true);
    s->SetShowCursor(true);
    s->SetCursorPosition(179);
    s->StyleChanged();
    host.Show();
    const QImage img = host.Shot();
    vktest::SaveShot(img, "elements_spectr.png");
    EXPECT_EQ(vktest::Rgb(img, 12, 12 + 60), 0x808080u);      // the control's grey
    EXPECT_GT(vktest::CountColour(img, 10 + 50, 10 + 10, 10 + 270, 10 + 60, 0x000080u), 3000);  // the plot's navy
    const int x = 10 + static_cast<int>(s->IndexToScreen(179));
    EXPECT_EQ(vktest::Rgb(img, x, 10 + 12), 0xFFFFFFu);  // the cursor, on top of everything
    EXPECT_GT(vktest::CountColour(img, 60, 20, 280, 130, 0xFF0000u), 50);  // a pick
    EXPECT_EQ(vktest::Rgb(img, 5, 5), 0x00FF00u);
}

// The area, the histogram and the picks drawn column by column against the canvas's polygon: the same
// picture, pixel for pixel, over narrow and wide plots, few channels (edges over many
// columns) and many (many channels in one column), a view window, values below and above the
// range, zeros, and a range below zero.
TEST(SpectrPixels, ColumnFillGivesThePolygonsPicture) {
    struct Case {
        const char* name;
        int width, height, size, left, right;
        double yMin, yMax;
    } cases[] = {
        {"4096 channels on a wide plot", 1200, 500, 4096, 0, 4095, 0, 120},
        {"4096 channels on a narrow plot", 150, 90, 4096, 0, 4095, 0, 120},
        {"12 channels on a wide plot", 900, 400, 12, 0, 11, 0, 120},
        {"37 channels, tall and narrow", 120, 700, 37, 0, 36, -30, 90},
        {"a window of 300 channels", 700, 300, 2048, 900, 1200, 10, 100},
        {"a range below zero", 640, 240, 512, 0, 511, -120, -10},
        {"a range of 10, values beyond both ends", 400, 200, 64, 0, 63, -50, -40},
    };
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % 1000;
    };
    for (const Case& c : cases)
        for (int histogram = 0; histogram < 2; ++histogram) {
            SCOPED_TRACE(std::string(c.name) + (histogram ? ", histogram" : ", area"));
            std::vector<double> data(c.size);
            for (int i = 0; i < c.size; ++i) {
                const double wave = c.yMin + (c.yMax - c.yMin) * (0.5 + 0.45 * std::sin(i / 7.0));
                const unsigned r = next();
                data[i] = r < 100 ? 0 : r < 150 ? c.yMin - 5 : r < 200 ? c.yMax + 5 : wave + (r % 40) - 20;
            }
            QImage pictures[2];
            for (int fast = 0; fast < 2; ++fast) {
                Probe s;
                s.SetBounds(0, 0, c.width, c.height);
                s.SetSize(c.size);
                s.SetRightViewLimit(c.right);
                s.SetLeftViewLimit(c.left);
                s.SetYMin(c.yMin);
                s.SetYMax(c.yMax);
                s.SetGistogramMode(histogram != 0);
                vk::TPen pen;
                pen.SetColor(vk::clRed);
                s.SetSpPen(&pen);
                s.SpectrData = data;
                const int w = c.right - c.left;
                s.SetShowPics(true);  // areas under the spectrum, one reaching out of the window
                s.SetPicList({std::to_string(c.left + w / 5) + "[" + std::to_string(c.left + w / 4) + "]" +
                                  std::to_string(c.left + w / 3),
                              std::to_string(c.right - w / 6) + "[" + std::to_string(c.right) + "]" +
                                  std::to_string(c.right + 40)});
                s.SetColumnFill(fast != 0);
                vk::TBitmap picture;
                picture.SetSize(c.width, c.height);
                s.PaintOn(*picture.Canvas());
                picture.Canvas()->Release();
                pictures[fast] = picture.Image();
            }
            ASSERT_EQ(pictures[0].size(), pictures[1].size());
            int differing = 0;
            for (int y = 0; y < pictures[0].height(); ++y)
                for (int x = 0; x < pictures[0].width(); ++x) differing += pictures[0].pixel(x, y) != pictures[1].pixel(x, y);
            EXPECT_EQ(differing, 0);
            EXPECT_GT(vktest::CountColour(pictures[1], 0, 0, c.width, c.height, 0xFFFF00u) +
                          vktest::CountColour(pictures[1], 0, 0, c.width, c.height, 0xFF0000u),
                      c.width) << "the spectrum is there";
        }
}
