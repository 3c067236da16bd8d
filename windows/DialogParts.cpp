/*
 * Builds the pieces of the settings dialogs: SetUpDialog sets a form's name, caption, dialog
 * border, centring, navy font and client size, and each Make helper creates one control on the
 * given parent with new and returns it already placed.
 */
#include "windows/DialogParts.h"

namespace vk::windows {

void SetUpDialog(TForm& form, const std::string& name, const std::string& caption, int clientWidth,
                 int clientHeight) {
    form.SetName(name);
    form.SetCaption(caption);
    form.SetBorderStyle(bsDialog);
    form.SetPosition(poScreenCenter);
    form.SetFontColor(vk::clNavy);
    form.SetClientSize(clientWidth, clientHeight);
}

TPanel* MakeBottomPanel(TForm& form) {
    auto* p = new TPanel(form.Client());
    p->SetName("PanelBottom");
    p->SetBevelOuter(bvNone);
    p->SetHeight(44);
    p->SetAlign(alBottom);
    return p;
}

TLabel* MakeLabel(QWidget* parent, const std::string& caption, int left, int top) {
    auto* l = new TLabel(parent);
    l->SetCaption(caption);
    l->SetLeft(left);
    l->SetTop(top);
    return l;
}

TLabel* MakeNavyLabel(QWidget* parent, const std::string& caption, int left, int top) {
    // Reuses MakeLabel and changes only the font colour afterwards, so caption and position are
    // set the same way for both kinds of label.
    TLabel* l = MakeLabel(parent, caption, left, top);
    l->SetFontColor(vk::clNavy);
    return l;
}

TButton* MakeButton(QWidget* parent, const std::string& name, const std::string& caption, int left, int top,
                    int width, int height) {
    auto* b = new TButton(parent);
    b->SetName(name);
    b->SetCaption(caption);
    b->SetBounds(left, top, width, height);
    return b;
}

}  // namespace vk::windows
