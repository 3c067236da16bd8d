/*
 * Paints the symbol from the control's width alone: the background first, then the triangle and
 * the circle over it.
 */
#include "components/PullOut.h"

#include "components/ElementRegistry.h"

TPullOut::TPullOut(QWidget* owner) : TWindowedElement(owner) {
    Own(pen_);
    Own(brush_);
    Own(backBrush_);
}

void TPullOut::Paint(vk::TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    canvas.Brush()->Assign(backBrush_);
    canvas.FillRect({0, 0, w, h});
    // c is both the diameter's height and the apex x: width 40 gives the corners (0,20), (40,20)
    // and (20,h).
    const int c = w / 2;
    canvas.Pen()->Assign(pen_);
    canvas.Brush()->Assign(brush_);
    canvas.Polygon({{0, c}, {w, c}, {c, h}});
    canvas.Ellipse(0, 0, w, w);
}

void TPullOut::Register() { vk::elements::RegisterElement<TPullOut>(); }
