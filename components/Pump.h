#pragma once
// TPump: the pump symbol, a round body in the lower right two thirds with its discharge pipe
// going up on the right and the suction pipe entering from the left; VertFlip draws the mirror
// image.
//
// Appearance keys (section = Name): PenWidth, PenColor, PenStyle, BrushColor; VertFlip is not
// stored.
#include <string>

#include "components/Element.h"

class TPump : public TGraphicElement {
public:
    explicit TPump(QWidget* owner);

    const vk::TBrush* Brush() const { return &brush_; }
    void SetBrush(const vk::TBrush* b) { CopyStyle(brush_, b); }
    const vk::TPen* Pen() const { return &pen_; }
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    bool VertFlip() const { return vertFlip_; }
    void SetVertFlip(bool on) { Set(vertFlip_, on); }

    // False when the file could not be written or read.
    bool SaveConfig();
    bool LoadConfig(const std::string& section);

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    vk::TBrush brush_;
    vk::TPen pen_;
    bool vertFlip_ = false;
};
