#pragma once
// TShlamBox: a slurry box, an open box split by a partition (L1 per cent of the width less 8
// from the left) into a flat-bottomed compartment and one whose floor slopes down to the right
// (SubHPercent of the height less 4 below the flat floor), filled with slurry WPercent of the
// way from the flat floor to the top. Transparent leaves the panel's Color out, so the parent
// shows around the drawing.
//
// Appearance keys (section = Name): Color, BrushColor, PenWidth, PenColor, PenStyle. With no
// ConfigName (the start value) there is no file: SaveConfig and LoadConfig do nothing and
// return false.
// No window places this element; it is kept as a part of the element library.
#include <string>

#include "components/Element.h"

class TShlamBox : public TWindowedElement {
public:
    explicit TShlamBox(QWidget* owner);

    const vk::TPen* Pen() const { return &pen_; }
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    const vk::TBrush* Brush() const { return &brush_; }
    void SetBrush(const vk::TBrush* b) { CopyStyle(brush_, b); }
    double L1() const { return l1_; }
    void SetL1(double v) { Set(l1_, v); }
    double SubHPercent() const { return subHPercent_; }
    void SetSubHPercent(double v) { Set(subHPercent_, v); }
    double WPercent() const { return wPercent_; }
    void SetWPercent(double v) { Set(wPercent_, v); }
    bool Transparent() const { return TransparentPicture(); }
    void SetTransparent(bool on) { SetTransparentPicture(on); }

    // False when there is no file, or it could not be written or read.
    bool SaveConfig();
    bool LoadConfig(const std::string& section);

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    vk::TPen pen_;
    vk::TBrush brush_;
    double l1_ = 30.0;
    double subHPercent_ = 20.0;
    double wPercent_ = 30.0;
};
