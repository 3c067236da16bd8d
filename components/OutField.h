#pragma once
// TOutField: one number (or a fixed text) as a line of text, turned by any angle, inside an
// optional framed and filled rectangle. The caption is OutValue formatted with OutFormat
// (FormatFloat's mask; a mask without digit placeholders is shown as it stands, so fixed
// labels are output fields whose mask is their text).
//
// The field shows its formatted initial 0 from creation, and until a value arrives a new mask
// re-formats it (there are no stored design captions here); once a value has been set, a new
// mask shows at the next value change. A transparent field has no frame and no fill: its
// picture is redrawn clear over the parent's area, so a changed text never leaves the old one
// behind.
//
// Appearance keys (section = Name): PenWidth, PenColor, PenStyle, FontSize, FontColor,
// FontName, OutFormat (written only, never read back), BrushColor.
#include <string>

#include "components/Element.h"

enum TQuorvantVAlign : unsigned char { qv_VAlignCenter = 0, qv_VAlignTop = 1, qv_VAlignBottom = 2 };

class TOutField : public TWindowedElement {
public:
    explicit TOutField(QWidget* owner);

    const vk::TBrush* Brush() const { return &brush_; }
    void SetBrush(const vk::TBrush* b) { CopyStyle(brush_, b); }
    const vk::TPen* Pen() const { return &pen_; }
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    const vk::TFont* Font() const { return &font_; }
    void SetFont(const vk::TFont* f) { CopyStyle(font_, f); }

    const std::string& OutFormat() const { return outFormat_; }
    void SetOutFormat(const std::string& mask);
    double OutValue() const { return outValue_; }
    void SetOutValue(double v);
    // Text angle in tenths of a degree, counter-clockwise (900 reads upwards).
    int Alpha() const { return alpha_; }
    void SetAlpha(int tenths) { Set(alpha_, tenths); }
    bool HandWriting() const { return handWriting_; }
    void SetHandWriting(bool on) { Set(handWriting_, on); }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    TQuorvantVAlign VAlign() const { return vAlign_; }
    void SetVAlign(TQuorvantVAlign a);

    // False when the file could not be written.
    bool SaveConfig();
    // The argument's section, or Name's when empty. True (values read before a failure stay).
    bool LoadConfig(const std::string& section);

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    vk::TBrush brush_;
    vk::TPen pen_;
    std::string outFormat_ = "###0.0";
    double outValue_ = 0.0;
    bool valueSet_ = false;  // a value has arrived since creation
    int alpha_ = 0;
    bool handWriting_ = false;
    vk::TFont font_;
    bool transparent_ = false;
    TQuorvantVAlign vAlign_ = qv_VAlignCenter;
};
