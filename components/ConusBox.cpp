#include "components/ConusBox.h"

#include <algorithm>

#include "components/ElementRegistry.h"

using vk::TruncPixel;

namespace {

double Percent(int v) { return std::clamp(v, 0, 100); }

// The x of the wall from `low` (at the outlet) to `high` (at the cone's top) at height y.
int WallAt(vk::TPoint low, vk::TPoint high, int y) {
    if (low.Y <= high.Y) return high.X;
    const double k = std::clamp(static_cast<double>(low.Y - y) / (low.Y - high.Y), 0.0, 1.0);
    return TruncPixel(low.X + k * (high.X - low.X));
}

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
    const double wy = h - CalcYVal(waterH);
    const double cy = h - CalcYVal(conusH);
    const double mx = w / 2;
    const double hd = CalcXVal(Percent(downW_)) * 0.5;
    const double d = 2 * hd;

    std::vector<vk::TPoint> cone{{pw, TruncPixel(cy)}, {TruncPixel(mx - hd), h - pw}, {TruncPixel(mx + hd), h - pw}, {w - pw, TruncPixel(cy)}};
    if (halfConus_) {
        cone[1].X = xFlip_ ? pw : TruncPixel(w - d);
        cone[2].X = xFlip_ ? TruncPixel(d) : w - pw;
    }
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
        if (conusH > 0 && y < h - pw) {
            // The surface ends on the walls at its own height.
            std::vector<vk::TPoint> water = cone;
            water[0] = {WallAt(cone[1], cone[0], y), y};
            water[3] = {WallAt(cone[2], cone[3], y), y};
            canvas.Polygon(water);
        }
    }
    if (!showTopLine_) {
        canvas.Brush()->SetColor(backColor_);
        canvas.FillRect({0, 0, w, 2 * pw});
    }
}

void TConusBox::Register() { vk::elements::RegisterElement<TConusBox>(); }
