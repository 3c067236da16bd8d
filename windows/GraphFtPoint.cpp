/*
 * Builds the flocculant window's cursor-value window: two rows read curves 0 and 1 of the
 * section-1 chart, the second through the right axis, and stepping moves only that chart's cursor.
 */
#include "windows/GraphFtPoint.h"

namespace vk::windows {

QPointer<TFormGraphFtPoint> FormGraphFtPoint;

TFormGraphFtPoint::TFormGraphFtPoint(TGraphWindow* owner, TLevelGraph* section1) : TGraphPointBase(owner, 314, 116) {
    SetName("FormGraphFtPoint");
    SetPosition(poScreenCenter);
    OwnPlace = true;
    OutFieldTR = AddRow("Текущий расход, л/ч:", "OutFieldTR", 8, 236, section1, 0, false);
    OutFieldUR = AddRow("Удельный расход мл/т:", "OutFieldUR", 32, 236, section1, 1, true);
    AddFooter(58);
    CursorChart = StepChart = section1;
    Stepped = {section1};
}

}  // namespace vk::windows
