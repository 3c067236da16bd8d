#pragma once
// The X server the programs' windows live on, for the few things only the server itself can do:
// its screen saver, where its keyboard focus is, how its windows are stacked. The requests go
// over the connection Qt's xcb platform already holds, through the xcb library that platform has
// loaded (looked up at run time, so nothing here ties the build to X). Without X (another Qt
// platform, offscreen) every call does nothing and says so. GUI thread only.
#include <functional>

namespace vk::ui {

// True when the windows are on an X server (Qt's xcb platform with its connection).
bool OnXDisplay();

// When screen saving is on (a time-out is set), wakes a running screen saver and switches
// screen saving off for as long as the X server runs, which is the session of the programs'
// own X session. True when it was on; false when it was off or there is no X server.
bool StopScreenSaving();

// The screen saver's time-out in seconds (0: screen saving off); -1 without an X server.
int ScreenSaverTimeout();
// Sets that time-out (tests, as `xset s <seconds>` would); false without an X server.
bool SetScreenSaverTimeout(int seconds);
// Starts the screen saver now (tests, as `xset s activate` would); false without an X server.
bool ActivateScreenSaver();
// Whether the screen saver runs now (the server's screen-saver extension asked); false when it
// does not, and without an X server or that extension (tests).
bool ScreenSaverOn();

// Whether a window manager runs on the X server (one that says so, as the desktop standard asks:
// the root window names its check window). False without an X server.
bool WindowManagerRuns();

// The X window that has the keyboard focus (a top-level window's is its winId(); the root
// window when no window has it; 1 for "wherever the pointer is"); 0 for none and without an X
// server.
unsigned long InputFocusWindow();
// Whether a keyboard focus names no window: none, "wherever the pointer is", or the root window
// (where the X server lets the keyboard fall when the window that had it goes).
bool IsNoWindow(unsigned long focus);
// Whether the X window `id` is a top-level window of this program.
bool IsProgramWindow(unsigned long id);
// Another program's X window that has the keyboard now; 0 when the keyboard is in a window of
// this program or in no window, and without an X server.
unsigned long OtherProgramsKeyboard();
// The topmost window the X server shows that can take the keyboard (an input window that is not
// a menu or hint placed by its program itself; under a window manager the program's window in
// the topmost frame), passing over those `passOver` names; 0 for none, and without an X server.
unsigned long TopmostShownWindow(const std::function<bool(unsigned long)>& passOver);
// Gives the keyboard to the X window `id` (0: to no window, as when another program's window
// took it and went). False when it did not arrive there, and without an X server.
bool SetInputFocus(unsigned long id);
// Asks the window manager to give the X window `id` the keyboard (and raise it), as the
// operator's own doing: the window manager acts on it in turn, after what it was asked before
// (a window of ours that came up asked for the keyboard itself). False without an X server.
bool RequestActivation(unsigned long id);
// Whether the X server shows the window `id` (mapped, with every ancestor mapped); false
// without an X server.
bool WindowViewable(unsigned long id);
// Whether the X window `upper` lies above the X window `lower` on the screen, each taken as the
// root window's child that holds it (a window manager's frame holds the program's window); false
// when either is not on the screen, and without an X server (tests).
bool StackedAbove(unsigned long upper, unsigned long lower);

// Presses of the mouse on this program's windows, seen before Qt acts on them: a press on a
// window without the keyboard makes Qt give it the keyboard, which may come from another
// program's window. InitApplication starts the watch.
void WatchPresses();
struct TPress {
    unsigned long window = 0;          // this program's X window pressed; 0: none
    unsigned long keyboardHolder = 0;  // another program's X window that had the keyboard then;
                                       // 0: this program's, no window or the root window had it
};
// The last press since it was forgotten.
TPress LastPress();
void ForgetPress();

}  // namespace vk::ui
