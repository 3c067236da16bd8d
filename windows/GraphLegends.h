#pragma once
// The legend of a graph window drawn into its chart's picture (for printing and saving the
// picture, where the legend labels and lines sitting on the chart would otherwise be missing).
// Window thread only.
#include <vector>

#include <QRect>

class QWidget;
class TLevelGraph;

namespace vk::windows {

// Paints the legend labels and lines of `owner` that sit on `graph` into the chart's picture:
// positions and line lengths scale with the picture, texts keep their size; items of one row
// that would overlap or leave the picture are pushed apart and back inside. Returns the boxes
// drawn (texts and lines), in the picture's pixels.
std::vector<QRect> DrawLegends(TLevelGraph* graph, QWidget* owner);

}  // namespace vk::windows
