#include "console/ui/FormControlSet.h"

#include "foundation/ControlItems.h"

namespace vk::console {

// The windows the client and the console share are the program's own names here.
using namespace vk::windows;

QPointer<TFormControlSet> FormControlSet;

namespace {
const char* const kModeTexts[3] = {"АВТОМАТ", "РУЧНОЙ", "ОТКЛЮЧЕНО"};
// The edits in the form's component order within a section.
constexpr int kLogEditOrder[6] = {KindZRFL, KindTRFL, KindZRRS, KindTRRS, KindZRRP, KindTRRP};
}  // namespace

TFormControlSet::TFormControlSet(QWidget* owner) : TFormControlSetBase(owner, "№") {}

std::string TFormControlSet::ModeTextOf(int group) const {
    for (int b = 0; b < 3; ++b)
        if (ModeBoxes[group][b]->Checked()) return kModeTexts[b];
    // Every box of the group unchecked leaves both of its flags clear: the doser is off,
    // whichever box was checked last.
    return kModeTexts[BoxOff];
}

std::string TFormControlSet::ChangeList() const {
    std::string list;
    auto add = [&list](const std::string& item) {
        if (!list.empty()) list += ", ";
        list += item;
    };
    for (int j = 0; j < SectionCount; ++j)
        for (int kind : kLogEditOrder) {
            const TEdit* e = Edits[kind][j];
            // The item's name, and the text as the operator typed it.
            if (e->Modified()) add(std::string(SetPointItem(kind, j).Column) + " = " + e->Text());
        }
    for (int j = 0; j < SectionCount; ++j) {
        const std::string n = std::to_string(j + 1);
        const int flot = j == 0 ? GroupFlot1 : GroupFlot2;
        const int floc = j == 0 ? GroupFloc1 : GroupFloc2;
        if (Touched[flot]) add("Режим флотации " + n + ": " + ModeTextOf(flot));
        if (Touched[floc]) add("Режим флокуляции " + n + ": " + ModeTextOf(floc));
    }
    return list;
}

void TFormControlSet::ButSetClick() {
    // The button closes the dialog with OK after this handler, unless a value was refused.
    ButSet->SetModalResult(mrOk);
    if (!ParseEdits()) {
        // The operator corrects the value; nothing is logged or applied meanwhile.
        ButSet->SetModalResult(mrNone);
        return;
    }
    const std::string list = ChangeList();
    if (!list.empty() && LogLine) LogLine("Новое задание от оператора => " + list);
}

}  // namespace vk::console
