// The programs' main windows on a real X server without a window manager (their own X session):
// the client's maximised frame and the service's window hidden at start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>

#include <string>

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
// the screen: a minimised window without a window manager could never be restored.
TEST_F(ProgramsWithoutWindowManager, ServiceWindowHiddenAtStartStaysOnScreenWithoutATray) {
    using namespace vk::service;
    vk::SetProgramPathForTests(dir.file("Velskar_service"));
    vk::TIniFile(dir.file("Velskar_service.INI")).WriteBool("main", "AutoHide", true);
    TFormMain form(nullptr, dir.file("Velskar_service.INI"));
    form.TimerGetLog->SetEnabled(false);
    form.TimerUpdate->SetEnabled(false);
    form.TimerCheckNewSet->SetEnabled(false);
    form.Show();
    ASSERT_TRUE(vktest::PumpUntil([&] { return vk::ui::WindowViewable(form.winId()); }, 5s));
    FormsReady = true;
    form.TimerUpdateTimer();
    vktest::PumpUntil([] { return false; }, 300ms);  // what the X server makes of it
    FormsReady = false;
    EXPECT_TRUE(vk::ui::WindowViewable(form.winId()));
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(form.WindowState(), wsNormal);
    vktest::SaveShot(form.screen()->grabWindow(0), "x11_service_window.png");
    // The hide button does the same.
    form.ButHide->Click();
    vktest::PumpUntil([] { return false; }, 300ms);
    EXPECT_TRUE(vk::ui::WindowViewable(form.winId()));
    EXPECT_EQ(form.WindowState(), wsNormal);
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
