/*
 * Draws a vessel: a background fill, a colour gradient of up to 100 horizontal bands rising from
 * the bottom to the water level, and then an outline open at the top. The level maps linearly from
 * MinLevel..MaxLevel onto the height. SaveConfig and LoadConfig store the two gradient colours,
 * the background brush colour and the pen.
 */
#include "components/Barrel.h"

#include <cmath>

#include "components/ElementRegistry.h"
#include "foundation/ui/Senkarutil.h"

using vk::TruncPixel;

TBarrel::TBarrel(QWidget* owner) : TWindowedElement(owner) {
    Own(pen_);
    Own(brush_);
}

void TBarrel::Paint(vk::TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    canvas.Brush()->SetColor(Color());
    canvas.FillRect({0, 0, w, h});
    // Written this way, a range that is zero, reversed or not a number also fails.
    if (!(maxLevel_ - minLevel_ > 0)) {
        LeaveScreenAsItWas();
        return;
    }
    // Held to the range; a level that is no number is an empty vessel.
    double level = std::isnan(waterLevel_) ? minLevel_ : waterLevel_;
    if (level < minLevel_) level = minLevel_;
    if (level > maxLevel_) level = maxLevel_;
    // With MinLevel 0, MaxLevel 10, a level of 5 and a height of 100, l is 50.
    const double l = (level - minLevel_) * h / (maxLevel_ - minLevel_);

    const int upR = vk::GetRValue(upColor_), upG = vk::GetGValue(upColor_), upB = vk::GetBValue(upColor_);
    const int dnR = vk::GetRValue(downColor_), dnG = vk::GetGValue(downColor_), dnB = vk::GetBValue(downColor_);
    const double step = h / 100.0;
    // Whole bands only: with h = 100, bands 0..49 are drawn for l = 50, and band 50, whose top is
    // 51, stops the loop.
    for (int i = 0; i < 100; ++i) {
        const int y0 = TruncPixel(i * step);
        const int y1 = TruncPixel((i + 1) * step);
        if (y1 > l) break;
        // Band 0 takes DownColor, and each band moves 1% towards UpColor, so band 99 stops 99% of
        // the way.
        const auto channel = [i](int down, int up) { return static_cast<int>(std::trunc(down + i * (up - down) / 100.0)); };
        canvas.Brush()->SetColor(vk::RGBColor(channel(dnR, upR), channel(dnG, upG), channel(dnB, upB)));
        canvas.FillRect({0, h - y1, w, h - y0});
    }
    // The outline is inset by half the pen width so a thick pen stays inside the box. There is no
    // top line.
    const int half = pen_.Width() / 2;
    canvas.Pen()->Assign(pen_);
    canvas.MoveTo(half, half);
    canvas.LineTo(half, h - half);
    canvas.LineTo(w - half, h - half);
    canvas.LineTo(w - half, half);
}

bool TBarrel::SaveConfig() {
    return SaveSection([this](vk::TIniFile& ini, const std::string& s) {
        ini.WriteInteger(s, "UpColor", upColor_);
        ini.WriteInteger(s, "DownColor", downColor_);
        ini.WriteInteger(s, "BackColor", brush_.Color());
        PenToIni(&ini, s, "Pen", &pen_);
    });
}

bool TBarrel::LoadConfig(const std::string& section) {
    return LoadSection(section, [this](vk::TIniFile& ini, const std::string& s) {
        SetUpColor(ini.ReadInteger(s, "UpColor", upColor_));
        SetDownColor(ini.ReadInteger(s, "DownColor", downColor_));
        brush_.SetColor(ini.ReadInteger(s, "BackColor", brush_.Color()));
        PenFromIni(&ini, s, "Pen", &pen_);
    });
}

void TBarrel::Register() { vk::elements::RegisterElement<TBarrel>(); }
