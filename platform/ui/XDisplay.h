#pragma once
// The X server the programs' windows live on, for the few things only the server itself can do:
// its screen saver, and where its keyboard focus is. The requests go over the connection Qt's
// xcb platform already holds, through the xcb library that platform has loaded (looked up at
// run time, so nothing here ties the build to X). Without X (another Qt platform, offscreen)
// every call does nothing and says so. GUI thread only.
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

// The X window that has the keyboard focus (a top-level window's is its winId(); the root
// window when no window has it; 1 for "wherever the pointer is"); 0 for none and without an X
// server.
unsigned long InputFocusWindow();
// Gives the keyboard to the X window `id` (0: to no window, as when another program's window
// took it and went); tests. False without an X server.
bool SetInputFocus(unsigned long id);
// Whether the X server shows the window `id` (mapped, with every ancestor mapped); false
// without an X server.
bool WindowViewable(unsigned long id);

}  // namespace vk::ui
