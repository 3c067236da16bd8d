#pragma once
// TPandus: a ramp, a sloping deck (high at the right, falling by H1 to the left edge, H2 thick)
// on an open triangular support whose foot stands L1 from the left edge; XFlip mirrors it. The
// geometry is in virtual units: the control spans virtW by virtH. A virtW or virtH that is not
// above 0 gives no scale and draws nothing.
// No window places this element; it is kept as a part of the element library.
#include "components/Element.h"

class TPandus : public TGraphicElement {
public:
    explicit TPandus(QWidget* owner);

    double virtH() const { return virtH_; }
    void SetvirtH(double v) { Set(virtH_, v); }
    double virtW() const { return virtW_; }
    void SetvirtW(double v) { Set(virtW_, v); }
    double H1() const { return h1_; }
    void SetH1(double v) { Set(h1_, v); }
    double H2() const { return h2_; }
    void SetH2(double v) { Set(h2_, v); }
    double L1() const { return l1_; }
    void SetL1(double v) { Set(l1_, v); }
    const vk::TPen* Pen() const { return &pen_; }
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    const vk::TBrush* Brush() const { return &brush_; }
    void SetBrush(const vk::TBrush* b) { CopyStyle(brush_, b); }
    bool XFlip() const { return xFlip_; }
    // Stores and invalidates (the ramp is drawn at the parent's next paint).
    void SetXFlip(bool on) { vk::SetProperty(xFlip_, on, [this] { Invalidate(); }); }

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    double virtH_ = 75.0;
    double virtW_ = 145.0;
    double h1_ = 45.0;
    double h2_ = 10.0;
    double l1_ = 60.0;
    vk::TPen pen_;
    vk::TBrush brush_;
    bool xFlip_ = false;
};
