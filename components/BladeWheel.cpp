/*
 * Paints the drum: a framed background unless Transparent, then each visible blade as a full-width
 * horizontal line in BladePen, taken from twice the capped blade count of positions spread over
 * one turn.
 */
#include "components/BladeWheel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "components/ElementRegistry.h"

TBladeWheel::TBladeWheel(QWidget* owner) : TWindowedElement(owner) {
    brush_.SetColor(vk::clWhite);
    Own(bladePen_);
    Own(pen_);
    Own(brush_);
}

void TBladeWheel::Paint(vk::TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    if (!Transparent()) {
        canvas.Pen()->Assign(pen_);
        canvas.Brush()->Assign(brush_);
        canvas.Rectangle(0, 0, w, h);
    }
    canvas.Pen()->Assign(bladePen_);
    if (bladeCount_ <= 0) return;
    const int blades = std::min(bladeCount_, MaxBlades);
    const int n = 2 * blades;
    const auto line = [&](double y) {
        canvas.MoveTo(0, vk::TruncPixel(y));
        canvas.LineTo(w, vk::TruncPixel(y));
    };
    if (circleMode_) {
        // With 10 blades n is 20, so positions lie 18 degrees apart; only those with cos(a) >= 0,
        // the drum's near half, are drawn.
        const double step = 360.0 / n;
        for (int j = 0; j < n; ++j) {
            const double a = (alpha_ + j * step) * std::numbers::pi / 180.0;
            const double y = h * 0.5 - std::sin(a) * h * 0.5;
            if (std::cos(a) >= 0 && y >= 0 && y <= h) line(y);
        }
    } else {
        const int a0 = alpha_ % 360;
        const double spacing = static_cast<double>(h) / blades;
        double s = h - a0 / 360.0 * h;
        for (int j = 0; j < n; ++j) {
            // Lines below -h reappear 2h higher, so the strip repeats every 2h.
            if (s < -h) s += 2.0 * h;
            if (s >= 0 && s <= h) line(s);
            s -= spacing;
        }
    }
}

void TBladeWheel::Register() { vk::elements::RegisterElement<TBladeWheel>(); }
