/*
 * Opens the editor dialog for an element clicked in edit mode and, after OK, passes the result on
 * to the element's group. Each Edit function checks the element's class and the dialog, sets the
 * dialog's Target and shows it modally. It returns false when the element is of another class, the
 * dialog is missing or an exception escapes. Label fonts go through ChooseFont and are written to
 * the label's font file.
 */
#include "windows/ElementEditors.h"

#include "components/Arrow.h"
#include "components/Barrel.h"
#include "components/OutField.h"
#include "components/Poligon.h"
#include "components/Pump.h"
#include "platform/ui/Controls.h"
#include "windows/EditorDialogs.h"
#include "windows/LabelFonts.h"
#include "windows/WindowComponents.h"

namespace vk::windows {

namespace {

// After an accepted edit: every component of the window of the same Tag and exact class takes
// the edited element's saved look and stores it under its own name.
template <class T>
bool PassLookToGroup(T* edited, QWidget* window) {
    // With Tag 0 nothing is passed on.
    if (edited->Tag == 0) return true;
    const std::string section = edited->Name();
    bool saved = true;
    for (QWidget* w : ComponentsOf(window)) {
        auto* e = ExactlyAs<T>(w);
        if (e == nullptr || e->Tag != edited->Tag) continue;
        // Each match reads the edited element's section and then writes the look under its own
        // name; failures are collected and reported once.
        e->LoadConfig(section);
        if (!e->SaveConfig()) saved = false;
    }
    if (!saved) ReportUnsavedLook(edited->ConfigName());
    return true;
}

template <class T, class Dialog>
bool EditWithDialog(QWidget* element, QWidget* window, Dialog* dialog) {
    auto* e = dynamic_cast<T*>(element);
    if (e == nullptr || dialog == nullptr) return false;
    try {
        dialog->Target = e;
        // Target stays set after the dialog closes; Cancel or close gives false without touching
        // the group.
        if (dialog->ShowModal() != mrOk) return false;
        return PassLookToGroup(e, window);
    } catch (...) {
        return false;
    }
}

}  // namespace

bool EditArrow(QWidget* element, QWidget* window) {
    return EditWithDialog<TArrow>(element, window, FormArrowEdit.data());
}

bool EditOutField(QWidget* element, QWidget* window) {
    return EditWithDialog<TOutField>(element, window, FormOutFieldEdit.data());
}

bool EditPump(QWidget* element, QWidget* window) { return EditWithDialog<TPump>(element, window, FormEditPump.data()); }

bool EditPoligon(QWidget* element, QWidget* window) {
    return EditWithDialog<TPoligon>(element, window, FormEditPoligon.data());
}

bool EditBarrel(QWidget* element, QWidget*) {
    auto* e = dynamic_cast<TBarrel*>(element);
    if (e == nullptr || FormEditBarrel == nullptr) return false;
    FormEditBarrel->Target = e;
    // The barrel editor returns only whether OK was chosen; no group is updated from here.
    return FormEditBarrel->ShowModal() == mrOk;
}

bool EditLabelFont(QWidget* element, QWidget* window) {
    auto* label = dynamic_cast<TLabel*>(element);
    if (label == nullptr) return false;
    try {
        TChosenFont f;
        // The label's ground: its own colour or its window's, which its palette carries.
        const TColor ground = vk::FromQColor(label->palette().color(label->backgroundRole()));
        if (!ChooseFont(window, label->font(), label->FontColor(), LabelFontName(label), LabelFontSize(label), ground,
                        f))
            return true;
        // The size is converted at 96 per 72 and negated: 12 points gives -16, and 10 points gives
        // -13, since the division truncates toward zero.
        label->SetFont(f.name, -f.points * 96 / 72, f.bold, f.italic);
        label->setProperty("vkFontName", vk::ui::QStr(f.name));
        label->SetFontColor(f.color);
        if (!SaveFont(label)) ReportUnsavedLook(FontFileOf(label));
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace vk::windows
