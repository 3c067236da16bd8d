#pragma once
// "Эмулятор": switches the input modules' emulation on or off and edits the two answers the
// emulated modules give. "Применить" takes the switch and both answers as they stand: the
// switch, both modules' flags and the answers change together in the engine, and the input
// worker uses them from its next cycle on (an answer of another form fails that cycle as a
// real module's would). The settings file receives them when the console ends. Shown without waiting; window thread only.
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

class TConsoleEngine;

namespace vk::console {

class TFormEmul : public TForm {
public:
    // `engine` is the console's engine the dialog reads and drives; it outlives the dialog.
    TFormEmul(QWidget* owner, TConsoleEngine& engine);

    TCheckBox* CheckBoxICP_emul_flag = nullptr;
    TEdit* Edit7017_1 = nullptr;
    TEdit* Edit7017_2 = nullptr;
    TButton* ButApply = nullptr;
    TButton* ButClose = nullptr;

    void FormShow();
    void ButApplyClick();
    void ButCloseClick() { Hide(); }

private:
    TConsoleEngine& engine_;
};

}  // namespace vk::console
