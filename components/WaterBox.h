#pragma once
// TWaterBox: a rectangular tank with a funnel bottom and an outlet pipe below it, the tank
// filled with liquid up to WaterLevel. The geometry is in virtual units: the control's width
// spans MainW units and its height BoxH units. The funnel and the outlet are always full.
//
// Unless Transparent, the whole control is first filled with BackColor. A MainW or BoxH that is
// not above 0 gives no scale: then only that background is drawn.
//
// Appearance keys (section = Name): PenWidth, PenColor, PenStyle, BackColor, BorderColor,
// WaterColor; geometry, level and StepsCount are not stored.
// No window places this element; it is kept as a part of the element library.
#include <string>

#include "components/Element.h"

class TWaterBox : public TGraphicElement {
public:
    explicit TWaterBox(QWidget* owner);

    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor c) { Set(borderColor_, c); }
    TColor WaterColor() const { return waterColor_; }
    void SetWaterColor(TColor c) { Set(waterColor_, c); }
    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor c) { Set(backColor_, c); }
    double MainW() const { return mainW_; }
    void SetMainW(double v) { Set(mainW_, v); }
    double MainH() const { return mainH_; }
    void SetMainH(double v) { Set(mainH_, v); }
    double BoxH() const { return boxH_; }
    void SetBoxH(double v) { Set(boxH_, v); }
    double BottomH() const { return bottomH_; }
    void SetBottomH(double v) { Set(bottomH_, v); }
    double BottomW() const { return bottomW_; }
    void SetBottomW(double v) { Set(bottomW_, v); }
    double WaterLevel() const { return waterLevel_; }
    void SetWaterLevel(double v) { Set(waterLevel_, v); }
    int StepsCount() const { return stepsCount_; }
    void SetStepsCount(int v) { Set(stepsCount_, v); }
    const vk::TPen* Pen() const { return &pen_; }
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on) { Set(transparent_, on); }

    // False when the file could not be written or read.
    bool SaveConfig();
    bool LoadConfig(const std::string& section);

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    TColor borderColor_ = 0x00FFFF;
    TColor waterColor_ = 0xFFFF00;
    TColor backColor_ = 0;
    double mainW_ = 3.0;
    double mainH_ = 5.0;
    double boxH_ = 6.0;
    double bottomH_ = 0.5;
    double bottomW_ = 1.0;
    double waterLevel_ = 3.0;
    int stepsCount_ = 0;
    vk::TPen pen_;
    bool transparent_ = false;
};
