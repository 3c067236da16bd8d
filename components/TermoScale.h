#pragma once
// TTermoScale: a vertical scale drawn from a list of text lines. One framed label box per line,
// stacked from the bottom (line 0) to the top (the last line) so that the boxes fill the
// height exactly; a horizontal line through the middle of every box, a vertical centre line,
// and a short mark halfway between two neighbouring labels. Fewer than two lines show the
// background only (nothing at all when Transparent). The whole scale is drawn anew at every
// change; a transparent scale shows its parent wherever it draws nothing.
//
// Appearance keys (section = Name): TextPen*, SPen*, VPen*, WPen*, BrushColor, TextBrushColor,
// Font*. Lines, Transparent and the three percentages are not stored.
// No window places this element; it is kept as a part of the element library.
#include <string>
#include <vector>

#include "components/Element.h"

class TTermoScale : public TWindowedElement {
public:
    explicit TTermoScale(QWidget* owner);

    const std::vector<std::string>& Lines() const { return lines_; }
    void SetLines(const std::vector<std::string>& lines);
    const vk::TPen* TextPen() const { return &textPen_; }
    void SetTextPen(const vk::TPen* p) { CopyStyle(textPen_, p); }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    const vk::TBrush* Brush() const { return &brush_; }
    void SetBrush(const vk::TBrush* b) { CopyStyle(brush_, b); }
    const vk::TBrush* TextBrush() const { return &textBrush_; }
    void SetTextBrush(const vk::TBrush* b) { CopyStyle(textBrush_, b); }
    const vk::TPen* SPen() const { return &sPen_; }
    void SetSPen(const vk::TPen* p) { CopyStyle(sPen_, p); }
    const vk::TPen* VPen() const { return &vPen_; }
    void SetVPen(const vk::TPen* p) { CopyStyle(vPen_, p); }
    double TextWPercent() const { return textWPercent_; }
    void SetTextWPercent(double v) { Set(textWPercent_, v); }
    double TextHPercent() const { return textHPercent_; }
    void SetTextHPercent(double v) { Set(textHPercent_, v); }
    const vk::TPen* WPen() const { return &wPen_; }
    void SetWPen(const vk::TPen* p) { CopyStyle(wPen_, p); }
    double SLineXPercent() const { return sLineXPercent_; }
    void SetSLineXPercent(double v) { Set(sLineXPercent_, v); }
    // The control's font: the label texts'.
    const vk::TFont* Font() const { return &font_; }
    void SetFont(const vk::TFont* f) { CopyStyle(font_, f); }

    // False when the file could not be written.
    bool SaveConfig();
    // The argument's section, or Name's when empty. True (values read before a failure stay).
    bool LoadConfig(const std::string& section);

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    std::vector<std::string> lines_;
    vk::TPen textPen_;
    bool transparent_ = false;
    vk::TBrush brush_;
    vk::TBrush textBrush_;
    vk::TPen sPen_;
    vk::TPen vPen_;
    double textWPercent_ = 40.0;
    double textHPercent_ = 10.0;
    vk::TPen wPen_;
    double sLineXPercent_ = 60.0;
    vk::TFont font_;
};
