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

}  // namespace
