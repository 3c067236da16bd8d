/*
 * Draws an electric machine: a filled stator polygon parsed from per-cent points, a filled rotor
 * circle, an optional inner ring and evenly spaced spokes between ring and rotor. Every change to
 * the list, the flip or an owned pen or brush goes through StyleChanged, which parses the outline
 * again before repainting, so Paint only reads the parsed stator_.
 */
#include "components/EBM.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "components/ElementRegistry.h"

using vk::TruncPixel;

TEBM::TEBM(QWidget* owner) : TWindowedElement(owner) {
    rotorPen_.SetColor(0x000080);
    rotorBrush_.SetColor(0x00FFFF);
    statorPen_.SetColor(0x0000FF);
    statorBrush_.SetColor(0xFF0000);
    // Each owned pen and brush gets the same handler Own would install, so a style change reparses
    // the outline and repaints.
    for (vk::TGraphicsObject* o : std::initializer_list<vk::TGraphicsObject*>{&rotorPen_, &rotorBrush_, &statorPen_, &statorBrush_})
        o->OnChange = [this](vk::TGraphicsObject* sender) { StyleChanged(sender); };
    RefrshPointList();
}

void TEBM::StyleChanged(vk::TGraphicsObject*) {
    RefrshPointList();
    UpdateChanges();
}

void TEBM::SetStatorPoints(const std::vector<std::string>& lines) {
    // Only assigning the member to itself is skipped; a list with equal content still reparses and
    // repaints.
    if (&lines == &statorPoints_) return;
    statorPoints_ = lines;
    StyleChanged();
}

void TEBM::SetXFlip(bool on) {
    if (vk::SetProperty(xFlip_, on)) StyleChanged();
}

void TEBM::Paint(vk::TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    canvas.Brush()->SetColor(backColor_);
    canvas.FillRect({0, 0, w, h});
    if (stator_.Count > 2) {
        canvas.Pen()->Assign(statorPen_);
        canvas.Brush()->Assign(statorBrush_);
        canvas.Polygon(stator_.ScreenPoints(w, h));
    }
    const double rr = CalcVal(rotorR_);
    const double cy = rotorYC_ * h * 0.01;
    // XFlip mirrors the centre across the width: width 200 and RotorXC 60 give x 120, flipped 80.
    const double cx = xFlip_ ? w - rotorXC_ * w * 0.01 : rotorXC_ * w * 0.01;
    const auto circle = [&](double r) { canvas.Ellipse(TruncPixel(cx - r), TruncPixel(cy - r), TruncPixel(cx + r), TruncPixel(cy + r)); };
    if (rr > 0) {
        canvas.Pen()->Assign(rotorPen_);
        canvas.Brush()->Assign(rotorBrush_);
        circle(rr);
    }
    const double ri = CalcVal(intR_);
    if (intR_ > 0) circle(ri);
    if (bladeCount_ <= 0) return;
    const int blades = std::min(bladeCount_, MaxBlades);
    for (int i = 0; i < blades; ++i) {
        // Spokes start at BladeAngle degrees and stand 360/blades degrees apart; with screen y
        // growing downwards, a larger angle turns them clockwise. With IntR 0, ri is 0 and the
        // spokes start at the centre.
        const double phi = bladeAngle_ * std::numbers::pi / 180.0 + i * 2 * std::numbers::pi / blades;
        canvas.MoveTo(TruncPixel(cx + std::cos(phi) * ri), TruncPixel(cy + std::sin(phi) * ri));
        canvas.LineTo(TruncPixel(cx + std::cos(phi) * rr), TruncPixel(cy + std::sin(phi) * rr));
    }
}

void TEBM::Register() { vk::elements::RegisterElement<TEBM>(); }
