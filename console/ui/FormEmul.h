#pragma once
// "Эмулятор": switches the input modules' emulation on or off and edits the two answers the
// emulated modules give. "Применить" checks both answers against the modules' answer form
// (one leading character, then eight groups of four hexadecimal digits) and takes nothing
// when one does not fit; otherwise the switch, both modules' flags and the answers change
// together in the engine, and the input worker uses them from its next cycle on. The settings
// file receives them when the console ends. Shown without waiting; window thread only.
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

namespace vk::console {

class TFormMain;

// True when `answer` has the input modules' answer form.
bool IsModuleAnswerForm(const std::string& answer);

class TFormEmul : public TForm {
public:
    explicit TFormEmul(TFormMain* mainForm);

    TCheckBox* CheckBoxICP_emul_flag = nullptr;
    TEdit* Edit7017_1 = nullptr;
    TEdit* Edit7017_2 = nullptr;
    TButton* ButApply = nullptr;
    TButton* ButClose = nullptr;

    void FormShow();
    void ButApplyClick();
    void ButCloseClick() { Hide(); }

private:
    TFormMain* main_;
};

}  // namespace vk::console
