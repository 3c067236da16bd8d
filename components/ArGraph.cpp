/*
 * Keeps one array of doubles and one pen per curve, rebuilt together by ResetGraphics whenever
 * GraphSize or GraphCount changes. Paint works out the plot rectangle and both scales from the
 * margins, fills the plot, draws the optional grids through the shared axis helpers, draws each
 * curve as a broken polyline and draws the arrow axes last. XtoScreen and YtoScreen read the
 * scales stored by the last paint, so their pixels match only what was last drawn. Index setters
 * ignore values outside the store instead of clamping them.
 */
#include "components/ArGraph.h"

#include <cmath>

#include "components/ChartAxes.h"
#include "components/ElementRegistry.h"
#include "platform/core/Hooks.h"

using vk::TruncPixel;

namespace {

// The first six curves get fixed colours; curve 6 and above get the default pen colour.
TColor CurveColour(int i) {
    static const TColor colours[] = {vk::clRed, vk::clBlue, vk::clYellow, vk::clGreen, vk::clLime, vk::clNavy};
    return i < 6 ? colours[i] : vk::TPen().Color();
}

}  // namespace

TArGraph::TArGraph(QWidget* owner) : TWindowedElement(owner) {
    Own(netPen_);
    SetBounds(0, 0, 210, 100);
    ResetGraphics();
}

void TArGraph::FreeMemory() {
    pens_.clear();
    data_.clear();
}

void TArGraph::ResetGraphics() {
    // The old pens are cleared first, so every curve's custom colour and style is lost and each
    // pen starts from defaults.
    FreeMemory();
    pens_.resize(graphCount_);
    for (int i = 0; i < graphCount_; ++i) {
        pens_[i].SetColor(CurveColour(i));
        Own(pens_[i]);
    }
    // Fresh values are 0, which is below the default YMin of 1700. A new curve is therefore all
    // "no value" and draws as nothing until it is loaded.
    data_.assign(graphCount_, std::vector<double>(graphSize_, 0.0));
    // The old cursor could lie past a smaller size or count.
    cursorX_ = 0;
    currentGraph_ = 0;
}

void TArGraph::SetGraphSize(int v) {
    // An equal value returns early, so setting the same size keeps the data.
    if (v < MinGraphSize || v > MaxGraphSize || v == graphSize_) return;
    graphSize_ = v;
    ResetGraphics();
    UpdateChanges();
}

void TArGraph::SetGraphCount(int v) {
    if (v < 1 || v > MaxGraphCount || v == graphCount_) return;
    graphCount_ = v;
    ResetGraphics();
    UpdateChanges();
}

void TArGraph::SetCurrentGraph(int v) {
    if (v >= 0 && v < graphCount_) Set(currentGraph_, v);
}

void TArGraph::SetTransparent(bool on) {
    // Set reports whether the value changed; only a real change reaches SetTransparentPicture.
    if (!Set(transparent_, on)) return;
    SetTransparentPicture(on);
}

void TArGraph::SetCursorX(int v) {
    // Stored directly, without Set, so nothing is redrawn.
    if (v >= 0 && v < graphSize_) cursorX_ = v;
}

double TArGraph::Value(int curve, int i) const {
    if (curve < 0 || curve >= static_cast<int>(data_.size())) return 0.0;
    const std::vector<double>& d = data_[curve];
    return i >= 0 && i < static_cast<int>(d.size()) ? d[i] : 0.0;
}

double TArGraph::CursorY() const { return Value(currentGraph_, cursorX_); }

void TArGraph::SetCursorY(double v) {
    // FreeMemory can leave the store empty, so the index is checked against the store itself, not
    // against GraphCount.
    if (currentGraph_ >= static_cast<int>(data_.size())) return;
    std::vector<double>& d = data_[currentGraph_];
    if (cursorX_ >= static_cast<int>(d.size())) return;
    Set(d[cursorX_], v);
}

const vk::TPen* TArGraph::CurrentGraphPen() const {
    return currentGraph_ < static_cast<int>(pens_.size()) ? &pens_[currentGraph_] : &netPen_;
}

void TArGraph::SetCurrentGraphPen(const vk::TPen* p) {
    if (p == nullptr || currentGraph_ >= static_cast<int>(pens_.size())) return;
    CopyStyle(pens_[currentGraph_], p);
}

TColor TArGraph::GrColors(int i) const {
    return i >= 0 && i < static_cast<int>(pens_.size()) ? pens_[i].Color() : vk::TPen().Color();
}

void TArGraph::SetGrColors(int i, TColor c) {
    if (i >= 0 && i < static_cast<int>(pens_.size())) pens_[i].SetColor(c);
}

bool TArGraph::SetGraphData(const std::vector<double>& values, int curve) {
    // The curve must fit both the count and the store, which FreeMemory may have emptied.
    if (curve < 0 || curve >= graphCount_ || curve >= static_cast<int>(data_.size())) return false;
    if (static_cast<int>(values.size()) < graphSize_) return false;
    // Only the first GraphSize values are kept: with GraphSize 720, a 1000-value vector keeps
    // values 0..719.
    data_[curve].assign(values.begin(), values.begin() + graphSize_);
    UpdateChanges();
    return true;
}

// The scale is the plot width divided by GraphSize. For width 210 and the default margins,
// PlotLeft is 30, PlotRight is 195 and the scale is 165/720. Sample 719 then lands at 194.77,
// truncated to 194.
int TArGraph::XtoScreen(double sample) const { return TruncPixel(PlotLeft + sample * xScale_); }

int TArGraph::YtoScreen(double value) const {
    if (value < yMin_ || std::isnan(value)) return PlotBottom;  // no number: no value
    if (value > yMax_) return PlotTop;
    // With the default limits and height 100, PlotTop is 15 and PlotBottom is 80, so yScale is
    // 65/500 = 0.13. The value 1950 maps to 80 − 32.5 = 47.5, truncated to 47.
    return TruncPixel(PlotBottom - yScale_ * (value - yMin_));
}

TChartAxes TArGraph::Axes() const {
    // The two lambdas capture this, so the struct reflects the scales of the current paint.
    return {PlotLeft, PlotTop, PlotRight, PlotBottom, Width(), addScale_, edgeLen_, labelH_, graphSize_, labelDX_,
            yMin_, yMax_, labelDY_, [this](double i) { return XtoScreen(i); },
            [this](double v) { return YtoScreen(v); }};
}

void TArGraph::CurvePoints(vk::TCanvas& c, int curve) {
    const std::vector<double>& d = data_[curve];
    const int n = std::min<int>(graphSize_, static_cast<int>(d.size()));
    for (int i = 0; i < n; ++i) {
        const int x = XtoScreen(i), y = YtoScreen(d[i]);
        // A segment joins two points only when both are strictly above YMin; any other point just
        // moves the pen, which breaks the curve. Values above YMax still join, along the top edge.
        if (i > 0 && d[i - 1] > yMin_ && d[i] > yMin_) c.LineTo(x, y);
        else c.MoveTo(x, y);
    }
}

void TArGraph::Paint(vk::TCanvas& c) {
    const int w = Width(), h = Height();
    c.Brush()->SetColor(Color());
    c.Brush()->SetStyle(vk::bsSolid);
    // A transparent chart skips only the outer background; the plot area below is always filled.
    if (!transparent_) c.FillRect({0, 0, w, h});
    PlotLeft = addX_;
    PlotTop = addScale_;
    PlotRight = w - addScale_;
    PlotBottom = h - addY_;
    // GraphSize is at least 3, so this division never divides by zero.
    xScale_ = double(PlotRight - PlotLeft) / graphSize_;
    yScale_ = (PlotBottom - PlotTop) / (yMax_ - yMin_);
    // A YMax below YMin gives a scale that turns downwards: YtoScreen then pins every value to
    // an edge. An equal pair (or a limit that is no number) gives none.
    if (!std::isfinite(yScale_)) {
        // No value scale: the paint fails and the screen keeps what it showed.
        vk::MessageBeep();
        LeaveScreenAsItWas();
        return;
    }
    c.Brush()->SetColor(grColor_);
    c.FillRect({PlotLeft, PlotTop, PlotRight, PlotBottom});

    if (viewNet_) {
        c.Pen()->Assign(netPen_);
        // The grids go down before the curves and axes, so those are drawn over them.
        PaintSteppedNet(c, Axes(), netDX_, netDY_);
    }
    vk::TPen axis;
    axis.SetColor(axisColor_);
    axis.SetWidth(axisWidth_);
    if (labelNet_) {
        c.Pen()->Assign(axis);
        PaintSteppedNet(c, Axes(), labelDX_, labelDY_);
    }
    // Only curves that have both a pen and an array are drawn.
    for (int g = 0; g < static_cast<int>(std::min(pens_.size(), data_.size())); ++g) {
        c.Pen()->Assign(pens_[g]);
        CurvePoints(c, g);
    }

    c.Pen()->Assign(axis);
    c.Brush()->SetColor(axisColor_);
    PaintArrowAxes(c, Axes());
}

void TArGraph::Register() { vk::elements::RegisterElement<TArGraph>(); }
