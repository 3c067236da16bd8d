// The network client: the operators' workstation that reads the plant's state, history and
// control log from the database and hands set points over by writing them into it.
#include <QIcon>

#include "platform/ui/Program.h"
#include "windows/ToolPictures.h"
#include "windows/client/FormMain.h"

int main(int argc, char** argv) {
    // The client's windows carry the mimic's picture, the one its menu and tool bar show for the
    // plant's mimic, the window the operators work in.
    vk::ui::SetProgramIcon([] { return QIcon(vk::windows::ToolPicture(vk::windows::TToolPicture::Mnemo, 32, 32)); });
    return vk::client::WinMain(argc, argv);
}
