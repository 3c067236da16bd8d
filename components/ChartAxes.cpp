#include "components/ChartAxes.h"

namespace {

// The values YMin, YMin + dy, ... below YMax.
template <class F>
void ValueSteps(const TChartAxes& a, double dy, F f) {
    if (!(dy > 0)) return;
    for (int n = 0; n < a.MaxLines; ++n) {
        const double v = a.YMin + n * dy;
        if (!(v < a.YMax)) break;
        f(a.YtoScreen(v));
    }
}

}  // namespace

void PaintArrowAxes(vk::TCanvas& c, const TChartAxes& a) {
    const int half = a.EdgeLen / 2;
    const int xe = a.PlotRight + a.AddScale - a.EdgeLen;
    c.MoveTo(a.PlotLeft - a.LabelH, a.PlotBottom);
    c.LineTo(xe, a.PlotBottom);
    c.Polygon({{xe, a.PlotBottom - half}, {xe, a.PlotBottom + half}, {a.Width - 1, a.PlotBottom}});
    c.MoveTo(a.PlotLeft, a.PlotBottom + a.LabelH);
    c.LineTo(a.PlotLeft, a.EdgeLen);
    c.Polygon({{a.PlotLeft - half, a.EdgeLen}, {a.PlotLeft + half, a.EdgeLen}, {a.PlotLeft, 1}});
    if (a.LabelDX > 0)
        for (int i = 0; i < a.GraphSize; i += a.LabelDX) {
            const int x = a.XtoScreen(i);
            c.MoveTo(x, a.PlotBottom);
            c.LineTo(x, a.PlotBottom + a.LabelH);
        }
    ValueSteps(a, a.LabelDY, [&](int y) {
        c.MoveTo(a.PlotLeft, y);
        c.LineTo(a.PlotLeft - a.LabelH, y);
    });
}

void PaintSteppedNet(vk::TCanvas& c, const TChartAxes& a, int dx, double dy) {
    if (dx > 0)
        for (int i = 0; i < a.GraphSize; i += dx) {
            const int x = a.XtoScreen(i);
            c.MoveTo(x, a.PlotTop);
            c.LineTo(x, a.PlotBottom);
        }
    ValueSteps(a, dy, [&](int y) {
        c.MoveTo(a.PlotLeft, y);
        c.LineTo(a.PlotRight, y);
    });
}
