#pragma once
// TEBM: an electric machine, a stator outline of per-cent points (StatorPoints, "x; y" lines),
// a round rotor with an optional inner ring (IntR) and BladeCount spokes turned by BladeAngle;
// XFlip mirrors the stator and the rotor's centre. Sizes are per cent of the control's smaller
// side (CalcVal), the rotor's centre per cent of the width and the height.
//
// The stator list is parsed again at every change of the list, XFlip, a pen or a brush
// (StyleChanged), so a bad list is reported at each such change and the previous outline
// stays. At most MaxBlades spokes.
#include <algorithm>
#include <string>
#include <vector>

#include "components/Element.h"
#include "components/PercentOutline.h"

class TEBM : public TWindowedElement {
public:
    static constexpr int MaxBlades = 360;

    explicit TEBM(QWidget* owner);

    int RotorR() const { return rotorR_; }
    void SetRotorR(int v) { Set(rotorR_, v); }
    const vk::TPen* RotorPen() const { return &rotorPen_; }
    void SetRotorPen(const vk::TPen* p) { CopyStyle(rotorPen_, p); }
    const vk::TBrush* RotorBrush() const { return &rotorBrush_; }
    void SetRotorBrush(const vk::TBrush* b) { CopyStyle(rotorBrush_, b); }
    int RotorYC() const { return rotorYC_; }
    void SetRotorYC(int v) { Set(rotorYC_, v); }
    int RotorXC() const { return rotorXC_; }
    void SetRotorXC(int v) { Set(rotorXC_, v); }
    const vk::TPen* StatorPen() const { return &statorPen_; }
    void SetStatorPen(const vk::TPen* p) { CopyStyle(statorPen_, p); }
    const vk::TBrush* StatorBrush() const { return &statorBrush_; }
    void SetStatorBrush(const vk::TBrush* b) { CopyStyle(statorBrush_, b); }
    const std::vector<std::string>& StatorPoints() const { return statorPoints_; }
    void SetStatorPoints(const std::vector<std::string>& lines);
    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor c) { Set(backColor_, c); }
    bool XFlip() const { return xFlip_; }
    void SetXFlip(bool on);
    int BladeCount() const { return bladeCount_; }
    void SetBladeCount(int v) { Set(bladeCount_, v); }
    double IntR() const { return intR_; }
    void SetIntR(double v) { Set(intR_, v); }
    int BladeAngle() const { return bladeAngle_; }
    void SetBladeAngle(int degrees) { Set(bladeAngle_, degrees); }

    double CalcVal(double percent) const { return percent * std::min(Width(), Height()) * 0.01; }
    // Corners in use (0 when the list has fewer than 3 lines).
    int PointCount() const { return stator_.Count; }
    void RefrshPointList() { stator_.Parse(statorPoints_, xFlip_); }
    // The change handler of the owned pens and brushes: parses the stator list again, then
    // marks the picture and invalidates.
    void StyleChanged(vk::TGraphicsObject* = nullptr);

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    int rotorR_ = 25;
    vk::TPen rotorPen_;
    vk::TBrush rotorBrush_;
    int rotorYC_ = 40;
    int rotorXC_ = 60;
    vk::TPen statorPen_;
    vk::TBrush statorBrush_;
    std::vector<std::string> statorPoints_{"10; 25", "10; 80", "20; 80", "20; 60", "40; 99", "70; 99", "90; 60",
                                           "99; 60", "99; 20", "90; 20", "90; 40", "20; 40", "20; 25"};
    TColor backColor_ = 0;
    bool xFlip_ = false;
    int bladeCount_ = 0;
    double intR_ = 0.0;
    int bladeAngle_ = 0;
    TPercentOutline stator_;
};
