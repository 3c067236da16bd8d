#pragma once
// The cursor-value window of a flotation graph window: the five charts' values at the cursor in
// figures (the specific consumptions turned back into the right axis's units), the cursor
// moment, and buttons that step the cursor one data step back or forward on all five charts.
// It follows the cursor every 100 ms and hides itself when its graph window is no longer the
// main window's last shown child.
#include "components/OutField.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"

namespace vk::windows {

class TFormFlotGraph;

class TFormGraphFLPoint : public TForm {
public:
    explicit TFormGraphFLPoint(TFormFlotGraph* owner);

    TFormFlotGraph* GraphWindow = nullptr;
    TOutField* OutFieldRP = nullptr;
    TOutField* OutFieldPP = nullptr;
    TOutField* OutFieldWP = nullptr;
    TOutField* OutFieldRS0 = nullptr;
    TOutField* OutFieldRS1 = nullptr;
    TOutField* OutFieldRN0 = nullptr;
    TOutField* OutFieldRN1 = nullptr;
    TLabel* OutFieldDateTime = nullptr;  // the cursor moment as text
    TSpeedButton* ButGoLeft = nullptr;
    TSpeedButton* ButGoRight = nullptr;
    TTimer* Timer1 = nullptr;

    void Timer1Timer();
    void ShowPointValues();
    void ButGoLeftClick();
    void ButGoRightClick();
};

}  // namespace vk::windows
