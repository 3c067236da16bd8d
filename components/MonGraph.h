#pragma once
// TMonGraph: a trend monitor of up to 32 curves over an interval of whole seconds
// (StartDateTime .. StopDateTime, IntervalSize seconds). Each curve keeps GraphSize slots
// across the plot width; a slot holds a low value (GraphData, 0 = empty), a high value
// (GraphDataM, 0 = none), an alarm mark and a present mark. Seconds map to slots with IndexToX.
// A vertical cursor marks one second; the left mouse button and the arrow keys move it, and an
// arrow at either end of the interval raises OnLeftScroll / OnRightScroll. The Y range can
// follow the data (AutoYLimit once, KeepAutoLimits after every write).
//
// The store holds MaxSlots slots per curve and the data operations accept slot GraphSize
// itself, so GraphSize is refused beyond MaxSlots - 1. Out-of-range curves, slots, seconds,
// steps and curve orders are ignored. An interval whose stop lies before its start counts as
// one second. Net and tick families are drawn whole, once per pixel where they are denser than
// the pixels (ChartAxes.h); a label family draws at most chartlines::MaxLabels labels, however
// small its step against the range. No appearance file.
// No window places this element; it is kept as a part of the element library.
#include <cstdint>
#include <functional>
#include <vector>

#include "components/ChartAxes.h"
#include "components/Element.h"
#include "platform/core/DateTime.h"

class TMonGraph : public TWindowedElement {
public:
    static constexpr int MaxGraphs = 32;
    static constexpr int MaxSlots = 5000;

    using TNotifyEvent = std::function<void(TMonGraph* sender)>;
    using TNeedDataEvent = std::function<void(vk::TDateTime time, int grNum, double& val)>;

    explicit TMonGraph(QWidget* owner);

    // --- properties -------------------------------------------------------------------
    int GraphSize() const { return graphSize_; }
    void SetGraphSize(int v);
    VK_CHART_PROPERTY(int, AddX, addX_)
    int NetDX() const { return netDX_; }
    void SetNetDX(int v) {
        if (v > 0) Set(netDX_, v);
    }
    double YMin() const { return yMin_; }
    void SetYMin(double v);
    VK_CHART_PROPERTY(bool, Transparent, transparent_)
    double YMax() const { return yMax_; }
    void SetYMax(double v);
    int GraphCount() const { return graphCount_; }
    void SetGraphCount(int v);
    int CurrentGraph() const { return currentGraph_; }
    void SetCurrentGraph(int v) {
        if (v >= 0 && v < graphCount_) Set(currentGraph_, v);
    }
    VK_CHART_PROPERTY(TColor, GrColor, grColor_)
    VK_CHART_PROPERTY(int, AddY, addY_)
    VK_CHART_PROPERTY(int, AxisWidth, axisWidth_)
    VK_CHART_PROPERTY(int, LabelH, labelH_)
    VK_CHART_PROPERTY(int, AddScale, addScale_)
    VK_CHART_PROPERTY(int, EdgeLen, edgeLen_)
    double LabelDY() const { return labelDY_; }
    void SetLabelDY(double v) {
        if (v > 0) Set(labelDY_, v);
    }
    int LabelDX() const { return labelDX_; }
    void SetLabelDX(int v) {
        if (v > 0) Set(labelDX_, v);
    }
    VK_CHART_PROPERTY(TColor, AxisColor, axisColor_)
    VK_CHART_PROPERTY(bool, ViewNet, viewNet_)
    double NetDY() const { return netDY_; }
    void SetNetDY(double v) {
        if (v > 0) Set(netDY_, v);
    }
    const vk::TPen* NetPen() const { return &netPen_; }
    void SetNetPen(const vk::TPen* p);
    int CursorX() const { return cursorX_; }
    void SetCursorX(int x);
    double CursorY() const { return GetGraphPoint(currentGraph_, cursorX_); }
    void SetCursorY(double v);
    const vk::TPen* CurrentGraphPen() const { return &pens_[currentGraph_]; }
    void SetCurrentGraphPen(const vk::TPen* p);
    VK_CHART_PROPERTY(bool, LabelNet, labelNet_)
    VK_CHART_PROPERTY(bool, ShowAxis, showAxis_)
    VK_CHART_STORED(bool, ShowFlipAxisX, showFlipAxisX_)
    VK_CHART_PROPERTY(bool, ShowFlipAxisY, showFlipAxisY_)
    VK_CHART_PROPERTY(bool, ShowBorder, showBorder_)
    const vk::TPen* BorderPen() const { return &borderPen_; }
    void SetBorderPen(const vk::TPen* p) { CopyStyle(borderPen_, p); }
    bool DemoData() const { return demoData_; }
    void SetDemoData(bool on);
    VK_CHART_PROPERTY(bool, ShowCursor, showCursor_)
    const vk::TPen* CursorPen() const { return &cursorPen_; }
    void SetCursorPen(const vk::TPen* p) { CopyStyle(cursorPen_, p); }
    VK_CHART_STORED(bool, ShowScaleX, showScaleX_)
    VK_CHART_PROPERTY(bool, ShowScaleY, showScaleY_)
    const vk::TFont* ScaleFont() const { return &scaleFont_; }
    void SetScaleFont(const vk::TFont* f) { CopyStyle(scaleFont_, f); }
    vk::TDateTime StartDate() const { return startDate_; }
    void SetStartDate(vk::TDateTime d);
    vk::TDateTime StartTime() const { return startTime_; }
    void SetStartTime(vk::TDateTime t);
    vk::TDateTime StopDate() const { return stopDate_; }
    void SetStopDate(vk::TDateTime d);
    vk::TDateTime StopTime() const { return stopTime_; }
    void SetStopTime(vk::TDateTime t);
    vk::TDateTime StartDateTime() const { return startDateTime_; }
    void SetStartDateTime(vk::TDateTime t);
    vk::TDateTime StopDateTime() const { return stopDateTime_; }
    void SetStopDateTime(vk::TDateTime t);
    vk::TDateTime CursorTime() const { return cursorTime_; }
    void SetCursorTime(vk::TDateTime t);
    int AbsCursorSecond() const { return absCursorSecond_; }
    void SetAbsCursorSecond(int s);
    int IntervalSize() const { return intervalSize_; }
    void SetIntervalSize(int n);
    bool AutoYLimit() const { return autoYLimit_; }
    void SetAutoYLimit(bool on);
    bool RealInterval() const { return realInterval_; }
    void SetRealInterval(bool on);
    double AutoYMin() const { return autoYMin_; }
    void SetAutoYMin(double) {}  // follows the data only
    double AutoYMax() const { return autoYMax_; }
    void SetAutoYMax(double) {}
    VK_CHART_STORED(bool, KeepAutoLimits, keepAutoLimits_)
    VK_CHART_PROPERTY(TColor, AlarmColor, alarmColor_)
    VK_CHART_PROPERTY(bool, StepOut, stepOut_)
    VK_CHART_STORED(bool, EnableAutoYMin, enableAutoYMin_)
    VK_CHART_STORED(bool, EnablePresentArray, enablePresentArray_)
    VK_CHART_PROPERTY(bool, ShowZero, showZero_)
    VK_CHART_PROPERTY(bool, ShowMiniLabels, showMiniLabels_)
    double MiniLabelStep() const { return miniLabelStep_; }
    void SetMiniLabelStep(double v) {
        if (v > 0) Set(miniLabelStep_, v);
    }
    vk::TDateTime MiniLabelsTime() const { return miniLabelsTime_; }
    // Refused below two seconds (the fine net steps by it and by its half).
    void SetMiniLabelsTime(vk::TDateTime t) {
        if (t * 86400 >= 2) Set(miniLabelsTime_, t);
    }
    int YLabelOptimum() const { return yLabelOptimum_; }
    void SetYLabelOptimum(int v);
    VK_CHART_PROPERTY(bool, AbsPointNet, absPointNet_)

    TNotifyEvent OnLeftScroll;
    TNotifyEvent OnRightScroll;
    TNeedDataEvent OnNeedData;  // stored only, never raised
    TNotifyEvent OnChange;

    // Drawing state the last CalcRegion worked out, and the time-line choice.
    int TimeStep() const { return timeStep_; }
    const std::string& TimeFormat() const { return timeFormat_; }
    int FirstLabel() const { return firstLabel_; }
    double XScale = 0.0, YScale = 0.0;
    int PlotLeft = 0, PlotTop = 0, PlotRight = 0, PlotBottom = 0;

    // --- data -------------------------------------------------------------------------
    // Slots run 0 .. GraphSize (GraphSize itself included), curves 0 .. GraphCount - 1.
    void AddPoint(int slot, int graph, double value, bool alarm);
    void SetPoint(int slot, int graph, double value, double valueM, bool alarm);
    void GetPoint(int slot, int graph, double& value, double& valueM, bool& alarm) const;
    double GetGraphPoint(int graph, int slot) const;
    double GetGraphPointM(int graph, int slot) const;
    bool IsAlarm(int graph, int slot) const;
    bool IsPresent(int graph, int slot) const;
    // Copy GraphSize values (false, nothing changed, for a curve out of range or fewer values).
    bool SetGraphData(const std::vector<double>& values, int graph);
    bool SetGraphDataM(const std::vector<double>& values, int graph);
    bool ResetGraphData(int graph, bool repaint);
    void ResetGraphics();
    void FreeMemory() {}
    void ShowGraph(int graph);
    void HideGraph(int graph);
    bool IsGraphVisible(int graph) const;
    // The drawing order: GraphCount curve numbers, each 0 .. GraphCount - 1. False, the order
    // unchanged, for fewer numbers or one out of range.
    bool SetPaintNums(const std::vector<int>& numbers);
    int PaintNum(int i) const { return i >= 0 && i < MaxGraphs ? paintNums_[i] : -1; }
    TColor GraphColor(int graph) const { return graph >= 0 && graph < MaxGraphs ? pens_[graph].Color() : vk::clBlack; }

    vk::TDateTime IndexToTime(int second) const;
    int TimeToIndex(vk::TDateTime t) const;
    int IndexToX(int second) const;
    void CalcIntervalSize();
    void SelectTimeStep();
    void SelectYStep();
    void CheckLimits(int graph, int slot);

    // --- drawing ----------------------------------------------------------------------
    void CalcRegion();
    int XtoScreen(double slot) const;
    int YtoScreen(double value) const;
    int ScreenToX(double px) const;
    // The curves to draw, in drawing order.
    std::vector<int> PaintOrder() const;
    void PaintBackGround(vk::TCanvas& c);
    void PaintNet(vk::TCanvas& c);
    void PaintGraphics(vk::TCanvas& c) { PaintGraphics(c, 0, graphSize_ - 1); }
    void PaintGraphics(vk::TCanvas& c, int first, int last);
    void StepsPaintGraphics(vk::TCanvas& c, int first, int last) { Steps(c, first, last, enablePresentArray_); }
    void StepsPaintGraphics(vk::TCanvas& c) { Steps(c, 0, graphSize_ - 1, false); }
    void PaintAxis(vk::TCanvas& c);
    void PaintBorder(vk::TCanvas& c);
    void PaintScale(vk::TCanvas& c);
    void PaintCursor(vk::TCanvas& c);
    // The cursor line on the control's own canvas (its picture), shown at once. The cursor pen
    // inverts, so a second call takes the line away again.
    void PaintCursor();
    // Redraws the curves of a time range onto the picture and shows that strip at once.
    void RepaintInterval(vk::TDateTime from, vk::TDateTime to);
    // The chart without its cursor into a caller's bitmap (sized to the control).
    void ExportImage(vk::TBitmap& bitmap, bool background, bool numbers);

    // A window message as its handler sees it: the first parameter and the answer.
    struct TMessage {
        uint64_t WParam = 0;
        int64_t LParam = 0;
        int64_t Result = -1;
    };
    // The activity dot: green when the low 16 bits of WParam are not 0, else black, a disc
    // (1, 1, 7, 7) on the control's own canvas, shown at once; answers 0. No message is routed
    // to it; its owner calls it.
    void EvActiveChange(TMessage& message);

    void Change() {
        if (OnChange) OnChange(this);
    }

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(int& key, TShiftState shift) override;

private:
    struct Curve {
        std::vector<double> data, dataM;
        std::vector<uint8_t> alarm, present;
    };
    bool ValidSlot(int graph, int slot) const {
        return graph >= 0 && graph < graphCount_ && slot >= 0 && slot <= graphSize_ &&
               slot < static_cast<int>(curves_[graph].data.size());
    }
    void StoreStart(vk::TDateTime t);
    void StoreStop(vk::TDateTime t);
    // Moves the XOR cursor line on a current picture; marks the picture otherwise.
    void CursorMoved();
    int CursorPixel() const { return XtoScreen(stepOut_ ? cursorX_ + 0.5 : cursorX_); }
    void DrawCursorLine(vk::TCanvas& c, int x);
    void Steps(vk::TCanvas& c, int first, int last, bool present);
    // The values k * d of a value net that lie in YMin .. YMax (below YMax), at most
    // chartlines::MaxLabels of them, the first at k = firstK: f(value), for labels.
    template <class F>
    void ValueWalk(double firstK, double d, F f) const;
    // The seconds first, first + step, ... below IntervalSize, at most chartlines::MaxLabels of
    // them: f(second).
    template <class F>
    void TimeWalk(int first, int step, F f) const;
    // The same two families as lines, once per pixel they land on: f(pixel, lines there).
    template <class F>
    void ValueRows(double firstK, double d, F f) const;
    template <class F>
    void TimeColumns(int first, int step, F f) const;
    void PaintNumbers(vk::TCanvas& c);
    TChartAxes Axes() const;

    int graphSize_ = 720;
    int addX_ = 30;
    int netDX_ = 60;
    double yMin_ = 0.0;
    bool transparent_ = false;
    double yMax_ = 32768.0;
    int graphCount_ = 3;
    int currentGraph_ = 0;
    TColor grColor_ = vk::clSilver;
    int addY_ = 20;
    int axisWidth_ = 2;
    int labelH_ = 5;
    int addScale_ = 15;
    int edgeLen_ = 10;
    double labelDY_ = 5000.0;
    int labelDX_ = 60;
    TColor axisColor_ = vk::clBlack;
    bool viewNet_ = true;
    double netDY_ = 5000.0;
    vk::TPen netPen_;
    int cursorX_ = 0;
    bool labelNet_ = false, showAxis_ = false, showFlipAxisX_ = false, showFlipAxisY_ = false;
    bool showBorder_ = false;
    vk::TPen borderPen_;
    bool demoData_ = false, showCursor_ = false;
    vk::TPen cursorPen_;
    bool showScaleX_ = false, showScaleY_ = false;
    vk::TFont scaleFont_;
    vk::TDateTime startDate_ = 0, startTime_ = 0, stopDate_ = 0, stopTime_ = 0;
    vk::TDateTime startDateTime_ = 0, stopDateTime_ = 0, cursorTime_ = 0;
    int absCursorSecond_ = 0;
    int intervalSize_ = 720;
    bool autoYLimit_ = false, realInterval_ = false;
    double autoYMin_ = 0.0, autoYMax_ = 0.0;
    bool keepAutoLimits_ = false;
    TColor alarmColor_ = vk::clBlack;
    bool stepOut_ = false, enableAutoYMin_ = false, enablePresentArray_ = false;
    bool showZero_ = true, showMiniLabels_ = false;
    double miniLabelStep_ = 2.0;
    vk::TDateTime miniLabelsTime_ = 20.0 / (24 * 60);
    int yLabelOptimum_ = 5;
    bool absPointNet_ = false;

    bool firstReset_ = true;
    int paintNums_[MaxGraphs];
    int timeStep_ = 120;
    std::string timeFormat_ = "hh:nn:ss";
    int firstLabel_ = 0;
    bool graphVisible_[MaxGraphs];
    vk::TPen pens_[MaxGraphs];
    std::vector<Curve> curves_ = std::vector<Curve>(MaxGraphs);
    int cursorLineX_ = -1;  // where the XOR cursor line stands on the picture; -1: none
};
