#include "components/ChartAxes.h"

namespace {

// The values YMin, YMin + dy, ... below YMax, once per pixel row: f(y, count).
template <class F>
void ValueRows(const TChartAxes& a, double dy, F f) {
    if (!(dy > 0)) return;
    ForEachLinePixel(0, [&](int64_t n) { return a.YMin + double(n) * dy < a.YMax; },
                     [&](int64_t n) { return a.YtoScreen(a.YMin + double(n) * dy); }, f);
}

// The samples 0, dx, 2 dx, ... below GraphSize, once per pixel column: f(x, count).
template <class F>
void SampleColumns(const TChartAxes& a, int dx, F f) {
    if (dx <= 0) return;
    ForEachLinePixel(0, [&](int64_t n) { return double(n) * dx < a.GraphSize; },
                     [&](int64_t n) { return a.XtoScreen(double(n) * dx); }, f);
}

}  // namespace

int LineRepeats(vk::TPenMode mode, int64_t count) {
    // Per bit a pen mode leaves what is there, sets it, or inverts it; only inverting ones
    // (these) tell an even number of drawings from an odd one.
    switch (mode) {
        case vk::pmNot:
        case vk::pmXor:
        case vk::pmNotXor:
        case vk::pmMergePenNot:
        case vk::pmMaskPenNot:
        case vk::pmNotMerge:
        case vk::pmNotMask: return count % 2 == 0 ? 2 : 1;
        default: return 1;
    }
}

void PaintArrowAxes(vk::TCanvas& c, const TChartAxes& a) {
    const int half = a.EdgeLen / 2;
    const int xe = a.PlotRight + a.AddScale - a.EdgeLen;
    c.MoveTo(a.PlotLeft - a.LabelH, a.PlotBottom);
    c.LineTo(xe, a.PlotBottom);
    c.Polygon({{xe, a.PlotBottom - half}, {xe, a.PlotBottom + half}, {a.Width - 1, a.PlotBottom}});
    c.MoveTo(a.PlotLeft, a.PlotBottom + a.LabelH);
    c.LineTo(a.PlotLeft, a.EdgeLen);
    c.Polygon({{a.PlotLeft - half, a.EdgeLen}, {a.PlotLeft + half, a.EdgeLen}, {a.PlotLeft, 1}});
    SampleColumns(a, a.LabelDX, [&](int x, int64_t count) {
        DrawFamilyLine(c, count, [&] {
            c.MoveTo(x, a.PlotBottom);
            c.LineTo(x, a.PlotBottom + a.LabelH);
        });
    });
    ValueRows(a, a.LabelDY, [&](int y, int64_t count) {
        DrawFamilyLine(c, count, [&] {
            c.MoveTo(a.PlotLeft, y);
            c.LineTo(a.PlotLeft - a.LabelH, y);
        });
    });
}

void PaintSteppedNet(vk::TCanvas& c, const TChartAxes& a, int dx, double dy) {
    SampleColumns(a, dx, [&](int x, int64_t count) {
        DrawFamilyLine(c, count, [&] {
            c.MoveTo(x, a.PlotTop);
            c.LineTo(x, a.PlotBottom);
        });
    });
    ValueRows(a, dy, [&](int y, int64_t count) {
        DrawFamilyLine(c, count, [&] {
            c.MoveTo(a.PlotLeft, y);
            c.LineTo(a.PlotRight, y);
        });
    });
}
