#pragma once
// TArGraph: a chart of whole arrays. Up to 64 curves, each GraphSize values drawn against their
// sample index, with arrow-headed axes, ticks and optional grids; no numbers, no time axis and
// no appearance file. A caller loads a whole curve (SetGraphData) or edits one value through
// the cursor (CursorX, CursorY of CurrentGraph).
//
// Values at or below YMin mean "no value" and break the curve; a value above YMax is drawn on
// the top edge. With YMax below YMin every value lies on one edge or the other: the chart draws
// so, its value grids and ticks left out. Changing GraphSize or GraphCount discards every value.
// Out-of-range settings are ignored (the property keeps its value); a step of zero or less is one
// of them. Only a range that gives no scale (YMax equal to YMin, or no number) fails the paint:
// it beeps and the screen keeps what it showed. Grid and tick families are drawn whole, once per
// pixel where they are denser than the pixels (ChartAxes.h).
// No window places this element; it is kept as a part of the element library.
#include <vector>

#include "components/ChartAxes.h"
#include "components/Element.h"

class TArGraph : public TWindowedElement {
public:
    static constexpr int MinGraphSize = 3;
    static constexpr int MaxGraphSize = 4096;
    static constexpr int MaxGraphCount = 64;

    explicit TArGraph(QWidget* owner);

    int GraphSize() const { return graphSize_; }
    void SetGraphSize(int v);
    int GraphCount() const { return graphCount_; }
    void SetGraphCount(int v);
    int CurrentGraph() const { return currentGraph_; }
    void SetCurrentGraph(int v);
    double YMin() const { return yMin_; }
    void SetYMin(double v) { Set(yMin_, v); }
    double YMax() const { return yMax_; }
    void SetYMax(double v) { Set(yMax_, v); }
    int AddX() const { return addX_; }
    void SetAddX(int v) { Set(addX_, v); }
    int AddY() const { return addY_; }
    void SetAddY(int v) { Set(addY_, v); }
    int AddScale() const { return addScale_; }
    void SetAddScale(int v) { Set(addScale_, v); }
    TColor GrColor() const { return grColor_; }
    void SetGrColor(TColor c) { Set(grColor_, c); }
    TColor AxisColor() const { return axisColor_; }
    void SetAxisColor(TColor c) { Set(axisColor_, c); }
    int AxisWidth() const { return axisWidth_; }
    void SetAxisWidth(int v) { Set(axisWidth_, v); }
    int LabelH() const { return labelH_; }
    void SetLabelH(int v) { Set(labelH_, v); }
    int EdgeLen() const { return edgeLen_; }
    void SetEdgeLen(int v) { Set(edgeLen_, v); }
    int LabelDX() const { return labelDX_; }
    void SetLabelDX(int v) {
        if (v > 0) Set(labelDX_, v);
    }
    double LabelDY() const { return labelDY_; }
    void SetLabelDY(double v) {
        if (v > 0) Set(labelDY_, v);
    }
    bool LabelNet() const { return labelNet_; }
    void SetLabelNet(bool on) { Set(labelNet_, on); }
    bool ViewNet() const { return viewNet_; }
    void SetViewNet(bool on) { Set(viewNet_, on); }
    int NetDX() const { return netDX_; }
    void SetNetDX(int v) {
        if (v > 0) Set(netDX_, v);
    }
    double NetDY() const { return netDY_; }
    void SetNetDY(double v) {
        if (v > 0) Set(netDY_, v);
    }
    const vk::TPen* NetPen() const { return &netPen_; }
    void SetNetPen(const vk::TPen* p) { CopyStyle(netPen_, p); }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    int CursorX() const { return cursorX_; }
    // Stores an index inside the curves; shows nothing.
    void SetCursorX(int v);
    // The value of CurrentGraph at CursorX (0 without arrays).
    double CursorY() const;
    void SetCursorY(double v);
    // The pen of CurrentGraph (NetPen without pens); a null pen is ignored.
    const vk::TPen* CurrentGraphPen() const;
    void SetCurrentGraphPen(const vk::TPen* p);
    // The colour of curve i (the default pen's for an index outside the curves).
    TColor GrColors(int i) const;
    void SetGrColors(int i, TColor c);
    // The value i of a curve (0 outside the store).
    double Value(int curve, int i) const;

    // Copies GraphSize values into the curve. False, nothing changed, for a curve outside
    // 0..GraphCount-1, no arrays, or fewer than GraphSize values.
    bool SetGraphData(const std::vector<double>& values, int curve);
    // Rebuilds pens and arrays (values 0, colours by index); CursorX and CurrentGraph 0.
    void ResetGraphics();
    // Releases pens and arrays.
    void FreeMemory();

    // Pixel of a sample and of a value, on the plot of the last paint.
    int XtoScreen(double sample) const;
    int YtoScreen(double value) const;

    static void Register();

    int PlotLeft = 0, PlotTop = 0, PlotRight = 0, PlotBottom = 0;

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    // The plot and steps for the shared axes and nets.
    TChartAxes Axes() const;
    void CurvePoints(vk::TCanvas& c, int curve);

    int graphSize_ = 720;
    int graphCount_ = 2;
    int currentGraph_ = 0;
    double yMin_ = 1700.0;
    double yMax_ = 2200.0;
    int addX_ = 30;
    int addY_ = 20;
    int addScale_ = 15;
    TColor grColor_ = vk::clSilver;
    TColor axisColor_ = vk::clBlack;
    int axisWidth_ = 2;
    int labelH_ = 5;
    int edgeLen_ = 10;
    int labelDX_ = 60;
    double labelDY_ = 100.0;
    bool labelNet_ = false;
    bool viewNet_ = true;
    int netDX_ = 10;
    double netDY_ = 20.0;
    vk::TPen netPen_;
    bool transparent_ = false;
    int cursorX_ = 0;
    std::vector<vk::TPen> pens_;
    std::vector<std::vector<double>> data_;
    double xScale_ = 0.0;
    double yScale_ = 0.0;
};
