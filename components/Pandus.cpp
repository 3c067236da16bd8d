/*
 * Draws the ramp by scaling virtual units to pixels: heights by Height over virtH and the foot's x
 * by Width over virtW. It fills the deck as a four-corner polygon and strokes the support as a
 * closed triangle, and XFlip mirrors every x after the points are built.
 */
#include "components/Pandus.h"

#include "components/ElementRegistry.h"

using vk::TruncPixel;

TPandus::TPandus(QWidget* owner) : TGraphicElement(owner) {
    pen_.SetColor(0x00FFFF);
    brush_.SetColor(0x0000FF);
    Own(pen_);
    Own(brush_);
    SetBounds(Left(), Top(), 145, 75);
}

void TPandus::Paint(vk::TCanvas& canvas) {
    // The negated test also returns on a NaN, so no scale is ever built from a non-number.
    if (!(virtH_ > 0) || !(virtW_ > 0)) return;
    const int w = Width();
    const int h = Height();
    const double ky = h / virtH_;
    const double kx = w / virtW_;
    canvas.Pen()->Assign(pen_);
    canvas.Brush()->Assign(brush_);
    const int hw = pen_.Width() / 2;
    const auto place = [&](std::vector<vk::TPoint> points) {
        if (xFlip_)
            for (vk::TPoint& p : points) p.X = w - p.X;
        return points;
    };
    // With the defaults (75 by 145 units on 145 by 75 pixels, so ky is 1), low is (hw, 55) and
    // high is (w - hw, 10).
    const vk::TPoint low{hw, TruncPixel(ky * (h1_ + h2_))};
    const vk::TPoint high{w - hw, TruncPixel(ky * h2_)};
    canvas.Polygon(place({{hw, TruncPixel(ky * h1_)}, {w - hw, hw}, high, low}));
    canvas.Polyline(place({high, low, {TruncPixel(kx * l1_), h - hw}, high}));
}

void TPandus::Register() { vk::elements::RegisterElement<TPandus>(); }
