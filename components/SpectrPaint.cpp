// The drawing of the spectrum display: geometry and conversions, the value and energy net with
// its labels and the self-adjusting left margin, the spectrum, picks, limit lines, cursor and
// the export at any size.
#include <algorithm>
#include <cmath>

#include "components/Spectr.h"
#include "platform/core/FloatFormat.h"

using vk::TCanvas;
using vk::TPoint;
using vk::TruncPixel;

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

double TSpectr::EnergyToIndex(double e) const {
    const auto it = std::upper_bound(EnergyData.begin(), EnergyData.end(), e);
    return it == EnergyData.end() ? size_ - 1 : static_cast<double>(it - EnergyData.begin());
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
    const double y0 = CalcStartNetPoint(yMin_, scaleYStep_);
    for (int n = 0; n < MaxNetLines; ++n) {
        const double v = y0 + n * scaleYStep_;
        if (!(v < yMax_)) break;
        const double y = SpYToScreen(v);
        if (showNet_) {
            c.MoveTo(PlotLeft, TruncPixel(y));
            c.LineTo(PlotRight, TruncPixel(y));
        }
        if (showScaleY_) {
            c.Font()->Assign(scaleYFont_);
            c.Font()->SetColor(Black(scaleYFont_.Color()));
            const std::string s = vk::FormatFloat(scaleYFormat_, v);
            const int x = PlotLeft - c.TextWidth(s) - 4;
            c.TextOut(x, TruncPixel(y - c.TextHeight(s) / 2), s);
            labelled = true;
            if (autoSpectrLeft_) leftmost = std::min(leftmost, x);
        }
    }
    if (showScaleY_ && autoSpectrLeft_ && labelled) {
        if (leftmost < 0) Store(spectrLeft_, TruncPixel(spectrLeft_ - 1.5 * leftmost));
        else if (leftmost > 20) Store(spectrLeft_, spectrLeft_ - 10);
    }
    const double eFirst = EnergyData[Channel(leftViewLimit_)];
    const double eLast = EnergyData[Channel(rightViewLimit_ - 1)];
    const double e0 = CalcStartNetPoint(eFirst, scaleXStep_);
    for (int n = 0; n < MaxNetLines; ++n) {
        const double e = e0 + n * scaleXStep_;
        if (!(e < eLast)) break;
        const double x = IndexToScreen(EnergyToIndex(e));
        if (showNet_) {
            c.MoveTo(TruncPixel(x), PlotBottom);
            c.LineTo(TruncPixel(x), PlotTop);
        }
        if (showScaleX_) {
            c.Font()->Assign(scaleXFont_);
            c.Font()->SetColor(Black(scaleXFont_.Color()));
            const std::string s = vk::FormatFloat(scaleXFormat_, e);
            const int tw = c.TextWidth(s);
            int left = TruncPixel(x - tw / 2);
            if (left < 0) left = 2;
            if (left + tw > PlotRight) left = PlotRight - tw - 2;
            c.TextOut(left, PlotBottom + scaleXTop_, s);
        }
    }
}

void TSpectr::PaintSpectr(TCanvas& c) {
    c.Pen()->Assign(spPen_);
    c.Pen()->SetColor(Black(spPen_.Color()));
    c.Brush()->Assign(spBrush_);
    const int l = Channel(leftViewLimit_), r = std::max(l, Channel(rightViewLimit_));
    size_t a = 0;
    points_[a++] = {PlotLeft, PlotBottom};
    double sum = 0;
    for (int ch = l; ch <= r; ++ch) {
        const int y = TruncPixel(SpYToScreen(SpectrData[ch]));
        points_[a++] = {TruncPixel(IndexToScreen(ch)), y};
        if (gistogramMode_) points_[a++] = {TruncPixel(IndexToScreen(ch + 1)), y};
        sum += SpectrData[ch];
    }
    points_[a++] = {PlotRight, PlotBottom};
    const std::vector<TPoint> shape(points_.begin(), points_.begin() + a);
    if (viewMode_ == 0) c.Polygon(shape);
    else c.Polyline(shape);
    viewWindowSum_ = sum;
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
        std::vector<TPoint> shape;
        shape.push_back({TruncPixel(IndexToScreen(l)), PlotBottom});
        // Only channels of the store are read: a pick beyond them draws its part inside.
        for (int ch = std::max(l, 0); ch <= std::min(r, size_ - 1); ++ch)
            shape.push_back({TruncPixel(IndexToScreen(ch)), TruncPixel(SpYToScreen(SpectrData[ch]))});
        shape.push_back({TruncPixel(IndexToScreen(r)), PlotBottom});
        c.Polygon(shape);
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
