/*
 * Draws the pump on a thirds grid of the control (a is a third of the width, b a third of the
 * height): the discharge rectangle, the body ellipse, then the suction pipe, built from an arc, a
 * fill and three lines. The flipped branch mirrors every x. Pen and brush colour are saved and
 * loaded by name.
 */
#include "components/Pump.h"

#include "components/ElementRegistry.h"
#include "foundation/ui/Senkarutil.h"

using vk::TruncPixel;

TPump::TPump(QWidget* owner) : TGraphicElement(owner) {
    brush_.SetColor(vk::clYellow);
    pen_.SetColor(vk::clRed);
    Own(brush_);
    Own(pen_);
    SetBounds(Left(), Top(), 50, 50);
}

void TPump::Paint(vk::TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    const double a = w / 3.0;
    const double b = h / 3.0;
    const double a2 = a / 2;
    const double b2 = b / 2;
    // Every coordinate is cut toward zero: on 50 by 50, a is 16.67, a + a2 is 25 and 2b + b2 is
    // 41.67, drawn at 41.
    const auto T = [](double v) { return TruncPixel(v); };
    canvas.Pen()->Assign(pen_);
    canvas.Brush()->Assign(brush_);
    if (!vertFlip_) {
        // On 50 by 50 the discharge pipe spans x 33 to 50 and y 0 to 33.
        canvas.Rectangle(T(w - a), 0, w, T(h - b));
        canvas.Ellipse(T(a), T(b), w, h);
        canvas.Arc(T(a), T(b + b2), T(2 * a), T(2 * b + b2), T(a + a2), T(2 * b + b2), T(a + a2), T(b + b2));
        // The fill covers the body's left part and the arc's chord, so the arc stays as the pipe's
        // mouth; the lines then outline the pipe over it, and drawing them before the fill would
        // erase them.
        canvas.FillRect({0, T(b + b2), T(a + a2), T(2 * b + b2)});
        canvas.MoveTo(T(a + a2), T(2 * b + b2));
        canvas.LineTo(0, T(2 * b + b2));
        canvas.LineTo(0, T(b + b2));
        canvas.LineTo(T(a + a2), T(b + b2));
    } else {
        canvas.Rectangle(T(a), 0, 0, T(h - b));
        canvas.Ellipse(T(w - a), T(b), 0, h);
        canvas.Arc(T(w - a), T(b + b2), T(a), T(2 * b + b2), T(w - a - a2), T(b + b2), T(w - a - a2), T(2 * b + b2));
        canvas.FillRect({w, T(b + b2), T(w - a - a2), T(2 * b + b2)});
        canvas.MoveTo(T(w - a - a2), T(2 * b + b2));
        // w - 1 keeps the end line inside the control, as x 0 does on the left.
        canvas.LineTo(w - 1, T(2 * b + b2));
        canvas.LineTo(w - 1, T(b + b2));
        canvas.LineTo(T(w - a - a2), T(b + b2));
    }
}

bool TPump::SaveConfig() {
    return SaveSection([this](vk::TIniFile& ini, const std::string& s) {
        PenToIni(&ini, s, "Pen", &pen_);
        ini.WriteInteger(s, "BrushColor", brush_.Color());
    });
}

bool TPump::LoadConfig(const std::string& section) {
    return LoadSection(section, [this](vk::TIniFile& ini, const std::string& s) {
        PenFromIni(&ini, s, "Pen", &pen_);
        brush_.SetColor(ini.ReadInteger(s, "BrushColor", brush_.Color()));
    });
}

void TPump::Register() { vk::elements::RegisterElement<TPump>(); }
