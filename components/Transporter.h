#pragma once
// TTransporter: a belt conveyor, a body between two end pulleys (radius half the height) with
// hubs R1Persent per cent of the pulley's radius. Changing R1Persent alone shows at the next
// repaint something else causes, an uncover too: every paint draws the conveyor anew.
// No window places this element; it is kept as a part of the element library.
#include "components/Element.h"

class TTransporter : public TWindowedElement {
public:
    explicit TTransporter(QWidget* owner);

    const vk::TBrush* BodyBrush() const { return &bodyBrush_; }
    void SetBodyBrush(const vk::TBrush* b) { CopyStyle(bodyBrush_, b); }
    const vk::TBrush* C1Brush() const { return &c1Brush_; }
    void SetC1Brush(const vk::TBrush* b) { CopyStyle(c1Brush_, b); }
    const vk::TBrush* C2Brush() const { return &c2Brush_; }
    void SetC2Brush(const vk::TBrush* b) { CopyStyle(c2Brush_, b); }
    const vk::TPen* Pen() const { return &pen_; }
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    const vk::TPen* R1Pen() const { return &r1Pen_; }
    void SetR1Pen(const vk::TPen* p) { CopyStyle(r1Pen_, p); }
    const vk::TPen* R2Pen() const { return &r2Pen_; }
    void SetR2Pen(const vk::TPen* p) { CopyStyle(r2Pen_, p); }
    short R1Persent() const { return r1Persent_; }
    void SetR1Persent(short percent) { vk::SetProperty(r1Persent_, percent); }

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;
    void paintEvent(QPaintEvent* e) override;

private:
    vk::TBrush bodyBrush_;
    vk::TBrush c1Brush_;
    vk::TBrush c2Brush_;
    vk::TPen pen_;
    vk::TPen r1Pen_;
    vk::TPen r2Pen_;
    short r1Persent_ = 70;
};
