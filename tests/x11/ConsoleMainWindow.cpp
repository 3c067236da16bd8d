#include "MainWindowMenu.h"

#include "console/ui/FormMain.h"

std::unique_ptr<vk::windows::TMainFormBase> MakeMainWindow(const vktest::TempDir& dir) {
    OfflineProgram(dir, "Velskar_Local");
    auto form = std::make_unique<vk::console::TFormMain>(nullptr);
    form->LanServerPort = 0;  // a free port, should the server start: the tests never take 7777
    return form;
}
