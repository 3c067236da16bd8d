// The trend chart's drawing: background, scales, curves, cursor, the paint of the lasting
// picture and the export for printing; and the cursor's input and the chart pens file.
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "components/ChartAxes.h"
#include "components/LevelGraph.h"
#include "foundation/ui/Senkarutil.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"

#include <QKeyEvent>

using vk::TCanvas;
using vk::TColor;
using vk::TDateTime;
using vk::TPen;
using vk::TPoint;
using vk::TruncPixel;

namespace {

// The segments of one curve piece, drawn as the LineTo calls of slot after slot would draw
// them. With `merge`, the vertical segments of consecutive slots in one pixel column and of
// one colour are drawn as one vertical stroke covering the same pixels (with a one-pixel
// solid copying pen the order of same-coloured pixels does not matter); a segment entering a
// column or changing the colour is drawn as it is. A day of minutes on a 1000-pixel plot so
// costs about two strokes per column instead of two or three per slot.
class TCurveStroke {
public:
    TCurveStroke(TCanvas& c, bool merge) : c_(c), merge_(merge) {}
    ~TCurveStroke() { End(); }

    void Begin(TPoint p) {
        End();
        cur_ = p;
    }
    void Segment(TPoint to, TColor colour) {
        if (merge_ && open_ && cur_.X == runX_ && to.X == runX_ && colour == runColour_) {
            // LineTo leaves out its end pixel: a->b covers a .. b-1 (or b+1 .. a).
            if (to.Y != cur_.Y) {
                const int a = to.Y > cur_.Y ? cur_.Y : to.Y + 1, b = to.Y > cur_.Y ? to.Y - 1 : cur_.Y;
                lo_ = std::min(lo_, a);
                hi_ = std::max(hi_, b);
            }
            cur_ = to;
            return;
        }
        End();
        if (c_.Pen()->Color() != colour) c_.Pen()->SetColor(colour);
        Line(cur_, to);
        cur_ = to;
        if (merge_) {
            open_ = true;
            runX_ = to.X;
            runColour_ = colour;
            lo_ = INT32_MAX;
            hi_ = INT32_MIN;
        }
    }
    // Draws the open column stroke.
    void End() {
        if (!open_) return;
        open_ = false;
        if (lo_ > hi_) return;
        if (c_.Pen()->Color() != runColour_) c_.Pen()->SetColor(runColour_);
        Line({runX_, lo_}, {runX_, hi_ + 1});
    }

private:
    // MoveTo(a) and LineTo(b). Merged, the same pixels are drawn as a two-point polyline
    // whose points are reused (a chart draws tens of thousands of them).
    void Line(TPoint a, TPoint b) {
        if (!merge_) {
            c_.MoveTo(a.X, a.Y);
            c_.LineTo(b.X, b.Y);
            return;
        }
        pair_[0] = a;
        pair_[1] = b;
        c_.Polyline(pair_);
        c_.MoveTo(b.X, b.Y);
    }
    std::vector<TPoint> pair_ = std::vector<TPoint>(2);
    TCanvas& c_;
    const bool merge_;
    TPoint cur_;
    bool open_ = false;
    int runX_ = 0;
    TColor runColour_ = 0;
    int lo_ = 0, hi_ = 0;
};

}  // namespace

// --- the paint ----------------------------------------------------------------------------

void TLevelGraph::Paint(TCanvas& canvas) {
    cursorX_ = -1;
    DrawChart(canvas);
    cursorX_ = paintedCursorX_;
    stale_ = false;
}

void TLevelGraph::DrawChart(TCanvas& c) { DrawWhole(c, false); }

void TLevelGraph::DrawWhole(TCanvas& c, bool print) {
    CalcRegion();
    CheckAutoLimits();
    // The limits may have moved: the drawing needs the scale of the limits it draws with.
    // (The background depends on the plot's place only, so it may follow the limits.)
    CalcRegion();
    if (print) {
        c.Brush()->SetColor(vk::clWhite);
        c.Pen()->Assign(borderPen_);
        c.Rectangle(0, 0, Bitmap().Width(), Bitmap().Height());
        c.Rectangle(PlotLeft, PlotTop, PlotRight, PlotBottom);
    } else {
        PaintBackGround(c, false);
    }
    PaintXScale(c);
    PaintYScale(c);
    if (multiScaleMode_)
        PaintMultiGraph(c);
    else
        PaintGraphs(c);
    PaintCursor(c);
}

void TLevelGraph::ExportImage(int width, int height, bool print) {
    Bitmap().SetSize(1, 1);
    Bitmap().SetSize(width, height);
    // A chart printed before it was ever shown, or fed since its last paint, prints with the
    // limits of its data, not with stale ones.
    DrawWhole(Canvas(), print);
    // The next paint sizes the picture back to the control and draws it anew.
    SetRedrawMark(true);
    cursorX_ = -1;
}

void TLevelGraph::PaintBackGround(TCanvas& c, bool flag) {
    if (!transparent_ && !flag) {
        c.Brush()->SetColor(backColor_);
        c.FillRect(vk::Rect(0, 0, Bitmap().Width(), Bitmap().Height()));
    }
    c.Brush()->SetColor(graphBackColor_);
    if (showBorder_) {
        c.Pen()->Assign(borderPen_);
        c.Rectangle(PlotLeft, PlotTop, PlotRight, PlotBottom);
    } else {
        c.FillRect(vk::Rect(PlotLeft, PlotTop, PlotRight, PlotBottom));
    }
}

void TLevelGraph::PaintXScale(TCanvas& c) {
    if (XScale <= 0 || xLabelStep_ <= 0) return;
    c.SetBkMode(vk::bkTransparent);
    const int curves = std::clamp(graphCount_, 0, MaxGraphs);
    const int legendLines = std::min<int>(curves, static_cast<int>(legendStrings_.size()));
    // Counted steps from the first net line, every one of them (once per pixel column where they
    // are denser than the pixels); moments compare in whole milliseconds, so a line that sums to
    // StopTime is not drawn on a rounding hair.
    const int64_t stop = vk::DateTimeToMs(StopTime());
    const auto moment = [&](int64_t n) { return XNetStart + double(n) * xLabelStep_; };
    c.Pen()->Assign(labelNetPen_);
    DrawLabelledFamily(
        c, 0, [&](int64_t n) { return vk::DateTimeToMs(moment(n)) < stop; },
        [&](int64_t n) { return TruncPixel(TimeToScreenX(moment(n))); },
        [&](int x) {
            c.MoveTo(x, PlotTop);
            c.LineTo(x, PlotBottom);
        },
        [&](int64_t n, int x) {
            if (!showScaleX_) return;
            const TDateTime t = moment(n);
            c.Font()->Assign(xScaleFont_);
            const std::string s = vk::FormatDateTime(scaleXFormat_, t);
            const int tw = c.TextWidth(s);
            int lx = x - tw / 2;
            if (lx < 0) lx = 2;
            if (PlotRight < lx + tw) lx = PlotRight - tw - 2;
            c.TextOut(lx, PlotBottom + 2, s);
            if (!showLegend_) return;
            for (int i = 0; i < legendLines; ++i) {
                const std::string& name = legendStrings_[i];
                if (name.empty() || !store_.HasValue(i, t)) continue;
                const double y = YToScreen(GetPoint(i, t));
                if (!(PlotTop < y && y < PlotBottom)) continue;
                const double y2 = y - legendFont_.Size() - 4;
                if (!(PlotTop < y2 && y2 < PlotBottom)) continue;
                c.Font()->Assign(legendFont_);
                c.TextOut(x - c.TextWidth(name) - 4, TruncPixel(y2), name);
            }
        });
    if (minXLabel_ && showScaleX_) {
        const int x0 = TruncPixel(TimeToScreenX(XNetStart) - 2);
        c.Font()->Assign(xScaleFont_);
        const std::string s = vk::FormatDateTime(scaleXFormat_, StartTime());
        const int tw = c.TextWidth(s), h = tw / 2;
        int lx = PlotLeft - h;
        if (x0 - h - 10 < lx + tw) lx = x0 - h - tw - 10;
        if (lx < 0) lx = 2;
        c.TextOut(lx, PlotBottom + 2, s);
    }
    if (maxXLabel_ && showScaleX_) {
        c.Font()->Assign(xScaleFont_);
        const std::string s = vk::FormatDateTime(scaleXFormat_, StopTime());
        const int tw = c.TextWidth(s);
        int lx = PlotRight - tw / 8;
        if (Bitmap().Width() < lx + tw) lx = Bitmap().Width() - tw - 2;
        c.TextOut(lx, PlotBottom + 2, s);
    }
}

double TLevelGraph::FirstYLabelValue() const {
    const double step = yLabelStep_;
    if (!(step > 0)) return std::numeric_limits<double>::quiet_NaN();
    // The net line nearest the middle (halves to even), then down to the lowest one above YMin:
    // the first count of steps down after which one more would reach YMin.
    const double mid = step * std::nearbyint((yMin_ + yMax_) * 0.5 / step);
    if (!std::isfinite(mid)) return mid;
    const auto down = [&](int64_t j) { return mid - double(j) * step; };
    return down(chartlines::FirstWhere(0, [&](int64_t j) { return !(down(j) - step > yMin_); }));
}

void TLevelGraph::PaintYScale(TCanvas& c) {
    if (YScale <= 0 || yLabelStep_ <= 0) return;
    c.Font()->Assign(yScaleFont_);
    c.SetBkMode(vk::bkTransparent);
    const double step = yLabelStep_;
    const double v0 = FirstYLabelValue();
    if (!std::isfinite(v0)) return;
    const auto value = [&](int64_t n) { return v0 + double(n) * step; };
    c.Pen()->Assign(labelNetPen_);
    DrawLabelledFamily(
        c, 0, [&](int64_t n) { return value(n) < yMax_; }, [&](int64_t n) { return TruncPixel(YToScreen(value(n))); },
        [&](int y) {
            c.MoveTo(PlotLeft, y - 1);
            c.LineTo(PlotRight, y - 1);
        },
        [&](int64_t n, int y) {
            if (showScaleY_) {
                const std::string s = vk::FormatFloat(scaleYFormat_, value(n));
                c.TextOut(PlotLeft - c.TextWidth(s) - 4, y - c.TextHeight(s) / 2, s);
            }
            if (showRightScale_) {
                const std::string s = vk::FormatFloat(scaleYFormat_, rightYMin_ + double(n) * rightScaleStep_);
                c.TextOut(PlotRight + 4, y - c.TextHeight(s) / 2, s);
            }
        });
}

void TLevelGraph::PaintGraphs(TCanvas& c) {
    const int curves = std::clamp(graphCount_, 0, MaxGraphs), slotCount = store_.UsedSlots();
    for (int i = 0; i < curves; ++i) {
        const TPen& pen = graphPens_[i];
        c.Pen()->Assign(pen);
        const bool merge = mergeColumns_ && pen.Width() <= 1 && pen.Mode() == vk::pmCopy &&
                           (pen.Style() == vk::psSolid || pen.Style() == vk::psInsideFrame);
        TCurveStroke stroke(c, merge);
        bool started = false;
        double py = 0;  // the real y the curve goes on from
        const TLevelSlot* curve = store_.Curve(i);
        for (int j = 0; j < slotCount; ++j) {
            const TLevelSlot& s = curve[j];
            if (enablePresentArray_ && !s.HasValue) {
                stroke.End();
                started = false;
                continue;
            }
            const double yMin = YToScreen(s.Minimum), x = IndexToScreenX(j);
            const double yMax = s.HasRange ? YToScreen(s.Maximum) : 0;
            // Mapped coordinates lie within the plot: a plain cut is the pixel.
            const int ix = static_cast<int>(x);
            if (!started) {
                started = true;
                py = s.HasRange ? yMax : yMin;
                stroke.Begin({ix, static_cast<int>(py)});
                continue;
            }
            const TColor colour = s.Alarm ? alarmColor_ : pen.Color();
            if (!s.HasRange) {
                stroke.Segment({ix, static_cast<int>(yMin)}, colour);
                py = yMin;
            } else if (std::fabs(py - yMin) < std::fabs(py - yMax)) {
                // From the end nearer to where the line comes from to the far end.
                stroke.Segment({ix, static_cast<int>(yMin)}, colour);
                stroke.Segment({ix, static_cast<int>(yMax)}, colour);
                py = yMax;
            } else {
                stroke.Segment({ix, static_cast<int>(yMax)}, colour);
                stroke.Segment({ix, static_cast<int>(yMin)}, colour);
                py = yMin;
            }
        }
    }
}

void TLevelGraph::PaintMultiGraph(TCanvas& c) {
    const int curves = std::clamp(graphCount_, 0, MaxGraphs), slotCount = store_.UsedSlots();
    for (int i = 0; i < curves; ++i) {
        const TPen& pen = graphPens_[i];
        c.Pen()->Assign(pen);
        bool started = false;
        for (int j = 0; j < slotCount; ++j) {
            const TLevelSlot& s = *store_.Slot(i, j);
            if (enablePresentArray_ && !s.HasValue) {
                started = false;
                continue;
            }
            c.Pen()->SetColor(s.Alarm ? alarmColor_ : pen.Color());
            const double y = YToScreen(TranslateVal(s.Minimum, multiScaleLo_[i], multiScaleHi_[i], yMin_, yMax_));
            const int x = TruncPixel(IndexToScreenX(j));
            if (started)
                c.LineTo(x, TruncPixel(y));
            else
                c.MoveTo(x, TruncPixel(y));
            started = true;
        }
    }
}

void TLevelGraph::DrawLines(TCanvas& c, int cursorX) {
    // The pens as they are: black by default, over the net, the curves and the frame alike.
    const auto line = [&](const TPen& pen, int x) {
        c.Pen()->Assign(pen);
        c.MoveTo(x, PlotTop);
        c.LineTo(x, PlotBottom);
    };
    line(cursorPen_, cursorX);
    if (winLeftLimitOK_) line(winLimitsPen_, TruncPixel(TimeToScreenX(winLeftLimit_)));
    if (winRightLimitOK_) line(winLimitsPen_, TruncPixel(TimeToScreenX(winRightLimit_)));
}

vk::TRect TLevelGraph::CursorBand(int x) {
    // Every pixel a line of the pen's width at x can touch, over the picture's whole height.
    const int reach = std::max(cursorPen_.Width(), 1) + 1;
    const int w = Bitmap().Width();
    return vk::Rect(std::clamp(x - reach, 0, w), 0, std::clamp(x + reach + 1, 0, w), Bitmap().Height());
}

void TLevelGraph::RedrawBand(const vk::TRect& band) {
    TCanvas& c = Canvas();
    c.ClearClipRect();
    c.SetCopyMode(vk::cmSrcCopy);
    c.CopyRect(band, *underLines_.Canvas(), band);
    // Clipped to the band, each line covers there exactly the pixels it covers in a whole paint.
    c.SetClipRect(band);
    DrawLines(c, cursorX_);
    c.ClearClipRect();
}

void TLevelGraph::PaintCursor(TCanvas& c) {
    paintedCursorX_ = -1;
    if (!showCursor_) return;
    paintedCursorX_ = TruncPixel(TimeToScreenX(cursorTime_));
    // On the lasting picture, what the lines cover is kept: a move draws its bands from it.
    // (A copy of the picture, O(width x height), once per whole paint.)
    if (&c == &Canvas()) {
        c.Release();
        underLines_.Assign(Bitmap());
    }
    DrawLines(c, paintedCursorX_);
}

// --- cursor input -------------------------------------------------------------------------

void TLevelGraph::keyPressEvent(QKeyEvent* e) {
    int key = e->key() == Qt::Key_Left ? 37 : e->key() == Qt::Key_Right ? 39 : -1;
    if (key < 0) {
        TWindowedElement::keyPressEvent(e);
        return;
    }
    // Both arrows are the chart's, also when the cursor stands at an end.
    vk::ui::SafeCall([&] { CursorKey(key); });
    e->accept();
}

void TLevelGraph::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if ((shift & ssRight) != 0 && OnMouseDown) {
        vk::ui::SafeCall([&] { OnMouseDown(button, shift, x, y); });
        return;
    }
    vk::ui::SafeCall([&] { CursorClick(x); });
}

void TLevelGraph::Change() {
    if (OnChange) OnChange(this);
}

bool TLevelGraph::CursorKey(int& key) {
    if (key == 37) {
        if (cursorTime_ > StartTime()) {
            SetCursorTime(cursorTime_ - DataStep());
            setFocus();
            Change();
        }
        key = 0;
        return true;
    }
    if (key == 39) {
        if (cursorTime_ < StopTime()) {
            SetCursorTime(cursorTime_ + DataStep());
            setFocus();
            Change();
        }
        key = 0;
        return true;
    }
    return false;
}

void TLevelGraph::CursorClick(int x) {
    SetCursorTime(ScreenToTime(x));
    setFocus();
    Change();
}

// --- chart pens file ----------------------------------------------------------------------

void TLevelGraph::LoadFromIni() {
    // ".\GraphColors.INI" as the forms give it: a path from the current folder.
    const vk::TIniFile ini(vk::elements::ConfigPath(iniName_));
    const std::string section = Name();
    for (int i = 0; i < MaxGraphs; ++i) {
        TPen& p = graphPens_[i];
        // A width the other pen readers refuse is refused here too: the pen keeps its own.
        const int width = ini.ReadInteger(section, "pw" + std::to_string(i), p.Width());
        if (IsStoredPenWidth(width)) p.SetWidth(width);
        p.SetColor(ini.ReadInteger(section, "pc" + std::to_string(i), p.Color()));
    }
}

void TLevelGraph::SaveToIni() {
    try {
        vk::TIniFile ini(vk::elements::ConfigPath(iniName_));
        const std::string section = Name();
        ini.BeginUpdate();
        for (int i = 0; i < MaxGraphs; ++i) {
            ini.WriteInteger(section, "pw" + std::to_string(i), graphPens_[i].Width());
            ini.WriteInteger(section, "pc" + std::to_string(i), graphPens_[i].Color());
        }
        ini.EndUpdate();
    } catch (const std::exception&) {
        // Not reported: the pens stay as they are for this run.
    }
}
