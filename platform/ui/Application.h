#pragma once
// The program object of the window layer: the Qt application, the font substitutes, the
// beep and message-box hooks of platform/core/Hooks.h, session end on SIGTERM/SIGINT, and
// the guard every event handler runs in.
#include <functional>
#include <string>

class QApplication;
class QWidget;
class TForm;

namespace vk::ui {

// Creates the Qt application (once per process) in the desktop's style with its standard pictures
// shared, maps the font names the windows use to the installed metric substitutes, makes the
// forms' default font the application's, loads the standard dialogs' Russian texts,
// installs the beep and message-box hooks and catches SIGTERM/SIGINT. Safe to call again: later
// calls return the existing application.
QApplication* InitApplication(int& argc, char** argv);
// Loads Qt's own Russian texts for the standard dialogs (qtbase_ru.qm from Qt's translations
// folder); InitApplication does it. False when the file is missing (the dialogs stay English).
bool LoadStandardTranslations();
// For tests: an application with no arguments.
QApplication* InitApplication();

// The size a menu shows its items' pictures at, which the programs' style gives it (a menu whose
// pictures come from an image list: the list's size); 0 for the style's own.
void SetMenuImageSize(QWidget* menu, int size);
int MenuImageSize(const QWidget* menu);

// The title of message boxes that name none (Application->Title).
void SetApplicationTitle(const std::string& title);
const std::string& ApplicationTitle();

// Runs pending window events (Application->ProcessMessages). GUI thread only.
void ProcessMessages();
// Waits `ms` milliseconds while window events keep being handled. GUI thread only.
void SleepProcessing(unsigned ms);

// Runs the message loop until the main window is closed or a session end arrives.
int RunMessageLoop();
// Ends the message loop (the main window's close does this).
void QuitMessageLoop();
// True once SIGTERM or SIGINT has asked for a session end.
bool SessionEndRequested();
// For tests: what a SIGTERM would do, without the signal.
void RequestSessionEnd();

bool IsGuiThread();

// `window` stays on screen but leaves the operator's way (sent behind the other windows): the
// keyboard, when it has it, goes where it would go if the window hid.
void PutWindowAway(QWidget* window);
// The program ends and its windows go with it: the keyboard that one of them holds, or has just
// put away, goes back now as it would when the window hid (the message loop that would do it has
// ended). Without a window manager only. RunProgram calls it.
void ReturnKeyboardAtEnd();

// A message box with caption, icon and buttons (vk::MB_* flags); returns vk::IDOK etc.
// On the GUI thread it is modal and returns the button pressed. From any other thread it is
// queued to the GUI thread and the call returns vk::IDOK at once: a worker never blocks on an
// operator (the boxes asked for off the window thread only report).
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags);
// Tests replace the box itself: the interceptor gets every box (on the GUI thread) and its
// result is the box's result. An empty function restores the real box.
using MessageBoxInterceptor = std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;
void SetMessageBoxInterceptor(MessageBoxInterceptor interceptor);

// The guard around every event handler the layer calls (clicks, timers, tray, close): an
// exception that escapes the handler is shown in the default error box and the program goes on
// (the operator reads what failed); it never crosses Qt's event loop.
void SafeCall(const std::function<void()>& handler);

}  // namespace vk::ui
