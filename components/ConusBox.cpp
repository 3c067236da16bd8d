/*
 * Paints the vessel in layers: the background, the upper rectangle and the cone polygon, filled
 * with liquid or empty colour depending on whether the level is above the cone's top, and, when it
 * is not, a liquid polygon inside the cone. Per cent heights count up from the bottom.
 */
#include "components/ConusBox.h"

#include <algorithm>

#include "components/ElementRegistry.h"

using vk::TruncPixel;

namespace {

double Percent(int v) { return std::clamp(v, 0, 100); }

}  // namespace

TConusBox::TConusBox(QWidget* owner) : TWindowedElement(owner) {
    pen_.SetColor(vk::clBlack);
    Own(pen_);
}

void TConusBox::Paint(vk::TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    const int pw = pen_.Width();
    canvas.Pen()->Assign(pen_);
    canvas.Brush()->SetColor(backColor_);
    canvas.FillRect({0, 0, w, h});

    const double waterH = Percent(waterH_);
    const double conusH = Percent(conusH_);
    // Heights become y measured from the top: with h = 200 and WaterH 40, wy = 200 - 80 = 120.
    const double wy = h - CalcYVal(waterH);
    const double cy = h - CalcYVal(conusH);
    const double mx = static_cast<double>(w / 2);  // whole pixels: the integer half of the width
    // Half the outlet width: w = 100 and DownW 10 give hd = 5, so the outlet spans 45..55 around
    // mx = 50.
    const double hd = CalcXVal(Percent(downW_)) * 0.5;
    const double d = 2 * hd;

    std::vector<vk::TPoint> cone{{pw, TruncPixel(cy)}, {TruncPixel(mx - hd), h - pw}, {TruncPixel(mx + hd), h - pw}, {w - pw, TruncPixel(cy)}};
    if (halfConus_) {
        cone[1].X = xFlip_ ? pw : TruncPixel(w - d);
        cone[2].X = xFlip_ ? TruncPixel(d) : w - pw;
    }
    // Unless ShowConusTop is set, a band two pen widths high over the cone's top edge is filled
    // with the inside colour, hiding the line where rectangle and cone meet.
    const auto hideJoint = [&](TColor c) {
        if (showConusTop_) return;
        canvas.Brush()->SetColor(c);
        canvas.FillRect({2 * pw, TruncPixel(cy - pw), w - 2 * pw, TruncPixel(cy + pw)});
    };

    if (conusH < waterH) {
        if (waterH < 100) {
            canvas.Brush()->SetColor(color_);
            canvas.Rectangle(pw, pw, w, TruncPixel(wy));
        }
        canvas.Brush()->SetColor(waterColor_);
        canvas.Rectangle(pw, TruncPixel(wy), w, TruncPixel(cy));
        canvas.Pen()->Assign(pen_);
        canvas.Brush()->SetColor(waterColor_);
        canvas.Polygon(cone);
        hideJoint(waterColor_);
    } else {
        canvas.Brush()->SetColor(color_);
        canvas.Rectangle(pw, 0, w, TruncPixel(cy));
        canvas.Pen()->Assign(pen_);
        canvas.Brush()->SetColor(color_);
        canvas.Polygon(cone);
        hideJoint(color_);
        canvas.Pen()->Assign(pen_);
        canvas.Brush()->SetColor(waterColor_);
        const int y = TruncPixel(wy);
        // Skipped for a cone of zero height, whose ratio would divide by zero, and for a surface
        // at or below the outlet's bottom row.
        if (conusH > 0 && y < h - pw) {
            // The surface's corners move from the outlet's edges to the full width in proportion
            // to the level; at the cone's top that would put them on the control's edges,
            // outside the walls, so they are held at the cone's upper corners.
            const double k = waterH / conusH;
            std::vector<vk::TPoint> water = cone;
            if (halfConus_) {
                // With w = 100, d = 10 and the level at half the cone's height, i = 55, so the
                // unflipped surface starts at x = 45.
                const double i = d + k * (w - d);
                water[0].X = xFlip_ ? pw : TruncPixel(w - i);
                water[3].X = xFlip_ ? TruncPixel(i) : w - pw;
            } else {
                const double j = hd + k * (w / 2 - hd);
                water[0].X = TruncPixel(mx - j);
                water[3].X = TruncPixel(mx + j);
            }
            water[0] = {std::max(water[0].X, cone[0].X), y};
            water[3] = {std::min(water[3].X, cone[3].X), y};
            canvas.Polygon(water);
        }
    }
    // Covers the top two pen widths with the background, hiding the rectangle's upper edge.
    if (!showTopLine_) {
        canvas.Brush()->SetColor(backColor_);
        canvas.FillRect({0, 0, w, 2 * pw});
    }
}

void TConusBox::Register() { vk::elements::RegisterElement<TConusBox>(); }
