/*
 * Runs helper programs on the test's X server. TOtherProgram starts its program with pipes on that
 * program's standard input and output, reads its output without blocking, and waits for given
 * lines while the window thread's messages run. The constructor waits for the "window <id>" line.
 * The destructor closes the program's input and kills the program if it has not ended 5 s later.
 * The free functions run xdotool to its end, except ShownWindowOf, which reads xdotool's output
 * for a window id.
 */
#include "OtherProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/ui/XDisplay.h"
#include "support/GuiWait.h"

// The environment each spawned program inherits.
extern char** environ;

namespace vktest {
namespace {

// Runs `argv` and waits for its end; true when it ended well.
bool Run(std::vector<std::string> args, int stdinFd = -1, int stdoutFd = -1, pid_t* started = nullptr) {
    // `args` is taken by value, so these pointers into its strings stay valid through the spawn.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets these pipe ends as its standard streams; the pipes' own descriptors are
    // close-on-exec and vanish in it.
    if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // With `started` the caller gets the pid at once and must reap the process itself.
    if (started != nullptr) {
        *started = pid;
        return true;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TOtherProgram::TOtherProgram() {
    int in[2], out[2];
    // On failure pid_ stays 0 and both descriptors stay -1, so Window() reports 0 and Send does
    // nothing.
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    Run({VK_OTHER_PROGRAM_PATH}, in[0], out[1], &pid_);
    // The child's ends are closed here, so closing toIt_ later gives the child end of input.
    close(in[0]);
    close(out[1]);
    toIt_ = in[1];
    fromIt_ = out[0];
    // Non-blocking, so ReadLines stops when nothing is waiting instead of holding up the window
    // thread.
    fcntl(fromIt_, F_SETFL, O_NONBLOCK);
    if (pid_ <= 0) return;
    PumpUntil(
        [this] {
            ReadLines();
            for (const std::string& l : lines_) {
                // "window " is 7 characters, so the rest is the id. The lines stay in lines_ and
                // are scanned again on each pass.
                if (l.rfind("window ", 0) == 0) window_ = std::stoul(l.substr(7));
            }
            return window_ != 0;
        },
        std::chrono::seconds(10));
}

TOtherProgram::~TOtherProgram() {
    if (toIt_ >= 0) close(toIt_);  // the end of its input ends it
    if (pid_ > 0) {
        int status = 0;
        // The process is reaped either way, so none is left behind.
        const bool ended = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::seconds(5));
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (fromIt_ >= 0) close(fromIt_);
}

void TOtherProgram::Send(const std::string& command) {
    const std::string line = command + "\n";
    if (toIt_ < 0) return;
    const ssize_t written = write(toIt_, line.data(), line.size());
    (void)written;
}

void TOtherProgram::ReadLines() {
    char buf[512];
    ssize_t n;
    while (fromIt_ >= 0 && (n = read(fromIt_, buf, sizeof buf)) > 0) partial_.append(buf, static_cast<size_t>(n));
    // Only complete lines are taken. From "key F2\nke" the line "key F2" is taken and "ke" waits
    // for the rest.
    for (size_t end; (end = partial_.find('\n')) != std::string::npos;) {
        lines_.push_back(partial_.substr(0, end));
        partial_.erase(0, end + 1);
    }
}

bool TOtherProgram::Reports(const std::string& line, std::chrono::milliseconds limit) {
    return PumpUntil(
        [&] {
            ReadLines();
            auto it = std::find(lines_.begin(), lines_.end(), line);
            if (it == lines_.end()) return false;
            // Only the first equal line is taken, so each report answers one wait.
            lines_.erase(it);
            return true;
        },
        limit);
}

unsigned long ShownWindowOf(pid_t pid, const std::string& title) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return 0;
    pid_t search = 0;
    const bool started = Run({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name",
                              "^" + title},
                             -1, out[1], &search);
    // This end must be closed here, or the read below would never see end of file.
    close(out[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while (started && (n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    if (started) waitpid(search, nullptr, 0);
    // stoul stops at the first newline, so with several windows the first id listed is returned.
    return text.empty() ? 0 : std::stoul(text);
}

bool ClickAt(int x, int y) {
    return Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

bool PressAt(int x, int y) {
    return Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
}

bool ReleaseButton() { return Run({"xdotool", "mouseup", "1"}); }

bool TypeKey(const std::string& name) { return RunXdotool({"key", name}); }

void ExpectKeyboardBackIn(TOtherProgram& program) {
    EXPECT_TRUE(PumpUntil([&] { return vk::ui::InputFocusWindow() == program.Window(); }, std::chrono::seconds(5)))
        << "focus on X window " << vk::ui::InputFocusWindow();
    // A wait with no condition; the check after it shows that the keyboard stayed.
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(vk::ui::InputFocusWindow(), program.Window());
    EXPECT_TRUE(TypeKey("F2"));
    EXPECT_TRUE(program.Reports("key F2"));
}

bool RunXdotool(const std::vector<std::string>& args) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    return Run(command);
}

}  // namespace vktest
