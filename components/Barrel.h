#pragma once
// TBarrel: an open-topped vessel on the panel's Color whose liquid rises from the bottom with
// WaterLevel between MinLevel and MaxLevel, shaded in up to 100 horizontal bands from DownColor
// at the bottom towards UpColor at the top.
//
// A range with MaxLevel not above MinLevel draws nothing: the screen keeps what it showed. A
// level that is not a number shows an empty vessel.
//
// Appearance keys (section = Name): UpColor, DownColor, BackColor (the colour of Brush, which
// the drawing does not use), PenWidth, PenColor, PenStyle; the levels are not stored.
#include <string>

#include "components/Element.h"

class TBarrel : public TWindowedElement {
public:
    explicit TBarrel(QWidget* owner);

    TColor UpColor() const { return upColor_; }
    void SetUpColor(TColor c) { Set(upColor_, c); }
    TColor DownColor() const { return downColor_; }
    void SetDownColor(TColor c) { Set(downColor_, c); }
    double MaxLevel() const { return maxLevel_; }
    void SetMaxLevel(double v) { Set(maxLevel_, v); }
    double MinLevel() const { return minLevel_; }
    void SetMinLevel(double v) { Set(minLevel_, v); }
    double WaterLevel() const { return waterLevel_; }
    void SetWaterLevel(double v) { Set(waterLevel_, v); }
    const vk::TPen* Pen() const { return &pen_; }
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    const vk::TBrush* Brush() const { return &brush_; }
    void SetBrush(const vk::TBrush* b) { CopyStyle(brush_, b); }

    // False when the file could not be written or read.
    bool SaveConfig();
    bool LoadConfig(const std::string& section);

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    TColor upColor_ = 0xFF0000;
    TColor downColor_ = 0x800000;
    double maxLevel_ = 10.0;
    double minLevel_ = 0.0;
    double waterLevel_ = 3.5;
    vk::TPen pen_;
    vk::TBrush brush_;
};
