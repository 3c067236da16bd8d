#pragma once
// Another program on the test's X server, and the operator's hands there. TOtherProgram runs
// x11_other_program (see OtherProgramMain.cpp): a window that fills the screen, has the keyboard
// and reports every key it gets. Clicks and keys go through the X server's test extension (the
// xdotool program), so the server routes them as it routes the operator's own. Window thread.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace vktest {

class TOtherProgram {
public:
    // Starts it and waits until its window has the keyboard (Window() is 0 when it did not).
    TOtherProgram();
    ~TOtherProgram();
    TOtherProgram(const TOtherProgram&) = delete;
    TOtherProgram& operator=(const TOtherProgram&) = delete;

    // Its window's X id.
    unsigned long Window() const { return window_; }
    // A command on its input ("raise").
    void Send(const std::string& command);
    // Waits, the window thread's messages running, until it reports `line`, which is then taken;
    // false when it did not within `limit`.
    bool Reports(const std::string& line, std::chrono::milliseconds limit = std::chrono::seconds(5));

private:
    void ReadLines();
    pid_t pid_ = 0;
    int toIt_ = -1, fromIt_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    unsigned long window_ = 0;
};

// The X window of process `pid` that the server shows and whose title begins with `title`; 0 when
// there is none.
unsigned long ShownWindowOf(pid_t pid, const std::string& title);

// The operator's mouse: a click of the left button at the screen point (x, y), press and release
// at once; or the two halves apart.
bool ClickAt(int x, int y);
bool PressAt(int x, int y);
bool ReleaseButton();
// The operator's keyboard: a key pressed and released (an X key name: F2, Return), wherever the
// X server sends the keyboard.
bool TypeKey(const std::string& name);
// Expects the keyboard to go back to `program`'s window and stay there (nothing of ours takes it
// afterwards), and the operator's next key to land there.
void ExpectKeyboardBackIn(TOtherProgram& program);
// Any other xdotool command (its arguments after "xdotool"); true when it ended well.
bool RunXdotool(const std::vector<std::string>& args);

}  // namespace vktest
