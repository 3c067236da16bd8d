#pragma once
// TSkat: a chute, a filled outline whose left side is a parabola rising from the bottom left
// corner to the left end of a flat top TopWidth per cent of the control wide (XFlip mirrors
// it). DetLevel is the number of parabola steps (at most 80); TopWidth is at most 99.
//
// An outline of two points or fewer (DetLevel 0 or less, or no room left of the top) draws
// nothing, not even the background. K1, K2, K3, Transparent and ConfigName are kept only.
#include "components/Element.h"

class TSkat : public TWindowedElement {
public:
    static constexpr int MaxDetLevel = 80;
    static constexpr double MaxTopWidth = 99;

    explicit TSkat(QWidget* owner);

    const vk::TPen* Pen() const { return &pen_; }
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    const vk::TBrush* Brush() const { return &brush_; }
    void SetBrush(const vk::TBrush* b) { CopyStyle(brush_, b); }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on) { vk::SetProperty(transparent_, on, [this] { Reshape(); }); }
    int DetLevel() const { return detLevel_; }
    void SetDetLevel(int steps);
    double TopWidth() const { return topWidth_; }
    void SetTopWidth(double percent);
    bool XFlip() const { return xFlip_; }
    void SetXFlip(bool on) { vk::SetProperty(xFlip_, on, [this] { Reshape(); }); }
    double K1() const { return k1_; }
    void SetK1(double v) { vk::SetProperty(k1_, v); }
    double K2() const { return k2_; }
    void SetK2(double v) { vk::SetProperty(k2_, v); }
    double K3() const { return k3_; }
    void SetK3(double v) { vk::SetProperty(k3_, v); }

    // The outline in per cent (x to the right, y upwards), from the last CalcXY.
    int PointCount() const { return count_; }
    void CalcXY();

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    void Reshape() {
        CalcXY();
        UpdateChanges();
    }

    vk::TPen pen_;
    vk::TBrush brush_;
    bool transparent_ = false;
    int detLevel_ = 10;
    double topWidth_ = 70;
    bool xFlip_ = false;
    double k1_ = 0, k2_ = 1, k3_ = 0;
    int count_ = 0;
    double x_[100] = {};
    double y_[100] = {};
};
