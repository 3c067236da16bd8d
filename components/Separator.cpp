/*
 * Simulates and draws the separation bath. NextStep moves each ball present at its start: it eases
 * the velocity toward the water's and the ball's own, resolves collisions, advances the place,
 * bounces the ball off the left edge, the grid and the back wall, and removes or hands on a ball
 * that leaves. Paint draws the bath outline, the water, the walls, the grid bars and the back
 * wall, then the balls. Places are in per cent of the control, radii in pixels.
 */
#include "components/Separator.h"

#include <algorithm>
#include <cmath>

#include "components/ElementRegistry.h"

using vk::TruncPixel;

namespace {

// Only values that fit an int convert; NaN, infinities and magnitudes from 2e9 up become 0, which
// AverageVal takes as a jump straight to the target.
int Truncated(double v) {
    return std::isfinite(v) && std::fabs(v) < 2e9 ? static_cast<int>(v) : 0;
}

}  // namespace

TSeparator::TSeparator(QWidget* owner) : TWindowedElement(owner) {
    TWindowedElement::SetColor(vk::clBlack);
    Own(wallPen_);
    Own(gridPen_);
}

bool TSeparator::AddBall(const TRockBall* ball) {
    if (ball == nullptr) return false;
    balls_.push_back(*ball);
    return true;
}

bool TSeparator::DeleteBall(int index) {
    if (index < 0 || index >= BallCount()) return false;
    balls_.erase(balls_.begin() + index);
    return true;
}

// Example: a 0, b 3 and c 3 give (2 * 0 + 3) / 3 = 1, a third of the way.
double TSeparator::AverageVal(double a, double b, int c) { return c > 0 ? ((c - 1) * a + b) / c : b; }

bool TSeparator::NextStep() {
    const int waterK = Truncated(waterK_);
    const int ownK = Truncated(ownK_);
    // Balls handed on to this separator during the step are not moved in it.
    int remaining = BallCount();
    // remaining counts the starting balls down, so balls appended during the step are never
    // reached; i only advances past a kept ball, since a deletion shifts the next ball into slot
    // i.
    int i = 0;
    while (remaining-- > 0 && i < BallCount()) {
        TRockBall* b = &balls_[i];
        // Right of the bath and below the grid line only Vy eases toward the ball's own; elsewhere
        // both components ease toward the water's flow.
        if (b->X > bathWidth_ && b->Y > gridHeight_) {
            b->Vy = AverageVal(b->Vy, b->OwnVy, ownK);
        } else {
            b->Vx = AverageVal(b->Vx, waterVx_, waterK);
            b->Vy = AverageVal(b->Vy, waterVy_, waterK);
        }
        // Both components then ease toward the ball's own velocity, so in the chamber Vy is eased
        // twice per step.
        b->Vx = AverageVal(b->Vx, b->OwnVx, ownK);
        b->Vy = AverageVal(b->Vy, b->OwnVy, ownK);
        CollisionControl(i);
        b = &balls_[i];
        b->X += speedK_ * b->Vx;
        b->Y += speedK_ * b->Vy;
        if (b->X < b->Radius) {
            b->X = b->Radius;
            // The left edge keeps two thirds of the speed: Vx -6 becomes 4.
            if (b->Vx < 0) b->Vx = -b->Vx * 2 / 3;
        }
        const double wall = 100 - backWallWidth_;
        // A falling ball inside the bath bounces off the grid: Kind 0 or less keeps half its speed
        // and other kinds 1/1.3, so Vy 2.6 becomes -1.3 or -2.
        if (b->X < bathWidth_ && b->Y + b->Radius > gridHeight_ && b->Vy > 0) {
            b->Vy = b->Kind <= 0 ? -b->Vy / 2 : -b->Vy / 1.3;
            b->Y = gridHeight_ - b->Radius;
        } else if (b->Y + b->Radius > backWallTop_ && b->X + b->Radius >= wall) {
            if (b->Y <= backWallTop_) {
                b->Vy = -b->Vy * 5 / 6;
                b->Y = backWallTop_ - b->Radius;
                if (b->X - b->Radius < wall) b->Vx = -b->Vx;
            } else {
                b->Vx = -b->Vx;
                b->X = wall - b->Radius;
            }
        }
        // Bubbles (Kind 2) vanish at the surface; other balls stop there.
        if (b->Y - b->Radius < 0) {
            if (b->Kind == 2) {
                DeleteBall(i);
                continue;
            }
            b->Y = b->Radius;
            b->Vy = 0;
        }
        // The copy is taken before DeleteBall, which would move another ball under b; without a
        // next separator the ball is simply dropped.
        if (b->X > 100) {
            TRockBall handed = *b;
            handed.X -= 100;
            DeleteBall(i);
            if (TSeparator* next = next_.data()) next->AddBall(&handed);
            continue;
        }
        if (b->Y > 100) {
            DeleteBall(i);
            continue;
        }
        ++i;
    }
    UpdateChanges();
    return true;
}

void TSeparator::CollisionControl(int index) {
    if (index < 0 || index >= BallCount()) return;
    // The push divides by the radius: a ball whose radius is no positive number takes no part.
    const auto sized = [](const TRockBall& b) { return b.Radius > 0 && std::isfinite(b.Radius); };
    if (!sized(balls_[index])) return;
    const double w = Width();
    const double h = Height();
    for (int j = 0; j < BallCount(); ++j) {
        if (j == index) continue;
        TRockBall& p = balls_[index];
        TRockBall& q = balls_[j];
        if (q.Layer != p.Layer || !sized(q)) continue;
        const double d = q.Radius + p.Radius;
        // The per cent gaps become pixels to compare with the radii: 2 per cent of a 200-pixel
        // width is 4 pixels.
        const double dx = std::fabs(q.X - p.X) * w * 0.01;
        const double dy = std::fabs(q.Y - p.Y) * h * 0.01;
        // Written so that a distance that is no number meets nothing.
        if (!(dx <= d && dy <= d)) continue;
        const double dist = std::sqrt(dx * dx + dy * dy);
        if (!(dist <= d)) continue;
        // m is the cube of the radius ratio: a neighbour twice as large gives m 8, so p takes on
        // four times the velocity difference.
        const double m = std::pow(q.Radius / p.Radius, 3);
        p.Vx += (q.Vx - p.Vx) * m * 0.5;
        p.Vy += (q.Vy - p.Vy) * m * 0.5;
        // f splits the overlap half each way: radii 3 and 3 with 4 pixels between the centres give
        // f 0.25; balls at the same place use 0.5.
        const double f = dist > 0 ? (d - dist) / dist * 0.5 : 0.5;
        p.X -= dx * f;
        q.X += dx * f;
        q.Vx += dx * f;
        p.Y -= dy * f;
        q.Y += dy * f;
        q.Vy += dy * f;
    }
}

void TSeparator::Paint(vk::TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    const int hw = wallPen_.Width() / 2;
    if (!Transparent()) {
        canvas.Brush()->SetColor(Color());
        canvas.FillRect({0, 0, w, h});
    }
    // pct takes a per cent of a length, cut toward zero: 80 per cent of 200 is 160.
    const auto pct = [](double percent, double of) { return TruncPixel(percent * of / 100); };
    const int wb = pct(bathWidth_, w);
    // The bottom width is a per cent of the bath width, not of the control: 80 per cent of 160 is
    // 128.
    const int e = pct(bathBottomWidth_, wb);
    // Nine corners: top left, the hopper's sides down to bathHeight, the bath's right side down
    // through the grid height to the bottom, then the chamber's floor and right edge back up to
    // the top.
    std::vector<vk::TPoint> outline(9);
    outline[0] = {hw, hw};
    outline[1] = {hw, pct(bathHeight_ - bathSubH_, h)};
    outline[2] = {(wb - e) / 2, pct(bathHeight_, h)};
    outline[3] = {wb - outline[2].X, outline[2].Y};
    outline[4] = {wb, outline[1].Y};
    outline[5] = {wb, pct(gridHeight_, h)};
    outline[6] = {wb, h - hw};
    outline[7] = {w - hw, h - hw};
    outline[8] = {w - hw, hw};
    const auto solid = [&](TColor c) {
        canvas.Pen()->SetColor(c);
        canvas.Pen()->SetStyle(vk::psSolid);
        canvas.Brush()->SetColor(c);
        canvas.Brush()->SetStyle(vk::bsSolid);
    };
    solid(backColor_);
    canvas.Polygon(outline);
    std::vector<vk::TPoint> water = outline;
    // The water is the same outline with its two top corners lowered to waterLevel.
    water[0].Y = water[8].Y = pct(waterLevel_, h);
    solid(waterColor_);
    canvas.Polygon(water);

    canvas.Pen()->Assign(wallPen_);
    // Only the first eight corners are stroked; the right edge is drawn only with ShowClosedLoop.
    canvas.Polyline({outline.begin(), outline.begin() + 8});
    canvas.MoveTo(0, hw);
    canvas.LineTo(w, hw);
    if (showClosedLoop_) {
        canvas.MoveTo(w - hw, hw);
        canvas.LineTo(w - hw, h - hw);
    }
    if (gridCount_ > 0) {
        // A bar fills (100 - gridSpace) per cent of a cell: wb 160 with 10 cells gives cell 16 and
        // bar 9.6.
        const int cell = wb / gridCount_;
        const double bar = (100 - gridSpace_) * cell * 0.01;
        const int pw = gridPen_.Width();
        if (bar > 0) {
            canvas.Pen()->Assign(gridPen_);
            // Each bar starts at i * wb / gridCount, so the spacing follows gridCount even when
            // fewer bars are drawn.
            const int bars = std::min(gridCount_, MaxGridBars);
            for (int i = 0; i < bars; ++i) {
                const double x = static_cast<double>(i) * wb / gridCount_ + pw;
                canvas.MoveTo(TruncPixel(x), outline[5].Y);
                canvas.LineTo(TruncPixel(x + bar - pw), outline[5].Y);
            }
        }
    }
    solid(backWallColor_);
    // Drawn after the grid, the back wall covers whatever lies under it.
    canvas.Rectangle(TruncPixel((1 - backWallWidth_ * 0.01) * w), TruncPixel(backWallTop_ * h * 0.01), w, h);

    // Ball outlines are solid and 1 pixel wide, whatever the wall pen was.
    canvas.Pen()->SetStyle(vk::psSolid);
    canvas.Pen()->SetWidth(1);
    for (const TRockBall& b : balls_) {
        const double cx = w * b.X * 0.01;
        const double cy = h * b.Y * 0.01;
        const double r = b.Radius;
        // Kinds outside 0 to 2 show red, and bubbles get an aqua outline.
        const TColor fill = b.Kind == 0 ? coalColor_ : b.Kind == 1 ? rockColor_ : b.Kind == 2 ? bubbleColor_ : vk::clRed;
        canvas.Brush()->SetColor(fill);
        canvas.Pen()->SetColor(b.Kind < 2 ? fill : vk::clAqua);
        canvas.Ellipse(TruncPixel(cx - r), TruncPixel(cy - r), TruncPixel(cx + r), TruncPixel(cy + r));
    }
}

void TSeparator::Register() { vk::elements::RegisterElement<TSeparator>(); }
