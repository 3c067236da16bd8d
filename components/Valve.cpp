/*
 * Draws the valve as one self-crossing polygon, inset by the pen's width, using whichever pen and
 * brush the pointers hold.
 */
#include "components/Valve.h"

#include "components/ElementRegistry.h"

TValve::TValve(QWidget* owner) : TGraphicElement(owner) {
    ownPen_.SetColor(vk::clYellow);
    ownBrush_.SetColor(vk::clRed);
    SetBounds(Left(), Top(), 40, 40);
}

void TValve::Paint(vk::TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    const int pw = pen_->Width();
    canvas.Pen()->Assign(*pen_);
    canvas.Brush()->Assign(*brush_);
    // The vertex order sets where the edges cross: the triangles rest on the top and bottom edges
    // here, and on the left and right edges otherwise.
    if (vertMode_)
        canvas.Polygon({{pw, pw}, {w - pw, pw}, {pw, h - pw}, {w - pw, h - pw}});
    else
        canvas.Polygon({{pw, pw}, {pw, h - pw}, {w - pw, pw}, {w - pw, h - pw}});
}

void TValve::Register() { vk::elements::RegisterElement<TValve>(); }
