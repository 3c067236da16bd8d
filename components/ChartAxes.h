#pragma once
// The arrow-headed axes, ticks and stepped nets that the array graph and the monitor graph
// share. The caller sets the pen (and the brush of the arrow heads) first. Value families step
// from YMin and draw at most MaxLines lines, however small the step against the range.
#include <functional>

#include "platform/ui/Canvas.h"

struct TChartAxes {
    int PlotLeft = 0, PlotTop = 0, PlotRight = 0, PlotBottom = 0;
    int Width = 0;  // the control's: the x arrow's tip is at Width - 1
    int AddScale = 0, EdgeLen = 0, LabelH = 0;
    int GraphSize = 0, LabelDX = 1;
    double YMin = 0, YMax = 0, LabelDY = 1;
    int MaxLines = 2000;
    std::function<int(double)> XtoScreen, YtoScreen;
};

// Both axes with their filled arrow heads, then the ticks every LabelDX samples and LabelDY
// values.
void PaintArrowAxes(vk::TCanvas& c, const TChartAxes& a);
// Vertical lines every dx samples across the plot, horizontal ones every dy from YMin.
void PaintSteppedNet(vk::TCanvas& c, const TChartAxes& a, int dx, double dy);
