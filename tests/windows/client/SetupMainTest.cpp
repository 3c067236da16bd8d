// The general settings dialog "Общие настройки" with the network client's main window,
// offscreen: the connection test against the private MariaDB, the database page's password
// and host rules, the shift start, the session file in a temporary home, the constants grid
// and its separator rule.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "GuiMain.h"
#include "foundation/Config.h"
#include "foundation/PasswordVault.h"
#include "foundation/Utils.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "support/Ports.h"
#include "support/GuiWait.h"
#include "support/SilentServer.h"
#include "support/TempDir.h"
#include "support/TestDb.h"
#include "support/Screenshot.h"
#include "windows/FormSetupMain.h"
#include "windows/SessionShell.h"
#include "windows/client/FormMain.h"

using namespace vk::client;
using namespace vk::windows;

namespace {

const char* const kConstError = "Одна или несколько констант указаны неверно.";

class SetupMain : public ::testing::Test {
protected:
    void SetUp() override {
        vk::SetProgramPathForTests(dir.file("Velskar"));
        vk::SetDecimalSeparator('.');
        oldHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        ::setenv("HOME", home.path().c_str(), 1);
        vk::TIniFile ini(dir.file("Velskar.INI"));
        ini.WriteString("MySQL", "Host", vktest::TestDbHostSetting());
        ini.WriteBool("MySQL", "Disabled", true);
        ini.WriteBool("System", "AutoStartControl", false);
        ini.WriteBool("System", "SaveLogFlag", false);
        vk::SetSystemClockForTests([](vk::TDateTime, std::string& error) {  // never the machine's
            error = "Operation not permitted";
            return false;
        });
        main = std::make_unique<TFormMain>(nullptr);
        dialog = new TFormSetupMain(main.get(), main->SettingsSource());
        ShiftStartHour = 7;
        ShiftDayOffset = 0;
    }
    void TearDown() override {
        main.reset();
        vk::SetSystemClockForTests(nullptr);
        ::setenv("HOME", oldHome_.c_str(), 1);
        vk::SetDecimalSeparator('.');
        ShiftStartHour = 7;
        ShiftDayOffset = 0;
        AppConfig.ReplaceShell = false;
        AppConfig.ShutdownOnExit = false;
        AppConfig.Password.clear();
        AppConfig.SavePassword = true;
        AppConfig.Host = "127.0.0.1";
        for (int r = 0; r < ConstRowCount; ++r) ConstField(AppConfig, r) = ConstDefault(r);
    }
    static double ConstDefault(int r) {
        static const double d[ConstRowCount] = {1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60,
                                                1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60, 300, 150,
                                                150,      1500,     150,      150,      40};
        return d[r];
    }
    // Runs `act` in the dialog once it is open (modal, as the action shows it), then closes it.
    void WithDialogOpen(const std::function<void()>& act) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            act();
            dialog->ButSetup->click();
        });
        FormSetupMain = dialog;
        main->ActionSetupMain->Execute();
        FormSetupMain = nullptr;
        ASSERT_TRUE(ran);
    }
    std::string SessionFile() const { return home.file(".xsession"); }

    vktest::TempDir dir, home;
    std::unique_ptr<TFormMain> main;
    TFormSetupMain* dialog = nullptr;
    BoxRecorder boxes;
    std::string oldHome_;
};

// --- database page ------------------------------------------------------------------------

TEST_F(SetupMain, ConnectionTestGivesItsTwoMessages) {
    ASSERT_TRUE(vktest::TestDbConfigured());
    struct Case {
        const char* name;
        std::string host, login, password;
        bool ok;
    } cases[] = {
        {"the database", vktest::TestDbHostSetting(), "fnvr_llxcqk", "", true},
        {"nobody listens", vktest::RefusingHost(), "fnvr_llxcqk", "", false},
        {"a wrong password", vktest::TestDbHostSetting(), "fnvr_llxcqk", "wrong", false},
        {"an unknown login", vktest::TestDbHostSetting(), "nobody_here", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        const std::string hostBefore = AppConfig.Host;
        WithDialogOpen([&] {
            dialog->EditMySQL_Host->SetText(c.host);
            dialog->EditMySQL_Login->SetText(c.login);
            dialog->EditMySQL_Password->SetText(c.password);
            dialog->ButMySQL_Test->click();
        });
        // The connect runs off the window thread; its answer comes back as a box.
        ASSERT_TRUE(vktest::PumpUntil([&] { return !dialog->TestRunning(); }));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        if (c.ok) {
            EXPECT_EQ(boxes.boxes[0].text, "Подключение к серверу успешно установлено.");
            EXPECT_EQ(boxes.boxes[0].caption, "Тест подключения");
            EXPECT_EQ(boxes.boxes[0].flags, vk::MB_OK | vk::MB_ICONINFORMATION);
        } else {
            EXPECT_EQ(boxes.boxes[0].text, "Не удалось подключиться к MySQL серверу.");
            EXPECT_EQ(boxes.boxes[0].caption, "Ошибка");
            EXPECT_EQ(boxes.boxes[0].flags, vk::MB_OK | vk::MB_ICONERROR);
        }
        // A connection of its own: the settings and the window's connection stay as they were.
        EXPECT_FALSE(dialog->SQLConnectionTest.Connected());
        EXPECT_FALSE(main->SQLConnection1.Connected());
        EXPECT_EQ(AppConfig.Host, hostBefore);
    }
}

// The connection test against a server that says nothing (a loopback peer in front of the test
// database holds every byte): the dialog's thread stays free, and the answer comes once the
// server speaks again.
TEST_F(SetupMain, ConnectionTestAgainstASilentServerLeavesTheWindowFree) {
    vktest::TSilentServer peer(vktest::TestDbPort(), true);
    WithDialogOpen([&] {
        dialog->EditMySQL_Host->SetText(peer.HostSetting());
        dialog->EditMySQL_Login->SetText("fnvr_llxcqk");
        dialog->EditMySQL_Password->SetText("");
        dialog->ButMySQL_Test->click();
    });
    EXPECT_TRUE(vktest::WindowThreadFreeWhile([&] { return dialog->TestRunning(); }));
    EXPECT_TRUE(boxes.boxes.empty());
    peer.SetSilent(false);
    ASSERT_TRUE(vktest::PumpUntil([&] { return !dialog->TestRunning(); }));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Подключение к серверу успешно установлено.");
}

TEST_F(SetupMain, PasswordRule) {
    struct Case {
        const char* name;
        std::function<void(TEdit*)> type;  // what the operator does in the password edit
        std::string inMemory;              // the password the program runs with afterwards
    } cases[] = {
        {"nothing typed", nullptr, "secret"},
        {"a new password", [](TEdit* e) { QTest::keyClicks(e, "n3w"); }, "n3w"},
        {"typed and cleared",
         [](TEdit* e) {
             QTest::keyClicks(e, "abc");
             for (int i = 0; i < 3; ++i) QTest::keyClick(e, Qt::Key_Backspace);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppConfig.Password = "secret";
        AppConfig.SavePassword = true;
        ASSERT_TRUE(AppConfig.SaveToIni(main->SettingsFile.get()));
        WithDialogOpen([&] {
            EXPECT_EQ(dialog->EditMySQL_Password->Text(), "");  // never shown
            if (c.type) c.type(dialog->EditMySQL_Password);
            dialog->ButApplyMySQLPage->click();
        });
        EXPECT_EQ(AppConfig.Password, c.inMemory);
        // The file: a typed password is stored, an empty one leaves the stored one there.
        vk::TIniFile ini(dir.file("Velskar.INI"));
        std::string stored;
        ASSERT_TRUE(RevealStoredPassword(ini.ReadString("MySQL", "Password", ""), stored));
        EXPECT_EQ(stored, c.inMemory.empty() ? "secret" : c.inMemory);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SetupMain, DatabasePageTakesItsFieldsAsTheyStand) {
    AppConfig.Host = "db1";
    AppConfig.Login = "fnvr_llxcqk";
    AppConfig.LanServer = true;
    AppConfig.SavePassword = true;
    // Any address text is taken; one the connection cannot use fails when it connects.
    for (const std::string host : {"db2:3307", "db3", "db4:abc", "", "db5:70000"}) {
        SCOPED_TRACE(host);
        boxes.boxes.clear();
        WithDialogOpen([&] {
            dialog->EditMySQL_Host->SetText(host);
            dialog->EditMySQL_Login->SetText("op_" + host);
            dialog->CheckBoxLanServer->SetChecked(!AppConfig.LanServer);
            dialog->ButApplyMySQLPage->click();
        });
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(AppConfig.Host, host);
        EXPECT_EQ(AppConfig.Login, "op_" + host);
        EXPECT_EQ(AppConfig.LanServer, dialog->CheckBoxLanServer->Checked());
        EXPECT_EQ(vk::TIniFile(dir.file("Velskar.INI")).ReadString("MySQL", "Host", "?"), host);
    }
    // The client only stores LanServer.
    EXPECT_EQ(vk::TIniFile(dir.file("Velskar.INI")).ReadBool("System", "LanServer", true), AppConfig.LanServer);
}

// --- system page ----------------------------------------------------------------------------

TEST_F(SetupMain, ShiftHourAndDayWrap) {
    struct Case {
        const char* name;
        int startHour, startDay;
        std::vector<TButton* TFormSetupMain::*> clicks;
        std::string hourShown, dayShown;
    } cases[] = {
        {"23 up to 0", 23, 0, {&TFormSetupMain::ButIncHout}, "0:00", "0"},
        {"0 down to 23", 0, 0, {&TFormSetupMain::ButDecHour}, "23:00", "0"},
        {"7 up twice", 7, 0, {&TFormSetupMain::ButIncHout, &TFormSetupMain::ButIncHout}, "9:00", "0"},
        {"day stops at 3", 0, 2,
         {&TFormSetupMain::ButIncDay, &TFormSetupMain::ButIncDay, &TFormSetupMain::ButIncDay}, "0:00", "3"},
        {"day stops at 0", 0, 1, {&TFormSetupMain::ButDecDay, &TFormSetupMain::ButDecDay}, "0:00", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShiftStartHour = static_cast<uint16_t>(c.startHour);
        ShiftDayOffset = c.startDay;
        WithDialogOpen([&] {
            for (auto b : c.clicks) (dialog->*b)->click();
            EXPECT_EQ(dialog->StartChangeLabel->Caption(), c.hourShown);
            EXPECT_EQ(dialog->StartChangeDayLabel->Caption(), c.dayShown);
            // Nothing is taken before the page is applied.
            EXPECT_EQ(ShiftStartHour, c.startHour);
            dialog->ButApplySystemPage->click();
        });
        EXPECT_EQ(std::to_string(ShiftStartHour) + ":00", c.hourShown);
        EXPECT_EQ(std::to_string(ShiftDayOffset), c.dayShown);
    }
    // After "Дни:" 1 the shift of a date begins at 07:00 of the next day.
    ShiftStartHour = 7;
    ShiftDayOffset = 0;
    WithDialogOpen([&] {
        dialog->ButIncDay->click();
        dialog->ButApplySystemPage->click();
    });
    vk::TDateTime start = 0, end = 0;
    ShiftInterval(vk::EncodeDate(2008, 3, 15), 1, start, end);
    EXPECT_EQ(vk::FormatDateTime("dd.mm.yyyy hh:nn:ss", start), "16.03.2008 07:00:00");
}

TEST_F(SetupMain, SessionFileWrittenAndRestored) {
    const std::string program = vk::ProgramPath();
    const std::string ours = "exec '" + program + "' " + SessionShellMarker(program);
    struct Case {
        const char* name;
        std::optional<std::string> before;  // nullopt: no session file
        std::string checked;                // the file with the box checked
    } cases[] = {
        {"no file", std::nullopt, "#!/bin/sh\n" + SessionFileMarker(program) + "\n" + ours + "\n"},
        {"a desktop started by exec", std::string("#!/bin/sh\nxrdb -merge ~/.Xresources\nexec startxfce4\n"),
         "#!/bin/sh\nxrdb -merge ~/.Xresources\n" + ours + "\nexec startxfce4\n"},
        {"only a shebang", std::string("#!/bin/sh\n"), "#!/bin/sh\n" + ours + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(SessionFile());
        if (c.before) {
            vktest::WriteFileBytes(SessionFile(), *c.before);
            ::chmod(SessionFile().c_str(), 0700);
        }
        WithDialogOpen([&] {
            dialog->CheckBoxReplaceShell->SetChecked(true);
            dialog->ButApplySystemPage->click();
            dialog->ButApplySystemPage->click();  // applied twice: still one line of ours
        });
        EXPECT_TRUE(AppConfig.ReplaceShell);
        EXPECT_EQ(vktest::ReadFileBytes(SessionFile()), c.checked);
        struct stat st {};
        ASSERT_EQ(::stat(SessionFile().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.before ? 0700u : 0755u);  // the file's own mode is kept

        WithDialogOpen([&] {
            EXPECT_TRUE(dialog->CheckBoxReplaceShell->Checked());
            dialog->CheckBoxReplaceShell->SetChecked(false);
            dialog->ButApplySystemPage->click();
        });
        EXPECT_FALSE(AppConfig.ReplaceShell);
        if (c.before)
            EXPECT_EQ(vktest::ReadFileBytes(SessionFile()), *c.before);
        else
            EXPECT_FALSE(std::filesystem::exists(SessionFile()));  // no empty session is left behind
    }
    // Unchecked on every apply: a line of ours left from an older place of the program goes too,
    // and the other program's line stays.
    const std::string other = "exec '/opt/x/Velskar_Local' # velskar session: Velskar_Local\n";
    vktest::WriteFileBytes(SessionFile(),
                           "xset s off\nexec '/old/place/Velskar' " + SessionShellMarker(program) + "\n" + other);
    WithDialogOpen([&] { dialog->ButApplySystemPage->click(); });
    EXPECT_EQ(vktest::ReadFileBytes(SessionFile()), "xset s off\n" + other);
    EXPECT_TRUE(boxes.boxes.empty());
    // Where the desktop's start cannot be told, the line goes last and the operator is told.
    vktest::WriteFileBytes(SessionFile(), "setxkbmap us,ru\nxfce4-session\n");
    WithDialogOpen([&] {
        dialog->CheckBoxReplaceShell->SetChecked(true);
        dialog->ButApplySystemPage->click();
    });
    EXPECT_EQ(vktest::ReadFileBytes(SessionFile()), "setxkbmap us,ru\nxfce4-session\n" + ours + "\n");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Внимание");
    EXPECT_NE(boxes.boxes[0].text.find(SessionFile()), std::string::npos) << boxes.boxes[0].text;
}

TEST_F(SetupMain, SessionFileFailureIsAClearMessage) {
    ::setenv("HOME", (home.path() / "missing" / "folder").c_str(), 1);
    WithDialogOpen([&] {
        dialog->CheckBoxReplaceShell->SetChecked(true);
        dialog->ButApplySystemPage->click();
    });
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Ошибка");
    EXPECT_EQ(boxes.boxes[0].text.rfind("Не удалось изменить файл сеанса " + (home.path() / "missing" / "folder").string() +
                                            "/.xsession: ",
                                        0),
              0u)
        << boxes.boxes[0].text;
}

TEST(SessionShellText, PathsAShellLineCannotHold) {
    std::optional<std::string> out;
    std::string error;
    std::string notice;
    EXPECT_FALSE(SessionShellText("", false, true, "/opt/a\nrm -rf ~", out, error, notice));
    EXPECT_FALSE(error.empty());
    // Quotes in a path stay inside the quoted word.
    ASSERT_TRUE(SessionShellText("", false, true, "/opt/it's/Velskar", out, error, notice));
    EXPECT_EQ(*out,
              "#!/bin/sh\n# velskar session file: Velskar\nexec '/opt/it'\\''s/Velskar' # velskar session: Velskar\n");
}

// --- constants page -------------------------------------------------------------------------

TEST_F(SetupMain, ConstantsKeepTheirFullValueUnlessEdited) {
    WithDialogOpen([&] {
        EXPECT_EQ(dialog->StringGridConst->Cells(0, 0), "Константа");
        EXPECT_EQ(dialog->StringGridConst->Cells(1, 0), "Значение");
        for (int r = 0; r < ConstRowCount; ++r) EXPECT_EQ(dialog->StringGridConst->Cells(0, r + 1), ConstKeyName(r));
        EXPECT_EQ(dialog->StringGridConst->Cells(1, 1), "0.0167");
        EXPECT_EQ(dialog->StringGridConst->Cells(1, 17), "40");
        dialog->ButApplyConstPage->click();  // untouched
    });
    for (int r = 0; r < ConstRowCount; ++r) EXPECT_EQ(ConstField(AppConfig, r), ConstDefault(r)) << ConstKeyName(r);

    WithDialogOpen([&] {
        dialog->StringGridConst->SetCells(1, 3, "0.02");   // KGF_1
        dialog->StringGridConst->SetCells(1, 17, "45.5");  // MIN_RVF
        dialog->ButApplyConstPage->click();
        dialog->ButApplyConstPage->click();  // again: what it shows now is what it holds
    });
    EXPECT_EQ(AppConfig.KGF[0], 0.02);
    EXPECT_EQ(AppConfig.MIN_RVF, 45.5);
    EXPECT_EQ(AppConfig.KGF[1], 1.0 / 60);
    EXPECT_EQ(AppConfig.KVF[0], 1.0 / 60);
    EXPECT_TRUE(boxes.boxes.empty());
}

// Row by row in table order: the rows before a bad one keep their new values, the bad one and
// those after it keep the old ones.
TEST_F(SetupMain, ConstantsFollowTheLocaleSeparatorAndStopAtABadOne) {
    vk::SetDecimalSeparator(',');
    struct Case {
        std::string kvf2, kgf1, minRvf;  // rows 2, 3 and 17
        int taken;                       // of those three, how many before the bad one
    } cases[] = {
        {"1,5", "0,5", "41", 3},
        {"2,5", "0,25", "41.5", 2},  // the other separator
        {"3,5", "abc", "42", 1},
        {"4.5", "0,75", "43", 0},
        {"5,5", "0,3", "", 2},
        {"6,5", "0,3", "1e400", 2},
        {"7,5", "0,3", "nan", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kvf2 + " / " + c.kgf1 + " / " + c.minRvf);
        boxes.boxes.clear();
        const double before[3] = {AppConfig.KVF[1], AppConfig.KGF[0], AppConfig.MIN_RVF};
        WithDialogOpen([&] {
            dialog->StringGridConst->SetCells(1, 2, c.kvf2);
            dialog->StringGridConst->SetCells(1, 3, c.kgf1);
            dialog->StringGridConst->SetCells(1, 17, c.minRvf);
            dialog->ButApplyConstPage->click();
        });
        if (c.taken == 3) {
            EXPECT_TRUE(boxes.boxes.empty());
        } else {
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].text, kConstError);
            EXPECT_EQ(boxes.boxes[0].caption, "Ошибка");
        }
        const std::string texts[3] = {c.kvf2, c.kgf1, c.minRvf};
        const double after[3] = {AppConfig.KVF[1], AppConfig.KGF[0], AppConfig.MIN_RVF};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(after[i], i < c.taken ? vk::StrToFloatDef(texts[i], -1) : before[i]);
        }
    }
}

// --- the window -------------------------------------------------------------------------------

TEST_F(SetupMain, EnterAndEscapeClose) {
    // "Закрыть" is the default and the cancel button: both keys close with OK, from an edit and
    // from a check box alike; nothing of a page is taken by them.
    struct Case {
        const char* name;
        Qt::Key key;
        bool inCheckBox;
    } cases[] = {{"Enter in the host edit", Qt::Key_Return, false},
                 {"Escape in the host edit", Qt::Key_Escape, false},
                 {"Enter on a check box", Qt::Key_Return, true},
                 {"Escape on a check box", Qt::Key_Escape, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppConfig.Host = "db1";
        QTimer::singleShot(0, [&] {
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            QWidget* w = c.inCheckBox ? static_cast<QWidget*>(dialog->CheckBoxLanServer)
                                      : static_cast<QWidget*>(dialog->EditMySQL_Host);
            w->setFocus();
            dialog->EditMySQL_Host->SetText("db2");
            QTest::keyClick(w, c.key);
            // A key that did not close it fails the test instead of hanging it.
            if (dialog->isVisible()) dialog->SetModalResult(mrAbort);
        });
        FormSetupMain = dialog;
        const int result = dialog->ShowModal();
        FormSetupMain = nullptr;
        EXPECT_EQ(result, mrOk);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(AppConfig.Host, "db1");
    }
}

TEST_F(SetupMain, RenderedPagesAndTab) {
    AppConfig.Host = "192.168.0.10";
    QImage pages[3];
    WithDialogOpen([&] {
        for (int i = 0; i < 3; ++i) {
            dialog->PageControl1->SetActivePageIndex(i);
            vk::ui::ProcessMessages();
            pages[i] = dialog->grab().toImage();
        }
        dialog->PageControl1->SetActivePageIndex(0);
        dialog->EditMySQL_Host->setFocus();
        QTest::keyClick(dialog->EditMySQL_Host, Qt::Key_Tab);
        EXPECT_TRUE(dialog->EditMySQL_Login->hasFocus());
    });
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(pages[i].isNull());
        vktest::SaveShot(pages[i], ("setup_main_page" + std::to_string(i + 1) + ".png").c_str());
    }
    EXPECT_EQ(dialog->Caption(), "Общие настройки");
    EXPECT_EQ(dialog->EditMySQL_Host->Text(), "192.168.0.10");
    EXPECT_TRUE(dialog->ButSetup->Default());
    EXPECT_TRUE(dialog->ButSetup->Cancel());
}

}  // namespace
