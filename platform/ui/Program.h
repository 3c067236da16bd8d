#pragma once
// The start and end every program shares (WinMain): the application object, the program folder
// as the current folder, the single-instance test with its warning box, the application's
// title, the windows, the message loop and the end. What differs between the programs comes in
// as arguments.
//
// Exceptions: everything from the creation of the windows to the end of the message loop runs
// in vk::ui::SafeCall, so a failure there is shown in the default error box; the windows are
// destroyed afterwards in every case, so the main window's destroy handler still stops the
// workers and saves the settings. The end never waits on the network: when destroying the
// windows takes longer than a few seconds (a worker inside a call to a server that fell silent),
// the process ends right there with its exit code, the settings saved.
#include <functional>
#include <string>

class QIcon;

namespace vk::ui {

// The program's own picture: every window of the program carries it (the title bar, the window
// menu, the menu bar of a maximised MDI child) where the toolkit's logo would show otherwise.
// `draw` makes it once the application exists: at once when it does, else when RunProgram has
// created it. A program names its picture in its main() before it runs.
void SetProgramIcon(std::function<QIcon()> draw);

struct TProgramStart {
    std::string Title;            // Application->Title, the caption of boxes that name none
    std::string ApplicationName;  // the program's file name
    // True when another copy of the program runs; it then shows AlreadyRunningText in a
    // warning box "Внимание" and the program ends with 0.
    std::function<bool()> AnotherCopyRuns;
    std::string AlreadyRunningText;
    // Creates and shows the windows, main window first.
    std::function<void()> CreateWindows;
    // Told true right before the message loop runs and false right after it ended (the flags
    // the windows' first ticks wait for).
    std::function<void(bool running)> LoopRunning;
    // Destroys the windows without questions (each may be missing when creation failed).
    std::function<void()> DestroyWindows;
};

// Runs the program; returns its exit code.
int RunProgram(int& argc, char** argv, const TProgramStart& start);

}  // namespace vk::ui
