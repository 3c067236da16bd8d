// The programs' main windows on a real X server without a window manager (their own X session):
// the client's maximised frame and the service's window hidden at start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "OtherProgram.h"
#include "support/GuiEnvironment.h"
#include "support/GuiWait.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/XDisplay.h"
#include "service/ui/FormMain.h"
#include "windows/client/FormMain.h"

extern char** environ;

using namespace std::chrono_literals;

namespace {

class ProgramsWithoutWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vk::ui::OnXDisplay()) << "not on an X server";
        ASSERT_FALSE(TTrayIcon::Available()) << "the bare X server has no notification area";
    }
    vktest::TempDir dir;
};

// With AutoHide and no notification area to bring it back from, the service's window stays on
// the screen (a minimised window without a window manager could never be restored), but out of
// the way: started while the client is on screen, it opens below the client without taking the
// keyboard, and "Скрыть" puts it back there once an engineer has brought it up and clicked in it.
// Without AutoHide it opens over the client with the keyboard, and "Скрыть" puts it below the
// client and gives the client the keyboard back.
TEST_F(ProgramsWithoutWindowManager, ServiceWindowHiddenStaysBehindTheClientWithoutATray) {
    using namespace vk::service;
    vk::SetProgramPathForTests(dir.file("Velskar_service"));
    for (const bool autoHide : {true, false}) {
        SCOPED_TRACE(autoHide ? "AutoHide" : "no AutoHide");
        vk::TIniFile(dir.file("Velskar_service.INI")).WriteBool("main", "AutoHide", autoHide);
        vktest::TOtherProgram client;
        ASSERT_NE(client.Window(), 0u);
        TFormMain form(nullptr, dir.file("Velskar_service.INI"));
        form.TimerGetLog->SetEnabled(false);
        form.TimerUpdate->SetEnabled(false);
        form.TimerCheckNewSet->SetEnabled(false);
        form.ShowAtStart();
        ASSERT_TRUE(vktest::PumpUntil([&] { return vk::ui::WindowViewable(form.winId()); }, 5s));
        FormsReady = true;
        form.TimerUpdateTimer();
        vktest::PumpUntil([] { return false; }, 300ms);  // what the X server makes of it
        FormsReady = false;
        EXPECT_TRUE(vk::ui::WindowViewable(form.winId()));
        EXPECT_TRUE(form.Visible());
        EXPECT_EQ(form.WindowState(), wsNormal);
        if (autoHide) {
            EXPECT_TRUE(vk::ui::StackedAbove(client.Window(), form.winId()));
            EXPECT_EQ(vk::ui::InputFocusWindow(), client.Window());
            // An engineer brings it up; the click on "Скрыть" gives it the keyboard.
            form.raise();
        } else {
            EXPECT_EQ(vk::ui::InputFocusWindow(), form.winId());
        }
        ASSERT_TRUE(vktest::PumpUntil([&] { return vk::ui::StackedAbove(form.winId(), client.Window()); }, 5s));
        vktest::PumpUntil([] { return false; }, 300ms);  // painted, for the picture
        vktest::SaveShot(form.screen()->grabWindow(0),
                         autoHide ? "x11_service_window.png" : "x11_service_window_over_client.png");
        // "Скрыть" sends it back below the client with the keyboard, where the next key lands.
        const QPoint at = form.ButHide->mapToGlobal(form.ButHide->rect().center());
        ASSERT_TRUE(vktest::ClickAt(at.x(), at.y()));
        EXPECT_TRUE(vktest::PumpUntil([&] { return vk::ui::StackedAbove(client.Window(), form.winId()); }, 5s));
        EXPECT_TRUE(vktest::PumpUntil([&] { return vk::ui::InputFocusWindow() == client.Window(); }, 5s))
            << "focus on X window " << vk::ui::InputFocusWindow();
        vktest::PumpUntil([] { return false; }, 300ms);
        EXPECT_TRUE(vk::ui::WindowViewable(form.winId()));
        EXPECT_EQ(form.WindowState(), wsNormal);
        EXPECT_EQ(vk::ui::InputFocusWindow(), client.Window());
        EXPECT_TRUE(vktest::TypeKey("F3"));
        EXPECT_TRUE(client.Reports("key F3"));
    }
}

// The service as a program of its own: a copy in a folder of its own, under a name of its own (a
// service running on the machine does not make it refuse to start as a second copy), that
// reaches no database (the connection is refused at once).
class TServiceProgram {
public:
    TServiceProgram(const vktest::TempDir& dir, bool autoHide) {
        const std::string exe = dir.file("Velskar_service_x11_" + std::to_string(getpid()));
        std::filesystem::copy_file(VK_SERVICE_PATH, exe, std::filesystem::copy_options::overwrite_existing);
        vk::TIniFile seed(exe + ".INI");
        seed.WriteBool("main", "AutoHide", autoHide);
        seed.WriteBool("main", "SaveLogFlag", false);
        seed.WriteString("MySQL", "HostName", "127.0.0.1:1");
        char arg0[] = "Velskar_service";
        char* argv[] = {arg0, nullptr};
        if (posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    }
    ~TServiceProgram() {
        if (pid_ > 0 && !Ends(SIGTERM)) ADD_FAILURE() << "still running 10 s after SIGTERM";
    }
    TServiceProgram(const TServiceProgram&) = delete;
    TServiceProgram& operator=(const TServiceProgram&) = delete;

    // Its main window once the X server shows it; 0 when it does not within the limit.
    unsigned long Window() {
        unsigned long w = 0;
        if (pid_ > 0)
            vktest::PumpUntil([&] { return (w = vktest::ShownWindowOf(pid_, "Служба приема Velskar")) != 0; }, 30s);
        return w;
    }
    // Sends it `signal` (0: none) and waits for its end, the window thread's messages running;
    // false when it still ran 10 s later (it is then killed).
    bool Ends(int signal) {
        if (pid_ <= 0) return true;
        if (signal != 0) kill(pid_, signal);
        int status = 0;
        const bool ended = vktest::PumpUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 10s);
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = 0;
        return ended;
    }

private:
    pid_t pid_ = 0;
};

// The service started (or started again after a fault) while the client is on screen, in the
// programs' own X session: with AutoHide its window opens below the client, and the operator's
// keys keep reaching the client.
TEST_F(ProgramsWithoutWindowManager, AServiceStartedOverTheClientOpensBelowItWithoutTheKeyboard) {
    vktest::TOtherProgram client;
    ASSERT_NE(client.Window(), 0u);
    TServiceProgram service(dir, true);
    const unsigned long window = service.Window();
    EXPECT_NE(window, 0u);
    vktest::PumpUntil([] { return false; }, 1500ms);  // its first ticks
    if (window != 0) {
        EXPECT_TRUE(vk::ui::WindowViewable(window));
        EXPECT_TRUE(vk::ui::StackedAbove(client.Window(), window));
    }
    EXPECT_EQ(vk::ui::InputFocusWindow(), client.Window());
    EXPECT_TRUE(vktest::TypeKey("F2"));
    EXPECT_TRUE(client.Reports("key F2"));
    vktest::SaveShot(QGuiApplication::primaryScreen()->grabWindow(0), "x11_service_started_over_client.png");
}

// Without AutoHide the service started again over the client takes the keyboard. When the
// program ends, by "Закрыть" (Escape presses it) or at a session end, the keyboard goes back to
// the client and the operator's next key lands there, not on the root window.
TEST_F(ProgramsWithoutWindowManager, AServiceThatTookTheKeyboardGivesItBackToTheClientWhenItEnds) {
    struct Case {
        const char* name;
        const char* key;  // pressed in the service, or
        int signal;       // sent to it
    };
    const Case cases[] = {
        {"Закрыть", "Escape", 0},
        {"session end, SIGTERM", nullptr, SIGTERM},
        {"session end, SIGINT", nullptr, SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vktest::TOtherProgram client;
        ASSERT_NE(client.Window(), 0u);
        TServiceProgram service(dir, false);
        const unsigned long window = service.Window();
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(vktest::PumpUntil([&] { return vk::ui::InputFocusWindow() == window; }, 5s));
        vktest::PumpUntil([] { return false; }, 500ms);  // its first ticks
        if (c.key != nullptr) {
            EXPECT_TRUE(vktest::TypeKey(c.key));
        }
        EXPECT_TRUE(service.Ends(c.signal));
        EXPECT_EQ(vk::ui::InputFocusWindow(), client.Window()) << "focus on X window " << vk::ui::InputFocusWindow();
        EXPECT_TRUE(vktest::TypeKey("F2"));
        EXPECT_TRUE(client.Reports("key F2"));
    }
}

std::string Text(const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
}

// The client's main window is maximised: with no window manager it takes the screen's
// available area itself, whether it is maximised before it is shown (the start) or after.
TEST_F(ProgramsWithoutWindowManager, MaximisedClientMainWindowFillsTheScreen) {
    vk::SetProgramPathForTests(dir.file("Velskar"));
    vk::TIniFile ini(dir.file("Velskar.INI"));
    ini.WriteBool("MySQL", "Disabled", true);
    ini.WriteBool("System", "SaveLogFlag", false);
    ini.WriteBool("System", "ShutdownOnExit", false);
    struct Case {
        const char* name;
        bool maximiseWhenShown;
    };
    for (const Case c : {Case{"the start", false}, Case{"maximised when shown", true}}) {
        SCOPED_TRACE(c.name);
        vk::client::TFormMain form(nullptr);
        if (c.maximiseWhenShown) {
            form.SetBounds(10, 10, 500, 400);
            form.Show();
            ASSERT_TRUE(vktest::PumpUntil([&] { return vk::ui::WindowViewable(form.winId()); }, 5s));
            form.SetWindowState(wsMaximized);
        } else {
            form.ShowWithChildren({});
        }
        const QRect avail = form.screen()->availableGeometry();
        // The X server's answer arrives as a configure event.
        vktest::PumpUntil([&] { return form.frameGeometry() == avail; }, 5s);
        EXPECT_EQ(Text(form.frameGeometry()), Text(avail));
        vktest::PumpUntil([] { return false; }, 300ms);  // painted, for the picture
        vktest::SaveShot(form.screen()->grabWindow(0), "x11_client_main.png");
    }
}

}  // namespace
