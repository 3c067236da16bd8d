/*
 * Builds the chute's outline as per-cent points and draws it scaled to the control. The
 * constructor and every shaping setter run CalcXY, through Reshape for the setters, so x_, y_ and
 * count_ match the current DetLevel and TopWidth before Paint reads them. Paint maps x to the
 * width and y upwards from the bottom, mirroring x when XFlip is on.
 */
#include "components/Skat.h"

#include "components/ElementRegistry.h"

TSkat::TSkat(QWidget* owner) : TWindowedElement(owner) {
    pen_.SetColor(vk::clRed);
    brush_.SetColor(vk::clYellow);
    Own(pen_);
    Own(brush_);
    SetBounds(Left(), Top(), 100, 100);
    CalcXY();
}

void TSkat::SetDetLevel(int steps) {
    vk::SetProperty(detLevel_, steps > MaxDetLevel ? MaxDetLevel : steps, [this] { Reshape(); });
}

void TSkat::SetTopWidth(double percent) {
    vk::SetProperty(topWidth_, percent > MaxTopWidth ? MaxTopWidth : percent, [this] { Reshape(); });
}

void TSkat::CalcXY() {
    count_ = 0;
    // w is the per-cent width left of the flat top: TopWidth 70 leaves w = 30.
    const double w = 100 - topWidth_;
    if (detLevel_ <= 0 || !(w > 0)) return;
    // The four corners come first, from the top's left end clockwise to the bottom left, so the
    // parabola points that follow close the outline back up towards (w, 100).
    const double corners[4][2] = {{w, 100}, {100, 100}, {100, 0}, {0, 0}};
    for (const auto& c : corners) {
        x_[count_] = c[0];
        y_[count_] = c[1];
        ++count_;
    }
    const double step = w / detLevel_;
    // k makes the parabola reach 100 at x = w: with w = 30, k = 100 / 900 and DetLevel 10 gives
    // steps of 3, so points at x = 3, 6 … 27.
    const double k = 100 / w / w;
    // At most MaxDetLevel steps fit below w; the count bound holds whatever the rounding.
    for (double x = step; x < w && count_ < 100; x += step) {
        x_[count_] = x;
        y_[count_] = k * x * x;
        ++count_;
    }
}

void TSkat::Paint(vk::TCanvas& canvas) {
    if (count_ <= 2) {
        LeaveScreenAsItWas();
        return;
    }
    const int w = Width();
    const int h = Height();
    canvas.Pen()->SetColor(Color());
    canvas.Brush()->SetColor(Color());
    canvas.Rectangle(0, 0, w, h);
    canvas.Pen()->Assign(pen_);
    canvas.Brush()->Assign(brush_);
    const int pw = pen_.Width();
    std::vector<vk::TPoint> points(count_);
    for (int i = 0; i < count_; ++i) {
        int sx = vk::TruncPixel(w * x_[i] * 0.01);
        int sy = vk::TruncPixel(h - h * y_[i] * 0.01);
        if (xFlip_) sx = w - sx;
        // A point on the right or bottom edge is moved in by the pen width.
        if (sx >= w) sx = w - pw;
        if (sy >= h) sy = h - pw;
        points[i] = {sx, sy};
    }
    canvas.Polygon(points);
}

void TSkat::Register() { vk::elements::RegisterElement<TSkat>(); }
