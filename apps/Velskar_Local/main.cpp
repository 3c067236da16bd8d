// The control console: polls the plant's input modules, doses the reagents, drives the output
// modules and answers the reception service on its serial line and on TCP.
#include <QIcon>

#include "console/ui/FormMain.h"
#include "platform/ui/Program.h"
#include "windows/ToolPictures.h"

int main(int argc, char** argv) {
    // The console's windows carry the module's picture, the one its menu shows for the hardware
    // set-up: the console is the program that talks to the plant's modules.
    vk::ui::SetProgramIcon([] { return QIcon(vk::windows::ToolPicture(vk::windows::TToolPicture::Hardware, 32, 32)); });
    return vk::console::WinMain(argc, argv);
}
