#pragma once
// The arrow-headed axes, ticks and stepped nets that the array graph and the monitor graph
// share, and the walk that draws a family of lines once per pixel. The caller sets the pen (and
// the brush of the arrow heads) first.
//
// A family of grid, tick or net lines is never cut part-way: where it has more lines than the
// plot has pixels, each pixel it lands on is drawn once (twice for an even number of lines under
// a pen that inverts), which leaves the same pixels as drawing every line. A paint so costs
// O(pixels x log lines) whatever the step against the range. Labels are text, different for each
// line, so a family labels its first MaxLabels lines only (chartlines::MaxLabels).
#include <algorithm>
#include <cstdint>
#include <functional>

#include "platform/ui/Canvas.h"

struct TChartAxes {
    int PlotLeft = 0, PlotTop = 0, PlotRight = 0, PlotBottom = 0;
    int Width = 0;  // the control's: the x arrow's tip is at Width - 1
    int AddScale = 0, EdgeLen = 0, LabelH = 0;
    int GraphSize = 0, LabelDX = 1;
    double YMin = 0, YMax = 0, LabelDY = 1;
    std::function<int(double)> XtoScreen, YtoScreen;
};

// Both axes with their filled arrow heads, then the ticks every LabelDX samples and LabelDY
// values.
void PaintArrowAxes(vk::TCanvas& c, const TChartAxes& a);
// Vertical lines every dx samples across the plot, horizontal ones every dy from YMin.
void PaintSteppedNet(vk::TCanvas& c, const TChartAxes& a, int dx, double dy);

// How often a line drawn `count` times over itself must be drawn to leave the same pixels: once,
// or twice for an even count under a pen mode that inverts what is there (drawn twice, such a
// pen gives another picture than drawn once; drawn three times, the same as once).
int LineRepeats(vk::TPenMode mode, int64_t count);
// line() (drawn with the canvas's pen) for `count` lines of a family on one pixel.
template <class F>
void DrawFamilyLine(vk::TCanvas& c, int64_t count, F line) {
    for (int k = LineRepeats(c.Pen()->Mode(), count); k > 0; --k) line();
}

namespace chartlines {

// Line numbers of a family run 0 .. End - 1 at most.
inline constexpr int64_t End = int64_t(1) << 62;

// A family labels at most this many of its lines, the first ones: more labels than that overlap
// into an unreadable block on any plot, and each costs a text drawing, so a tiny typed step
// would stall the paint.
inline constexpr int64_t MaxLabels = 2000;

// The first n in from .. End - 1 at which pred holds, pred being false up to there and true
// from there on; End when it never holds. O(log distance) calls of pred.
template <class Pred>
int64_t FirstWhere(int64_t from, Pred pred) {
    if (from >= End || pred(from)) return from;
    // pred(lo) is false; gallop until pred(hi) holds (or hi is End), then halve.
    int64_t lo = from, hi = from + 1, step = 1;
    while (hi < End && !pred(hi)) {
        lo = hi;
        hi = step < End - lo ? lo + step : End;
        if (step < End) step *= 2;
    }
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        (pred(mid) ? hi : lo) = mid;
    }
    return hi;
}

}  // namespace chartlines

// The lines n = from, from + 1, ... of a family, as long as inFamily(n) holds (true, then false
// for good), each at pixel(n), which never turns back as n grows: calls draw(pixel, count) once
// per pixel the family lands on, in the family's order, with the number of its lines there.
template <class InFamily, class Pixel, class Draw>
void ForEachLinePixel(int64_t from, InFamily inFamily, Pixel pixel, Draw draw) {
    int64_t n = from;
    while (n < chartlines::End && inFamily(n)) {
        const int p = pixel(n);
        const int64_t next = chartlines::FirstWhere(n + 1, [&](int64_t m) { return !inFamily(m) || pixel(m) != p; });
        draw(p, next - n);
        n = next;
    }
}

// A family whose lines carry labels, walked as ForEachLinePixel walks it: each of its first
// MaxLabels lines is drawn with its label right after it, as a loop drawing line and label in
// turn leaves them, and the rest of the lines on a pixel as DrawFamilyLine draws them.
// line(pixel) draws one line with the canvas's pen (set by the caller), label(n, pixel) the
// label of line n.
template <class InFamily, class Pixel, class Line, class Label>
void DrawLabelledFamily(vk::TCanvas& c, int64_t from, InFamily inFamily, Pixel pixel, Line line, Label label) {
    const int64_t labelEnd = from + chartlines::MaxLabels;
    int64_t n = from;
    ForEachLinePixel(from, inFamily, pixel, [&](int p, int64_t count) {
        const int64_t labelled = std::clamp<int64_t>(labelEnd - n, 0, count);
        for (int64_t k = 0; k < labelled; ++k) {
            line(p);
            label(n + k, p);
        }
        if (count > labelled) DrawFamilyLine(c, count - labelled, [&] { line(p); });
        n += count;
    });
}
