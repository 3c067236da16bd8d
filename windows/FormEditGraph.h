#pragma once
// TFormEditGraph: the scale dialog of a trend chart ("Параметры шкалы графика"). Fill takes
// the chart's limits and switches, Apply sets them back after OK. Window thread only.
#include "platform/ui/Form.h"

class TLevelGraph;

namespace vk::windows {

class TFormEditGraph : public TForm {
public:
    explicit TFormEditGraph(QWidget* owner);

    TGroupBox* GroupMain = nullptr;
    TEdit* EditYMin = nullptr;
    TCheckBox* CheckBoxAutoYMin = nullptr;
    TEdit* EditYMax = nullptr;
    TCheckBox* CheckBoxAutoYMax = nullptr;
    TEdit* EditYLabelStep = nullptr;
    TCheckBox* CheckBoxAutoYScale = nullptr;
    TGroupBox* GroupRight = nullptr;
    TCheckBox* CheckBoxShowRightScale = nullptr;
    TEdit* EditRightYMin = nullptr;
    TEdit* EditRightScaleStep = nullptr;
    TBitBtn* BitBtn1 = nullptr;  // "Установить"
    TBitBtn* BitBtn2 = nullptr;  // "Отменить"

    void CheckBoxAutoYMinClick() { EditYMin->SetVisible(!CheckBoxAutoYMin->Checked()); }
    void CheckBoxAutoYMaxClick() { EditYMax->SetVisible(!CheckBoxAutoYMax->Checked()); }
    void CheckBoxAutoYScaleClick() { EditYLabelStep->SetVisible(!CheckBoxAutoYScale->Checked()); }
    void CheckBoxShowRightScaleClick() {
        EditRightYMin->SetVisible(CheckBoxShowRightScale->Checked());
        EditRightScaleStep->SetVisible(CheckBoxShowRightScale->Checked());
    }

    void Fill(const TLevelGraph& graph);
    // Parses the five numbers (the locale's format only, as FloatToStr writes them) and sets
    // them in their order, then the four switches. False at the first number that does not
    // parse; the values set before it stay set.
    bool Apply(TLevelGraph& graph) const;
};

// Opens the scale dialog on a trend chart (a chart of exactly that class) and applies what the
// operator sets; numbers that do not parse are reported.
void EditGraphSettings(TLevelGraph* graph);

}  // namespace vk::windows
