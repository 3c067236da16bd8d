// The reception service: a tray program that copies the console's state, minute records and
// control log into the database and forwards the operators' set points to the console.
#include <QIcon>

#include "platform/core/Color.h"
#include "platform/ui/Glyphs.h"
#include "platform/ui/Program.h"
#include "service/ui/FormMain.h"

int main(int argc, char** argv) {
    // The service's window carries its tray picture of a running service, the green lamp.
    vk::ui::SetProgramIcon([] { return QIcon(vk::ui::LampIcon(vk::clLime, 32)); });
    return vk::service::WinMain(argc, argv);
}
