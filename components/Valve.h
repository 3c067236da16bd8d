#pragma once
// TValve: the valve symbol, two filled triangles meeting at their tips (a bow tie), across a
// horizontal flow or, with VertMode, a vertical one.
//
// The pen and the brush are the ones given to SetPen and SetBrush, held as they are (not
// copied): whoever recolours them invalidates the valve afterwards, since a change of their
// colours does not repaint it. The caller keeps a given pen or brush alive while the valve
// holds it; until then the valve uses its own (yellow pen, red brush).
#include "components/Element.h"

class TValve : public TGraphicElement {
public:
    explicit TValve(QWidget* owner);

    vk::TPen* Pen() const { return pen_; }
    void SetPen(vk::TPen* p) {
        if (p != nullptr) pen_ = p;
    }
    vk::TBrush* Brush() const { return brush_; }
    void SetBrush(vk::TBrush* b) {
        if (b != nullptr) brush_ = b;
    }
    bool VertMode() const { return vertMode_; }
    void SetVertMode(bool on) { Set(vertMode_, on); }

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    vk::TPen ownPen_;
    vk::TBrush ownBrush_;
    vk::TPen* pen_ = &ownPen_;
    vk::TBrush* brush_ = &ownBrush_;
    bool vertMode_ = false;
};
