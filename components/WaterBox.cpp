/*
 * Paints a tank scaled from virtual units to pixels. It draws the background, then the tank
 * outline with its liquid, then the funnel and outlet, which are filled whatever the level.
 * SaveConfig and LoadConfig pass lambdas to SaveSection and LoadSection for the pen and three
 * colours.
 */
#include "components/WaterBox.h"

#include <algorithm>

#include "components/ElementRegistry.h"
#include "foundation/ui/Senkarutil.h"

using vk::TruncPixel;

TWaterBox::TWaterBox(QWidget* owner) : TGraphicElement(owner) {
    pen_.SetColor(0x00FFFF);
    Own(pen_);
    SetBounds(Left(), Top(), 100, 100);
}

void TWaterBox::Paint(vk::TCanvas& canvas) {
    const double w = Width();
    const double h = Height();
    canvas.Brush()->SetColor(backColor_);
    if (!transparent_) canvas.FillRect({0, 0, Width(), Height()});
    // The negated test also catches NaN and keeps ky and kx free of division by zero.
    if (!(mainW_ > 0) || !(boxH_ > 0)) return;

    // Defaults on 100 by 100: ky ≈ 16.7, kx ≈ 33.3 and mh ≈ 83.3. The surface is ys = 83.3 − 3 ×
    // 16.7 ≈ 33.3, because the level counts up from the tank bottom.
    const double ky = h / boxH_;
    const double kx = w / mainW_;
    const double bw = bottomW_ * kx;
    const double fh = bottomH_ * ky;
    const double xl = (w - bw) * 0.5;
    const double xr = w - (w - bw) * 0.5;
    const double mh = mainH_ * ky;
    const double ys = mh - waterLevel_ * ky;

    canvas.Pen()->Assign(pen_);
    // At least 1, so a zero-width pen still insets the outline.
    const int pw = std::max(1, pen_.Width());
    // A level at or above the top (ys ≤ 0) instead fills the whole tank as one framed rectangle.
    if (ys > 0) {
        canvas.MoveTo(pw, pw);
        canvas.LineTo(TruncPixel(w - pw), pw);
        canvas.LineTo(TruncPixel(w - pw), TruncPixel(mh));
        canvas.LineTo(pw, TruncPixel(mh));
        canvas.LineTo(pw, pw);
        canvas.Brush()->SetColor(waterColor_);
        canvas.FillRect({2 * pw, TruncPixel(ys) - 2 * pw, TruncPixel(w) - 2 * pw, TruncPixel(mh)});
    } else {
        canvas.Brush()->SetColor(waterColor_);
        canvas.Rectangle(pw, pw, TruncPixel(w) - pw, TruncPixel(mh) - pw);
    }
    canvas.Pen()->Assign(pen_);
    canvas.Brush()->SetColor(waterColor_);
    canvas.Polygon({{pw, TruncPixel(mh - pw)}, {TruncPixel(w - pw), TruncPixel(mh - pw)}, {TruncPixel(xr), TruncPixel(mh + fh)}, {TruncPixel(xl), TruncPixel(mh + fh)}});
    canvas.Rectangle(TruncPixel(xl), TruncPixel(mh + fh), TruncPixel(xr), TruncPixel(h));
}

bool TWaterBox::SaveConfig() {
    return SaveSection([this](vk::TIniFile& ini, const std::string& s) {
        PenToIni(&ini, s, "Pen", &pen_);
        ini.WriteInteger(s, "BackColor", backColor_);
        ini.WriteInteger(s, "BorderColor", borderColor_);
        ini.WriteInteger(s, "WaterColor", waterColor_);
    });
}

// Goes through the setters and returns LoadSection's result. Missing keys keep their current
// values.
bool TWaterBox::LoadConfig(const std::string& section) {
    return LoadSection(section, [this](vk::TIniFile& ini, const std::string& s) {
        PenFromIni(&ini, s, "Pen", &pen_);
        SetBackColor(ini.ReadInteger(s, "BackColor", backColor_));
        SetBorderColor(ini.ReadInteger(s, "BorderColor", borderColor_));
        SetWaterColor(ini.ReadInteger(s, "WaterColor", waterColor_));
    });
}

void TWaterBox::Register() { vk::elements::RegisterElement<TWaterBox>(); }
