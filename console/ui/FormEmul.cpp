#include "console/ui/FormEmul.h"

#include "console/ConsoleEngine.h"
#include "foundation/Config.h"
#include "windows/DialogParts.h"

namespace vk::console {

// The dialog parts the client and the console share are the program's own names here.
using namespace vk::windows;

TFormEmul::TFormEmul(QWidget* owner, TConsoleEngine& engine) : TForm(owner), engine_(engine) {
    SetUpDialog(*this, "FormEmul", "Эмулятор", 400, 150);

    CheckBoxICP_emul_flag = new TCheckBox(Client());
    CheckBoxICP_emul_flag->SetName("CheckBoxICP_emul_flag");
    CheckBoxICP_emul_flag->SetCaption("Включить эмулятор модулей RIO");
    CheckBoxICP_emul_flag->SetFontColor(vk::clNavy);
    CheckBoxICP_emul_flag->SetBounds(16, 12, 360, 20);
    auto row = [this](const std::string& caption, const std::string& name, int top) {
        MakeNavyLabel(Client(), caption, 16, top + 4);
        auto* e = new TEdit(Client());
        e->SetName(name);
        e->SetFont("Courier New", -12, false);
        e->SetBounds(130, top, 254, 22);
        return e;
    };
    Edit7017_1 = row("Ответ I-7017 №1:", "Edit7017_1", 44);
    Edit7017_2 = row("Ответ I-7017 №2:", "Edit7017_2", 74);
    ButApply = MakeButton(Client(), "ButApply", "Применить", 176, 114, 100);
    ButApply->SetDefault(true);
    ButApply->OnClick = [this] { ButApplyClick(); };
    ButClose = MakeButton(Client(), "ButClose", "Закрыть", 284, 114, 100);
    ButClose->SetCancel(true);
    ButClose->OnClick = [this] { ButCloseClick(); };

    OnShow = [this] { FormShow(); };
}

void TFormEmul::FormShow() {
    CheckBoxICP_emul_flag->SetChecked(engine_.IcpEmulation);
    Edit7017_1->SetText(AppConfig.emul_I7017_rez[0]);
    Edit7017_2->SetText(AppConfig.emul_I7017_rez[1]);
}

void TFormEmul::ButApplyClick() {
    // Taken as they stand: a short or garbled answer is how a failed module is played, and the
    // input cycle judges it as it would a real one.
    engine_.ApplyEmulation(CheckBoxICP_emul_flag->Checked(), Edit7017_1->Text(), Edit7017_2->Text());
}

}  // namespace vk::console
