#pragma once
// Beeps and message boxes asked for by code that knows no windows. The window layer installs
// hooks at start; without them a beep is counted only and a message box is written to stderr.
#include <functional>
#include <string>

namespace vk {

// Icon and button flags as the Windows message box takes them.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

using BeepHook = std::function<void(unsigned type)>;
using MessageBoxHook = std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;

void SetBeepHook(BeepHook hook);
void SetMessageBoxHook(MessageBoxHook hook);

// MessageBeep: 0xFFFFFFFF is the simple beep. Any thread.
void MessageBeep(unsigned type = 0xFFFFFFFFu);
// Any thread; the window layer's hook queues the box to the window thread when needed.
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

// How many beeps have sounded since start (tests watch it).
unsigned long BeepCount();

}  // namespace vk
