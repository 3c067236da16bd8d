/*
 * Paints a belt conveyor in layers. First comes a body rectangle spanning the two pulley centres,
 * then both pulleys, then smaller hubs on top, each layer with its own pen and brush.
 */
#include "components/Transporter.h"

#include "components/ElementRegistry.h"

using vk::TruncPixel;

TTransporter::TTransporter(QWidget* owner) : TWindowedElement(owner) {
    bodyBrush_.SetColor(0x800000);
    c1Brush_.SetColor(0);
    c2Brush_.SetColor(0x00FFFF);
    pen_.SetColor(0x00FFFF);
    r1Pen_.SetColor(0x0000FF);
    r2Pen_.SetColor(0x0000FF);
    for (vk::TGraphicsObject* o : std::initializer_list<vk::TGraphicsObject*>{&bodyBrush_, &c1Brush_, &c2Brush_, &pen_, &r1Pen_, &r2Pen_}) Own(*o);
    // Keeps the position and resets the size to 100 by 20.
    SetBounds(Left(), Top(), 100, 20);
}

void TTransporter::Paint(vk::TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    // Example: 100 by 20 gives r = 10 and a body from x 10 to 90. The pulleys span 0 to 20 and 80
    // to 100, with hubs of radius 7 at 70 per cent.
    const int r = h / 2;
    canvas.Brush()->Assign(bodyBrush_);
    canvas.Pen()->Assign(pen_);
    canvas.Rectangle(r, 0, w - r, h);
    const auto circles = [&](double radius) {
        for (const int x : {r, w - r})
            canvas.Ellipse(TruncPixel(x - radius), TruncPixel(r - radius), TruncPixel(x + radius), TruncPixel(r + radius));
    };
    canvas.Brush()->Assign(c2Brush_);
    canvas.Pen()->Assign(r2Pen_);
    circles(r);
    canvas.Brush()->Assign(c1Brush_);
    canvas.Pen()->Assign(r1Pen_);
    circles(r1Persent_ * r * 0.01);
}

void TTransporter::paintEvent(QPaintEvent* e) {
    // Every paint draws the conveyor anew, so a hub size that only stored shows at any repaint.
    SetRedrawMark(true);
    TWindowedElement::paintEvent(e);
}

void TTransporter::Register() { vk::elements::RegisterElement<TTransporter>(); }
