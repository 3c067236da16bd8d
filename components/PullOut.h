#pragma once
// TPullOut: a circle (the control's width across) standing on a downward-pointing triangle
// whose top edge is the circle's horizontal diameter and whose apex is the middle of the
// bottom edge, on a BackGroundBrush background. No appearance file.
// No window places this element; it is kept as a part of the element library.
#include "components/Element.h"

class TPullOut : public TWindowedElement {
public:
    explicit TPullOut(QWidget* owner);

    const vk::TPen* Pen() const { return &pen_; }
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    const vk::TBrush* Brush() const { return &brush_; }
    void SetBrush(const vk::TBrush* b) { CopyStyle(brush_, b); }
    const vk::TBrush* BackGroundBrush() const { return &backBrush_; }
    void SetBackGroundBrush(const vk::TBrush* b) { CopyStyle(backBrush_, b); }

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    vk::TPen pen_;
    vk::TBrush brush_;
    vk::TBrush backBrush_;
};
