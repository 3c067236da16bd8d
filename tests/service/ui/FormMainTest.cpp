// The reception service's window driven offscreen, against the private MariaDB instance:
// settings, the settings page, the first tick, the state grid, the manual command, the
// set-point timer, the single-instance test and closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <map>
#include <set>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <thread>
#include <sys/wait.h>

#include "foundation/Utils.h"
#include "platform/core/Cp1251.h"
#include "support/ConsolePeer.h"
#include "support/Ports.h"
#include "support/Pty.h"
#include "support/Events.h"
#include "support/LoopbackPeer.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "support/TestDb.h"
#include "support/Wait.h"
#include "support/GuiWait.h"
#include "support/SilentServer.h"
#include "foundation/PasswordVault.h"
#include "foundation/Qvcrypt.h"
#include "foundation/ui/ShowErr.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "service/ui/FormMain.h"

using namespace vk::service;

extern char** environ;

namespace {

struct Box {
    std::string text, caption;
    unsigned flags;
};

bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// The ids of this process's threads, as the system lists them.
std::set<std::string> ThreadIds() {
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(task.path().filename().string());
    return ids;
}

class ServiceWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vk::ui::InitApplication(); }
    void SetUp() override {
        vk::SetProgramPathForTests(dir.file("Velskar_service"));
        vk::SetDecimalSeparator('.');
        vk::ui::SetMessageBoxInterceptor([this](const std::string& t, const std::string& c, unsigned f) {
            boxes.push_back({t, c, f});
            return vk::IDOK;
        });
        TTrayIcon::SetAvailableForTests(1);
        FormsReady = false;
        vktest::DrainEventTexts();
    }
    void TearDown() override {
        vk::ui::SetMessageBoxInterceptor(nullptr);
        TTrayIcon::SetAvailableForTests(-1);
        FormsReady = false;
        vktest::DrainEventTexts();
    }
    std::unique_ptr<TFormMain> MakeForm() {
        auto f = std::make_unique<TFormMain>(nullptr, ini());
        // The tests drive the timers themselves.
        f->TimerGetLog->SetEnabled(false);
        f->TimerUpdate->SetEnabled(false);
        f->TimerCheckNewSet->SetEnabled(false);
        f->ClosePauseMs[0] = f->ClosePauseMs[1] = 0;
        return f;
    }
    std::string ini() const { return dir.file("Velskar_service.INI"); }
    vktest::TempDir dir;
    std::vector<Box> boxes;
};

}  // namespace

TEST_F(ServiceWindow, DefaultsWithoutAFileReachTheControls) {
    auto f = MakeForm();
    EXPECT_FALSE(f->Settings.AutoStart);
    EXPECT_FALSE(f->Settings.AutoHide);
    EXPECT_TRUE(f->Settings.SaveLogFlag);
    EXPECT_EQ(f->Settings.Version, 5);
    EXPECT_EQ(f->Settings.link_prefix, "PUF1");
    EXPECT_EQ(f->ComboBoxPortName->Text(), "COM1");
    EXPECT_EQ(f->ComboBoxPortSpeed->Text(), "38400");
    EXPECT_EQ(f->EditMySQL_server_name->Text(), "127.0.0.1");
    EXPECT_EQ(f->EditMySQL_login->Text(), "root");
    EXPECT_EQ(f->EditMySQL_password->Text(), "");
    EXPECT_FALSE(f->CheckBoxEnableLAN->Checked());
    EXPECT_EQ(f->EditLanIp->Text(), "127.0.0.1");
    EXPECT_EQ(f->Caption(), "Служба приема Velskar 1.21");
    EXPECT_EQ(f->ClientWidth(), 479);
    EXPECT_EQ(f->ClientHeight(), 467);
    ASSERT_EQ(f->PageControl1->PageCount(), 3);
    EXPECT_EQ(f->TabSheet1->Caption(), "Управление");
    EXPECT_EQ(f->TabSheet2->Caption(), "Настройки");
    EXPECT_EQ(f->TabSheet4->Caption(), "Состояние ПУФ");
    EXPECT_EQ(f->ComboBoxSignalName->ItemsCount(), 12);
    EXPECT_EQ(f->ComboBoxPortSpeed->ItemsCount(), 9);
    EXPECT_EQ(f->EditMySQL_password->PasswordChar(), '$');
}

TEST_F(ServiceWindow, FileWithoutPufSectionKeepsLinkDefaults) {
    vktest::WriteFileBytes(ini(), "[main]\r\nAutoStart=1\r\n[MySQL]\r\nHostName=db.plant\r\nLogin=svc\r\n");
    auto f = MakeForm();
    EXPECT_TRUE(f->Settings.AutoStart);
    EXPECT_EQ(f->Settings.HostName, "db.plant");
    EXPECT_EQ(f->Settings.Login, "svc");
    EXPECT_EQ(f->Settings.port_name, "COM1");
    EXPECT_EQ(f->Settings.port_speed, 38400);
    EXPECT_EQ(f->Settings.link_prefix, "PUF1");
    EXPECT_FALSE(f->Settings.enable_ip_link);
    EXPECT_EQ(f->Settings.PUF_ip, "127.0.0.1");
}

TEST_F(ServiceWindow, SettingsRoundTripAndThePasswordStaysProtected) {
    {
        auto f = MakeForm();
        f->Settings.AutoStart = true;
        f->Settings.AutoHide = true;
        f->Settings.SaveLogFlag = false;
        f->Settings.Version = 4;
        f->Settings.link_prefix = "PUF2";
        f->ComboBoxPortName->SetText("/dev/ttyUSB1");
        f->ComboBoxPortSpeed->SetText("115200");
        f->EditMySQL_server_name->SetText("10.1.1.5:3307");
        f->EditMySQL_login->SetText("operator");
        f->EditMySQL_password->SetText("Секрет-42");
        f->CheckBoxEnableLAN->SetChecked(true);
        f->EditLanIp->SetText("puf.local");
        f->ButApplySetClick();
        EXPECT_EQ(f->Settings.Password, "Секрет-42");
        EXPECT_TRUE(f->SaveConfig());
    }
    const std::string file = vktest::ReadFileBytes(ini());
    // The clear password stands nowhere in the file, in either encoding. (A part of it as short
    // as "42" can turn up in the random sealed form by chance.)
    EXPECT_EQ(file.find("Секрет"), std::string::npos);
    EXPECT_EQ(file.find(vk::Utf8ToCp1251("Секрет-42")), std::string::npos);
    vk::TIniFile raw(ini());
    EXPECT_TRUE(IsProtectedPassword(raw.ReadString("MySQL", "Password", "")));
    EXPECT_EQ(raw.ReadString("main", "AutoStart", ""), "1");
    EXPECT_EQ(raw.ReadString("main", "SaveLogFlag", ""), "0");

    auto g = MakeForm();
    EXPECT_TRUE(g->Settings.AutoStart);
    EXPECT_TRUE(g->Settings.AutoHide);
    EXPECT_FALSE(g->Settings.SaveLogFlag);
    EXPECT_EQ(g->Settings.Version, 4);
    EXPECT_EQ(g->Settings.link_prefix, "PUF2");
    EXPECT_EQ(g->Settings.port_name, "/dev/ttyUSB1");
    EXPECT_EQ(g->Settings.port_speed, 115200);
    EXPECT_EQ(g->Settings.HostName, "10.1.1.5:3307");
    EXPECT_EQ(g->Settings.Login, "operator");
    EXPECT_EQ(g->Settings.Password, "Секрет-42");
    EXPECT_TRUE(g->Settings.enable_ip_link);
    EXPECT_EQ(g->Settings.PUF_ip, "puf.local");
    EXPECT_EQ(g->EditMySQL_password->Text(), "");  // never shown
}

TEST_F(ServiceWindow, StoredPasswordForms) {
    struct Case {
        const char* name;
        std::string stored;  // the [MySQL] Password in the file
        std::string typed;   // typed without pressing apply
        bool loads;
        std::string inMemory;
        bool savedProtected;  // after SaveConfig; else expect it empty
        std::string savedPlain;
    };
    const Case cases[] = {
        {"empty stays empty", "", "", true, "", false, ""},
        {"old scrambled form is rewritten protected", Scramble("pw1"), "", true, "pw1", true, "pw1"},
        {"typed but not applied is stored", Scramble("pw1"), "new", true, "pw1", true, "new"},
        {"damaged value reads as empty", "ABC", "", false, "", false, ""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(ini());
        vk::TIniFile seed(ini());
        seed.WriteString("MySQL", "Password", c.stored);
        seed.WriteString("PUF", "port_name", "COM3");
        vktest::DrainEventTexts();
        auto f = MakeForm();
        const auto events = vktest::DrainEventTexts();
        EXPECT_EQ(Contains(events, "Ошибка в LoadConfig()"), !c.loads) << c.name;
        EXPECT_EQ(f->Settings.port_name, "COM3") << c.name;  // read even after a damaged password
        EXPECT_EQ(f->Settings.Password, c.inMemory) << c.name;
        f->EditMySQL_password->SetText(c.typed);
        EXPECT_TRUE(f->SaveConfig());
        const std::string saved = vk::TIniFile(ini()).ReadString("MySQL", "Password", "?");
        if (c.savedProtected) {
            EXPECT_TRUE(IsProtectedPassword(saved)) << c.name << ": " << saved;
            std::string plain;
            EXPECT_TRUE(RevealStoredPassword(saved, plain));
            EXPECT_EQ(plain, c.savedPlain) << c.name;
        } else {
            EXPECT_EQ(saved, "") << c.name;
        }
    }
}

TEST_F(ServiceWindow, BadSpeedAppliesNothing) {
    struct Case {
        std::string speed;
        bool applied;
    };
    const Case cases[] = {{"fast", false}, {"", false}, {"9600x", false}, {"9600", true}};
    for (const Case& c : cases) {
        boxes.clear();
        auto f = MakeForm();
        f->ComboBoxPortSpeed->SetText(c.speed);
        f->ComboBoxPortName->SetText("COM3");
        f->EditMySQL_server_name->SetText("db2");
        f->EditMySQL_password->SetText("typed");
        f->CheckBoxEnableLAN->SetChecked(true);
        f->ButApplySet->Click();
        if (c.applied) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(f->Settings.port_speed, 9600);
            EXPECT_EQ(f->Settings.port_name, "COM3");
            EXPECT_EQ(f->Settings.HostName, "db2");
            EXPECT_EQ(f->Settings.Password, "typed");
            EXPECT_TRUE(f->Settings.enable_ip_link);
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.speed;
            EXPECT_EQ(boxes[0].text, "Скорость обмена указана неверно.");
            EXPECT_EQ(boxes[0].caption, "Ошибка");
            EXPECT_EQ(boxes[0].flags & 0xF0u, vk::MB_ICONERROR);
            EXPECT_EQ(f->Settings.port_speed, 38400) << c.speed;
            EXPECT_EQ(f->Settings.port_name, "COM1") << c.speed;
            EXPECT_EQ(f->Settings.HostName, "127.0.0.1") << c.speed;
            EXPECT_EQ(f->Settings.Password, "") << c.speed;
            EXPECT_FALSE(f->Settings.enable_ip_link) << c.speed;
        }
    }
}

TEST_F(ServiceWindow, FirstTickHidesThenStartsOnce) {
    struct Case {
        bool trayAvailable;
        bool hidden;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        TTrayIcon::SetAvailableForTests(c.trayAvailable ? 1 : 0);
        FormsReady = false;
        vk::TIniFile seed(ini());
        seed.WriteBool("main", "AutoHide", true);
        seed.WriteBool("main", "AutoStart", true);
        seed.WriteString("MySQL", "HostName", vktest::RefusingHost());  // nothing listens: start fails
        auto f = MakeForm();
        f->Show();
        f->TimerUpdateTimer();  // before the windows exist: nothing
        EXPECT_EQ(f->UpdateTickCount(), 0);
        FormsReady = true;
        vktest::DrainEventTexts();
        f->TimerUpdateTimer();
        // The start's connect runs off the window thread; its refusal comes back.
        ASSERT_TRUE(vktest::PumpUntil([&] { return !f->DbBusy(); }));
        const auto events = vktest::DrainEventTexts();
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events[0], "Скрытый режим");
        EXPECT_EQ(events[1], "Автозапуск контроля аппаратуры.");
        EXPECT_TRUE(Contains(events, "Не могу подключиться к SQL серверу."));
        EXPECT_FALSE(f->ThreadRunning());
        EXPECT_EQ(f->Visible(), !c.hidden);
        EXPECT_EQ(f->WindowState(), c.hidden ? wsMinimized : wsNormal);
        EXPECT_EQ(f->LabelThreadInfo->Caption(), "Остановлен");
        EXPECT_TRUE(f->ButStart->Enabled());
        EXPECT_FALSE(f->ButSetCmd->Enabled());
        f->TimerUpdateTimer();  // never again
        EXPECT_TRUE(vktest::DrainEventTexts().empty());
        if (c.hidden) {
            f->TrayIcon1->Activated(QSystemTrayIcon::DoubleClick);
            EXPECT_TRUE(f->Visible());
            EXPECT_EQ(f->WindowState(), wsNormal);
        }
    }
}

TEST_F(ServiceWindow, ManualCommandUsesAPointWhateverTheLocale) {
    struct Case {
        char separator;
        int index;
        std::string typed;
        std::string queued;  // empty: refused with `message`
        std::string message;
    };
    const Case cases[] = {
        {',', 0, "12,5", "SetTRRS1:12.5", ""},
        {'.', 5, "0.75", "SetTRRP2:0.75", ""},
        {',', 7, "-3", "SetZRRP2:-3", ""},
        {',', 0, "12.5", "", "Значение задания указано неверно."},
        {'.', 2, "abc", "", "Значение задания указано неверно."},
        {'.', -1, "1", "", "Выберите имя переменной для отправки задания."},
        {'.', 8, "2", "", "Выберите имя переменной для отправки задания."},
    };
    auto f = MakeForm();
    for (const Case& c : cases) {
        vk::SetDecimalSeparator(c.separator);
        boxes.clear();
        f->Engine().CommandQueue.Clear();
        f->ComboBoxSignalName->SetItemIndex(c.index);
        f->EditNewVal->SetText(c.typed);
        f->ButSetCmdClick();
        const auto items = f->Engine().CommandQueue.Items();
        if (c.queued.empty()) {
            EXPECT_TRUE(items.empty()) << c.typed;
            ASSERT_EQ(boxes.size(), 1u) << c.typed;
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_EQ(boxes[0].caption, "Ошибка");
        } else {
            EXPECT_TRUE(boxes.empty()) << c.typed;
            ASSERT_EQ(items.size(), 1u) << c.typed;
            EXPECT_EQ(items[0], c.queued);
        }
    }
    vk::SetDecimalSeparator('.');
}

TEST_F(ServiceWindow, ManualValueOutsideTheConsolesRangeIsNotQueued) {
    // Finite doubles, but no 32-bit float of the console's can hold them: the console would
    // refuse them for ever.
    auto f = MakeForm();
    for (const std::string typed : {"1e39", "5e38", "-5e38"}) {
        SCOPED_TRACE(typed);
        f->Engine().CommandQueue.Clear();
        vktest::DrainEventTexts();
        f->ComboBoxSignalName->SetItemIndex(2);
        f->EditNewVal->SetText(typed);
        f->ButSetCmdClick();
        EXPECT_EQ(f->Engine().CommandQueue.Count(), 0u);
        const auto events = vktest::DrainEventTexts();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_NE(events[0].find("ZRRS1"), std::string::npos) << events[0];
    }
}

// One set-point tick and its database job to the end (the job runs off the window thread).
void TickCheck(vk::service::TFormMain& f) {
    f.TimerCheckNewSetTimer();
    ASSERT_TRUE(vktest::PumpUntil([&] { return !f.DbBusy(); }));
}
void ShowState(vk::service::TFormMain& f) {
    f.ShowPufState();
    ASSERT_TRUE(vktest::PumpUntil([&] { return !f.DbBusy(); }));
}

TEST_F(ServiceWindow, StateGridShowsTheDatabaseRow) {
    vktest::ResetTestDb();
    ASSERT_TRUE(vktest::AdminExec(
        "update velskar.puf_state set RecMoment='2008-03-07 14:05:09', PLF1=1234.6, RVF2=123456, URFK1=0.4"));
    vk::TIniFile seed(ini());
    seed.WriteString("MySQL", "HostName", vktest::TestDbHostSetting());
    auto f = MakeForm();
    ASSERT_TRUE(f->ConnectSqlServer());
    ShowState(*f);
    EXPECT_EQ(f->StringGridPufState->Cells(0, 0), "Поле");
    EXPECT_EQ(f->StringGridPufState->Cells(1, 0), "Значение");
    std::map<std::string, std::string> shown;
    for (int r = 1; r < f->StringGridPufState->RowCount(); ++r)
        shown[f->StringGridPufState->Cells(0, r)] = f->StringGridPufState->Cells(1, r);
    const auto cols = vktest::AdminQuery("select * from velskar.puf_state").columns;
    EXPECT_EQ(f->StringGridPufState->RowCount(), static_cast<int>(cols.size()) + 1);
    EXPECT_EQ(shown["Дата, время"], "07.03.2008 14:05:09");
    EXPECT_EQ(shown["PLF1"], "1 235");
    EXPECT_EQ(shown["RVF2"], "123 456");
    EXPECT_EQ(shown["URFK1"], " 0");  // the mask keeps its blank before a lone digit
    EXPECT_EQ(shown.count("RecMoment"), 0u);
    EXPECT_EQ(f->LabelLinkName->Caption(), "RS-485");
}

TEST_F(ServiceWindow, SetPointTimerWaitsFifteenTicks) {
    vktest::ResetTestDb();
    vk::TIniFile seed(ini());
    seed.WriteString("MySQL", "HostName", vktest::TestDbHostSetting());
    auto f = MakeForm();
    FormsReady = true;
    TickCheck(*f);  // no user connection yet: not even counted
    ASSERT_TRUE(f->ConnectSqlServer());
    ASSERT_TRUE(vktest::AdminExec("insert into velskar.control_vector (RecMoment, UserName, TRRS1, ModeR1) "
                                  "values (NOW() + INTERVAL 2 SECOND, 'op', 12.5, 2)"));
    for (int i = 0; i < 15; ++i) TickCheck(*f);
    EXPECT_EQ(f->Engine().CommandQueue.Count(), 0u);
    TickCheck(*f);
    const auto items = f->Engine().CommandQueue.Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], "SetModeR1:2");
    EXPECT_EQ(items[1], "SetTRRS1:12.5");
    TickCheck(*f);
    EXPECT_EQ(f->Engine().CommandQueue.Count(), 2u);  // the same row only once
}

TEST_F(ServiceWindow, LostSetPointDatabaseIsShownAndReopened) {
    vktest::ResetTestDb();
    vk::TIniFile seed(ini());
    seed.WriteString("MySQL", "HostName", vktest::TestDbHostSetting());
    auto f = MakeForm();
    FormsReady = true;
    ASSERT_TRUE(f->ConnectSqlServer());
    for (int i = 0; i < 16; ++i) TickCheck(*f);
    auto ids = vktest::AdminQuery("SELECT ID FROM information_schema.PROCESSLIST WHERE HOST LIKE '127.0.0.1:%'");
    ASSERT_FALSE(ids.rows.empty());
    for (size_t i = 0; i < ids.rows.size(); ++i) vktest::AdminExec("KILL CONNECTION " + ids.At(i, "ID"));
    ASSERT_TRUE(vktest::AdminExec("insert into velskar.control_vector (RecMoment, UserName, ZRRS2) "
                                  "values (NOW() + INTERVAL 1 SECOND, 'op', 40)"));

    vktest::DrainEventTexts();
    TickCheck(*f);
    // The failed check leaves its one event for the daily log.
    const auto events = vktest::DrainEventTexts();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Ошибка проверки нового задания."), 1)
        << ::testing::PrintToString(events);
    f->ShowThreadStatus();
    EXPECT_EQ(f->LabelLastMessage->Caption(), "Нет связи с сервером базы данных: задания не передаются на ПУФ.");
    EXPECT_EQ(f->LabelLastMessage->FontColor(), vk::clRed);
    f->Show();
    vktest::SaveShot(f->grab(), "faults-service-nodb.png");
    f->Hide();

    ASSERT_TRUE(vktest::WaitFor([&] {
        TickCheck(*f);
        return f->Engine().CommandQueue.Count() > 0;
    }));
    EXPECT_EQ(f->Engine().CommandQueue.Items(), std::vector<std::string>{"SetZRRS2:40"});
    f->ShowThreadStatus();
    EXPECT_EQ(f->LabelLastMessage->Caption(), "");
    EXPECT_NO_THROW(ShowState(*f));
}

// The database stops answering (a loopback peer in front of it holds every byte): the set-point
// tick's job and the state read wait on the reader, the window thread stays free, and when the
// peer answers again the check forwards the operator's set point by itself.
TEST_F(ServiceWindow, ASilentServerLeavesTheWindowFreeAndForwardingResumes) {
    vktest::ResetTestDb();
    vktest::TSilentServer peer(vktest::TestDbPort());
    vk::TIniFile seed(ini());
    seed.WriteString("MySQL", "HostName", peer.HostSetting());
    auto f = MakeForm();
    FormsReady = true;
    ASSERT_TRUE(f->ConnectSqlServer());
    for (int i = 0; i < 16; ++i) TickCheck(*f);
    ASSERT_TRUE(vktest::AdminExec("insert into velskar.control_vector (RecMoment, UserName, ZRRS2) "
                                  "values (NOW() + INTERVAL 1 SECOND, 'op', 40)"));
    peer.SetSilent(true);
    f->TimerCheckNewSetTimer();
    EXPECT_TRUE(vktest::WindowThreadFreeWhile([&] { return f->DbBusy(); }));
    f->TimerCheckNewSetTimer();  // a tick while the check waits: skipped, never nested
    f->ShowPufState();           // the grid keeps what it shows
    EXPECT_TRUE(f->DbBusy());
    peer.SetSilent(false);
    ASSERT_TRUE(vktest::WaitFor([&] {
        TickCheck(*f);
        return f->Engine().CommandQueue.Count() > 0;
    }));
    EXPECT_EQ(f->Engine().CommandQueue.Items(), std::vector<std::string>{"SetZRRS2:40"});
}

namespace {

// A harmless running program whose file name is `name` (a copy of sleep).
pid_t RunNamed(const std::string& path) {
    std::filesystem::copy_file("/bin/sleep", path, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    pid_t pid = 0;
    char arg0[] = "sleep";
    char arg1[] = "60";
    char* argv[] = {arg0, arg1, nullptr};
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return 0;
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

}  // namespace

TEST_F(ServiceWindow, SecondInstanceIsRefused) {
    const std::string name = "Vk_svc_" + std::to_string(getpid());
    EXPECT_EQ(CountProcessesContaining(name), 0);
    const pid_t a = RunNamed(dir.file(name + ".bak"));
    ASSERT_GT(a, 0);
    for (int i = 0; i < 200 && CountProcessesContaining(name) < 1; ++i) QTest::qWait(10);
    EXPECT_EQ(CountProcessesContaining(name), 1);
    std::string lower = name;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(CountProcessesContaining(lower), 1);  // compared in upper case
    const pid_t b = RunNamed(dir.file("x" + name));
    ASSERT_GT(b, 0);
    for (int i = 0; i < 200 && CountProcessesContaining(name) < 2; ++i) QTest::qWait(10);

    // WinMain takes the program's own file name: two running copies refuse a third.
    vk::SetProgramPathForTests(dir.file(name));
    int argc = 1;
    char arg0[] = "svc";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(WinMain(argc, argv), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Служба приема Velskar уже запущена.");
    EXPECT_EQ(boxes[0].caption, "Внимание");
    EXPECT_EQ(boxes[0].flags & 0xF0u, vk::MB_ICONWARNING);
    EXPECT_EQ(FormMain, nullptr);
    Stop(a);
    Stop(b);
}

TEST_F(ServiceWindow, CloseButtonSavesAndEndsTheLoop) {
    auto f = MakeForm();
    TForm::SetMainForm(f.get());
    f->Show();
    f->Settings.AutoStart = true;
    QTimer::singleShot(0, [&] { f->ButClose->Click(); });
    EXPECT_EQ(vk::ui::RunMessageLoop(), 0);
    EXPECT_TRUE(Contains(vktest::DrainEventTexts(), "Завершение работы программы по команде оператора."));
    EXPECT_EQ(vk::TIniFile(ini()).ReadString("main", "AutoStart", ""), "1");
    TForm::SetMainForm(nullptr);
}

TEST_F(ServiceWindow, ReceptionRunsAndClosingWaitsForTheThread) {
    vktest::ResetTestDb();
    vk::TIniFile seed(ini());
    seed.WriteString("MySQL", "HostName", vktest::TestDbHostSetting());
    seed.WriteString("PUF", "port_name", dir.file("no-such-port"));
    seed.WriteBool("PUF", "enable_ip_link", true);  // starts anyway, the errors switch to TCP
    seed.WriteString("PUF", "PUF_ip", "127.0.0.1");
    auto f = MakeForm();
    // Its own loopback port where nothing answers, never the console's 7777 on this machine.
    f->Engine().WinSockClient().SetLinkPort(vktest::RefusingPort());
    FormsReady = true;
    const std::set<std::string> before = ThreadIds();
    ASSERT_TRUE(f->StartReception());
    for (int i = 0; i < 500 && !f->ThreadRunning(); ++i) QTest::qWait(10);
    ASSERT_TRUE(f->ThreadRunning());
    // The threads the start made: the reception thread among them.
    std::set<std::string> started;
    for (const std::string& id : ThreadIds())
        if (!before.contains(id)) started.insert(id);
    ASSERT_FALSE(started.empty());
    EXPECT_FALSE(f->StartReception());  // one thread at a time
    f->ShowThreadStatus();
    EXPECT_EQ(f->LabelThreadInfo->Caption(), "Активен");
    EXPECT_TRUE(f->ButStop->Enabled());
    EXPECT_TRUE(f->ButSetCmd->Enabled());
    EXPECT_FALSE(f->ButStart->Enabled());
    EXPECT_NE(f->LabelWorkTime->Caption().find(" суток 00:00:"), std::string::npos) << f->LabelWorkTime->Caption();
    // Destroying the window while the thread is inside an exchange: it waits for the thread.
    f.reset();
    // Joined, so ended; the system lets go of a joined thread's entry moments after the join.
    EXPECT_TRUE(vktest::WaitFor(
        [&] {
            const std::set<std::string> now = ThreadIds();
            return std::none_of(started.begin(), started.end(), [&](const std::string& id) { return now.contains(id); });
        },
        std::chrono::seconds(1)))
        << "threads of the start still there";
}

// The operator's way out of a link that fell back to TCP: "Разрешить связь по TCP/IP" unticked
// and applied, "Стоп", "Старт" while the console's network access is off. The reception speaks
// on the serial line again from its first request (the console's TCP address, which takes
// connections but never answers, sees none, and the window counts no error), the window names
// the link, and the daily log holds one line for each switch.
TEST_F(ServiceWindow, UntickingTcpAndRestartingBringsTheLinkBackToTheSerialLine) {
    vktest::ResetTestDb();
    vktest::Pty pty;
    vktest::ConsolePeer tcpConsole, serialConsole;
    const int tcpPort = tcpConsole.ServeTcp();
    vk::TIniFile seed(ini());
    seed.WriteString("MySQL", "HostName", vktest::TestDbHostSetting());
    seed.WriteString("PUF", "port_name", pty.SlavePath());
    seed.WriteBool("PUF", "enable_ip_link", true);
    seed.WriteString("PUF", "PUF_ip", "127.0.0.1");
    auto f = MakeForm();
    f->Engine().WinSockClient().SetLinkPort(tcpPort);
    FormsReady = true;
    f->ButStartClick();  // the serial line is silent: the errors switch to TCP
    ASSERT_TRUE(
        vktest::PumpUntil([&] { return f->Engine().UseTcpLink.load() && tcpConsole.CountCommand("GetStateRec") > 0; },
                          std::chrono::seconds(120)));

    f->CheckBoxEnableLAN->SetChecked(false);
    f->ButApplySetClick();
    f->ButStopClick();
    ASSERT_TRUE(vktest::PumpUntil([&] { return !f->ThreadRunning(); }));
    tcpConsole.Stop();  // the connection the stopped thread kept is closed from the console's side
    linktest::Listener consoleTcp;
    f->Engine().WinSockClient().SetLinkPort(consoleTcp.port());
    serialConsole.AddMinute("2024-02-03 14:00:00", vktest::ConsolePeer::MinuteText("2024-02-03 14:00:00", "PLF1=6"));
    pty.DrainMaster();
    serialConsole.ServeSerial(pty.MasterFd());
    f->ButStartClick();
    ASSERT_TRUE(vktest::PumpUntil([&] { return serialConsole.SavedOrder().size() == 1; }, std::chrono::seconds(120)));
    EXPECT_EQ(vktest::AdminScalar("SELECT PLF1 FROM velskar.puf_data"), "6");
    ShowState(*f);
    f->ShowThreadStatus();
    EXPECT_EQ(f->LabelLinkName->Caption(), "RS-485");
    EXPECT_EQ(f->LabelErrorCounter->Caption(), vk::FormatFloat("### ##0", 0));
    EXPECT_LT(consoleTcp.Accept(0).fd(), 0) << "the start connected to the console's TCP address";

    for (int i = 0; i < 100 && EventFIFO.Count() > 0; ++i) f->TimerGetLogTimer();
    const std::string log = vk::Cp1251ToUtf8(vktest::ReadFileBytes(DailyLogFileName(vk::Now())));
    const std::string toTcp = "| Связь с ПУФ переключена на TCP/IP.\r\n";
    const std::string toSerial = "| Связь с ПУФ переключена на RS-485.\r\n";
    auto count = [&](const std::string& line) {
        size_t n = 0;
        for (size_t p = log.find(line); p != std::string::npos; p = log.find(line, p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(toTcp), 1u) << log;
    EXPECT_EQ(count(toSerial), 1u) << log;
    EXPECT_LT(log.find(toTcp), log.find(toSerial));

    f->ButStopClick();
    ASSERT_TRUE(vktest::PumpUntil([&] { return !f->ThreadRunning(); }));
}

// A session end (SIGTERM) while the program works, with the database answering or fallen
// silent (the reception thread and the window's reads then wait on a server that never answers):
// the program ends and its settings file is written before the session's own kill, 10 s after
// SIGTERM, would take it.
TEST_F(ServiceWindow, SessionEndEndsTheProgramAndSavesWhateverTheDatabaseDoes) {
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "database silent" : "database answering");
        vktest::ResetTestDb();
        vktest::TSilentServer peer(vktest::TestDbPort());
        vktest::TempDir folder;
        // A copy of the program in a folder of its own: its settings file lies beside it. Its
        // name is its own, so a service running on the machine does not make it refuse to start
        // as a second copy.
        const std::string exe = folder.file("Velskar_service_test_" + std::to_string(getpid()));
        const std::string settings = exe + ".INI";
        std::filesystem::copy_file(VK_SERVICE_PATH, exe);
        {
            vk::TIniFile seed(settings);
            seed.WriteString("MySQL", "HostName", peer.HostSetting());
            seed.WriteBool("main", "AutoStart", true);
            seed.WriteBool("main", "SaveLogFlag", false);
            seed.WriteString("PUF", "port_name", folder.file("no-such-port"));
        }
        pid_t pid = 0;
        char arg0[] = "Velskar_service";
        char* argv[] = {arg0, nullptr};
        ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
        // Connected: the window's two connections and the reception thread's.
        EXPECT_TRUE(vktest::WaitFor([&] { return peer.Accepted() >= 3; }, std::chrono::seconds(30)));
        peer.SetSilent(silent);
        // The state grid reads every 0.9 s: by now a read waits on a silent server.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        kill(pid, SIGTERM);
        int status = 0;
        const bool ended =
            vktest::WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(10));
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(ended) << "still running 10 s after SIGTERM";
        EXPECT_TRUE(WIFEXITED(status));
        // Written by the program's end: keys the seed did not hold.
        vk::TIniFile written(settings);
        EXPECT_EQ(written.ReadString("PUF", "link_prefix", ""), "PUF1");
        EXPECT_EQ(written.ReadString("main", "AutoHide", ""), "0");
        peer.SetSilent(false);
    }
}

TEST_F(ServiceWindow, RenderedPages) {
    vk::TIniFile seed(ini());
    seed.WriteString("PUF", "port_name", "COM2");
    auto f = MakeForm();
    f->Show();
    f->ShowThreadStatus();
    f->StringGridPufState->SetRowCount(4);
    f->StringGridPufState->SetCells(0, 0, "Поле");
    f->StringGridPufState->SetCells(1, 0, "Значение");
    f->StringGridPufState->SetCells(0, 1, "Дата, время");
    f->StringGridPufState->SetCells(1, 1, "07.03.2008 14:05:09");
    f->StringGridPufState->SetCells(0, 2, "PLF1");
    f->StringGridPufState->SetCells(1, 2, "1 235");
    const char* out = std::getenv("VELSKAR_SCREENSHOT_DIR");
    for (int page = 0; page < 3; ++page) {
        f->PageControl1->SetActivePageIndex(page);
        QApplication::processEvents();
        const QImage img = f->grab().toImage();
        EXPECT_EQ(img.size(), QSize(479, 467));
        if (out != nullptr) img.save(QString::fromUtf8(out) + QString("/service_page%1.png").arg(page));
    }
    // The status line is red while stopped.
    const QImage label = f->LabelThreadInfo->grab().toImage();
    bool red = false;
    for (int y = 0; y < label.height() && !red; ++y)
        for (int x = 0; x < label.width() && !red; ++x) red = label.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
}
