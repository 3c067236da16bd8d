#pragma once
// TArrow: a flow line of the mimic diagram, a thick straight line through the middle of its box
// at any angle, with an optional filled head. It spans the larger side of its box, centred,
// from tail to tip 2r long (r = max(W, H) / 2 - 1), pointing in direction Angle (degrees,
// counter-clockwise from pointing right); the head takes the last EdgeLength pixels.
//
// It can animate bubbles, short segments in BubbleColor that travel along the line and on into
// a chained NextArrow; BubbleStep advances them one step. Nothing starts it by itself.
//
// An arrow whose shaft has no length (a box too small for its head, or an empty box) draws
// nothing. A chain of arrows that loops back on itself steps each arrow once; an arrow never
// holds more than MaxBubbles bubbles; a NextArrow that is destroyed leaves the chain.
//
// Appearance keys (section = Name): ArrowWidth, Color, EdgeLength, EdgeAngle; only ArrowWidth
// and Color are read back.
#include <QPointer>

#include <string>
#include <vector>

#include "components/Element.h"

class TArrow : public TGraphicElement {
public:
    static constexpr int MaxBubbles = 1000;

    explicit TArrow(QWidget* owner);

    double Angle() const { return angle_; }
    void SetAngle(double degrees) { Set(angle_, degrees); }
    TColor Color() const { return color_; }
    void SetColor(TColor c) { Set(color_, c); }
    int ArrowWidth() const { return arrowWidth_; }
    void SetArrowWidth(int w) { Set(arrowWidth_, w); }
    int EdgeLength() const { return edgeLength_; }
    void SetEdgeLength(int len) { Set(edgeLength_, len); }
    int EdgeAngle() const { return edgeAngle_; }
    void SetEdgeAngle(int degrees) { Set(edgeAngle_, degrees); }

    // These only store.
    int BubbleLen() const { return bubbleLen_; }
    void SetBubbleLen(int len) { vk::SetProperty(bubbleLen_, len); }
    double BubbleSpeed() const { return bubbleSpeed_; }
    void SetBubbleSpeed(double pixels) { vk::SetProperty(bubbleSpeed_, pixels); }
    int BubbleInterval() const { return bubbleInterval_; }
    void SetBubbleInterval(int pixels) { vk::SetProperty(bubbleInterval_, pixels); }
    TColor BubbleColor() const { return bubbleColor_; }
    void SetBubbleColor(TColor c) { vk::SetProperty(bubbleColor_, c); }
    TArrow* NextArrow() const { return next_; }
    void SetNextArrow(TArrow* next) { next_ = next; }
    bool BubbleSource() const { return bubbleSource_; }
    void SetBubbleSource(bool on) { vk::SetProperty(bubbleSource_, on); }

    // One line per bubble: its position along the shaft in pixels, as decimal text.
    std::vector<std::string>* BubbleList() const { return bubbles_; }
    // Takes the given list in place of the one it holds (no copy): the caller keeps it alive
    // while the arrow holds it. Null gives the arrow its own list back.
    void SetBubbleList(std::vector<std::string>* list) { bubbles_ = list != nullptr ? list : &ownBubbles_; }

    // One animation step of this arrow, after one of the rest of its chain; `fromPrevious` is
    // true when the preceding arrow of the chain calls it.
    void BubbleStep(bool fromPrevious = false);

    // The shaft of the last paint (tail and the point where the head begins) and r.
    vk::TPoint ShaftStart() const { return {sx_, sy_}; }
    vk::TPoint ShaftEnd() const { return {ex_, ey_}; }
    double Radius() const { return r_; }

    // False when the file could not be written or read.
    bool SaveConfig();
    bool LoadConfig(const std::string& section);

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;
    void PaintBuuble(vk::TCanvas& canvas);

private:
    void AddBubble(const std::string& text);

    int sx_ = 0, ex_ = 0, sy_ = 0, ey_ = 0;
    double r_ = 0.0;
    double angle_ = 0.0;
    TColor color_ = vk::clRed;
    int arrowWidth_ = 3;
    int edgeLength_ = 5;
    int edgeAngle_ = 60;
    int bubbleLen_ = 3;
    double bubbleSpeed_ = 2.0;
    int bubbleInterval_ = 5;
    TColor bubbleColor_ = vk::clWhite;
    std::vector<std::string> ownBubbles_;
    std::vector<std::string>* bubbles_ = &ownBubbles_;
    QPointer<TArrow> next_;
    bool bubbleSource_ = false;
    bool stepping_ = false;
};
