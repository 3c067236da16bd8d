/*
 * Paint derives the radius, the tail and the base of the head from the box size and Angle. It
 * keeps them in fields that PaintBuuble and BubbleStep then read, so bubbles follow the geometry
 * of the last paint. Bubbles are decimal-text positions in a list that may be shared between
 * arrows. BubbleStep steps the chained arrow first, advances every bubble, hands a bubble to the
 * next arrow near the end and drops those past the tip. SaveConfig writes four keys, and
 * LoadConfig reads two of them back.
 */
#include "components/Arrow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "components/ElementRegistry.h"
#include "foundation/ui/Senkarutil.h"
#include "platform/core/FloatFormat.h"

using vk::RoundPixel;
using vk::TruncPixel;

namespace {

// A bubble's position; false for a line that is not a number (it is no bubble).
bool BubblePosition(const std::string& line, double& p) { return vk::TryStrToFloat(line, p, true); }

}  // namespace

TArrow::TArrow(QWidget* owner) : TGraphicElement(owner) { SetBounds(Left(), Top(), 50, 50); }

void TArrow::Paint(vk::TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    // A 50 × 50 box gives r = 24 around the centre (25, 25).
    r_ = std::max(w, h) * 0.5 - 1;
    const int cx = w / 2;
    const int cy = h / 2;
    const double a = angle_ * std::numbers::pi / 180.0;
    // The tail lies opposite the tip: at Angle 0 it is (1, 25). The y terms are subtracted because
    // screen y points down.
    sx_ = RoundPixel(cx + r_ * std::cos(a + std::numbers::pi));
    sy_ = RoundPixel(cy - r_ * std::sin(a + std::numbers::pi));
    // A negative head length is stored back as 0.
    if (edgeLength_ < 0) edgeLength_ = 0;
    // At Angle 0 with EdgeLength 5, the head base is at (44, 25).
    ex_ = RoundPixel(cx + (r_ - edgeLength_) * std::cos(a));
    ey_ = RoundPixel(cy - (r_ - edgeLength_) * std::sin(a));
    // No shaft, no direction: nothing to draw (an empty box or a head as long as the arrow).
    if (r_ <= 0 || (sx_ == ex_ && sy_ == ey_)) return;

    canvas.Pen()->SetColor(color_);
    canvas.Pen()->SetWidth(arrowWidth_);
    canvas.MoveTo(sx_, sy_);
    canvas.LineTo(ex_, ey_);
    PaintBuuble(canvas);
    // PaintBuuble changed the pen colour, so the arrow pen is restored before the head is drawn.
    canvas.Pen()->SetColor(color_);
    canvas.Pen()->SetWidth(arrowWidth_);
    if (edgeLength_ >= 1) {
        canvas.Brush()->SetColor(color_);
        canvas.Pen()->SetWidth(1);
        const vk::TPoint tip{RoundPixel(cx + r_ * std::cos(a)), RoundPixel(cy - r_ * std::sin(a))};
        // Half the head's base width is tan(EdgeAngle/2) × EdgeLength: 60° and 5 give about 2.89
        // pixels.
        const double half = std::tan(edgeAngle_ * std::numbers::pi / 360.0) * edgeLength_;
        const double b = a - std::numbers::pi / 2;
        const double dx = half * std::cos(b);
        const double dy = half * std::sin(b);
        canvas.Polygon({tip, {RoundPixel(ex_ + dx), RoundPixel(ey_ - dy)}, {RoundPixel(ex_ - dx), RoundPixel(ey_ + dy)}});
    }
}

void TArrow::PaintBuuble(vk::TCanvas& canvas) {
    const double lx = ex_ - sx_;
    const double ly = ey_ - sy_;
    const double len = std::hypot(lx, ly);
    if (len == 0) return;
    const double ux = lx / len;
    const double uy = ly / len;
    canvas.Pen()->SetColor(bubbleColor_);
    canvas.Pen()->SetWidth(arrowWidth_);
    for (const std::string& line : *bubbles_) {
        double p = 0;
        if (!BubblePosition(line, p)) continue;
        // Positions count from the tail along the shaft and may be negative, so new bubbles slide
        // in from behind the tail.
        canvas.MoveTo(TruncPixel(sx_ + p * ux), TruncPixel(sy_ + p * uy));
        canvas.LineTo(TruncPixel(sx_ + (p + bubbleLen_) * ux), TruncPixel(sy_ + (p + bubbleLen_) * uy));
    }
}

void TArrow::AddBubble(const std::string& text) {
    if (static_cast<int>(bubbles_->size()) < MaxBubbles) bubbles_->push_back(text);
}

void TArrow::BubbleStep(bool fromPrevious) {
    // A chain that comes back to an arrow already stepping ends there.
    if (stepping_) return;
    stepping_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{stepping_};

    const double full = 2 * r_;
    const double limit = full - bubbleLen_;
    TArrow* next = next_.data();
    if (next != nullptr) {
        // Each arrow passes its bubble settings on, so the whole chain takes those of the arrow
        // stepped first.
        next->bubbleLen_ = bubbleLen_;
        next->bubbleSpeed_ = bubbleSpeed_;
        next->bubbleInterval_ = bubbleInterval_;
        next->bubbleColor_ = bubbleColor_;
        // The next arrow steps before any handover below, so a bubble passed on is not moved twice
        // in one step.
        next->BubbleStep(true);
    }
    std::vector<std::string>& list = *bubbles_;
    if (list.empty()) {
        // With BubbleLen 3, the seed bubble starts at −2.
        if (bubbleSource_ && !fromPrevious) AddBubble(vk::IntToStr(1 - bubbleLen_));
        return;
    }
    std::vector<std::string> kept;
    kept.reserve(list.size());
    for (const std::string& line : list) {
        double p = 0;
        if (!BubblePosition(line, p)) continue;
        p += bubbleSpeed_;
        // With r = 24, full is 48 and limit is 45. A bubble at 44 with speed 2 reaches 46, a whole
        // number, and is handed over at −2. The added 0.1 makes it a non-whole 46.1, so it is not
        // handed over again, and it is dropped once it passes 48.
        if (p > limit && p == std::trunc(p) && next != nullptr && next->bubbles_ != bubbles_) {
            next->AddBubble(vk::FloatToStr(p - full));
            p += 0.1;  // handed over: once only
        }
        if (p > full || !std::isfinite(p)) continue;
        kept.push_back(vk::FloatToStr(p));
    }
    list.swap(kept);
    if (bubbleSource_ && !fromPrevious && !list.empty()) {
        double last = 0;
        // A new bubble enters at −BubbleLen once the newest bubble has travelled beyond
        // BubbleInterval.
        if (BubblePosition(list.back(), last) && last > bubbleInterval_) AddBubble(vk::IntToStr(-bubbleLen_));
    }
    Refresh();
}

bool TArrow::SaveConfig() {
    return SaveSection([this](vk::TIniFile& ini, const std::string& s) {
        ini.WriteInteger(s, "ArrowWidth", arrowWidth_);
        ini.WriteInteger(s, "Color", color_);
        ini.WriteInteger(s, "EdgeLength", edgeLength_);
        ini.WriteInteger(s, "EdgeAngle", edgeAngle_);
    });
}

bool TArrow::LoadConfig(const std::string& section) {
    return LoadSection(section, [this](vk::TIniFile& ini, const std::string& s) {
        // A width the pen routines would not take either (outside 0..1000) is ignored.
        const int width = ini.ReadInteger(s, "ArrowWidth", arrowWidth_);
        if (IsStoredPenWidth(width)) SetArrowWidth(width);
        // EdgeLength and EdgeAngle are written but not read here.
        SetColor(ini.ReadInteger(s, "Color", color_));
    });
}

void TArrow::Register() { vk::elements::RegisterElement<TArrow>(); }
