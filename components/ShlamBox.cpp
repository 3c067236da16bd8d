/*
 * Draws the slurry box inside a 4-pixel margin: a filled slope triangle and a band of slurry, then
 * the walls and a divider over them. SaveConfig and LoadConfig write and read the colour, the
 * brush colour and the pen, but both return false while ConfigName is empty, as the constructor
 * leaves it.
 */
#include "components/ShlamBox.h"

#include "components/ElementRegistry.h"
#include "foundation/ui/Senkarutil.h"

using vk::TruncPixel;

TShlamBox::TShlamBox(QWidget* owner) : TWindowedElement(owner) {
    configName_.clear();
    Own(pen_);
    Own(brush_);
}

void TShlamBox::Paint(vk::TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    if (!Transparent()) {
        canvas.Brush()->SetColor(Color());
        canvas.FillRect({0, 0, w, h});
    }
    const double xr = w - 4;
    const double yb = h - 4;
    // x1 is L1 per cent of the inner width; ys raises the shelf by SubHPercent of yb, and yw the
    // slurry top by WPercent of ys: h 104 with 20 and 50 per cent gives yb 100, ys 80 and yw 40.
    const double x1 = l1_ * (w - 8) * 0.01;
    const double ys = yb - subHPercent_ * yb * 0.01;
    const double yw = ys - wPercent_ * ys * 0.01;
    const int ix1 = TruncPixel(x1), ixr = TruncPixel(xr), iys = TruncPixel(ys), iyb = TruncPixel(yb);

    canvas.Pen()->Assign(pen_);
    // The pen takes the brush colour so the filled shapes show no border of the pen's own colour;
    // the pen is assigned again before the outline.
    canvas.Pen()->SetColor(brush_.Color());
    canvas.Brush()->Assign(brush_);
    canvas.Polygon({{ix1, iys}, {ixr, iys}, {ixr, iyb}});
    canvas.FillRect({4, TruncPixel(yw), ixr, iys});
    canvas.Pen()->Assign(pen_);
    // The outline runs down the left wall, along the shelf to x1, down the slope to the bottom
    // right corner and up the right wall.
    canvas.Polyline({{4, 4}, {4, iys}, {ix1, iys}, {ixr, iyb}, {ixr, 4}});
    canvas.MoveTo(ix1, 4);
    canvas.LineTo(ix1, iys);
}

bool TShlamBox::SaveConfig() {
    if (ConfigName().empty()) return false;
    return SaveSection([this](vk::TIniFile& ini, const std::string& s) {
        ini.WriteInteger(s, "Color", Color());
        ini.WriteInteger(s, "BrushColor", brush_.Color());
        PenToIni(&ini, s, "Pen", &pen_);
    });
}

bool TShlamBox::LoadConfig(const std::string& section) {
    if (ConfigName().empty()) return false;
    return LoadSection(section, [this](vk::TIniFile& ini, const std::string& s) {
        SetColor(ini.ReadInteger(s, "Color", Color()));
        brush_.SetColor(ini.ReadInteger(s, "BrushColor", brush_.Color()));
        PenFromIni(&ini, s, "Pen", &pen_);
    });
}

void TShlamBox::Register() { vk::elements::RegisterElement<TShlamBox>(); }
