#include "windows/GraphFtPoint.h"

#include "windows/FlokGraph.h"

namespace vk::windows {

TFormGraphFtPoint* FormGraphFtPoint = nullptr;

TFormGraphFtPoint::TFormGraphFtPoint(TFormFlokGraph* owner) : TGraphPointBase(owner, 314, 116) {
    SetName("FormGraphFtPoint");
    SetPosition(poScreenCenter);
    OwnPlace = true;
    OutFieldTR = AddRow("Текущий расход, л/ч:", "OutFieldTR", 8, 236, owner->LevelGraphS1, 0, false);
    OutFieldUR = AddRow("Удельный расход мл/т:", "OutFieldUR", 32, 236, owner->LevelGraphS1, 1, true);
    AddFooter(58);
    CursorChart = StepChart = owner->LevelGraphS1;
    Stepped = {owner->LevelGraphS1};
}

}  // namespace vk::windows
