#pragma once
// The cursor-value window of the flocculant graph window (see GraphFlPoint.h): the section-1
// chart's flow and specific consumption at its cursor; stepping moves that chart's cursor only.
#include <QPointer>

#include "windows/GraphFlPoint.h"

namespace vk::windows {

class TFormGraphFtPoint : public TGraphPointBase {
public:
    // `owner` is the flocculant graph window, `section1` its section-1 chart.
    TFormGraphFtPoint(TGraphWindow* owner, TLevelGraph* section1);
    TOutField* OutFieldTR = nullptr;
    TOutField* OutFieldUR = nullptr;
};

// The flocculant window's cursor-value window; null until first asked for and once destroyed
// (with its graph window).
extern QPointer<TFormGraphFtPoint> FormGraphFtPoint;

}  // namespace vk::windows
