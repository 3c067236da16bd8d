/*
 * Paints a fan: the panel colour, a circle filling the client area in the owned pen and brush,
 * then BladeCount identical five-corner blades in RotorColor, spread evenly round the centre.
 */
#include "components/Fan.h"

#include <cmath>
#include <numbers>

#include "components/ElementRegistry.h"

using vk::TruncPixel;

TFan::TFan(QWidget* owner) : TWindowedElement(owner) {
    circleBrush_.SetColor(0xFFFF00);
    circlePen_.SetColor(0x00FFFF);
    Own(circleBrush_);
    Own(circlePen_);
}

void TFan::RotatePoint(double& x, double& y, double angle) {
    // The origin comes back unchanged; any other point is turned in polar form and keeps its
    // radius.
    if (x == 0 && y == 0) return;
    const double r = std::sqrt(x * x + y * y);
    const double own = std::atan2(y, x);
    x = r * std::cos(own + angle);
    y = r * std::sin(own + angle);
}

void TFan::Paint(vk::TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    canvas.Brush()->SetColor(Color());
    canvas.FillRect({0, 0, w, h});
    canvas.Pen()->Assign(circlePen_);
    canvas.Brush()->Assign(circleBrush_);
    canvas.Ellipse(0, 0, w, h);
    if (bladeCount_ <= 0) return;
    const double bw = bladeWidth_ * h * 0.01;
    // 0.005 is one per cent of half the width, so a width of 200 with BladeLength 98 gives a
    // length of 98.
    const double bl = bladeLength_ * w * 0.005;
    // f is where the tip starts to taper: EdgeLength 20 on a length of 98 puts it at 78.4. The
    // sides run g, half the blade width, off the axis.
    const double f = (100 - edgeLength_) * bl * 0.01;
    const double g = bw * 0.5;
    const double blade[5][2] = {{0, g}, {f, g}, {bl, 0}, {f, -g}, {0, -g}};
    canvas.Pen()->SetColor(rotorColor_);
    canvas.Brush()->SetColor(rotorColor_);
    const int cx = w / 2;
    const int cy = h / 2;
    for (int i = 0; i < bladeCount_; ++i) {
        const double angle = rotorAlpha_ * std::numbers::pi / 180.0 + i * 2 * std::numbers::pi / bladeCount_;
        std::vector<vk::TPoint> points;
        for (const auto& p : blade) {
            double x = p[0], y = p[1];
            RotatePoint(x, y, angle);
            // y is negated because screen y grows downwards, so a positive angle turns
            // counter-clockwise.
            points.push_back({TruncPixel(cx + x), TruncPixel(cy - y)});
        }
        canvas.Polygon(points);
    }
}

void TFan::Register() { vk::elements::RegisterElement<TFan>(); }
