#pragma once
// "Эмулятор": switches the input modules' emulation on or off and edits the two answers the
// emulated modules give. "Применить" takes the switch and both answers as they stand: the
// switch, both modules' flags and the answers change together in the engine, and the input
// worker uses them from its next cycle on (an answer of another form fails that cycle as a
// real module's would). The settings file receives them when the console ends. Shown without waiting; window thread only.
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

namespace vk::console {

class TFormMain;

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
