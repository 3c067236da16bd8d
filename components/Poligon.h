#pragma once
// TPoligon: a filled polygon whose corners are "x; y" lines in per cent of the control's width
// and height, so the shape scales with the control. XFlip mirrors it left to right.
//
// A new point list is parsed into a table of its own first: a list of more than 100 lines or
// with a bad line is reported and the previous outline stays whole; fewer than 3 lines draw
// nothing.
//
// Appearance keys (section = Name): PenWidth, PenColor, PenStyle, BrushColor; the points and
// XFlip are not stored.
#include <string>
#include <vector>

#include "components/Element.h"
#include "components/PercentOutline.h"

class TPoligon : public TGraphicElement {
public:
    static constexpr int MaxPoints = TPercentOutline::MaxPoints;
    static constexpr const char* TooManyPointsText = TPercentOutline::TooManyPointsText;
    static constexpr const char* BadPointText = TPercentOutline::BadPointText;

    explicit TPoligon(QWidget* owner);

    const vk::TBrush* Brush() const { return &brush_; }
    void SetBrush(const vk::TBrush* b) { CopyStyle(brush_, b); }
    const vk::TPen* Pen() const { return &pen_; }
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    const std::vector<std::string>& PointList() const { return pointList_; }
    // Copies the lines, parses them and repaints.
    void SetPointList(const std::vector<std::string>& lines);
    bool XFlip() const { return xFlip_; }
    void SetXFlip(bool on);

    // Corners taken from the point list (0 when it has fewer than 3 lines).
    int PointCount() const { return outline_.Count; }
    // The pixel corners of the last paint.
    std::vector<vk::TPoint> ScreenPoints() const {
        return screenPoints_;
    }

    // False when the file could not be written or read.
    bool SaveConfig();
    bool LoadConfig(const std::string& section);

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    void RefrshPointList();

    vk::TBrush brush_;
    vk::TPen pen_;
    std::vector<std::string> pointList_{"50; 0", "0; 100", "100; 100"};
    bool xFlip_ = false;
    TPercentOutline outline_;
    std::vector<vk::TPoint> screenPoints_;
};
