/*
 * Paints a vertical scale of framed text boxes and keeps its pens, brush colours and font in an
 * ini section. Paint works out every position afresh from the control's size and the three
 * percentages. SaveConfig and LoadConfig each pass one lambda to SaveSection or LoadSection, which
 * supply the ini file and the section name.
 */
#include "components/TermoScale.h"

#include "components/ElementRegistry.h"
#include "foundation/ui/Senkarutil.h"

using vk::TruncPixel;

// The default size is 50 by 100 at the origin.
TTermoScale::TTermoScale(QWidget* owner) : TWindowedElement(owner) {
    Own(textPen_);
    Own(brush_);
    Own(textBrush_);
    Own(sPen_);
    Own(vPen_);
    Own(wPen_);
    Own(font_);
    SetBounds(0, 0, 50, 100);
}

void TTermoScale::SetLines(const std::vector<std::string>& lines) {
    // Passing back the vector that Lines() returns does nothing, so no update is triggered.
    if (&lines == &lines_) return;
    lines_ = lines;
    UpdateChanges();
}

void TTermoScale::SetTransparent(bool on) {
    if (!Set(transparent_, on)) return;
    SetTransparentPicture(on);
}

void TTermoScale::Paint(vk::TCanvas& c) {
    const int w = Width(), h = Height();
    if (!transparent_) {
        c.Brush()->Assign(brush_);
        c.FillRect({0, 0, w, h});
    }
    // With fewer than two lines, n below would be 0 and step a division by zero, so only the
    // background is drawn.
    if (lines_.size() < 2) return;
    const double cx = static_cast<double>(w / 2);  // whole pixels: the integer half of the width
    const double tw = w * textWPercent_ * 0.01;
    const double th = h * textHPercent_ * 0.01;
    const double y0 = th * 0.5;
    const int n = static_cast<int>(lines_.size()) - 1;
    // Example: h = 100, TextHPercent 10, three lines: th = 10, y0 = 5, n = 2, step = 45. The boxes
    // start at 0, 45 and 90, and the last one ends at 100.
    const double step = ((h - y0) - y0) / n;

    c.Pen()->Assign(vPen_);
    c.MoveTo(TruncPixel(cx), 0);
    c.LineTo(TruncPixel(cx), h);

    c.Pen()->Assign(wPen_);
    for (int i = 0; i <= n; ++i) {
        const int y = TruncPixel(i * step + y0);
        c.MoveTo(0, y);
        c.LineTo(w, y);
    }

    const double sw = w * sLineXPercent_ * 0.01;
    const int sx1 = TruncPixel(cx - sw * 0.5), sx2 = TruncPixel(cx + sw * 0.5);
    c.Pen()->Assign(sPen_);
    // With step 45, the marks fall at 27 and 72, halfway between neighbouring box centres.
    for (int j = 0; j < n; ++j) {
        const int y = TruncPixel(j * step + y0 + step * 0.5);
        c.MoveTo(sx1, y);
        c.LineTo(sx2, y);
    }

    c.Pen()->Assign(textPen_);
    c.Brush()->Assign(textBrush_);
    c.Font()->Assign(font_);
    c.SetBkMode(vk::bkTransparent);
    const int bx1 = TruncPixel(cx - tw * 0.5), bx2 = TruncPixel(cx + tw * 0.5);
    // k = 0 is the top box and shows the last entry. Boxes are drawn after the lines, so a filled
    // box hides the part of them it covers.
    for (int k = 0; k <= n; ++k) {
        const double top = k * step;
        c.Rectangle(bx1, TruncPixel(top), bx2, TruncPixel(top + th));
        const std::string& text = lines_[n - k];
        const int x = TruncPixel(cx - c.TextWidth(text) / 2);
        const int y = TruncPixel((th - c.TextHeight(text)) * 0.5 + top);
        c.TextOut(x, y, text);
    }
}

bool TTermoScale::SaveConfig() {
    return SaveSection([this](vk::TIniFile& ini, const std::string& s) {
        PenToIni(&ini, s, "TextPen", &textPen_);
        PenToIni(&ini, s, "SPen", &sPen_);
        PenToIni(&ini, s, "VPen", &vPen_);
        PenToIni(&ini, s, "WPen", &wPen_);
        ini.WriteInteger(s, "BrushColor", brush_.Color());
        ini.WriteInteger(s, "TextBrushColor", textBrush_.Color());
        FontToIni(&ini, s, "Font", &font_);
    });
}

// The result of LoadSection is ignored. A missing key keeps the current value, because that value
// is passed as the default.
bool TTermoScale::LoadConfig(const std::string& section) {
    LoadSection(section, [this](vk::TIniFile& ini, const std::string& s) {
        PenFromIni(&ini, s, "TextPen", &textPen_);
        PenFromIni(&ini, s, "SPen", &sPen_);
        PenFromIni(&ini, s, "VPen", &vPen_);
        PenFromIni(&ini, s, "WPen", &wPen_);
        brush_.SetColor(ini.ReadInteger(s, "BrushColor", brush_.Color()));
        textBrush_.SetColor(ini.ReadInteger(s, "TextBrushColor", textBrush_.Color()));
        FontFromIni(&ini, s, "Font", &font_);
    });
    return true;
}

void TTermoScale::Register() { vk::elements::RegisterElement<TTermoScale>(); }
