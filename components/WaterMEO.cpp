/*
 * Paints a gauge bar, vertical or horizontal depending on verticalFlag_. One part is filled with
 * water and the rest with the brush, with ticks every ScaleStep along one side and an arrow at the
 * water's edge. PosToScreen maps Min to 0 and Max to the bar's length, and ForEachTick feeds it
 * the tick values.
 */
#include "components/WaterMEO.h"

#include <cmath>
#include <numbers>

#include "components/ElementRegistry.h"

using vk::TruncPixel;

TWaterMEO::TWaterMEO(QWidget* owner) : TGraphicElement(owner) {
    for (vk::TGraphicsObject* o : std::initializer_list<vk::TGraphicsObject*>{&brush_, &waterBrush_, &scalePen_, &pen_}) Own(*o);
    SetBounds(Left(), Top(), 80, 40);
}

// Zero, negative and NaN steps are refused with false and leave the step unchanged.
bool TWaterMEO::SetScaleStep(double v) {
    if (!(v > 0)) return false;
    Set(scaleStep_, v);
    return true;
}

// Example: Min 0, Max 100 and width 80 map the value 25 to 20. Values outside the range are not
// clamped, and an empty range maps to 0.
double TWaterMEO::PosToScreen(double value) const {
    const double range = max_ - min_;
    if (range == 0) return 0;
    return (value - min_) * (verticalFlag_ ? Height() : Width()) / range;
}

template <class F>
void TWaterMEO::ForEachTick(F&& tick) const {
    // Counted steps (v = Min + i * step): a step too small to move v cannot hang the paint.
    for (int i = 1; i <= MaxTicks; ++i) {
        const double v = min_ + i * scaleStep_;
        // Stops at the first value not below Max, so no tick falls on Max itself.
        if (!(v < max_)) break;
        tick(TruncPixel(PosToScreen(v)));
    }
}

void TWaterMEO::Paint(vk::TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    // This is half the arrowhead's base; dividing by 360 rather than 180 halves the apex angle
    // while converting degrees to radians. Example: 60° and length 10 give tan 30° × 10 ≈ 5.8.
    const double half = std::tan(edgeAngle_ * std::numbers::pi / 360.0) * edgeLength_;
    canvas.Pen()->Assign(pen_);
    canvas.Brush()->Assign(brush_);
    const auto arrowStyle = [&] {
        canvas.Pen()->SetColor(arrowColor_);
        canvas.Pen()->SetWidth(arrowWidth_);
        canvas.Pen()->SetStyle(vk::psSolid);
        canvas.Brush()->SetColor(arrowColor_);
        canvas.Brush()->SetStyle(vk::bsSolid);
    };
    if (verticalFlag_) {
        const int l = MeoLength();
        canvas.FillRect({0, l, w, h});
        canvas.Brush()->Assign(waterBrush_);
        canvas.FillRect({0, 0, w, l});
        // FrameRect draws with the brush, so the pen's colour is put into the brush for the frame
        // and then restored.
        canvas.Brush()->SetColor(pen_.Color());
        canvas.FrameRect({0, 0, w, h});
        canvas.Brush()->SetColor(brush_.Color());
        canvas.Pen()->Assign(scalePen_);
        const int pw = scalePen_.Width();
        ForEachTick([&](int y) {
            canvas.MoveTo(invertScale_ ? pw : w - pw, y);
            canvas.LineTo(invertScale_ ? scaleH_ : w - pw - scaleH_, y);
        });
        arrowStyle();
        const int base = invertScale_ ? edgeLength_ : w - edgeLength_;
        const vk::TPoint tip{invertScale_ ? 1 : w - 1, l};
        canvas.MoveTo(invertScale_ ? w - arrowWidth_ : arrowWidth_, l);
        canvas.LineTo(base, l);
        // Width 1 for the head, so its outline stays on the computed points.
        canvas.Pen()->SetWidth(1);
        canvas.Polygon({tip, {base, TruncPixel(l - half)}, {base, TruncPixel(l + half)}});
    } else {
        const double m = PosToScreen(position_);
        const int l = TruncPixel(m);
        canvas.Rectangle(l, 0, w, h);
        canvas.Brush()->Assign(waterBrush_);
        canvas.Rectangle(0, 0, l, h);
        canvas.Pen()->Assign(scalePen_);
        const int pw = scalePen_.Width();
        ForEachTick([&](int x) {
            canvas.MoveTo(x, invertScale_ ? pw : h - pw);
            canvas.LineTo(x, invertScale_ ? scaleH_ : h - scaleH_);
        });
        arrowStyle();
        // The head's tip touches the edge on the scale's side, and its base lies EdgeLength
        // inward. The shaft comes in from the opposite side.
        const int base = invertScale_ ? edgeLength_ : h - edgeLength_;
        const vk::TPoint tip{l, invertScale_ ? 1 : h - 1};
        canvas.MoveTo(l, invertScale_ ? h - arrowWidth_ : arrowWidth_);
        canvas.LineTo(l, base);
        canvas.Pen()->SetWidth(1);
        canvas.Polygon({tip, {TruncPixel(m - half), base}, {TruncPixel(m + half), base}});
    }
}

void TWaterMEO::Register() { vk::elements::RegisterElement<TWaterMEO>(); }
