// The drawing of the spectrum display: geometry and conversions, the value and energy net with
// its labels and the self-adjusting left margin, the spectrum, picks, limit lines, cursor and
// the export at any size.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "components/ChartAxes.h"
#include "components/Spectr.h"
#include "platform/core/FloatFormat.h"

using vk::TCanvas;
using vk::TPoint;
using vk::TRect;
using vk::TruncPixel;

namespace {

// The first channel whose energy exceeds e is the first whose running maximum does, and the
// running maxima rise: so a binary search in them finds it, for energies in any order (a channel
// that is no number leaves the maximum as it was, so it is passed over). `rise` gets the running
// maxima of the first `size` energies (of all, when there are fewer).
void FillEnergyRise(const std::vector<double>& energies, int size, std::vector<double>& rise) {
    rise.clear();
    const size_t channels = std::min(static_cast<size_t>(size), energies.size());
    double highest = -HUGE_VAL;
    for (size_t i = 0; i < channels; ++i) {
        if (energies[i] > highest) highest = energies[i];
        rise.push_back(highest);
    }
}

// The first channel whose running maximum in `rise` exceeds e; `none` when none does.
int FirstChannelAbove(const std::vector<double>& rise, double e, int none) {
    const auto above = std::upper_bound(rise.begin(), rise.end(), e);
    return above == rise.end() ? none : int(above - rise.begin());
}

// The pixel column at which the canvas's polygon fill (Qt's aliased scan conversion) puts the
// crossing of the edge a-b on row y, for a row the edge covers (min(a.Y, b.Y) <= y < max):
// the edge is sampled at the row's centre in 16.16 fixed point from its upper end, with its
// slope cut to 16.16, and a pixel is inside from the crossing's column on.
int CrossingColumn(TPoint a, TPoint b, int y) {
    if (a.Y > b.Y) std::swap(a, b);
    if (a.X == b.X) return a.X;
    const int64_t slope = static_cast<int32_t>(double(b.X - a.X) / double(b.Y - a.Y) * 65536.0);
    const int64_t start = (int64_t(a.X) << 16) + 32768 + ((slope * 32768) >> 16);
    return static_cast<int>((start + int64_t(y - a.Y) * slope) >> 16);
}

}  // namespace

void TSpectr::CalcRegion() {
    const bool hasPicture = !Picture().Empty();
    PlotLeft = spectrLeft_;
    PlotTop = spectrTop_;
    PlotRight = (hasPicture ? Picture().Width() : Width()) - spectrSubWidth_;
    PlotBottom = (hasPicture ? Picture().Height() : Height()) - spectrSubHeight_;
    if (!(yMax_ > yMin_)) yMax_ = yMin_ + 10;
    int n = rightViewLimit_ - leftViewLimit_;
    if (n < 1) n = size_;
    XScale = double(PlotRight - PlotLeft) / n;
    YScale = (PlotTop - PlotBottom) / (yMax_ - yMin_);
}

double TSpectr::IndexToScreen(double c) const {
    if (c < leftViewLimit_) return PlotLeft;
    if (c > rightViewLimit_) return PlotRight;
    return (c - leftViewLimit_) * XScale + PlotLeft;
}

double TSpectr::SpYToScreen(double v) const {
    const double y = PlotBottom + (v - yMin_) * YScale;
    if (std::isnan(y)) return PlotBottom;
    return std::clamp<double>(y, PlotTop, PlotBottom);
}

double TSpectr::ScreenToIndex(double x) const {
    if (!(XScale > 0) || x < PlotLeft) return 0;
    const double c = leftViewLimit_ + (x - PlotLeft) / XScale;
    if (c >= size_) return size_ - 1;
    return c < 0 ? 0 : c;
}

double TSpectr::ScreenToSpY(double y) const {
    if (YScale == 0) return 0;
    const double v = (y - PlotBottom) / YScale;
    return v < 0 ? 0 : v;
}

// The owner may write any energies, rising or not: searched as the paint searches them.
double TSpectr::EnergyToIndex(double e) const {
    std::vector<double> rise;
    FillEnergyRise(EnergyData, size_, rise);
    return FirstChannelAbove(rise, e, size_ - 1);
}

double TSpectr::CalcStartNetPoint(double v, double step) {
    if (!(step > 0) || v == 0) return 0;
    double q = std::trunc(v / step);
    if (v > 0) q += 1;
    return q * step;
}

void TSpectr::PaintBackGround(TCanvas& c) {
    c.Brush()->Assign(brush_);
    c.FillRect({0, 0, Width(), Height()});
    c.Brush()->Assign(spBackBrush_);
    c.FillRect({PlotLeft, PlotTop, PlotRight, PlotBottom});
    if (hasFocus_) {
        c.Pen()->SetColor(vk::clWhite);
        c.Pen()->SetMode(vk::pmXor);
        c.Brush()->SetColor(Color());
        c.Rectangle(2, 2, 8, 8);
        c.Pen()->SetMode(vk::pmCopy);
    }
}

void TSpectr::PaintNet(TCanvas& c) {
    c.Pen()->Assign(netPen_);
    c.Pen()->SetColor(Black(netPen_.Color()));
    c.SetBkMode(vk::bkTransparent);
    int leftmost = 100;
    bool labelled = false;
    // Every line of each family, once per pixel where they are denser than the pixels; the
    // first ones labelled (ChartAxes.h).
    const double y0 = CalcStartNetPoint(yMin_, scaleYStep_);
    const auto value = [&](int64_t n) { return y0 + double(n) * scaleYStep_; };
    DrawLabelledFamily(
        c, 0, [&](int64_t n) { return value(n) < yMax_; }, [&](int64_t n) { return TruncPixel(SpYToScreen(value(n))); },
        [&](int y) {
            if (!showNet_) return;
            c.MoveTo(PlotLeft, y);
            c.LineTo(PlotRight, y);
        },
        [&](int64_t n, int) {
            if (!showScaleY_) return;
            const double v = value(n);
            c.Font()->Assign(scaleYFont_);
            c.Font()->SetColor(Black(scaleYFont_.Color()));
            const std::string s = vk::FormatFloat(scaleYFormat_, v);
            const int x = PlotLeft - c.TextWidth(s) - 4;
            c.TextOut(x, TruncPixel(SpYToScreen(v) - c.TextHeight(s) / 2), s);
            labelled = true;
            if (autoSpectrLeft_) leftmost = std::min(leftmost, x);
        });
    if (showScaleY_ && autoSpectrLeft_ && labelled) {
        if (leftmost < 0) Store(spectrLeft_, TruncPixel(spectrLeft_ - 1.5 * leftmost));
        else if (leftmost > 20) Store(spectrLeft_, spectrLeft_ - 10);
    }
    const double eFirst = EnergyData[Channel(leftViewLimit_)];
    const double eLast = EnergyData[Channel(rightViewLimit_ - 1)];
    const double e0 = CalcStartNetPoint(eFirst, scaleXStep_);
    const auto energy = [&](int64_t n) { return e0 + double(n) * scaleXStep_; };
    // Each line at the first channel above its energy (EnergyToIndex), the search's table
    // filled once for the whole family.
    FillEnergyRise(EnergyData, size_, energyRise_);
    const auto column = [&](double e) { return IndexToScreen(FirstChannelAbove(energyRise_, e, size_ - 1)); };
    DrawLabelledFamily(
        c, 0, [&](int64_t n) { return energy(n) < eLast; }, [&](int64_t n) { return TruncPixel(column(energy(n))); },
        [&](int x) {
            if (!showNet_) return;
            c.MoveTo(x, PlotBottom);
            c.LineTo(x, PlotTop);
        },
        [&](int64_t n, int) {
            if (!showScaleX_) return;
            const double e = energy(n);
            const double x = column(e);
            c.Font()->Assign(scaleXFont_);
            c.Font()->SetColor(Black(scaleXFont_.Color()));
            const std::string s = vk::FormatFloat(scaleXFormat_, e);
            const int tw = c.TextWidth(s);
            int left = TruncPixel(x - tw / 2);
            if (left < 0) left = 2;
            if (left + tw > PlotRight) left = PlotRight - tw - 2;
            c.TextOut(left, PlotBottom + scaleXTop_, s);
        });
}

void TSpectr::PaintSpectr(TCanvas& c) {
    c.Pen()->Assign(spPen_);
    c.Pen()->SetColor(Black(spPen_.Color()));
    c.Brush()->Assign(spBrush_);
    const int l = Channel(leftViewLimit_), r = std::max(l, Channel(rightViewLimit_));
    // The shape goes straight from the point buffer to the canvas: it holds room for
    // 2 * Size + 2 points, the most a window of channels needs, so nothing is allocated here.
    points_.clear();
    points_.push_back({PlotLeft, PlotBottom});
    double sum = 0;
    for (int ch = l; ch <= r; ++ch) {
        const int y = TruncPixel(SpYToScreen(SpectrData[ch]));
        points_.push_back({TruncPixel(IndexToScreen(ch)), y});
        if (gistogramMode_) points_.push_back({TruncPixel(IndexToScreen(ch + 1)), y});
        sum += SpectrData[ch];
    }
    points_.push_back({PlotRight, PlotBottom});
    if (viewMode_ != 0) c.Polyline(points_);
    else if (!columnFill_ || !ColumnFill(c, points_)) c.Polygon(points_);
    viewWindowSum_ = sum;
}

// The even-odd fill of a polygon that runs from (L, B) along points of rising x back to (R, B),
// with no point below B, is one span per column x: the edges wholly left of the column's
// centre cross each row between the curve point before x and B once, the one edge reaching
// over x adds or removes the rows where its crossing lies left of x (a run at the top of
// that range, since the crossing moves one way), and the rest lie right of x. Cost: one
// binary search per column plus one step per point, against the scan conversion's sorting
// of thousands of crossings on every row.
bool TSpectr::ColumnFill(TCanvas& c, const std::vector<TPoint>& shape) {
    const size_t n = shape.size();
    if (n < 3 || c.Brush()->Style() != vk::bsSolid || c.Pen()->Mode() != vk::pmCopy) return false;
    const int base = shape.front().Y, left = shape.front().X, right = shape.back().X;
    const TRect clip = c.ClipRect();
    if (shape.back().Y != base || left > right || left < clip.Left || right > clip.Right || base > clip.Bottom)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const TPoint p = shape[i];
        if (p.Y > base || p.Y < clip.Top || (i > 0 && p.X < shape[i - 1].X)) return false;
    }
    size_t k = 0;
    int runLeft = left, runTop = base;
    const auto flush = [&](int x) {
        if (runTop < base && x > runLeft) c.FillRect({runLeft, runTop, x, base});
    };
    for (int x = left; x < right; ++x) {
        while (shape[k + 1].X <= x) ++k;  // shape[k].X <= x < shape[k + 1].X
        const TPoint a = shape[k], b = shape[k + 1];
        int top = a.Y;
        if (a.Y != b.Y) {
            // Downwards the crossing moves right: rows from the first whose crossing lies
            // right of x. Upwards it moves left: rows from the first whose crossing is at or
            // left of x.
            const bool down = b.Y > a.Y;
            int lo = std::min(a.Y, b.Y), hi = std::max(a.Y, b.Y);
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if ((CrossingColumn(a, b, mid) > x) == down) hi = mid;
                else lo = mid + 1;
            }
            top = lo;
        }
        if (top != runTop) {
            flush(x);
            runLeft = x;
            runTop = top;
        }
    }
    flush(right);
    // The outline as the polygon strokes it: every edge without its end pixel, closing included.
    c.Polyline(shape);
    c.MoveTo(shape.back().X, shape.back().Y);
    c.LineTo(shape.front().X, shape.front().Y);
    return true;
}

void TSpectr::PaintPics(TCanvas& c) {
    if (!showPics_ || picList_.empty()) return;
    for (int n = 0; n < PickCount(); ++n) {
        int l = 0, centre = 0, r = 0;
        if (!PickLCR(n, l, centre, r)) continue;
        c.Pen()->Assign(spPen_);
        c.Brush()->Assign(n % 2 ? pic1Brush_ : pic0Brush_);
        if (printMode_) {
            c.Pen()->SetColor(vk::clBlack);
            c.Brush()->SetColor(vk::clBlack);
        }
        // The spectrum is drawn: its point buffer takes the pick (at most Size + 2 points).
        points_.clear();
        points_.push_back({TruncPixel(IndexToScreen(l)), PlotBottom});
        // Only channels of the store are read: a pick beyond them draws its part inside.
        for (int ch = std::max(l, 0); ch <= std::min(r, size_ - 1); ++ch)
            points_.push_back({TruncPixel(IndexToScreen(ch)), TruncPixel(SpYToScreen(SpectrData[ch]))});
        points_.push_back({TruncPixel(IndexToScreen(r)), PlotBottom});
        if (!columnFill_ || !ColumnFill(c, points_)) c.Polygon(points_);
    }
}

void TSpectr::PaintLimits(TCanvas& c) {
    const auto line = [&](const vk::TPen& pen, int channel) {
        c.Pen()->Assign(pen);
        c.Pen()->SetColor(Black(pen.Color()));
        const int x = TruncPixel(IndexToScreen(channel));
        c.MoveTo(x, PlotBottom);
        c.LineTo(x, PlotTop);
    };
    if (showLeftLimit_) line(leftLimitPen_, leftLimit_);
    if (showRightLimit_) line(rightLimitPen_, rightLimit_);
}

void TSpectr::PaintCursor(TCanvas& c) {
    const int x = TruncPixel(IndexToScreen(gistogramMode_ ? cursorPosition_ + 0.5 : cursorPosition_));
    c.Pen()->Assign(cursorPen_);
    c.MoveTo(x, PlotBottom);
    c.LineTo(x, PlotTop);
    if (crossCursor_) {
        const int y = TruncPixel(SpYToScreen(SpectrData[Channel(cursorPosition_)]));
        c.MoveTo(PlotLeft, y);
        c.LineTo(PlotRight, y);
    }
}

void TSpectr::Paint(TCanvas& c) {
    KeepArrays();
    // A self-adjusting left margin settles in this paint: it moves 10 pixels a round towards
    // the labels (or jumps past an overflow), so a control's width in rounds always suffices.
    const int rounds = 8 + std::max(Width(), Picture().Width()) / 10;
    for (int round = 0; round < rounds; ++round) {
        const int left = spectrLeft_;
        CalcRegion();
        PaintBackGround(c);
        PaintNet(c);
        if (spectrLeft_ == left) break;
    }
    PaintSpectr(c);
    PaintPics(c);
    PaintLimits(c);
    if (showCursor_) PaintCursor(c);
}

void TSpectr::ExportImage(int width, int height, bool white) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384) return;
    KeepArrays();
    printMode_ = true;
    try {
        Picture().SetSize(1, 1);
        Picture().SetSize(width, height);
        CalcRegion();
        TCanvas& c = Canvas();
        if (white) {
            c.Brush()->SetColor(vk::clWhite);
            c.Brush()->SetStyle(vk::bsSolid);
            c.FillRect({0, 0, width, height});
        } else {
            PaintBackGround(c);
        }
        PaintNet(c);
        PaintSpectr(c);
        PaintPics(c);
        PaintLimits(c);
        c.Pen()->Assign(vk::TPen());
        c.Pen()->SetColor(vk::clBlack);
        c.Polyline({{1, 1}, {width - 1, 1}, {width - 1, height - 1}, {1, height - 1}, {1, 1}});
        if (showCursor_) PaintCursor(c);
    } catch (...) {
        printMode_ = false;
        SetRedrawMark(true);
        throw;
    }
    printMode_ = false;
    SetRedrawMark(true);
}
