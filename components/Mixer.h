#pragma once
// TMixer: an agitated tank, an open vessel with rounded bottom corners, liquid up to
// WaterLevel and an impeller of BladeCount blades on a hub, turned by Alpha (degrees,
// counter-clockwise). Lengths are per cent of the control's smaller side (CalcVal). At most
// MaxBlades blades are drawn, whatever BladeCount says.
#include <algorithm>

#include "components/Element.h"

class TMixer : public TWindowedElement {
public:
    static constexpr int MaxBlades = 360;

    explicit TMixer(QWidget* owner);

    int RotorCenterTop() const { return rotorCenterTop_; }
    void SetRotorCenterTop(int v) { Set(rotorCenterTop_, v); }
    double RotorR1() const { return rotorR1_; }
    void SetRotorR1(double v) { Set(rotorR1_, v); }
    double RotorR2() const { return rotorR2_; }
    void SetRotorR2(double v) { Set(rotorR2_, v); }
    double Beta() const { return beta_; }
    void SetBeta(double v) { Set(beta_, v); }
    int Alpha() const { return alpha_; }
    void SetAlpha(int degrees) { Set(alpha_, degrees); }
    double WaterLevel() const { return waterLevel_; }
    void SetWaterLevel(double v) { Set(waterLevel_, v); }
    double WallBottomR() const { return wallBottomR_; }
    void SetWallBottomR(double v) { Set(wallBottomR_, v); }
    const vk::TPen* Pen() const { return &pen_; }
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    const vk::TBrush* Brush() const { return &brush_; }
    void SetBrush(const vk::TBrush* b) { CopyStyle(brush_, b); }
    TColor WaterColor() const { return waterColor_; }
    void SetWaterColor(TColor c) { Set(waterColor_, c); }
    const vk::TPen* RotorPen() const { return &rotorPen_; }
    void SetRotorPen(const vk::TPen* p) { CopyStyle(rotorPen_, p); }
    int BladeCount() const { return bladeCount_; }
    void SetBladeCount(int v) { Set(bladeCount_, v); }

    double CalcVal(double percent) const { return percent * std::min(Width(), Height()) * 0.01; }

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    int rotorCenterTop_ = 30;
    double rotorR1_ = 5.0;
    double rotorR2_ = 25.0;
    double beta_ = 30.0;
    int alpha_ = 0;
    double waterLevel_ = 80.0;
    double wallBottomR_ = 5.0;
    vk::TPen pen_;
    vk::TBrush brush_;
    TColor waterColor_ = 0xFFFF00;
    vk::TPen rotorPen_;
    int bladeCount_ = 4;
};
