#pragma once
// TSeparator: a separation bath, a hopper-shaped bath on the left with grid bars inside, a
// chamber on the right closed by a back wall, water up to a level, and balls (coal, rock,
// bubbles) whose motion NextStep simulates one step at a time. Balls that leave over the right
// edge are handed to NextSeparator when one is set. Nothing moves by itself: the owner adds
// balls with AddBall and calls NextStep.
//
// A ball is taken as it is given (AddBall refuses only a missing one); keeping its radius
// positive is the duty of whoever adds it. A ball whose radius is no positive number collides
// with none (the push divides by the radius), and a ball whose place is no number meets none,
// so neither spreads a division by zero or a non-number to its neighbours. The percentages
// are taken as they are. The grid draws at most MaxGridBars bars. A NextSeparator that is
// destroyed leaves the chain. Balls handed on during a step (also back to this separator)
// move from the next step on. A step costs O(balls^2): every ball meets every other.
#include <QPointer>

#include <vector>

#include "components/Element.h"

struct TRockBall {
    double X = 0;       // per cent of the width from the left
    double Y = 0;       // per cent of the height from the top
    double Layer = 0;   // only balls of one layer collide
    double Radius = 1;  // pixels for drawing and collisions
    int Kind = 0;       // 0 coal, 1 rock, 2 bubble
    double Vx = 0, Vy = 0;
    double OwnVx = 0, OwnVy = 0;  // the velocity the ball tends to by itself
    double Reserved = 0;
};

class TSeparator : public TWindowedElement {
public:
    static constexpr int MaxGridBars = 1000;

    explicit TSeparator(QWidget* owner);

    TColor WaterColor() const { return waterColor_; }
    void SetWaterColor(TColor c) { Set(waterColor_, c); }
    bool Transparent() const { return TransparentPicture(); }
    // Stored only: the next redraw (a step, a changed look) is the first without background.
    void SetTransparent(bool on) { StoreTransparentPicture(on); }
    bool ShowClosedLoop() const { return showClosedLoop_; }
    void SetShowClosedLoop(bool on) { Set(showClosedLoop_, on); }
    TColor BackWallColor() const { return backWallColor_; }
    void SetBackWallColor(TColor c) { Set(backWallColor_, c); }
    int BackWallTop() const { return backWallTop_; }
    void SetBackWallTop(int v) { Set(backWallTop_, v); }
    int BackWallWidth() const { return backWallWidth_; }
    void SetBackWallWidth(int v) { Set(backWallWidth_, v); }
    int BathHeight() const { return bathHeight_; }
    // Percentages of the control, taken as they are (0 or less draws the bath flat).
    void SetBathHeight(int v) { Set(bathHeight_, v); }
    int BathBottomWidth() const { return bathBottomWidth_; }
    void SetBathBottomWidth(int v) { Set(bathBottomWidth_, v); }
    int GridHeight() const { return gridHeight_; }
    void SetGridHeight(int v) { Set(gridHeight_, v); }
    int GridCount() const { return gridCount_; }
    void SetGridCount(int v) { Set(gridCount_, v); }
    int GridSpace() const { return gridSpace_; }
    void SetGridSpace(int v) { Set(gridSpace_, v); }
    const vk::TPen* WallPen() const { return &wallPen_; }
    void SetWallPen(const vk::TPen* p) { CopyStyle(wallPen_, p); }
    int BathSubH() const { return bathSubH_; }
    void SetBathSubH(int v) { Set(bathSubH_, v); }
    int BathWidth() const { return bathWidth_; }
    void SetBathWidth(int v) { Set(bathWidth_, v); }
    const vk::TPen* GridPen() const { return &gridPen_; }
    void SetGridPen(const vk::TPen* p) { CopyStyle(gridPen_, p); }
    double WaterVx() const { return waterVx_; }
    void SetWaterVx(double v) { vk::SetProperty(waterVx_, v); }
    double WaterVy() const { return waterVy_; }
    void SetWaterVy(double v) { vk::SetProperty(waterVy_, v); }
    double SpeedK() const { return speedK_; }
    void SetSpeedK(double v) { vk::SetProperty(speedK_, v); }
    TColor RockColor() const { return rockColor_; }
    void SetRockColor(TColor c) { Set(rockColor_, c); }
    TColor CoalColor() const { return coalColor_; }
    void SetCoalColor(TColor c) { Set(coalColor_, c); }
    TColor BubbleColor() const { return bubbleColor_; }
    void SetBubbleColor(TColor c) { Set(bubbleColor_, c); }
    double WaterK() const { return waterK_; }
    void SetWaterK(double v) { vk::SetProperty(waterK_, v); }
    double OwnK() const { return ownK_; }
    void SetOwnK(double v) { vk::SetProperty(ownK_, v); }
    int BallCount() const { return static_cast<int>(balls_.size()); }
    void SetBallCount(int) {}  // read only: writes are ignored
    TSeparator* NextSeparator() const { return next_; }
    void SetNextSeparator(TSeparator* next) { next_ = next; }
    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor c) { Set(backColor_, c); }
    double WaterLevel() const { return waterLevel_; }
    void SetWaterLevel(double v) { Set(waterLevel_, v); }

    const std::vector<TRockBall>& Balls() const { return balls_; }
    // Appends a copy of the ball; false only when there is none.
    bool AddBall(const TRockBall* ball);
    bool DeleteBall(int index);
    // a moves one c-th of the way to b (b when c is not above 0).
    static double AverageVal(double a, double b, int c);
    // One step of every ball present at its start; always true.
    bool NextStep();
    void CollisionControl(int index);

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;

private:
    TColor waterColor_ = vk::clBlue;
    bool showClosedLoop_ = false;
    TColor backWallColor_ = vk::clYellow;
    int backWallTop_ = 10;
    int backWallWidth_ = 3;
    int bathHeight_ = 75;
    int bathBottomWidth_ = 80;
    int gridHeight_ = 20;
    int gridCount_ = 10;
    int gridSpace_ = 40;
    vk::TPen wallPen_;
    int bathSubH_ = 0;
    int bathWidth_ = 80;
    vk::TPen gridPen_;
    double waterVx_ = 3;
    double waterVy_ = 0;
    double speedK_ = 1;
    TColor rockColor_ = vk::clSilver;
    TColor coalColor_ = vk::clBlack;
    TColor bubbleColor_ = vk::clWhite;
    double waterK_ = 7;
    double ownK_ = 3;
    QPointer<TSeparator> next_;
    TColor backColor_ = vk::clSilver;
    double waterLevel_ = 1;
    std::vector<TRockBall> balls_;
};
