#pragma once
// TLevelGraph: everything of the trend chart TLevelGraph that is not the window: the
// properties with their setters, the sample store, the plot geometry, the drawing of the
// whole chart onto any canvas (net, time and value scales, right scale, legend, curves with
// their gaps, ranges and alarm colour, cursor), the automatic value limits, the export of the
// picture for printing, the cursor's keys and clicks, and the chart pens file.
//
// A setter follows the element pattern: an unchanged value does nothing; a new one is stored,
// the picture is marked for redrawing and the control invalidated (Invalidate, which the window
// overrides). A setter that only stores (AutoYMax, MinDeltaY, MultiScaleMode ..., the interval's
// times) and feeding the store repaint nothing, but they leave the picture stale.
// The lasting picture is `Bitmap`; DrawChart draws a whole paint onto a canvas. The cursor line
// is drawn with CursorPen over everything else, and the window-limit lines over the cursor. The
// picture as it was before these lines is kept, so a cursor move on a current picture draws only
// the bands of the old and the new line anew (the picture under them, then the lines) and the
// window copies only those two bands to the screen; on a stale picture a cursor move repaints
// the whole chart, so it always shows what a whole paint shows.
// A paint costs O(curves x slots) for the limits and O(curves x plot columns) for drawing:
// slots that fall into one pixel column are drawn as one stroke with the same pixels.
// Window thread only; DrawChart throws only on a value no picture can show (the paint beeps).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/Element.h"
#include "components/LevelStore.h"
#include "platform/core/DateTime.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Graphics.h"

namespace vk {
class TCanvas;
class TIniFile;
}

enum TQuorvantCursorType : int { qv_cursor_VLine, qv_cursor_BigCross, qv_cursor_Cross };

// A property whose setter only stores: nothing repaints, but the picture is left stale.
#define VK_LEVEL_STORED(Type, Name, field)          \
    Type Name() const { return field; }             \
    void Set##Name(Type v) {                        \
        if (vk::SetProperty(field, v)) MarkStale(); \
    }

class TLevelGraph : public TWindowedElement {
public:
    static constexpr int MaxGraphs = TLevelStore::MaxGraphs;
    static constexpr int MaxSlots = TLevelStore::MaxSlots;

    explicit TLevelGraph(QWidget* owner);
    // Writes the curve pens to the chart pens file when IniName is set.
    ~TLevelGraph() override;
    static void Register();

    // --- frame, colours, layout -------------------------------------------------------------
    vk::TPen* BorderPen() { return &borderPen_; }
    void SetBorderPen(const vk::TPen& p) { CopyStyle(borderPen_, &p); }
    VK_CHART_PROPERTY(vk::TColor, BackColor, backColor_)
    VK_CHART_PROPERTY(vk::TColor, GraphBackColor, graphBackColor_)
    VK_CHART_PROPERTY(int, GraphTop, graphTop_)
    VK_CHART_PROPERTY(int, GraphLeft, graphLeft_)
    VK_CHART_PROPERTY(int, GraphSubWidth, graphSubWidth_)
    VK_CHART_PROPERTY(int, GraphSubHeight, graphSubHeight_)
    VK_CHART_PROPERTY(bool, ShowBorder, showBorder_)
    // Leaves the area outside the plot unpainted: the parent shows through there.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    VK_CHART_PROPERTY(vk::TColor, AlarmColor, alarmColor_)

    // --- curves and store ---------------------------------------------------------------------
    // Any count is stored; drawing and the limits never go past 16 curves.
    VK_CHART_PROPERTY(int, GraphCount, graphCount_)
    VK_LEVEL_STORED(int, CurrentGraph, currentGraph_)
    // The pen of a curve; a curve outside 0..15 gives the pen of CurrentGraph (curve 0 when
    // that is outside too).
    vk::TPen* GetGraphPen(int curve);
    void SetGraphPen(int curve, const vk::TPen& p) { CopyStyle(*GetGraphPen(curve), &p); }
    vk::TPen* GraphPen() { return GetGraphPen(currentGraph_); }
    void SetGraphPen(const vk::TPen& p) { SetGraphPen(currentGraph_, p); }
    VK_CHART_PROPERTY(bool, EnablePresentArray, enablePresentArray_)
    VK_LEVEL_STORED(bool, MultiScaleMode, multiScaleMode_)
    bool DemoData() const { return demoData_; }
    void SetDemoData(bool v);

    // --- time axis and store geometry -----------------------------------------------------
    vk::TDateTime StartTime() const { return store_.StartTime(); }
    void SetStartTime(vk::TDateTime t);
    vk::TDateTime StopTime() const { return store_.StopTime(); }
    void SetStopTime(vk::TDateTime t);
    int SecondStep() const { return store_.SecondStep(); }
    void SetSecondStep(int seconds);
    vk::TDateTime DataStep() const { return store_.DataStep(); }
    void SetDataStep(vk::TDateTime days);
    int IntervalSize() const { return store_.IntervalSize(); }
    int IntervalPointCount() const { return store_.IntervalPointCount(); }
    // Read-only: assigning shows a notice and stores nothing.
    void SetIntervalSize(int);
    void SetIntervalPointCount(int);
    vk::TDateTime NewStartTime() const { return newStartTime_; }
    void SetNewStartTime(vk::TDateTime t) {
        if (vk::SetProperty(newStartTime_, t)) MarkStale();
    }
    vk::TDateTime NewStopTime() const { return newStopTime_; }
    void SetNewStopTime(vk::TDateTime t);
    vk::TDateTime NewCursorTime() const { return newCursorTime_; }
    void SetNewCursorTime(vk::TDateTime t);
    bool NewIntervalAccepted() const { return newIntervalAccepted_; }
    void SetNewIntervalAccepted(bool v);
    int ArraySize() const { return arraySize_; }
    void SetArraySize(int v);

    // --- scales, labels, legend -----------------------------------------------------------
    VK_CHART_PROPERTY(double, YMin, yMin_)
    VK_CHART_PROPERTY(double, YMax, yMax_)
    VK_CHART_PROPERTY(double, YLabelStep, yLabelStep_)
    VK_CHART_PROPERTY(bool, ShowScaleY, showScaleY_)
    VK_CHART_PROPERTY(bool, ShowScaleX, showScaleX_)
    VK_CHART_PROPERTY(vk::TDateTime, XLabelStep, xLabelStep_)
    VK_CHART_PROPERTY(bool, MinXLabel, minXLabel_)
    VK_CHART_PROPERTY(bool, MaxXLabel, maxXLabel_)
    vk::TPen* LabelNetPen() { return &labelNetPen_; }
    void SetLabelNetPen(const vk::TPen& p) { CopyStyle(labelNetPen_, &p); }
    vk::TFont* XScaleFont() { return &xScaleFont_; }
    void SetXScaleFont(const vk::TFont& f) { AssignFont(xScaleFont_, f); }
    vk::TFont* YScaleFont() { return &yScaleFont_; }
    void SetYScaleFont(const vk::TFont& f) { AssignFont(yScaleFont_, f); }
    VK_CHART_PROPERTY(std::string, ScaleXFormat, scaleXFormat_)
    VK_CHART_PROPERTY(std::string, ScaleYFormat, scaleYFormat_)
    VK_CHART_PROPERTY(bool, ShowRightScale, showRightScale_)
    VK_CHART_PROPERTY(double, RightYMin, rightYMin_)
    VK_CHART_PROPERTY(double, RightScaleStep, rightScaleStep_)
    VK_CHART_PROPERTY(double, RightYMax, rightYMax_)
    VK_CHART_PROPERTY(bool, ShowLegend, showLegend_)
    const std::vector<std::string>& LegendStrings() const { return legendStrings_; }
    void SetLegendStrings(const std::vector<std::string>& lines);
    vk::TFont* LegendFont() { return &legendFont_; }
    void SetLegendFont(const vk::TFont& f) { AssignFont(legendFont_, f); }

    // --- automatic limits -------------------------------------------------------------------
    VK_LEVEL_STORED(bool, AutoYMin, autoYMin_)
    VK_LEVEL_STORED(bool, AutoYMax, autoYMax_)
    VK_CHART_PROPERTY(bool, AutoYScale, autoYScale_)
    VK_CHART_PROPERTY(bool, AutoYScaleFormat, autoYScaleFormat_)
    VK_CHART_PROPERTY(bool, PositiveY, positiveY_)
    VK_CHART_PROPERTY(int, BestNetLineCount, bestNetLineCount_)
    VK_LEVEL_STORED(double, MinDeltaY, minDeltaY_)

    // --- cursor and window limits -----------------------------------------------------------
    VK_CHART_PROPERTY(bool, ShowCursor, showCursor_)
    vk::TDateTime CursorTime() const { return cursorTime_; }
    // Repaints, raising no OnChange: on a current picture only the bands of the old and the new
    // line are drawn anew; otherwise the picture is marked for redrawing.
    void SetCursorTime(vk::TDateTime t);
    vk::TPen* CursorPen() { return &cursorPen_; }
    void SetCursorPen(const vk::TPen& p) { CopyStyle(cursorPen_, &p); }
    VK_CHART_PROPERTY(vk::TDateTime, WinLeftLimit, winLeftLimit_)
    VK_CHART_PROPERTY(vk::TDateTime, WinRightLimit, winRightLimit_)
    VK_CHART_PROPERTY(bool, WinLeftLimitOK, winLeftLimitOK_)
    VK_CHART_PROPERTY(bool, WinRightLimitOK, winRightLimitOK_)
    vk::TPen* WinLimitsPen() { return &winLimitsPen_; }
    void SetWinLimitsPen(const vk::TPen& p) { CopyStyle(winLimitsPen_, &p); }
    const std::string& IniName() const { return iniName_; }
    // A changed name is stored; a name that is not empty then loads the pens file.
    void SetIniName(const std::string& name);
    // Raised when the user moves the cursor (click or arrow key).
    std::function<void(TLevelGraph* sender)> OnChange;

    // --- stored only ------------------------------------------------------------------------
    VK_CHART_PROPERTY(std::string, AddYScaleStr, addYScaleStr_)
    VK_CHART_PROPERTY(std::string, AddXScaleStr, addXScaleStr_)
    VK_LEVEL_STORED(int, CursorPosition, cursorPosition_)
    VK_CHART_PROPERTY(TQuorvantCursorType, CursorType, cursorType_)
    VK_CHART_PROPERTY(double, CursorY, cursorY_)
    VK_CHART_PROPERTY(bool, MinYLabel, minYLabel_)
    VK_CHART_PROPERTY(bool, MaxYLabel, maxYLabel_)
    VK_CHART_PROPERTY(bool, ShowLabelNet, showLabelNet_)
    VK_CHART_PROPERTY(vk::TDateTime, SecondNetStepX, secondNetStepX_)
    VK_CHART_PROPERTY(double, SecondNetStepY, secondNetStepY_)
    vk::TPen* SecondNetPen() { return &secondNetPen_; }
    void SetSecondNetPen(const vk::TPen& p) { CopyStyle(secondNetPen_, &p); }
    VK_LEVEL_STORED(bool, ShowSecondNet, showSecondNet_)
    VK_CHART_PROPERTY(bool, AutoXScaleFormat, autoXScaleFormat_)
    VK_LEVEL_STORED(bool, AutoRecalcScaleK, autoRecalcScaleK_)
    double DetectedYMin() const { return 0; }
    double DetectedYMax() const { return 0; }
    void SetDetectedYMin(double);
    void SetDetectedYMax(double);

    // --- store ------------------------------------------------------------------------------
    // Feeding repaints nothing (the windows call UpdateChanges when done); it leaves the picture
    // stale.
    void AddPoint(int curve, vk::TDateTime moment, double value, bool alarm) {
        store_.AddPoint(curve, moment, value, alarm);
        MarkStale();
    }
    void DelPoint(int curve, vk::TDateTime moment) {
        store_.DelPoint(curve, moment);
        MarkStale();
    }
    // -1 for no value (and for a real -1: HasValue tells them apart).
    double GetPoint(int curve, vk::TDateTime moment) const { return store_.GetPoint(curve, moment); }
    bool HasValue(int curve, vk::TDateTime moment) const { return store_.HasValue(curve, moment); }
    void ResetGraph(int curve) {
        store_.ResetGraph(curve);
        MarkStale();
    }
    void ResetData() {
        store_.ResetData();
        MarkStale();
    }
    double TimeToIndex(vk::TDateTime moment) const { return store_.TimeToIndex(moment); }
    const TLevelStore& Store() const { return store_; }
    void LoadDemoData();

    // --- geometry and mapping -----------------------------------------------------------------
    // The slot count of the interval and the plot geometry for the picture's size.
    void CalcRegion();
    static double CalcStartNetPoint(double a, double step);
    // Both held within the plot (a value that is not a number at its first edge), so their
    // results always make a pixel. Inline: a paint maps every slot.
    double IndexToScreenX(double position) const {
        const double x = PlotLeft + XScale * position;
        return x >= PlotLeft ? (x <= PlotRight ? x : PlotRight) : PlotLeft;
    }
    double TimeToScreenX(vk::TDateTime moment) const { return IndexToScreenX(TimeToIndex(moment)); }
    double YToScreen(double value) const {
        const double y = PlotBottom - (value - yMin_) * YScale;
        return y <= PlotBottom ? (y >= PlotTop ? y : PlotTop) : PlotBottom;
    }
    double ScreenToY(double y) const;
    double ScreenToIX(double x) const;
    vk::TDateTime ScreenToTime(double x) const;
    static double TranslateVal(double v, double lo, double hi, double outLo, double outHi);

    int PlotLeft = 0, PlotTop = 0, PlotRight = 0, PlotBottom = 0;
    double PlotWidth = 0, PlotHeight = 0, YRange = 0, XScale = 0, YScale = 0;
    vk::TDateTime XNetStart = 0;

    // --- drawing ------------------------------------------------------------------------------
    // The lasting picture; printing draws on it after ExportImage and saves it.
    vk::TBitmap& Bitmap() { return Picture(); }
    // One whole paint onto `canvas`, with the geometry of the picture's size: geometry,
    // automatic limits, geometry again for the new limits, background, scales, curves, cursor.
    void DrawChart(vk::TCanvas& canvas);
    void CheckDeltaY();
    void CheckAutoLimits();
    void PaintBackGround(vk::TCanvas& c, bool flag);
    void PaintXScale(vk::TCanvas& c);
    void PaintYScale(vk::TCanvas& c);
    // The value of the lowest labelled net line (the right scale's RightYMin stands beside it,
    // each further line one RightScaleStep more); not a number when no line can be drawn.
    double FirstYLabelValue() const;
    void PaintGraphs(vk::TCanvas& c);
    void PaintMultiGraph(vk::TCanvas& c);
    void PaintCursor(vk::TCanvas& c);
    // The whole chart into Bitmap at width x height (print: white with framed picture and
    // plot), with the limits the data gives now; the next paint redraws at the control's size.
    void ExportImage(int width, int height, bool print);
    // Curves of a one-pixel solid pen draw the slots of one pixel column as one stroke with the
    // same pixels; off, every slot is drawn by itself (to compare the two pictures).
    void SetColumnMerge(bool on) { mergeColumns_ = on; }

    // --- cursor input and pens file -----------------------------------------------------------
    // Left and right arrow (37, 39) step the cursor by DataStep within the interval and raise
    // OnChange; both are consumed (key := 0) whether or not the cursor moved. Other keys are
    // left alone: true when the key was the chart's.
    bool CursorKey(int& key);
    // A click that moves the cursor: to the time at x, focus, OnChange.
    void CursorClick(int x);
    void Change();
    // The pens of the 16 curves in IniName, section = the chart's name (pw<i>, pc<i>).
    void LoadFromIni();
    void SaveToIni();

protected:
    // The paint of a marked picture: DrawChart. The picture is current afterwards.
    void Paint(vk::TCanvas& canvas) override;
    // The arrow keys move the cursor; the rest go on to the control's own handling.
    void keyPressEvent(QKeyEvent* e) override;
    // A press moves the cursor to the pressed time, takes the focus and raises OnChange; only a
    // press with the right button down goes to an assigned OnMouseDown instead (the windows'
    // chart settings in edit mode). OnMouseDown is never raised for a press that moves the cursor.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void AssignFont(vk::TFont& own, const vk::TFont& f);
    // Something changed that no repaint was asked for: the next cursor move paints it all.
    void MarkStale() { stale_ = true; }
    // The cursor line at x, then the window-limit lines over it.
    void DrawLines(vk::TCanvas& c, int cursorX);
    // The band of the picture a cursor line at x can touch.
    vk::TRect CursorBand(int x);
    // A band of the lasting picture drawn anew: the picture as it was under the lines, then the
    // lines (cursor at cursorX_) as far as they fall into the band.
    void RedrawBand(const vk::TRect& band);
    // The geometry, the limits, the geometry for the new limits, then the background (or, for
    // print, white with the picture and the plot framed), scales, curves, cursor.
    void DrawWhole(vk::TCanvas& c, bool print);
    void ReadOnlyNotice(int which);

    TLevelStore store_;
    int cursorX_ = -1;  // where the cursor line stands on the picture; -1: none drawn
    int paintedCursorX_ = -1;  // where the last DrawChart drew it
    vk::TBitmap underLines_;   // the lasting picture as it was before the cursor and limit lines
    bool stale_ = false;       // changed since the last whole paint without a repaint of its own
    bool mergeColumns_ = true;

    vk::TPen borderPen_, labelNetPen_, cursorPen_, winLimitsPen_, secondNetPen_;
    vk::TPen graphPens_[MaxGraphs];
    vk::TFont xScaleFont_, yScaleFont_, legendFont_;
    std::vector<std::string> legendStrings_;
    double multiScaleK_[MaxGraphs];
    double multiScaleLo_[MaxGraphs];
    double multiScaleHi_[MaxGraphs];

    vk::TColor backColor_ = vk::clSilver;
    vk::TColor graphBackColor_ = vk::clWhite;
    int graphTop_ = 10, graphLeft_ = 30, graphSubWidth_ = 30, graphSubHeight_ = 15;
    bool showBorder_ = false, transparent_ = false;
    vk::TColor alarmColor_ = vk::clRed;
    int graphCount_ = 1, currentGraph_ = 0;
    bool enablePresentArray_ = true, multiScaleMode_ = false, demoData_ = false;
    vk::TDateTime newStartTime_ = 0, newStopTime_ = 0, newCursorTime_ = 0;
    bool newIntervalAccepted_ = false;
    int arraySize_ = 1000;
    double yMin_ = 0, yMax_ = 0, yLabelStep_ = 0;
    bool showScaleY_ = true, showScaleX_ = true;
    vk::TDateTime xLabelStep_ = 0;
    bool minXLabel_ = false, maxXLabel_ = false;
    std::string scaleXFormat_ = "hh:mm", scaleYFormat_ = "###%";
    bool showRightScale_ = false;
    double rightYMin_ = 0, rightScaleStep_ = 0, rightYMax_ = 0;
    bool showLegend_ = false;
    bool autoYMin_ = false, autoYMax_ = false, autoYScale_ = false, autoYScaleFormat_ = true, positiveY_ = false;
    int bestNetLineCount_ = 4;
    double minDeltaY_ = 0;
    bool showCursor_ = false;
    vk::TDateTime cursorTime_ = 0;
    vk::TDateTime winLeftLimit_ = 0, winRightLimit_ = 0;
    bool winLeftLimitOK_ = false, winRightLimitOK_ = false;
    std::string iniName_;
    std::string addYScaleStr_, addXScaleStr_;
    int cursorPosition_ = 0;
    TQuorvantCursorType cursorType_ = qv_cursor_VLine;
    double cursorY_ = 0;
    bool minYLabel_ = false, maxYLabel_ = false, showLabelNet_ = false;
    vk::TDateTime secondNetStepX_ = 0;
    double secondNetStepY_ = 0;
    bool showSecondNet_ = false, autoXScaleFormat_ = true, autoRecalcScaleK_ = false;
};

#undef VK_LEVEL_STORED
