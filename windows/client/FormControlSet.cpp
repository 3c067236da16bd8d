#include "windows/client/FormControlSet.h"

namespace vk::client {

// The windows the client and the console share are the program's own names here.
using namespace vk::windows;

QPointer<TFormControlSet> FormControlSet;

TFormControlSet::TFormControlSet(QWidget* owner) : TFormControlSetBase(owner, "") {
    OnShow = [this] { FormShow(); };
}

void TFormControlSet::FormShow() {
    SetPointSql.clear();
    SetPointItems.clear();
    TFormControlSetBase::FormShow();
}

void TFormControlSet::ButSetClick() {
    SetPointSql.clear();
    SetPointItems.clear();
    // The button closes the dialog with OK after this handler, unless a value was refused: then
    // the dialog stays open with everything typed, so the operator corrects only that field.
    ButSet->SetModalResult(mrOk);
    if (!ParseEdits()) {
        ButSet->SetModalResult(mrNone);
        return;
    }
    auto add = [this](const std::string& column, double value) { SetPointItems.push_back({column, value}); };
    auto modeValue = [this](int group) {
        int v = 0;
        if (ModeBoxes[group][BoxAuto]->Checked()) v = 2;
        if (ModeBoxes[group][BoxManual]->Checked()) v = 1;
        if (ModeBoxes[group][BoxOff]->Checked()) v = 0;
        return v;
    };
    for (int j = 0; j < SectionCount; ++j) {
        const std::string n = std::to_string(j + 1);
        const int flot = j == 0 ? GroupFlot1 : GroupFlot2;
        const int floc = j == 0 ? GroupFloc1 : GroupFloc2;
        if (Touched[flot]) add("ModeR" + n, modeValue(flot));
        if (Touched[floc]) add("ModeFL" + n, modeValue(floc));
        for (int kind : DialogKindOrder) {
            TEdit* e = Edits[kind][j];
            if (!e->Modified()) continue;
            add(std::string(SetKindName(kind)) + n, DialogStrToFloat(e->Text()));
        }
    }
    SetPointSql = SetPointInsertSql(SetPointItems);
}

}  // namespace vk::client
