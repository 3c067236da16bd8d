#include "windows/client/FormControlSet.h"

#include "foundation/Utils.h"

namespace vk::client {

QPointer<TFormControlSet> FormControlSet;

TFormControlSet::TFormControlSet(QWidget* owner) : TFormControlSetBase(owner, "") {
    OnShow = [this] { FormShow(); };
}

void TFormControlSet::FormShow() {
    SetPointSql.clear();
    TFormControlSetBase::FormShow();
}

void TFormControlSet::ButSetClick() {
    SetPointSql.clear();
    // The button closes the dialog with OK after this handler, unless a value was refused: then
    // the dialog stays open with everything typed, so the operator corrects only that field.
    ButSet->SetModalResult(mrOk);
    if (!ParseEdits()) {
        ButSet->SetModalResult(mrNone);
        return;
    }
    std::string columns, values;
    auto add = [&](const std::string& column, const std::string& value) {
        if (!columns.empty()) {
            columns += ", ";
            values += ", ";
        }
        columns += column;
        values += value;
    };
    auto modeValue = [this](int group) {
        int v = 0;
        if (ModeBoxes[group][BoxAuto]->Checked()) v = 2;
        if (ModeBoxes[group][BoxManual]->Checked()) v = 1;
        if (ModeBoxes[group][BoxOff]->Checked()) v = 0;
        return std::to_string(v);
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
            add(std::string(SetKindName(kind)) + n, FloatToStrDot(DialogStrToFloat(e->Text())));
        }
    }
    if (!columns.empty())
        SetPointSql = "insert into control_vector (RecMoment, UserName, " + columns + ") values ( NOW(), USER(), " +
                      values + ")";
}

}  // namespace vk::client
