/*
 * A windowed element that shows a number formatted by a mask as its caption, drawn as text that
 * can be turned and placed top, centre or bottom, over an optional box filled with the brush and
 * outlined with the pen. SetOutValue formats the value into the caption and marks it set. Paint
 * works on a copy of the stored font carrying the turn, weight and script. SaveConfig writes pen,
 * font, mask and brush colour to a section; LoadConfig reads pen, font and brush colour back.
 */
#include "components/OutField.h"

#include <cmath>
#include <numbers>

#include "components/ElementRegistry.h"
#include "foundation/ui/Senkarutil.h"
#include "platform/core/FloatFormat.h"

TOutField::TOutField(QWidget* owner) : TWindowedElement(owner) {
    configName_.clear();  // the forms give each field its file
    font_.SetName("Times New Roman");
    font_.SetSize(10);
    Own(brush_);
    Own(pen_);
    Own(font_);
    SetCaption(vk::FormatFloat(outFormat_, outValue_));
}

void TOutField::SetOutFormat(const std::string& mask) {
    if (!vk::SetProperty(outFormat_, mask)) return;
    // Once a value has been set, a new mask leaves the caption alone until the next value arrives.
    if (!valueSet_) SetCaption(vk::FormatFloat(outFormat_, outValue_));
    StyleChanged();
}

void TOutField::SetOutValue(double v) {
    if (!vk::SetProperty(outValue_, v)) return;
    valueSet_ = true;
    SetCaption(vk::FormatFloat(outFormat_, outValue_));
    StyleChanged();
}

void TOutField::SetTransparent(bool on) {
    if (!Set(transparent_, on)) return;
    SetTransparentPicture(on);
}

void TOutField::SetVAlign(TQuorvantVAlign a) {
    if (a > qv_VAlignBottom) return;  // not a placement: the field stays as it is
    Set(vAlign_, a);
}

void TOutField::Paint(vk::TCanvas& c) {
    const int w = Width(), h = Height();
    if (!transparent_) {
        c.Brush()->Assign(brush_);
        c.Pen()->Assign(pen_);
        c.Rectangle(0, 0, w, h);
    }
    c.SetBkMode(vk::bkTransparent);
    vk::TFont f(font_);
    f.SetOrientation(alpha_);
    // Bold maps to weight 600, anything else to 400.
    f.SetWeight(font_.HasStyle(vk::fsBold) ? 600 : 400);
    f.SetCharset(vk::DEFAULT_CHARSET);
    f.SetPitch(vk::fpDefault);
    f.SetScript(handWriting_);
    c.Font()->Assign(f);
    const std::string text = Caption();
    const int tw = c.TextWidth(text);
    const int th = c.TextHeight(text);
    const double hw = tw * 0.5, hh = th * 0.5;
    // r is the distance from the text's centre to its corners: for tw 40 and th 20, hw 20, hh 10,
    // r ≈ 22.36.
    const double r = std::sqrt(hw * hw + hh * hh);
    const double cx = w * 0.5;
    double cy = h * 0.5;
    if (vAlign_ == qv_VAlignTop) cy = th + 1;
    else if (vAlign_ == qv_VAlignBottom) cy = h - th;
    // The text turns about its top-left corner: place that corner so the text's centre lands
    // on (cx, cy).
    const double a0 = std::atan2(hh, -hw);
    // alpha_ counts tenths of a degree, so 900 is 90°. With alpha_ 0, a equals a0 and the next
    // line gives (cx − 20, cy − 10), the unturned top-left corner; y subtracts because screen y
    // grows downward.
    const double a = alpha_ * 0.1 * std::numbers::pi / 180.0 + a0;
    c.TextOut(vk::TruncPixel(cx + r * std::cos(a)), vk::TruncPixel(cy - r * std::sin(a)), text);
}

bool TOutField::SaveConfig() {
    return SaveSection([this](vk::TIniFile& ini, const std::string& s) {
        PenToIni(&ini, s, "Pen", &pen_);
        FontToIni(&ini, s, "Font", &font_);
        ini.WriteString(s, "OutFormat", outFormat_);
        ini.WriteInteger(s, "BrushColor", brush_.Color());
    });
}

bool TOutField::LoadConfig(const std::string& section) {
    LoadSection(section, [this](vk::TIniFile& ini, const std::string& s) {
        PenFromIni(&ini, s, "Pen", &pen_);
        FontFromIni(&ini, s, "Font", &font_);
        brush_.SetColor(ini.ReadInteger(s, "BrushColor", brush_.Color()));
    });
    // Reports success whatever the section held.
    return true;
}

void TOutField::Register() { vk::elements::RegisterElement<TOutField>(); }
