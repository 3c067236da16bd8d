#pragma once
// TAniTrans: an inclined bucket elevator, a belt round a lower pulley at (X1, Y1) and an upper
// one at (X2, Y2), both of radius R, with hubs, BladeCount spokes and ScoopCount buckets that
// may carry coal. Position (per cent of the belt's length) moves the buckets and turns the
// spokes; each change redraws. The geometry is in virtual units with y pointing up, fitted
// into the control by one scale; XFlip mirrors the drawing.
//
// Pulleys on one centre give the belt no direction: then only the pulleys are drawn. At most
// MaxBlades spokes and MaxScoops buckets are drawn, whatever the counts say.
// No window places this element; it is kept as a part of the element library.
#include <memory>

#include "components/Element.h"

class TAniTrans : public TWindowedElement {
public:
    static constexpr int MaxBlades = 360;
    static constexpr int MaxScoops = 1000;

    explicit TAniTrans(QWidget* owner);

    const vk::TBrush* Brush() const { return &brush_; }
    void SetBrush(const vk::TBrush* b) { CopyStyle(brush_, b); }
    const vk::TPen* Pen() const { return &pen_; }
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    const vk::TPen* IntPen() const { return &intPen_; }
    void SetIntPen(const vk::TPen* p) { CopyStyle(intPen_, p); }
    const vk::TBrush* IntBrush() const { return &intBrush_; }
    void SetIntBrush(const vk::TBrush* b) { CopyStyle(intBrush_, b); }
    const vk::TPen* ScoopPen() const { return &scoopPen_; }
    void SetScoopPen(const vk::TPen* p) { CopyStyle(scoopPen_, p); }
    const vk::TPen* BladePen() const { return &bladePen_; }
    void SetBladePen(const vk::TPen* p) { CopyStyle(bladePen_, p); }

    double VirtH() const { return virtH_; }
    void SetVirtH(double v) { Set(virtH_, v); }
    double VirtW() const { return virtW_; }
    void SetVirtW(double v) { Set(virtW_, v); }
    double X1() const { return x1_; }
    void SetX1(double v) { Set(x1_, v); }
    double Y1() const { return y1_; }
    void SetY1(double v) { Set(y1_, v); }
    double X2() const { return x2_; }
    void SetX2(double v) { Set(x2_, v); }
    double Y2() const { return y2_; }
    void SetY2(double v) { Set(y2_, v); }
    double R() const { return r_; }
    void SetR(double v) { Set(r_, v); }
    double IntR() const { return intR_; }
    void SetIntR(double v) { Set(intR_, v); }
    double Rk() const { return rk_; }
    void SetRk(double v) { Set(rk_, v); }
    int ScoopCount() const { return scoopCount_; }
    void SetScoopCount(int v) { Set(scoopCount_, v); }
    double ScoopLH() const { return scoopLH_; }
    void SetScoopLH(double v) { Set(scoopLH_, v); }
    double Position() const { return position_; }
    void SetPosition(double v) { Set(position_, v); }
    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor c) { Set(backColor_, c); }
    bool ShowScoops() const { return showScoops_; }
    void SetShowScoops(bool on) { Set(showScoops_, on); }
    bool ShowCoal() const { return showCoal_; }
    void SetShowCoal(bool on) { Set(showCoal_, on); }
    // The element's own copy of the coal picture; null while it has none. The setter copies
    // another picture (null or an empty one clears it) and redraws. At least 2 x 2 pixels,
    // the picture fills the coal.
    const QImage* CoalBitmap() const { return coalPattern_.Pattern().get(); }
    void SetCoalBitmap(const QImage* picture) {
        if (picture != CoalBitmap()) coalPattern_.SetPattern(picture);
    }
    TColor CoalColor() const { return coalColor_; }
    void SetCoalColor(TColor c) { Set(coalColor_, c); }
    int BladeCount() const { return bladeCount_; }
    void SetBladeCount(int v) { Set(bladeCount_, v); }
    double CoalMin() const { return coalMin_; }
    void SetCoalMin(double v) { Set(coalMin_, v); }
    double CoalMax() const { return coalMax_; }
    void SetCoalMax(double v) { Set(coalMax_, v); }
    bool XFlip() const { return xFlip_; }
    void SetXFlip(bool on) { Set(xFlip_, on); }

    // The derived geometry of the last CalcRegion.
    void CalcRegion();
    double Scale() const { return k_; }
    double BeltLength() const { return lb_; }
    double Spacing() const { return spacing_; }
    // Virtual to control coordinates: rounded to the nearest whole pixel (a half to the even
    // neighbour), mirrored with XFlip.
    double XtoS(double x) const;
    double YtoS(double y) const;
    static void RotatePoint(double& x, double& y, double angle);

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;
    void PaintBackGround(vk::TCanvas& canvas);
    void PaintBody(vk::TCanvas& canvas);
    void PaintScoops(vk::TCanvas& canvas);
    void PaintScoop(vk::TCanvas& canvas, double b);

private:
    vk::TPoint Map(double x, double y) const;

    vk::TBrush brush_, intBrush_, coalPattern_;
    vk::TPen pen_, intPen_, scoopPen_, bladePen_;
    double virtH_ = 60.0, virtW_ = 50.0;
    double x1_ = 15.0, y1_ = 15.0, x2_ = 35.0, y2_ = 45.0;
    double r_ = 5.0, intR_ = 3.0, rk_ = 3.0;
    int scoopCount_ = 6;
    double scoopLH_ = 2.0;
    double position_ = 0.0;
    TColor backColor_ = 0;
    bool showScoops_ = false;
    bool showCoal_ = false;
    TColor coalColor_ = 0x808000;
    int bladeCount_ = 0;
    double coalMin_ = 0.0, coalMax_ = 0.5;
    bool xFlip_ = false;

    // Derived by CalcRegion.
    double k_ = 0, len_ = 0, ux_ = 0, uy_ = 0, lb_ = 0, p_ = 0, spacing_ = 0, theta_ = 0;
    double a1x_ = 0, a1y_ = 0, a2x_ = 0, a2y_ = 0, b2x_ = 0, b2y_ = 0, b1x_ = 0, b1y_ = 0;
    double arm_[2][2] = {};
    double scoop_[5][2] = {};
    double s_[5] = {};
};
