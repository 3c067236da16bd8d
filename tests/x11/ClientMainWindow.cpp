/*
 * Makes the client's main window for the menu-key test, with settings in `dir` that reach no
 * database.
 */
#include "MainWindowMenu.h"

#include "windows/client/FormMain.h"

std::unique_ptr<vk::windows::TMainFormBase> MakeMainWindow(const vktest::TempDir& dir) {
    OfflineProgram(dir, "Velskar");
    return std::make_unique<vk::client::TFormMain>(nullptr);
}
