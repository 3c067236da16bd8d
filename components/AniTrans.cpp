/*
 * Draws an animated belt of buckets running round two pulleys, in a virtual coordinate space
 * scaled to the control. Paint first runs CalcRegion, which derives from the fields the scale k_,
 * the belt's straight length and direction, the side lines, the loop length, the bucket outline
 * and the breakpoints s_; every later step reads those members, so nothing should paint before
 * CalcRegion. PaintBody then draws the pulleys, blades and belt lines. PaintScoops spaces the
 * buckets evenly along the loop offset by the position, and PaintScoop places each one on a
 * straight run or a pulley arc, turned to match.
 */
#include "components/AniTrans.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "components/ElementRegistry.h"

using vk::TruncPixel;

namespace {
constexpr double Pi = std::numbers::pi;
}

// Sets default colours and a 100x100 size; every pen, brush and pattern is passed to Own.
TAniTrans::TAniTrans(QWidget* owner) : TWindowedElement(owner) {
    brush_.SetColor(0x00FFFF);
    pen_.SetColor(0x0000FF);
    intPen_.SetColor(0xFF0000);
    intBrush_.SetColor(0xF0FBFF);
    scoopPen_.SetColor(0xC0C0C0);
    bladePen_.SetColor(0xC0C0C0);
    for (vk::TGraphicsObject* o : std::initializer_list<vk::TGraphicsObject*>{&brush_, &pen_, &intPen_, &intBrush_, &scoopPen_, &bladePen_, &coalPattern_})
        Own(*o);
    SetBounds(Left(), Top(), 100, 100);
}

// Scales by k_ and rounds, then mirrors when xFlip_ is set: with k_ = 2 and x = 10 on a 100-wide
// control the result is 20, or 80 flipped.
double TAniTrans::XtoS(double x) const {
    const double v = std::nearbyint(x * k_);
    return xFlip_ ? Width() - v : v;
}

// The y axis points up: with k_ = 2 and y = 10 on a 100-high control the screen row is 80.
double TAniTrans::YtoS(double y) const { return std::nearbyint(Height() - y * k_); }

vk::TPoint TAniTrans::Map(double x, double y) const { return {TruncPixel(XtoS(x)), TruncPixel(YtoS(y))}; }

// Rotates about the origin by moving to polar form and adding the angle; a zero angle returns
// early without any rounding.
void TAniTrans::RotatePoint(double& x, double& y, double angle) {
    if (angle == 0) return;
    const double r = std::sqrt(x * x + y * y);
    const double phi = angle + std::atan2(y, x);
    x = r * std::cos(phi);
    y = r * std::sin(phi);
}

void TAniTrans::CalcRegion() {
    const int w = Width();
    const int h = Height();
    // The !(x > 0) form also rejects NaN; k_ = 0 then maps every point to x 0 and the bottom row,
    // and the other geometry keeps its previous values.
    if (!(virtH_ > 0) || !(virtW_ > 0) || w < 10 || h < 10) {
        k_ = 0;
        return;
    }
    // The smaller ratio lets the whole virtual area fit: w 199, h 99, virtW_ 100, virtH_ 50 give
    // min(2, 2) = 2.
    k_ = std::min((w + 1) / virtW_, (h + 1) / virtH_);
    const double dx = x2_ - x1_;
    const double dy = y2_ - y1_;
    len_ = std::sqrt(dx * dx + dy * dy);
    ux_ = len_ > 0 ? dx / len_ : 0;
    uy_ = len_ > 0 ? dy / len_ : 0;
    // The loop is two straight runs plus two half-turns: len_ 100 and r_ 10 give 2 * (100 + 31.4)
    // = 262.8.
    lb_ = 2 * (len_ + Pi * r_);
    // position_ is a percentage of the loop, so 50 puts the travel halfway round.
    p_ = position_ * 0.01 * lb_;
    spacing_ = scoopCount_ > 0 ? lb_ / std::min(scoopCount_, MaxScoops) : 0;
    theta_ = std::atan2(dy, dx);
    // The perpendicular offsets are taken as absolute values, so the a line lies on one side of
    // the pulley centres and the b line on the other.
    const double ox = std::fabs(std::cos(theta_ + Pi / 2) * r_);
    const double oy = std::fabs(std::sin(theta_ + Pi / 2) * r_);
    a1x_ = x1_ - ox, a1y_ = y1_ + oy;
    a2x_ = x2_ - ox, a2y_ = y2_ + oy;
    b2x_ = x2_ + ox, b2y_ = y2_ - oy;
    b1x_ = x1_ + ox, b1y_ = y1_ - oy;
    const double t = rk_ / 3;
    arm_[0][0] = scoopLH_, arm_[0][1] = 0;
    arm_[1][0] = scoopLH_ + 2 * rk_, arm_[1][1] = 0;
    const double q[5][2] = {{scoopLH_ + t, 2 * t}, {scoopLH_ + 2 * t, rk_}, {scoopLH_ + rk_ + t, rk_}, {scoopLH_ + rk_ + 2 * t, 2 * t}, {scoopLH_ + rk_, -t}};
    std::copy(&q[0][0], &q[0][0] + 10, &scoop_[0][0]);
    // Breakpoints along the loop, for example with len_ 100 and r_ 10: 0, 100, 131.4, 231.4 and
    // 262.8.
    s_[0] = 0, s_[1] = len_, s_[2] = len_ + Pi * r_, s_[3] = lb_ - Pi * r_, s_[4] = lb_;
}

void TAniTrans::Paint(vk::TCanvas& canvas) {
    // Geometry is recomputed on every paint, so changes of size or settings take effect at once.
    CalcRegion();
    PaintBackGround(canvas);
    PaintBody(canvas);
    // No direction between the pulleys: no belt for the buckets to ride on.
    if (len_ > 0) PaintScoops(canvas);
}

void TAniTrans::PaintBackGround(vk::TCanvas& canvas) {
    canvas.Brush()->SetColor(backColor_);
    canvas.Brush()->SetStyle(vk::bsSolid);
    canvas.FillRect({0, 0, Width(), Height()});
}

void TAniTrans::PaintBody(vk::TCanvas& canvas) {
    const auto circle = [&](double cx, double cy, double r) {
        // Since y is flipped, the top-left corner comes from cy + r and the bottom-right from cy -
        // r.
        const vk::TPoint a = Map(cx - r, cy + r);
        const vk::TPoint b = Map(cx + r, cy - r);
        canvas.Ellipse(a.X, a.Y, b.X, b.Y);
    };
    canvas.Pen()->Assign(pen_);
    canvas.Brush()->Assign(brush_);
    circle(x1_, y1_, r_);
    circle(x2_, y2_, r_);
    canvas.Pen()->Assign(intPen_);
    canvas.Brush()->Assign(intBrush_);
    circle(x1_, y1_, intR_);
    circle(x2_, y2_, intR_);
    const int blades = std::min(bladeCount_, MaxBlades);
    if (blades > 0) {
        canvas.Pen()->Assign(bladePen_);
        for (int i = 0; i < blades; ++i) {
            // Travel divided by radius gives the turned angle, so the blades keep pace with the
            // belt.
            const double phi = -p_ / r_ + i * 2 * Pi / blades;
            for (const auto& [cx, cy] : {std::pair{x1_, y1_}, std::pair{x2_, y2_}}) {
                const vk::TPoint from = Map(cx + std::cos(phi) * intR_, cy + std::sin(phi) * intR_);
                const vk::TPoint to = Map(cx + std::cos(phi) * r_, cy + std::sin(phi) * r_);
                canvas.MoveTo(from.X, from.Y);
                canvas.LineTo(to.X, to.Y);
            }
        }
    }
    canvas.Pen()->Assign(pen_);
    const vk::TPoint a1 = Map(a1x_, a1y_), a2 = Map(a2x_, a2y_), b2 = Map(b2x_, b2y_), b1 = Map(b1x_, b1y_);
    canvas.MoveTo(a1.X, a1.Y);
    canvas.LineTo(a2.X, a2.Y);
    canvas.MoveTo(b2.X, b2.Y);
    canvas.LineTo(b1.X, b1.Y);
}

void TAniTrans::PaintScoops(vk::TCanvas& canvas) {
    if (!(spacing_ > 0)) return;
    const int count = std::min(scoopCount_, MaxScoops);
    for (int i = 0; i < count; ++i) {
        double b = i * spacing_ + p_;
        // Wraps travel past the loop end: b = 300 with lb_ 262.8 becomes 37.2.
        if (b >= lb_) b = std::fmod(b, lb_);
        PaintScoop(canvas, b);
    }
}

void TAniTrans::PaintScoop(vk::TCanvas& canvas, double b) {
    double px = 0, py = 0, rho = 0;
    // Four segments in loop order; rho is the bucket's turn, π on the first run, falling from π to
    // -π/2 across the far pulley, -π/2 on the return run and from -π/2 to -π on the near pulley.
    if (b >= s_[0] && b <= s_[1]) {
        px = a1x_ + b * ux_, py = a1y_ + b * uy_;
        rho = Pi;
    } else if (b > s_[1] && b <= s_[2]) {
        const double f = (b - s_[1]) / (s_[2] - s_[1]);
        const double c = theta_ + Pi / 2 - f * Pi;
        px = x2_ + r_ * std::cos(c), py = y2_ + r_ * std::sin(c);
        rho = Pi - f * 3 * Pi / 2;
    } else if (b > s_[2] && b <= s_[3]) {
        px = b2x_ - (b - s_[2]) * ux_, py = b2y_ - (b - s_[2]) * uy_;
        rho = -Pi / 2;
    } else if (b > s_[3]) {
        const double f = (b - s_[3]) / (s_[4] - s_[3]);
        const double c = theta_ - Pi / 2 - f * Pi;
        px = x1_ + r_ * std::cos(c), py = y1_ + r_ * std::sin(c);
        rho = -Pi / 2 - f * Pi / 2;
    } else {
        return;  // before the belt's start (a negative travel), or no number at all
    }
    const vk::TPoint hinge = Map(px, py);
    // The hinge dot is drawn when buckets are shown, or when neither buckets nor coal are.
    if (showScoops_ || !showCoal_) {
        canvas.Pen()->Assign(scoopPen_);
        canvas.Ellipse(hinge.X - 3, hinge.Y - 3, hinge.X + 3, hinge.Y + 3);
    }
    if (!showScoops_ && !showCoal_) return;
    // Each outline point is rotated by rho about the hinge origin, moved to the hinge and then
    // mapped to screen.
    const auto turned = [&](const double* v) {
        double x = v[0], y = v[1];
        RotatePoint(x, y, rho);
        return vk::TPoint{TruncPixel(XtoS(x + px)), TruncPixel(YtoS(y + py))};
    };
    vk::TPoint q[5];
    for (int i = 0; i < 5; ++i) q[i] = turned(scoop_[i]);
    if (showScoops_) canvas.Polyline({hinge, turned(arm_[0]), q[0], q[1], q[2], q[3], turned(arm_[1])});
    // Coal shows only while rho ≥ π/2: along the whole first run and on the far pulley up to f =
    // 1/3, where π - 3πf/2 reaches π/2.
    if (!showCoal_ || !(rho >= Pi / 2)) return;
    const auto& pattern = coalPattern_.Pattern();
    // A pattern smaller than 2x2 falls back to a solid brush in coalColor_.
    if (pattern && pattern->width() >= 2 && pattern->height() >= 2) {
        canvas.Brush()->Assign(coalPattern_);
    } else {
        canvas.Brush()->SetPattern(nullptr);
        canvas.Brush()->SetColor(coalColor_);
        canvas.Brush()->SetStyle(vk::bsSolid);
    }
    canvas.Pen()->SetColor(vk::clBlack);
    canvas.Pen()->SetWidth(1);
    if (showScoops_) {
        canvas.Polygon({q[0], q[1], q[2], q[3], q[4]});
    } else {
        // Without a bucket outline the coal is a five-point heap above the hinge, c = rk_ * k_
        // pixels wide each side and about 1.2c high.
        const double c = std::nearbyint(rk_ * k_);
        const int x = hinge.X, y = hinge.Y;
        canvas.Polygon({{TruncPixel(x - c), y - 1}, {TruncPixel(x - 0.5 * c), TruncPixel(y - 0.66 * c)}, {x, TruncPixel(y - 1.2 * c)},
                        {TruncPixel(x + 0.5 * c), TruncPixel(y - 0.66 * c)}, {TruncPixel(x + c), y - 1}});
    }
}

// Adds TAniTrans to the element registry via RegisterElement.
void TAniTrans::Register() { vk::elements::RegisterElement<TAniTrans>(); }
