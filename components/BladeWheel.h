#pragma once
// TBladeWheel: a drum with blades seen from the side, drawn as horizontal lines across the
// control at heights that follow the drum's turn Alpha (degrees): in perspective (CircleMode,
// only the blades facing the viewer) or as an evenly moving strip. Transparent leaves out the
// background rectangle. At most MaxBlades blades are drawn, whatever BladeCount says.
#include "components/Element.h"

class TBladeWheel : public TWindowedElement {
public:
    static constexpr int MaxBlades = 1000;

    explicit TBladeWheel(QWidget* owner);

    int BladeCount() const { return bladeCount_; }
    void SetBladeCount(int v) { Set(bladeCount_, v); }
    const vk::TPen* BladePen() const { return &bladePen_; }
    void SetBladePen(const vk::TPen* p) { CopyStyle(bladePen_, p); }
    const vk::TPen* Pen() const { return &pen_; }
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    const vk::TBrush* Brush() const { return &brush_; }
    void SetBrush(const vk::TBrush* b) { CopyStyle(brush_, b); }
    bool CircleMode() const { return circleMode_; }
    void SetCircleMode(bool on) { Set(circleMode_, on); }
    int Alpha() const { return alpha_; }
    void SetAlpha(int degrees) { Set(alpha_, degrees); }
    bool Transparent() const { return TransparentPicture(); }
    void SetTransparent(bool on) { SetTransparentPicture(on); }

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    int bladeCount_ = 10;
    vk::TPen bladePen_;
    vk::TPen pen_;
    vk::TBrush brush_;
    bool circleMode_ = true;
    int alpha_ = 0;
};
