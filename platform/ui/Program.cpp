#include "platform/ui/Program.h"

#include <QApplication>

#include "platform/core/Hooks.h"
#include "platform/core/Process.h"
#include "platform/ui/Application.h"

namespace vk::ui {

int RunProgram(int& argc, char** argv, const TProgramStart& start) {
    InitApplication(argc, argv);
    vk::SetCurrentDirToProgramDir();
    if (start.AnotherCopyRuns && start.AnotherCopyRuns()) {
        ShowMessageBox(start.AlreadyRunningText, "Внимание", vk::MB_OK | vk::MB_ICONWARNING);
        return 0;
    }
    SetApplicationTitle(start.Title);
    QApplication::setApplicationName(QString::fromStdString(start.ApplicationName));
    int code = 0;
    bool looping = false;
    SafeCall([&] {
        if (start.CreateWindows) start.CreateWindows();
        looping = true;
        if (start.LoopRunning) start.LoopRunning(true);
        code = RunMessageLoop();
    });
    if (looping && start.LoopRunning) start.LoopRunning(false);
    // Session end and the main window's close both come here.
    if (start.DestroyWindows) SafeCall(start.DestroyWindows);
    return code;
}

}  // namespace vk::ui
