// The window layer under a window manager (openbox on a private X server): the window manager
// moves the keyboard between programs itself, and the programs must leave that to it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <signal.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "OtherProgram.h"
#include "foundation/ui/ShowErr.h"
#include "platform/core/DateTime.h"
#include "platform/ui/Form.h"
#include "platform/ui/XDisplay.h"
#include "support/GuiEnvironment.h"
#include "support/GuiWait.h"
#include "support/Screenshot.h"

using namespace std::chrono_literals;

namespace {

class UnderAWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vk::ui::OnXDisplay()) << "not on an X server";
        ASSERT_TRUE(vktest::PumpUntil([] { return vk::ui::WindowManagerRuns(); }, 10s)) << "no window manager";
    }
    // Waits until `other`'s window has the keyboard and no window of ours has it.
    static bool KeyboardIn(const vktest::TOtherProgram& other) {
        return vktest::PumpUntil(
            [&] { return vk::ui::InputFocusWindow() == other.Window() && QApplication::activeWindow() == nullptr; },
            5s);
    }
    // Shows `window` ("Служба") and waits until the window manager has given it the keyboard.
    static bool ComesUpWithTheKeyboard(TForm& window) {
        window.SetCaption("Служба");
        window.SetBounds(100, 100, 400, 300);
        window.Show();
        return vktest::PumpUntil([&] { return QApplication::activeWindow() == &window; }, 5s);
    }
};

// The service's alarm over the client the operator types in, put away with the mouse (slowly,
// or quickly): the keyboard goes back to the client, and the service's main window, which had
// the keyboard once, stays under the client.
TEST_F(UnderAWindowManager, AnAlarmClosedWithTheMouseLeavesTheKeyboardToTheOtherProgram) {
    TForm main;
    main.SetCaption("Служба");
    main.SetBounds(100, 100, 400, 300);
    main.Show();
    // The operator works in it for a while (a click there gives it the keyboard, whatever the
    // window manager made of a window that came up by itself).
    ASSERT_TRUE(vktest::PumpUntil([&] { return vk::ui::WindowViewable(main.winId()); }, 5s));
    vktest::PumpUntil([] { return false; }, 300ms);
    const QPoint inside = main.mapToGlobal(main.rect().center());
    ASSERT_TRUE(vktest::ClickAt(inside.x(), inside.y()));
    ASSERT_TRUE(vktest::PumpUntil([&] { return QApplication::activeWindow() == &main; }, 5s));
    for (const bool slowClick : {true, false}) {
        SCOPED_TRACE(slowClick ? "slow click" : "quick click");
        vktest::TOtherProgram other;
        ASSERT_NE(other.Window(), 0u);
        ASSERT_TRUE(vktest::PumpUntil(
            [&] { return vk::ui::InputFocusWindow() == other.Window() && QApplication::activeWindow() == nullptr; },
            5s));
        ASSERT_TRUE(vk::ui::StackedAbove(other.Window(), main.winId()));
        ShowEvent(CreateShowErrorForm(nullptr), "Нет связи с сервером базы данных", vk::Now(), 1);
        const unsigned long alarm = ShowErrorForm->winId();
        ASSERT_TRUE(vktest::PumpUntil([&] { return vk::ui::StackedAbove(alarm, other.Window()); }, 5s));
        vktest::PumpUntil([] { return false; }, 300ms);  // painted, for the picture
        ASSERT_EQ(vk::ui::InputFocusWindow(), other.Window());
        vktest::SaveShot(main.screen()->grabWindow(0), "x11wm_alarm_over_client.png");
        TBitBtn* button = ShowErrorForm->ButHide;
        const QPoint at = button->mapToGlobal(button->rect().center());
        if (slowClick) {
            ASSERT_TRUE(vktest::PressAt(at.x(), at.y()));
            EXPECT_TRUE(vktest::PumpUntil([&] { return vk::ui::InputFocusWindow() == alarm; }, 5s));
            ASSERT_TRUE(vktest::ReleaseButton());
        } else {
            ASSERT_TRUE(vktest::ClickAt(at.x(), at.y()));
        }
        ASSERT_TRUE(vktest::PumpUntil([] { return !ShowErrorForm->Visible(); }, 5s));
        EXPECT_TRUE(vktest::PumpUntil([&] { return vk::ui::InputFocusWindow() == other.Window(); }, 5s))
            << "focus on X window " << vk::ui::InputFocusWindow();
        vktest::PumpUntil([] { return false; }, 500ms);  // nothing of ours takes it afterwards
        EXPECT_EQ(vk::ui::InputFocusWindow(), other.Window());
        EXPECT_TRUE(vk::ui::StackedAbove(other.Window(), main.winId()));
        EXPECT_TRUE(vktest::TypeKey("F2"));
        EXPECT_TRUE(other.Reports("key F2"));
        vktest::SaveShot(main.screen()->grabWindow(0), "x11wm_alarm_closed.png");
        delete ShowErrorForm;
    }
}

// The window manager, stopped as a busy one lags, until it is let go: what it is asked meanwhile
// waits, and it acts on it in turn when it goes on.
class THeldWindowManager {
public:
    THeldWindowManager() {
        std::ifstream file(VK_TEST_XWM_DIR "/wm.pid");
        if (file >> pid_ && pid_ > 0 && kill(pid_, SIGSTOP) != 0) pid_ = 0;
    }
    ~THeldWindowManager() {
        if (pid_ > 0) kill(pid_, SIGCONT);
    }
    THeldWindowManager(const THeldWindowManager&) = delete;
    THeldWindowManager& operator=(const THeldWindowManager&) = delete;
    bool Held() const { return pid_ > 0; }

private:
    pid_t pid_ = 0;
};

// A window of ours that came up over the client and took the keyboard ("Служба" restarted by
// hand): sent behind the others ("Скрыть" without a notification area) or hidden, it leaves the
// keyboard to the client, whose next F-key lands there. So also when it is put away before the
// window manager has acted on the window's own request for the keyboard as it came up (the
// window manager lags behind under load): the window manager gives the window the keyboard
// first, and the client gets it after.
TEST_F(UnderAWindowManager, AWindowThatCameUpWithTheKeyboardLeavesItToTheOtherProgram) {
    struct Case {
        const char* name;
        bool hide;
        bool lagging;  // the window manager acts only after the window is put away
    };
    const Case cases[] = {
        {"sent behind", false, false},
        {"hidden", true, false},
        {"sent behind, the window manager lagging", false, true},
        {"hidden, the window manager lagging", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vktest::TOtherProgram other;
        ASSERT_NE(other.Window(), 0u);
        ASSERT_TRUE(KeyboardIn(other));
        TForm window;
        ASSERT_TRUE(ComesUpWithTheKeyboard(window)) << "the window manager gave the new window no keyboard";
        std::optional<THeldWindowManager> lagging;
        if (c.lagging) {
            lagging.emplace();
            ASSERT_TRUE(lagging->Held()) << "no window manager process in " VK_TEST_XWM_DIR;
            window.activateWindow();  // its request as it came up, not yet acted on
        }
        if (c.hide)
            window.Hide();
        else
            window.SendToBack();
        if (lagging) {
            // The program hands the keyboard on once its messages run: a zero timer posted after
            // the put-away fires after that.
            bool handedOn = false;
            QTimer::singleShot(0, [&] { handedOn = true; });
            ASSERT_TRUE(vktest::PumpUntil([&] { return handedOn; }, 5s));
            lagging.reset();
        }
        vktest::ExpectKeyboardBackIn(other);
    }
}

// A window of ours the window manager gave the keyboard (the operator came back to "Служба" by
// Alt+Tab, or a task bar activated it, after its "Скрыть" had once sent it behind the client):
// sent behind again, it leaves the keyboard to the window now on top, whose next F-key lands
// there; hidden, the window manager gives the keyboard there itself.
TEST_F(UnderAWindowManager, AWindowTheWindowManagerActivatedLeavesTheKeyboardToTheWindowOnTop) {
    struct Case {
        const char* name;
        std::vector<std::string> activate;  // the xdotool command that brings it back
        bool hide;
    };
    const Case cases[] = {
        {"Alt+Tab, sent behind", {"key", "alt+Tab"}, false},
        {"task bar, sent behind", {"windowactivate"}, false},
        {"Alt+Tab, hidden", {"key", "alt+Tab"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vktest::TOtherProgram other;
        ASSERT_NE(other.Window(), 0u);
        ASSERT_TRUE(KeyboardIn(other));
        TForm window;
        ASSERT_TRUE(ComesUpWithTheKeyboard(window));
        window.SendToBack();
        ASSERT_TRUE(KeyboardIn(other)) << "focus on X window " << vk::ui::InputFocusWindow();
        std::vector<std::string> activate = c.activate;
        if (activate.front() == "windowactivate") activate.push_back(std::to_string(window.winId()));
        ASSERT_TRUE(vktest::RunXdotool(activate));
        ASSERT_TRUE(vktest::PumpUntil([&] { return QApplication::activeWindow() == &window; }, 5s))
            << "the window manager did not bring it back";
        ASSERT_TRUE(vktest::PumpUntil([&] { return vk::ui::StackedAbove(window.winId(), other.Window()); }, 5s));
        if (c.hide)
            window.Hide();
        else
            window.SendToBack();
        vktest::ExpectKeyboardBackIn(other);
    }
}

}  // namespace
