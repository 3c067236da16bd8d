#include "platform/ui/Program.h"

#include <QApplication>
#include <QIcon>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <unistd.h>

#include "platform/core/Hooks.h"
#include "platform/core/Process.h"
#include "platform/ui/Application.h"

namespace vk::ui {
namespace {

// How long the windows' destroy handlers may take at the end. They stop the workers with
// bounded waits and save the settings within a few seconds; what may come after that is a worker
// still inside a database or network call, which waits out that call's time-outs (half a minute
// and more on a server that fell silent). A session end gives no such time (the session kills
// the program 10 s after SIGTERM), so past the grace the process ends at once, with its code, as
// the service's close button ends it when closing fails.
constexpr auto kEndGrace = std::chrono::seconds(5);

class TEndWatch {
public:
    explicit TEndWatch(int code)
        : thread_([this, code] {
              std::unique_lock<std::mutex> lock(mu_);
              if (cv_.wait_for(lock, kEndGrace, [this] { return done_; })) return;
              static const char kNote[] = "The windows did not finish within 5 s: the program ends now.\n";
              (void)!::write(2, kNote, sizeof kNote - 1);
              std::_Exit(code);
          }) {}
    ~TEndWatch() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    TEndWatch(const TEndWatch&) = delete;
    TEndWatch& operator=(const TEndWatch&) = delete;

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;  // last: it starts once the rest exists
};

std::function<QIcon()> g_drawProgramIcon;

void ApplyProgramIcon() {
    if (g_drawProgramIcon && qApp != nullptr) QApplication::setWindowIcon(g_drawProgramIcon());
}

}  // namespace

void SetProgramIcon(std::function<QIcon()> draw) {
    g_drawProgramIcon = std::move(draw);
    ApplyProgramIcon();
}

int RunProgram(int& argc, char** argv, const TProgramStart& start) {
    InitApplication(argc, argv);
    ApplyProgramIcon();
    vk::SetCurrentDirToProgramDir();
    if (start.AnotherCopyRuns && start.AnotherCopyRuns()) {
        ShowMessageBox(start.AlreadyRunningText, "Внимание", vk::MB_OK | vk::MB_ICONWARNING);
        ReturnKeyboardAtEnd();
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
    ReturnKeyboardAtEnd();
    // Session end and the main window's close both come here.
    TEndWatch watch(code);
    if (start.DestroyWindows) SafeCall(start.DestroyWindows);
    return code;
}

}  // namespace vk::ui
