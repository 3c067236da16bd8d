#pragma once
// TConusBox: a vessel with a cylindrical upper part and a conical bottom narrowing to an outlet,
// filled with liquid up to WaterH per cent of the control's height. ConusH is the cone's height
// and DownW the outlet's width, in per cent of the control's height and width; with HalfConus
// one wall of the cone is vertical and the outlet lies at that side (the right one, or the left
// with XFlip).
//
// The drawing holds ConusH, DownW and WaterH to 0..100 (the stored values stay as given). The
// liquid in the cone widens from the outlet in proportion to its level; its surface never
// reaches past the cone's upper corners.
// No appearance file.
#include "components/Element.h"

class TConusBox : public TWindowedElement {
public:
    explicit TConusBox(QWidget* owner);

    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor c) { Set(backColor_, c); }
    // The empty inside of the vessel.
    TColor Color() const { return color_; }
    void SetColor(TColor c) { Set(color_, c); }
    const vk::TPen* Pen() const { return &pen_; }
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    TColor WaterColor() const { return waterColor_; }
    void SetWaterColor(TColor c) { Set(waterColor_, c); }
    int ConusH() const { return conusH_; }
    void SetConusH(int percent) { Set(conusH_, percent); }
    bool ShowTopLine() const { return showTopLine_; }
    void SetShowTopLine(bool on) { Set(showTopLine_, on); }
    bool ShowConusTop() const { return showConusTop_; }
    void SetShowConusTop(bool on) { Set(showConusTop_, on); }
    int DownW() const { return downW_; }
    void SetDownW(int percent) { Set(downW_, percent); }
    int WaterH() const { return waterH_; }
    void SetWaterH(int percent) { Set(waterH_, percent); }
    bool HalfConus() const { return halfConus_; }
    void SetHalfConus(bool on) { Set(halfConus_, on); }
    bool XFlip() const { return xFlip_; }
    void SetXFlip(bool on) { Set(xFlip_, on); }

    // Per cent of the control's width or height in pixels.
    double CalcXVal(double percent) const { return percent * Width() * 0.01; }
    double CalcYVal(double percent) const { return percent * Height() * 0.01; }

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    TColor backColor_ = vk::clBlack;
    TColor color_ = vk::clBlack;
    vk::TPen pen_;
    TColor waterColor_ = vk::clAqua;
    int conusH_ = 80;
    bool showTopLine_ = false;
    bool showConusTop_ = false;
    int downW_ = 10;
    int waterH_ = 40;
    bool halfConus_ = false;
    bool xFlip_ = false;
};
