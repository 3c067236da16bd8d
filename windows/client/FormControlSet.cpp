#include "windows/client/FormControlSet.h"

#include "foundation/ControlItems.h"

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
    // The mode the group's boxes show, tested in the order automatic, manual, off (the last
    // checked one wins); a group with no box checked is off.
    auto boxMode = [this](int group) {
        TDoserMode mode = TDoserMode::Off;
        if (ModeBoxes[group][BoxAuto]->Checked()) mode = TDoserMode::Automatic;
        if (ModeBoxes[group][BoxManual]->Checked()) mode = TDoserMode::Manual;
        if (ModeBoxes[group][BoxOff]->Checked()) mode = TDoserMode::Off;
        return mode;
    };
    // The table's order is the insert's: per section the touched modes, then the modified edits.
    for (const TControlItem& item : ControlItems) {
        if (item.IsMode()) {
            const int group = DialogModeGroup(item.Kind, item.Section);
            if (Touched[group]) add(item.Column, EncodeMode(boxMode(group)));
            continue;
        }
        const TEdit* e = Edits[item.Kind][item.Section];
        if (!e->Modified()) continue;
        // ParseEdits took every edit's text, so this reading succeeds; it is done again for the
        // full double, where Values keeps the float32 the records hold.
        double value = 0;
        TryDialogStrToFloat(e->Text(), value);
        add(item.Column, value);
    }
    SetPointSql = SetPointInsertSql(SetPointItems);
}

}  // namespace vk::client
