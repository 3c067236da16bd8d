// The drawing of the monitor graph: geometry, nets, curves in two styles, axes, frame, labels,
// the XOR cursor, the partial repaint of a time range and the export into a bitmap.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "components/ChartAxes.h"
#include "components/MonGraph.h"
#include "platform/core/FloatFormat.h"

using vk::TCanvas;
using vk::TruncPixel;

void TMonGraph::CalcRegion() {
    PlotLeft = addX_;
    PlotTop = addScale_;
    PlotRight = Width() - addScale_;
    PlotBottom = Height() - addY_;
    const double range = yMax_ - yMin_;
    YScale = range >= 0.001 ? (PlotBottom - PlotTop) / range : 0.0;
    if (!std::isfinite(YScale)) YScale = 0.0;
    XScale = double(PlotRight - PlotLeft) / graphSize_;
}

int TMonGraph::XtoScreen(double slot) const { return TruncPixel(PlotLeft + slot * XScale); }

int TMonGraph::YtoScreen(double v) const {
    if (v < yMin_) return PlotBottom;
    if (v > yMax_) return PlotTop;
    return TruncPixel(PlotBottom - YScale * (v - yMin_));
}

int TMonGraph::ScreenToX(double px) const {
    if (!(XScale > 0)) return 0;
    const double a = (px - PlotLeft) / XScale;
    if (!(a >= 0)) return 0;
    if (a < graphSize_) return static_cast<int>(a);
    return graphSize_ - 1;
}

template <class F>
void TMonGraph::ValueWalk(double firstK, double d, F f) const {
    if (!(d > 0) || !std::isfinite(firstK)) return;
    for (int64_t n = 0; n < chartlines::MaxLabels; ++n) {
        const double v = (firstK + n) * d;
        if (!(v < yMax_)) break;
        if (v >= yMin_) f(v);
    }
}

template <class F>
void TMonGraph::TimeWalk(int first, int step, F f) const {
    if (step <= 0) return;
    for (int64_t n = 0; n < chartlines::MaxLabels; ++n) {
        const double k = first + double(n) * step;
        if (!(k < intervalSize_)) break;
        f(static_cast<int>(k));
    }
}

template <class F>
void TMonGraph::ValueRows(double firstK, double d, F f) const {
    if (!(d > 0) || !std::isfinite(firstK)) return;
    const auto value = [&](int64_t n) { return (firstK + double(n)) * d; };
    // Only the values from YMin on (a rounding hair may put the first multiple below it).
    const int64_t from = chartlines::FirstWhere(0, [&](int64_t n) { return value(n) >= yMin_; });
    ForEachLinePixel(
        from, [&](int64_t n) { return value(n) < yMax_; }, [&](int64_t n) { return YtoScreen(value(n)); }, f);
}

template <class F>
void TMonGraph::TimeColumns(int first, int step, F f) const {
    if (step <= 0) return;
    const auto second = [&](int64_t n) { return first + double(n) * step; };
    ForEachLinePixel(
        0, [&](int64_t n) { return second(n) < intervalSize_; },
        [&](int64_t n) { return XtoScreen(IndexToX(static_cast<int>(second(n)))); }, f);
}

namespace {

// The first multiple of a value net: start at 0 and step down while the next step stays above
// YMin (so with YMin >= 0 the net starts at 0).
double NetFirstK(double yMin, double d) {
    if (yMin >= 0) return std::max(0.0, std::ceil(yMin / d));
    return -std::max(0.0, std::ceil(-yMin / d) - 1);
}

// The first second of a raster of m seconds that shares the time lines' raster.
int RasterStart(int firstLabel, int m) {
    if (m <= 0) return firstLabel;
    const int r = firstLabel % m;
    return r > 0 ? r : m;
}

}  // namespace

std::vector<int> TMonGraph::PaintOrder() const {
    // The order of PaintNums among the curves in use; a curve it does not name (the count has
    // changed since it was set) follows in number order. At most 32 entries.
    std::vector<int> order;
    bool taken[MaxGraphs] = {};
    for (int i = 0; i < MaxGraphs && static_cast<int>(order.size()) < graphCount_; ++i) {
        const int g = paintNums_[i];
        if (g < 0 || g >= graphCount_ || taken[g]) continue;
        taken[g] = true;
        order.push_back(g);
    }
    for (int g = 0; g < graphCount_; ++g)
        if (!taken[g]) order.push_back(g);
    return order;
}

void TMonGraph::PaintBackGround(TCanvas& c) {
    c.Brush()->SetColor(grColor_);
    c.Brush()->SetStyle(vk::bsSolid);
    if (!transparent_) c.FillRect({0, 0, Width(), Height()});
    c.FillRect({PlotLeft, PlotTop, PlotRight, PlotBottom});
}

void TMonGraph::PaintNet(TCanvas& c) {
    if (viewNet_) {
        c.Pen()->Assign(netPen_);
        // A dot of a time line and a value line, as often as the lines landing on its two pixels
        // would draw it.
        const auto dot = [&](int x, int64_t xLines, int y, int64_t yLines) {
            const int64_t dots = xLines % 2 == 1 && yLines % 2 == 1 ? 1 : 2;  // as many, by parity
            DrawFamilyLine(c, dots, [&] { c.Rectangle(x - 1, y - 1, x + 1, y + 1); });
        };
        // Pixels of a family with the number of its lines there, for the dots of each other line.
        using TPixelLines = std::vector<std::pair<int, int64_t>>;
        TPixelLines miniRows, dotColumns;
        if (absPointNet_) {
            ValueRows(NetFirstK(yMin_, miniLabelStep_), miniLabelStep_,
                      [&](int y, int64_t lines) { miniRows.emplace_back(y, lines); });
            const int h = static_cast<int>(std::trunc(miniLabelsTime_ * 0.5 * 86400));
            TimeColumns(RasterStart(firstLabel_, h), h,
                        [&](int x, int64_t lines) { dotColumns.emplace_back(x, lines); });
        }
        TimeColumns(firstLabel_, timeStep_, [&](int x, int64_t lines) {
            if (absPointNet_) {
                for (const auto& [y, rowLines] : miniRows) dot(x, lines, y, rowLines);
                return;
            }
            DrawFamilyLine(c, lines, [&] {
                c.MoveTo(x, PlotTop);
                c.LineTo(x, PlotBottom);
            });
        });
        if (showMiniLabels_) {
            ValueRows(NetFirstK(yMin_, miniLabelStep_), miniLabelStep_, [&](int y, int64_t lines) {
                DrawFamilyLine(c, lines, [&] {
                    c.MoveTo(PlotLeft, y);
                    c.LineTo(PlotLeft + 5, y);
                    c.MoveTo(PlotRight, y);
                    c.LineTo(PlotRight - 5, y);
                });
            });
            const int m = static_cast<int>(std::trunc(miniLabelsTime_ * 86400));
            TimeColumns(RasterStart(firstLabel_, m), m, [&](int x, int64_t lines) {
                DrawFamilyLine(c, lines, [&] {
                    c.MoveTo(x, PlotTop);
                    c.LineTo(x, PlotTop + 5);
                    c.MoveTo(x, PlotBottom);
                    c.LineTo(x, PlotBottom - 5);
                });
            });
        }
        ValueRows(NetFirstK(yMin_, netDY_), netDY_, [&](int y, int64_t lines) {
            if (absPointNet_) {
                for (const auto& [x, columnLines] : dotColumns) dot(x, columnLines, y, lines);
                return;
            }
            DrawFamilyLine(c, lines, [&] {
                c.MoveTo(PlotLeft, y);
                c.LineTo(PlotRight, y);
            });
        });
    }
    if (labelNet_) {
        // The net pen's look (its dashes too) in the axes' colour and width; set whole, since the
        // pen the last step left may be the cursor's inverting one.
        c.Pen()->Assign(netPen_);
        c.Pen()->SetColor(axisColor_);
        c.Pen()->SetWidth(axisWidth_);
        PaintSteppedNet(c, Axes(), labelDX_, labelDY_);
    }
}

void TMonGraph::PaintGraphics(TCanvas& c, int first, int last) {
    if (stepOut_) {
        StepsPaintGraphics(c, first, last);
        return;
    }
    if (last < 0 || last >= graphSize_) last = graphSize_ - 1;
    if (first < 0) first = 0;
    for (const int g : PaintOrder()) {
        if (!graphVisible_[g]) continue;
        const Curve& cv = curves_[g];
        c.Pen()->Assign(pens_[g]);
        for (int j = first; j <= last; ++j) {
            const int x = XtoScreen(j), y = YtoScreen(cv.data[j]);
            const bool joins = j != first && (enablePresentArray_ ? cv.present[j - 1] && cv.present[j] &&
                                                                        !std::isnan(cv.data[j - 1]) && !std::isnan(cv.data[j])
                                                                  : cv.data[j - 1] > yMin_ && cv.data[j] > yMin_);
            if (!joins) {
                c.MoveTo(x, y);
                continue;
            }
            c.Pen()->SetColor(cv.alarm[j] ? alarmColor_ : pens_[g].Color());
            c.LineTo(x, y);
            if (cv.dataM[j] != 0) c.LineTo(x, YtoScreen(cv.dataM[j]));
        }
    }
}

void TMonGraph::Steps(TCanvas& c, int first, int last, bool present) {
    if (last < 0 || last >= graphSize_) last = graphSize_ - 1;
    if (first < 0) first = 0;
    for (const int g : PaintOrder()) {
        if (!graphVisible_[g]) continue;
        const Curve& cv = curves_[g];
        const TColor colour = pens_[g].Color();
        c.Pen()->Assign(pens_[g]);
        for (int j = first; j <= last; ++j) {
            const double v = cv.data[j];
            // A slot without a number draws nothing, as in the polyline style.
            if (std::isnan(v) || (present ? cv.present[j] == 0 : (v > yMax_ || v == 0))) continue;
            const double m = cv.dataM[j];
            c.Pen()->SetColor(cv.alarm[j] ? alarmColor_ : colour);
            const int y = YtoScreen(v);
            if (v != 0 && m != 0) {
                const int x = XtoScreen(j + 0.5);
                c.MoveTo(x, y);
                c.LineTo(x, YtoScreen(m));
                continue;
            }
            c.MoveTo(XtoScreen(j), y);
            const int x2 = XtoScreen(j + 1);
            if (present ? cv.present[j] != 0 : v >= yMin_) c.LineTo(x2, y);
            if (j == last) break;
            if (std::isnan(cv.data[j + 1])) continue;  // no riser into a slot without a number
            // Slot last + 1 exists in the store (GraphSize is below its size).
            c.Pen()->SetColor(cv.alarm[j] || cv.alarm[j + 1] ? alarmColor_ : colour);
            c.LineTo(x2, YtoScreen(cv.data[j + 1]));
        }
    }
}

void TMonGraph::PaintAxis(TCanvas& c) {
    if (!showAxis_) return;
    c.Pen()->SetColor(axisColor_);
    c.Pen()->SetWidth(axisWidth_);
    c.Pen()->SetMode(vk::pmCopy);
    c.Brush()->SetColor(axisColor_);
    c.Brush()->SetStyle(vk::bsSolid);
    PaintArrowAxes(c, Axes());
}

TChartAxes TMonGraph::Axes() const {
    return {PlotLeft, PlotTop, PlotRight, PlotBottom, Width(), addScale_, edgeLen_, labelH_, graphSize_, labelDX_,
            yMin_, yMax_, labelDY_, [this](double i) { return XtoScreen(i); },
            [this](double v) { return YtoScreen(v); }};
}

void TMonGraph::PaintBorder(TCanvas& c) {
    if (!showBorder_) return;
    c.Pen()->Assign(borderPen_);
    const int w = borderPen_.Width();
    c.MoveTo(PlotLeft + w - 1, PlotTop + w);
    c.LineTo(PlotRight - w, PlotTop + w);
    c.LineTo(PlotRight - w, PlotBottom + w - 1);
    c.LineTo(PlotLeft + w - 1, PlotBottom + w - 1);
    c.LineTo(PlotLeft + w - 1, PlotTop + w);
}

void TMonGraph::PaintScale(TCanvas& c) {
    c.SetBkMode(vk::bkTransparent);
    if (showScaleY_) {
        c.Font()->Assign(scaleFont_);
        const auto label = [&](double v) {
            const std::string s = vk::FloatToStr(v);
            c.TextOut(PlotLeft - c.TextWidth(s) - 2, YtoScreen(v) - c.TextHeight(s) / 2, s);
        };
        if (yMin_ != 0) label(yMin_);
        if (netDY_ > 0)
            ValueWalk(std::ceil(yMin_ / netDY_), netDY_, [&](double v) {
                if (showZero_ || v != 0) label(v);
            });
    }
    if (showScaleX_) {
        c.Font()->Assign(scaleFont_);
        TimeWalk(firstLabel_, timeStep_, [&](int k) {
            const int x = XtoScreen(IndexToX(k));
            const std::string s = vk::FormatDateTime(timeFormat_, IndexToTime(k));
            const int tw = c.TextWidth(s);
            const int left = x - tw / 2;
            if (left + tw <= PlotRight) c.TextOut(left, PlotBottom + 2, s);
        });
    }
}

void TMonGraph::DrawCursorLine(TCanvas& c, int x) {
    c.Pen()->Assign(cursorPen_);
    c.MoveTo(x, PlotTop);
    c.LineTo(x, PlotBottom);
}

void TMonGraph::PaintCursor(TCanvas& c) { DrawCursorLine(c, CursorPixel()); }

void TMonGraph::PaintCursor() {
    const int x = CursorPixel();
    DrawCursorLine(Canvas(), x);
    // The picture held the line at cursorLineX_ or none: now it holds none (taken away) or one
    // here. Two lines are no state a move can undo, so the next move draws the picture anew.
    cursorLineX_ = cursorLineX_ < 0 ? x : -1;
    Invalidate();
}

void TMonGraph::EvActiveChange(TMessage& message) {
    const bool active = (message.WParam & 0xFFFF) != 0;
    const TColor colour = active ? vk::clGreen : vk::clBlack;
    TCanvas& c = Canvas();
    // The canvas keeps the pen the last paint left, the cursor's inverting one among them: the
    // dot is drawn in plain colours, so it shows green or black whatever lies under it.
    c.Pen()->Assign(vk::TPen());
    c.Pen()->SetColor(colour);
    c.Brush()->SetColor(colour);
    c.Brush()->SetStyle(vk::bsSolid);
    c.Ellipse(1, 1, 7, 7);
    message.Result = 0;
    Invalidate();
}

void TMonGraph::CursorMoved() {
    if (!showCursor_) return;
    if (RedrawMark() || cursorLineX_ < 0) {
        UpdateChanges();
        return;
    }
    // A cursor pen that does not undo itself when drawn twice cannot take its old line away:
    // the picture is drawn anew.
    const vk::TPenMode mode = cursorPen_.Mode();
    if (mode != vk::pmXor && mode != vk::pmNotXor && mode != vk::pmNot) {
        UpdateChanges();
        return;
    }
    // The picture is current: XOR the line out and in again, the window only copies.
    const int x = CursorPixel();
    if (x == cursorLineX_) return;
    DrawCursorLine(Canvas(), cursorLineX_);
    DrawCursorLine(Canvas(), x);
    cursorLineX_ = x;
    Invalidate();
}

void TMonGraph::Paint(TCanvas& c) {
    CalcRegion();
    PaintBackGround(c);
    PaintNet(c);
    PaintGraphics(c);
    PaintAxis(c);
    PaintBorder(c);
    PaintScale(c);
    // The cursor last, in XOR, so a move needs no rebuild.
    cursorLineX_ = -1;
    if (showCursor_) {
        PaintCursor(c);
        cursorLineX_ = CursorPixel();
    }
}

void TMonGraph::RepaintInterval(vk::TDateTime from, vk::TDateTime to) {
    if (Width() <= 0 || Height() <= 0) return;
    vk::TBitmap scratch;
    scratch.SetSize(Width(), Height());
    TCanvas& c = *scratch.Canvas();
    CalcRegion();
    PaintBackGround(c);
    PaintNet(c);
    const int i1 = std::max(0, IndexToX(TimeToIndex(from)));
    const int i2 = std::min(graphSize_ - 1, IndexToX(TimeToIndex(to)));
    PaintGraphics(c, i1, i2);
    PaintAxis(c);
    PaintBorder(c);
    if (showCursor_) PaintCursor(c);
    const vk::TRect r{XtoScreen(i1) + 1, PlotTop, XtoScreen(i2) - 1, PlotBottom};
    if (r.Right > r.Left && Picture().Width() == Width() && Picture().Height() == Height()) {
        Canvas().CopyRect(r, c, r);
        if (!RedrawMark()) Refresh();  // shows the strip now
    }
    SetRedrawMark(true);
}

void TMonGraph::ExportImage(vk::TBitmap& bitmap, bool background, bool numbers) {
    bitmap.SetSize(Width(), Height());
    CalcRegion();
    TCanvas& c = *bitmap.Canvas();
    if (background) PaintBackGround(c);
    PaintNet(c);
    PaintGraphics(c);
    PaintAxis(c);
    PaintBorder(c);
    PaintScale(c);
    if (numbers) PaintNumbers(c);
}

void TMonGraph::PaintNumbers(TCanvas& c) {
    c.Font()->Assign(scaleFont_);
    c.SetBkMode(vk::bkTransparent);
    TimeWalk(firstLabel_, timeStep_, [&](int k) {
        const int p = IndexToX(k);
        const int x = XtoScreen(p);
        for (int i = 0; i < graphCount_; ++i) {
            if (!IsPresent(i, p)) continue;
            const double m = curves_[i].dataM[p];
            const double value = m > 0 ? m : curves_[i].data[p];
            const std::string s = std::to_string(i + 1);
            const int tw = c.TextWidth(s);
            const int left = x - tw / 2;
            if (left + tw <= PlotRight) c.TextOut(left, YtoScreen(value), s);
        }
    });
}
