#pragma once
// TWaterMEO: an actuator's position as a bar, filled with WaterBrush from its start up to
// Position and with Brush beyond it, a scale of ticks every ScaleStep along one side and an
// arrow at the position. Horizontal bars grow from the left, vertical ones (VerticalFlag) from
// the top; InvertScale puts the ticks and the arrow's tip on the other side.
//
// A ScaleStep of 0 or less is refused (the step stays as it was); the scale draws at most
// MaxTicks ticks, so no step can make the paint run away. XFlip is kept only.
// No window places this element; it is kept as a part of the element library.
#include "components/Element.h"

class TWaterMEO : public TGraphicElement {
public:
    static constexpr int MaxTicks = 10000;

    explicit TWaterMEO(QWidget* owner);

    const vk::TBrush* Brush() const { return &brush_; }
    void SetBrush(const vk::TBrush* b) { CopyStyle(brush_, b); }
    const vk::TBrush* WaterBrush() const { return &waterBrush_; }
    void SetWaterBrush(const vk::TBrush* b) { CopyStyle(waterBrush_, b); }
    double Min() const { return min_; }
    void SetMin(double v) { Set(min_, v); }
    double Max() const { return max_; }
    void SetMax(double v) { Set(max_, v); }
    double ScaleStep() const { return scaleStep_; }
    // False (nothing changed) for a step that is not above 0.
    bool SetScaleStep(double v);
    TColor ArrowColor() const { return arrowColor_; }
    void SetArrowColor(TColor c) { Set(arrowColor_, c); }
    const vk::TPen* ScalePen() const { return &scalePen_; }
    void SetScalePen(const vk::TPen* p) { CopyStyle(scalePen_, p); }
    const vk::TPen* Pen() const { return &pen_; }
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    double Position() const { return position_; }
    void SetPosition(double v) { Set(position_, v); }
    int ScaleH() const { return scaleH_; }
    void SetScaleH(int v) { Set(scaleH_, v); }
    bool InvertScale() const { return invertScale_; }
    void SetInvertScale(bool on) { Set(invertScale_, on); }
    int EdgeLength() const { return edgeLength_; }
    void SetEdgeLength(int v) { Set(edgeLength_, v); }
    int ArrowWidth() const { return arrowWidth_; }
    void SetArrowWidth(int v) { Set(arrowWidth_, v); }
    int EdgeAngle() const { return edgeAngle_; }
    void SetEdgeAngle(int v) { Set(edgeAngle_, v); }
    bool VerticalFlag() const { return verticalFlag_; }
    void SetVerticalFlag(bool on) { Set(verticalFlag_, on); }
    bool XFlip() const { return xFlip_; }
    void SetXFlip(bool on) { vk::SetProperty(xFlip_, on, [this] { Invalidate(); }); }

    // The bar length in pixels for a value (0 for an empty range), not clamped to the bar.
    double PosToScreen(double value) const;
    // The bar length for Position, cut toward zero.
    int MeoLength() const { return vk::TruncPixel(PosToScreen(position_)); }

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    // Calls `tick` with the pixel of every scale value strictly between Min and Max.
    template <class F>
    void ForEachTick(F&& tick) const;

    vk::TBrush brush_;
    vk::TBrush waterBrush_;
    double min_ = 0.0;
    double max_ = 100.0;
    double scaleStep_ = 10.0;
    TColor arrowColor_ = 0;
    vk::TPen scalePen_;
    vk::TPen pen_;
    double position_ = 20.0;
    int scaleH_ = 20;
    bool invertScale_ = false;
    int edgeLength_ = 5;
    int arrowWidth_ = 2;
    int edgeAngle_ = 60;
    bool verticalFlag_ = false;
    bool xFlip_ = false;
};
