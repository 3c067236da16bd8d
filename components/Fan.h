#pragma once
// TFan: a fan, a filled circle with BladeCount pointed blades turned by RotorAlpha (degrees,
// counter-clockwise). BladeCount is held to 0..32, BladeWidth (per cent of the height) and
// BladeLength (per cent of half the width) to 1..100, EdgeLength (per cent of the blade's
// length) to 1..90. The panel's Color is the background.
// No window places this element; it is kept as a part of the element library.
#include <algorithm>

#include "components/Element.h"

class TFan : public TWindowedElement {
public:
    explicit TFan(QWidget* owner);

    const vk::TBrush* CircleBrush() const { return &circleBrush_; }
    void SetCircleBrush(const vk::TBrush* b) { CopyStyle(circleBrush_, b); }
    const vk::TPen* CirclePen() const { return &circlePen_; }
    void SetCirclePen(const vk::TPen* p) { CopyStyle(circlePen_, p); }
    TColor RotorColor() const { return rotorColor_; }
    void SetRotorColor(TColor c) { Set(rotorColor_, c); }
    int BladeCount() const { return bladeCount_; }
    void SetBladeCount(int v) { SetLimited(bladeCount_, v, 0, 32); }
    int RotorAlpha() const { return rotorAlpha_; }
    void SetRotorAlpha(int degrees) { Set(rotorAlpha_, degrees); }
    int BladeWidth() const { return bladeWidth_; }
    void SetBladeWidth(int v) { SetLimited(bladeWidth_, v, 1, 100); }
    int BladeLength() const { return bladeLength_; }
    void SetBladeLength(int v) { SetLimited(bladeLength_, v, 1, 100); }
    int EdgeLength() const { return edgeLength_; }
    void SetEdgeLength(int v) { SetLimited(edgeLength_, v, 1, 90); }

    // Turns a point about the origin by `angle` radians; the origin stays.
    static void RotatePoint(double& x, double& y, double angle);

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    void SetLimited(int& field, int v, int low, int high) {
        if (v == field) return;
        Set(field, std::clamp(v, low, high));
    }

    vk::TBrush circleBrush_;
    vk::TPen circlePen_;
    TColor rotorColor_ = 0;
    int bladeCount_ = 3;
    int rotorAlpha_ = 0;
    int bladeWidth_ = 10;
    int bladeLength_ = 98;
    int edgeLength_ = 20;
};
