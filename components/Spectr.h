#pragma once
// TSpectr: a channel spectrum. One value per channel (SpectrData, written by the owner, who then
// calls StyleChanged) over an energy axis (EnergyData, 0 .. just under 3.5), a window of
// displayed channels (LeftViewLimit .. RightViewLimit), a cursor channel, two limit lines, picks
// (peak regions) given as lines "left[centre]right", and automatic Y limits recomputed at every
// StyleChanged. The left mouse button (and the right one with MoveOnRightClick) and the arrow
// keys move the cursor; a focused spectrum keeps Enter and Escape too (its OnKeyDown sees them,
// a dialog's buttons do not).
//
// Channel-valued settings are held inside the channels: the cursor is clamped to them, a new
// Size re-checks the view window and the cursor before anything reads with them, and the
// drawing clamps limit lines and pick lines to the store. Sizes above MaxSize, steps of zero or
// less and limits that are not numbers are refused. Each net family draws every line, once per
// pixel where the lines are denser than the pixels, and labels its first ones (ChartAxes.h).
// No appearance file.
// No window places this element; it is kept as a part of the element library.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "components/Element.h"

struct TSpectrPick {
    double Centre = 0, Left = 0, Right = 0;
    std::string Name;
};

class TSpectr : public TWindowedElement {
public:
    static constexpr int MaxSize = 1 << 20;
    static constexpr int MaxPicks = 50;

    using TNotifyEvent = std::function<void(TSpectr* sender)>;

    explicit TSpectr(QWidget* owner);

    // The channel values and energies (Size each). After writing SpectrData call StyleChanged.
    // An owner that shortens or lengthens them gets them back at Size before the next read:
    // missing channels count 0 and missing energies take the default scale.
    std::vector<double> SpectrData;
    std::vector<double> EnergyData;
    // The pick records (at most MaxPicks); the owner enters them.
    std::vector<TSpectrPick> PickTable;

    // Recomputes the automatic limits, marks the picture and invalidates.
    void StyleChanged(vk::TGraphicsObject* = nullptr);

    int Size() const { return size_; }
    void SetSize(int n);
    const vk::TBrush* Brush() const { return &brush_; }
    void SetBrush(const vk::TBrush* b) { CopyStyle(brush_, b); }
    const vk::TPen* ScalePen() const { return &scalePen_; }
    void SetScalePen(const vk::TPen* p) { CopyStyle(scalePen_, p); }
    int CursorPosition() const { return cursorPosition_; }
    void SetCursorPosition(int c);
    bool DemoData() const { return demoData_; }
    void SetDemoData(bool on);
    const vk::TBrush* SpBrush() const { return &spBrush_; }
    void SetSpBrush(const vk::TBrush* b) { CopyStyle(spBrush_, b); }
    const vk::TBrush* SpBackBrush() const { return &spBackBrush_; }
    void SetSpBackBrush(const vk::TBrush* b) { CopyStyle(spBackBrush_, b); }
    const vk::TBrush* Pic0Brush() const { return &pic0Brush_; }
    void SetPic0Brush(const vk::TBrush* b) { CopyStyle(pic0Brush_, b); }
    const vk::TBrush* Pic1Brush() const { return &pic1Brush_; }
    void SetPic1Brush(const vk::TBrush* b) { CopyStyle(pic1Brush_, b); }
    const vk::TPen* CursorPen() const { return &cursorPen_; }
    void SetCursorPen(const vk::TPen* p) { CopyStyle(cursorPen_, p); }
    const vk::TPen* SpPen() const { return &spPen_; }
    void SetSpPen(const vk::TPen* p) { CopyStyle(spPen_, p); }
    double YMax() const { return yMax_; }
    void SetYMax(double v) {
        if (std::isfinite(v)) Store(yMax_, v);
    }
    double YMin() const { return yMin_; }
    void SetYMin(double v) {
        if (std::isfinite(v)) Store(yMin_, v);
    }
    const std::string& ScaleXFormat() const { return scaleXFormat_; }
    void SetScaleXFormat(const std::string& v) { Store(scaleXFormat_, v); }
    const std::string& ScaleYFormat() const { return scaleYFormat_; }
    void SetScaleYFormat(const std::string& v) { Store(scaleYFormat_, v); }
    double ScaleXStep() const { return scaleXStep_; }
    void SetScaleXStep(double v) {
        if (v > 0) Store(scaleXStep_, v);
    }
    double ScaleYStep() const { return scaleYStep_; }
    void SetScaleYStep(double v) {
        if (v > 0) Store(scaleYStep_, v);
    }
    const vk::TPen* NetPen() const { return &netPen_; }
    void SetNetPen(const vk::TPen* p) { CopyStyle(netPen_, p); }
    bool ShowNet() const { return showNet_; }
    void SetShowNet(bool on) { Store(showNet_, on); }
    bool ShowScaleX() const { return showScaleX_; }
    void SetShowScaleX(bool on) { Store(showScaleX_, on); }
    bool ShowScaleY() const { return showScaleY_; }
    void SetShowScaleY(bool on) { Store(showScaleY_, on); }
    bool ShowCursor() const { return showCursor_; }
    void SetShowCursor(bool on) { Store(showCursor_, on); }
    const vk::TFont* ScaleXFont() const { return &scaleXFont_; }
    void SetScaleXFont(const vk::TFont* f) { CopyStyle(scaleXFont_, f); }
    const vk::TFont* ScaleYFont() const { return &scaleYFont_; }
    void SetScaleYFont(const vk::TFont* f) { CopyStyle(scaleYFont_, f); }
    const vk::TPen* LeftLimitPen() const { return &leftLimitPen_; }
    void SetLeftLimitPen(const vk::TPen* p) { CopyStyle(leftLimitPen_, p); }
    const vk::TPen* RightLimitPen() const { return &rightLimitPen_; }
    void SetRightLimitPen(const vk::TPen* p) { CopyStyle(rightLimitPen_, p); }
    int LeftLimit() const { return leftLimit_; }
    void SetLeftLimit(int v) { Store(leftLimit_, v); }
    int RightLimit() const { return rightLimit_; }
    void SetRightLimit(int v) { Store(rightLimit_, v); }
    bool ShowLeftLimit() const { return showLeftLimit_; }
    void SetShowLeftLimit(bool on) { Store(showLeftLimit_, on); }
    bool ShowRightLimit() const { return showRightLimit_; }
    void SetShowRightLimit(bool on) { Store(showRightLimit_, on); }
    int SpectrLeft() const { return spectrLeft_; }
    void SetSpectrLeft(int v) { Store(spectrLeft_, v); }
    int SpectrTop() const { return spectrTop_; }
    void SetSpectrTop(int v) { Store(spectrTop_, v); }
    int SpectrSubWidth() const { return spectrSubWidth_; }
    void SetSpectrSubWidth(int v) { Store(spectrSubWidth_, v); }
    int SpectrSubHeight() const { return spectrSubHeight_; }
    void SetSpectrSubHeight(int v) { Store(spectrSubHeight_, v); }
    bool HasFocus() const { return hasFocus_; }
    void SetHasFocus(bool on) { hasFocus_ = on; }
    int ViewMode() const { return viewMode_; }
    void SetViewMode(int v) { Store(viewMode_, v); }
    int ScaleXTop() const { return scaleXTop_; }
    void SetScaleXTop(int v) { scaleXTop_ = v; }
    bool CrossCursor() const { return crossCursor_; }
    void SetCrossCursor(bool on) { Store(crossCursor_, on); }
    bool ShowPics() const { return showPics_; }
    void SetShowPics(bool on) { showPics_ = on; }
    const std::vector<std::string>& PicList() const { return picList_; }
    void SetPicList(const std::vector<std::string>& lines) { picList_ = lines; }
    bool AutoYMin() const { return autoYMin_; }
    void SetAutoYMin(bool on) { autoYMin_ = on; }
    bool AutoYMax() const { return autoYMax_; }
    void SetAutoYMax(bool on) { autoYMax_ = on; }
    bool AutoYScale() const { return autoYScale_; }
    void SetAutoYScale(bool on) { autoYScale_ = on; }
    int PickCount() const { return static_cast<int>(picList_.size()); }
    int WheelCounter() const { return wheelCounter_; }
    void SetWheelCounter(int v) { wheelCounter_ = v; }
    bool AutoSpectrLeft() const { return autoSpectrLeft_; }
    void SetAutoSpectrLeft(bool on) {
        autoSpectrLeft_ = on;
        SetRedrawMark(true);
    }
    int LeftViewLimit() const { return leftViewLimit_; }
    void SetLeftViewLimit(int v);
    int RightViewLimit() const { return rightViewLimit_; }
    void SetRightViewLimit(int v);
    double ViewWindowSum() const { return viewWindowSum_; }
    void SetViewWindowSum(double) {}
    bool GistogramMode() const { return gistogramMode_; }
    void SetGistogramMode(bool on) { Store(gistogramMode_, on); }
    bool FillMode() const { return fillMode_; }
    void SetFillMode(bool on) { fillMode_ = on; }
    bool MoveOnRightClick() const { return moveOnRightClick_; }
    void SetMoveOnRightClick(bool on) { moveOnRightClick_ = on; }

    TNotifyEvent OnCursorMove;
    TNotifyEvent OnMouseWheel;

    // Remakes the arrays for Size channels (energies i * 3.5 / Size), then ResetSpectr.
    void InitArrays();
    // Every value 0, ViewWindowSum 0, PicList emptied; no redraw.
    void ResetSpectr();
    void CheckAutoLimits();

    // Picks: "left[centre]right", three integers.
    bool PickLCR(int n, int& left, int& centre, int& right) const;
    int PickLeft(int n) const;
    int PickRight(int n) const;
    int PointInPick(double x) const;
    void UpdatePickList();
    void SortPickList();
    bool ErasePick(int n);

    // Geometry of the last CalcRegion.
    void CalcRegion();
    double IndexToScreen(double c) const;
    double SpYToScreen(double v) const;
    double ScreenToIndex(double x) const;
    double ScreenToSpY(double y) const;
    // The first channel whose energy exceeds e, the table rising or not; Size - 1 when none does.
    double EnergyToIndex(double e) const;
    static double CalcStartNetPoint(double v, double step);
    int PlotLeft = 0, PlotRight = 0, PlotBottom = 0, PlotTop = 0;
    double XScale = 0, YScale = 0;

    void PaintBackGround(vk::TCanvas& c);
    void PaintNet(vk::TCanvas& c);
    void PaintSpectr(vk::TCanvas& c);
    void PaintPics(vk::TCanvas& c);
    void PaintLimits(vk::TCanvas& c);
    void PaintCursor(vk::TCanvas& c);
    // Draws the display into Picture() at width x height (black on white when `white`), where
    // it stays until the next paint. Sizes outside 1 .. 16384 are refused.
    void ExportImage(int width, int height, bool white);

    // A filled spectrum is drawn column by column (the same pixels as the polygon fill, in a
    // fraction of its time); off, it goes through the canvas's polygon (kept for comparison).
    void SetColumnFill(bool on) { columnFill_ = on; }

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(int& key, TShiftState shift) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    template <class T, class U>
    void Store(T& field, const U& v) {
        if (field == v) return;
        field = v;
        StyleChanged();
    }
    void OwnStyle(vk::TGraphicsObject& o) {
        o.OnChange = [this](vk::TGraphicsObject*) { StyleChanged(); };
    }
    void CursorRule();
    // SpectrData and EnergyData back at Size entries (they are the owner's to write).
    void KeepArrays();
    void FireCursorMove();
    // Fills the area polygon `shape` (base corners first and last, x rising) as one vertical
    // span per pixel column and strokes its outline; false, having drawn nothing, when the
    // shape or the canvas's tools do not allow it.
    bool ColumnFill(vk::TCanvas& c, const std::vector<vk::TPoint>& shape);
    // Clamps a channel to the store.
    int Channel(int c) const { return c < 0 ? 0 : (c >= size_ ? size_ - 1 : c); }
    TColor Black(TColor c) const { return printMode_ ? vk::clBlack : c; }

    int size_ = 512;
    vk::TBrush brush_, spBrush_, spBackBrush_, pic0Brush_, pic1Brush_;
    vk::TPen scalePen_, cursorPen_, spPen_, netPen_, leftLimitPen_, rightLimitPen_;
    int cursorPosition_ = 0;
    bool demoData_ = false;
    double yMax_ = 50, yMin_ = 0;
    std::string scaleXFormat_ = "#0.0", scaleYFormat_ = "####0";
    double scaleXStep_ = 0.5, scaleYStep_ = 10;
    bool showNet_ = true, showScaleX_ = true, showScaleY_ = true, showCursor_ = false;
    vk::TFont scaleXFont_, scaleYFont_;
    int leftLimit_ = 0, rightLimit_ = 100;
    bool showLeftLimit_ = false, showRightLimit_ = false;
    int spectrLeft_ = 50, spectrTop_ = 10, spectrSubWidth_ = 30, spectrSubHeight_ = 30;
    bool hasFocus_ = false;
    int viewMode_ = 0;
    int scaleXTop_ = 5;
    bool crossCursor_ = false, showPics_ = false;
    std::vector<std::string> picList_;
    bool autoYMin_ = false, autoYMax_ = false, autoYScale_ = false;
    int wheelCounter_ = 0;
    bool autoSpectrLeft_ = false;
    int leftViewLimit_ = 0, rightViewLimit_ = 511;
    double viewWindowSum_ = 0;
    bool gistogramMode_ = false, fillMode_ = false, moveOnRightClick_ = false;
    bool printMode_ = false;
    bool columnFill_ = true;
    std::vector<vk::TPoint> points_;  // room for 2 * Size + 2 points (InitArrays); every paint reuses it
    std::vector<double> energyRise_;  // the energies' running maxima of a paint; room for Size (InitArrays)
};
