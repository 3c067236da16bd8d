#pragma once
// TWaterCircle: a round vessel seen from above, a disc of liquid with three short jets below
// it (down-left, down and down-right). R1 is the disc's radius, the jets run from R2 to R3;
// R3 units are half the smaller side of the control. An R3 that is not above 0 gives no scale:
// then only the background (unless Transparent) is drawn.
#include "components/Element.h"

class TWaterCircle : public TGraphicElement {
public:
    explicit TWaterCircle(QWidget* owner);

    double R1() const { return r1_; }
    void SetR1(double v) { Set(r1_, v); }
    double R2() const { return r2_; }
    void SetR2(double v) { Set(r2_, v); }
    double R3() const { return r3_; }
    void SetR3(double v) { Set(r3_, v); }
    TColor Color() const { return color_; }
    void SetColor(TColor c) { Set(color_, c); }
    int RayWidth() const { return rayWidth_; }
    void SetRayWidth(int w) { Set(rayWidth_, w); }
    TColor WaterColor() const { return waterColor_; }
    void SetWaterColor(TColor c) { Set(waterColor_, c); }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on) { Set(transparent_, on); }

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    double r1_ = 6.0;
    double r2_ = 8.0;
    double r3_ = 16.0;
    TColor color_ = 0;
    int rayWidth_ = 2;
    TColor waterColor_ = 0xFF0000;
    bool transparent_ = true;
};
