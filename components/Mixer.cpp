/*
 * Draws an agitated tank. Paint first draws the vessel outline in pen_: two walls, two corner arcs
 * and the bottom. It then draws the liquid line and flood-fills the area under it with
 * waterColor_. Last come the hub disc and the blades in rotorPen_. Every length goes through
 * CalcVal, so it scales with the control's smaller side.
 */
#include "components/Mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "components/ElementRegistry.h"

using vk::TruncPixel;

TMixer::TMixer(QWidget* owner) : TWindowedElement(owner) {
    brush_.SetColor(vk::clWhite);
    Own(pen_);
    Own(brush_);
    Own(rotorPen_);
}

void TMixer::Paint(vk::TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    canvas.Pen()->Assign(pen_);
    canvas.Brush()->Assign(brush_);
    canvas.FillRect({0, 0, w, h});
    // Half the pen width insets the walls so that their full stroke stays inside the control.
    const int hw = pen_.Width() / 2;
    // The corner radius in pixels, e.g. WallBottomR 5 on a 100 x 80 control gives 5 * 80 * 0.01 =
    // 4.
    const double v = CalcVal(wallBottomR_);
    const int yv = TruncPixel(h - v);
    canvas.MoveTo(hw, 0);
    canvas.LineTo(hw, yv);
    canvas.Arc(hw, TruncPixel(h - 2 * v), TruncPixel(2 * v), h, hw, yv, TruncPixel(v), h);
    canvas.MoveTo(TruncPixel(v), h);
    canvas.LineTo(TruncPixel(w - v), h);
    canvas.Arc(TruncPixel(w - 2 * v), TruncPixel(h - 2 * v), w - hw, h, TruncPixel(w - v), h, w - hw, yv);
    canvas.MoveTo(w - hw, yv);
    canvas.LineTo(w - hw, 0);

    const double yw = h - CalcVal(waterLevel_);
    canvas.Pen()->SetColor(waterColor_);
    canvas.Pen()->SetWidth(1);
    canvas.MoveTo(hw, TruncPixel(yw));
    canvas.LineTo(w - hw, TruncPixel(yw));
    canvas.Brush()->SetColor(waterColor_);
    // The fill starts midway between the liquid line and the bottom and spreads over pixels still
    // in the background colour, so the outline and the liquid line drawn just before bound it.
    canvas.FloodFill(w / 2, TruncPixel((h + yw) * 0.5), brush_.Color(), vk::fsSurface);

    const double r1 = CalcVal(rotorR1_);
    const int cx = w / 2;
    const double cy = h - CalcVal(rotorCenterTop_);
    canvas.Pen()->Assign(rotorPen_);
    canvas.Brush()->SetColor(rotorPen_.Color());
    canvas.Ellipse(TruncPixel(cx - r1), TruncPixel(cy - r1), TruncPixel(cx + r1), TruncPixel(cy + r1));
    if (bladeCount_ <= 0) return;
    // Capping at MaxBlades bounds the loop for any stored BladeCount.
    const int blades = std::min(bladeCount_, MaxBlades);
    const double r2 = CalcVal(rotorR2_);
    const double b = beta_ / 2;
    const auto at = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180.0;
        // Y is subtracted because screen y grows downward, which makes rising angles turn
        // counter-clockwise.
        return vk::TPoint{TruncPixel(cx + std::cos(a) * r2), TruncPixel(cy - std::sin(a) * r2)};
    };
    for (int i = 0; i < blades; ++i) {
        // Blades are spread evenly from Alpha, e.g. 4 blades at Alpha 0 sit at 0, 90, 180 and 270
        // degrees.
        const double phi = alpha_ + i * 360.0 / blades;
        const vk::TPoint tip = at(phi);
        canvas.MoveTo(cx, TruncPixel(cy));
        canvas.LineTo(tip.X, tip.Y);
        // All five points lie at radius r2, so the polyline traces an arc of Beta degrees centred
        // on the spoke, e.g. Beta 30 gives phi+15, phi+7.5, tip, phi-7.5, phi-15.
        const vk::TPoint path[] = {at(phi + b), at(phi + b / 2), tip, at(phi - b / 2), at(phi - b)};
        canvas.MoveTo(path[0].X, path[0].Y);
        for (int k = 1; k < 5; ++k) canvas.LineTo(path[k].X, path[k].Y);
    }
}

void TMixer::Register() { vk::elements::RegisterElement<TMixer>(); }
