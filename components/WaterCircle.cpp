/*
 * Paints an optional background, then a liquid disc and three jets, all in WaterColor, scaled so
 * that R3 reaches half the smaller side.
 */
#include "components/WaterCircle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "components/ElementRegistry.h"

using vk::TruncPixel;

TWaterCircle::TWaterCircle(QWidget* owner) : TGraphicElement(owner) { SetBounds(Left(), Top(), 50, 50); }

void TWaterCircle::Paint(vk::TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    if (!transparent_) {
        canvas.Brush()->SetColor(color_);
        canvas.FillRect({0, 0, w, h});
    }
    if (!(r3_ > 0)) return;
    // Example: 50 by 50 with the defaults gives k = 25 / 16 ≈ 1.56. That makes a disc of radius
    // about 9.4 px and jets from 12.5 to 25 px.
    const double k = std::min(w, h) * 0.5 / r3_;
    const int cx = w / 2;
    const int cy = h / 2;
    canvas.Brush()->SetColor(waterColor_);
    canvas.Pen()->SetColor(waterColor_);
    canvas.Pen()->SetWidth(rayWidth_);
    const double r1 = k * r1_;
    canvas.Ellipse(TruncPixel(cx - r1), TruncPixel(cy - r1), TruncPixel(cx + r1), TruncPixel(cy + r1));
    for (const double degrees : {210.0, 270.0, 330.0}) {
        const double a = degrees * std::numbers::pi / 180.0;
        // The sine is subtracted because screen y grows downward, so 270° points straight down.
        canvas.MoveTo(TruncPixel(cx + std::cos(a) * r2_ * k), TruncPixel(cy - std::sin(a) * r2_ * k));
        canvas.LineTo(TruncPixel(cx + std::cos(a) * r3_ * k), TruncPixel(cy - std::sin(a) * r3_ * k));
    }
}

void TWaterCircle::Register() { vk::elements::RegisterElement<TWaterCircle>(); }
