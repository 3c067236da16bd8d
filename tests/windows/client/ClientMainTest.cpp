// The network client's main window offscreen against the private MariaDB instance: its
// connections and the clock rule, the set-point road into control_vector, the receiving thread
// over puf_state, the link lamp, the control log, the first tick and the settings it keeps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <ctime>

#include <QMenu>
#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "GuiMain.h"
#include "foundation/Utils.h"
#include "support/Screenshot.h"
#include "support/Ports.h"
#include "support/Events.h"
#include "components/ConusBox.h"
#include "windows/FlokGraph.h"
#include "windows/GraphBakLevel.h"
#include "windows/SvodTable.h"
#include "windows/WebPrint.h"
#include "windows/client/BaseView.h"
#include "windows/client/LogView.h"
#include "support/TempDir.h"
#include "support/GuiWait.h"
#include "support/ProgramWindows.h"
#include "support/SilentServer.h"
#include "support/TestDb.h"
#include "support/Wait.h"
#include "foundation/Config.h"
#include "foundation/ControlItems.h"
#include "foundation/PasswordVault.h"
#include "platform/core/Cp1251.h"
#include "platform/core/DateTime.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "windows/FlotGraph.h"
#include "windows/FormMainMenu.h"
#include "windows/FormMnemo.h"
#include "windows/FormSetupMain.h"
#include "windows/client/FormControlSet.h"
#include "windows/client/FormMain.h"

using vktest::DrainEventTexts;
using vktest::WaitFor;
using namespace std::chrono_literals;
using namespace vk::client;
using namespace vk::windows;

namespace {

bool Contains(const std::vector<std::string>& v, const std::string& s) {
    for (const auto& x : v)
        if (x.find(s) != std::string::npos) return true;
    return false;
}

const char* const kConnectFailed = "Не могу подключиться к MySQL серверу.";

class ClientMain : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vktest::TestDbConfigured());
        vk::SetProgramPathForTests(dir.file("Velskar"));
        AppRunning = 0;
        DrainEventTexts();
        vktest::ResetTestDb();
    }
    void TearDown() override {
        form.reset();
        vk::SetSystemClockForTests(nullptr);
        FormControlSet = nullptr;
        AppRunning = 0;
    }

    // The settings file the form loads: the test instance with the client's login unless the
    // test says otherwise.
    void Settings(const std::string& host = vktest::TestDbHostSetting(), bool disabled = false, int version = 5,
                  bool autoStart = false) {
        vk::TIniFile ini(dir.file("Velskar.INI"));
        ini.WriteString("MySQL", "Host", host);
        ini.WriteString("MySQL", "Login", "fnvr_llxcqk");
        ini.WriteInteger("MySQL", "Version", version);
        ini.WriteBool("MySQL", "Disabled", disabled);
        ini.WriteBool("System", "AutoStartControl", autoStart);
        ini.WriteBool("System", "SaveLogFlag", false);
        ini.WriteBool("System", "ShutdownOnExit", false);
    }
    TFormMain* Make(bool waitForConnect = true) {
        // The clock rule's PC side is the test's (the form may connect while it is made): no
        // test sets the machine's clock.
        vk::SetSystemClockForTests([this](vk::TDateTime t, std::string& error) {
            clockSetTo.push_back(t);
            error = "Operation not permitted";
            return false;
        });
        form = std::make_unique<TFormMain>(nullptr);
        if (waitForConnect) {
            EXPECT_TRUE(vktest::PumpUntil([this] { return !form->ConnectBusy(); }));
        }
        return form.get();
    }
    // Connects and waits for the outcome (the connect runs off the window thread).
    bool Connect() {
        form->ConnectDatabase();
        EXPECT_TRUE(vktest::PumpUntil([this] { return !form->ConnectBusy(); }));
        return form->SQLConnection1.Connected();
    }
    // Today's daily log of the program folder, as UTF-8 ("" when there is none).
    std::string DailyLogText() {
        return vk::Cp1251ToUtf8(
            vktest::ReadFileBytes(dir.file("LOG/" + vk::FormatDateTime("yyyy_mm_dd", vk::Now()) + ".log")));
    }
    // A form that has not connected yet.
    TFormMain* MakeUnconnected() {
        Settings(vktest::TestDbHostSetting(), true);
        Make();
        AppConfig.Disabled = false;
        return form.get();
    }

    // Starts writing a set point through the main window; the outcome arrives in the result.
    using TPending = std::shared_ptr<std::optional<TSetPointResult>>;
    TPending StartSetPoint(const std::vector<TSetPointItem>& items) {
        auto result = std::make_shared<std::optional<TSetPointResult>>();
        EXPECT_TRUE(form->RunSetPointRoad(items, [result](const TSetPointResult& r) { *result = r; }));
        return result;
    }
    // Writes a set point and waits for what became of it.
    TSetPointResult WriteSetPoint(const std::vector<TSetPointItem>& items) {
        TPending result = StartSetPoint(items);
        EXPECT_TRUE(vktest::PumpUntil([&] { return result->has_value(); }));
        return result->value_or(TSetPointResult{TSetPointOutcome::Unknown, "no outcome", ""});
    }

    vktest::TempDir dir;
    std::unique_ptr<TFormMain> form;
    std::vector<vk::TDateTime> clockSetTo;
};

std::vector<std::string> Texts(const std::vector<ShownBox>& boxes) {
    std::vector<std::string> t;
    for (const auto& b : boxes) t.push_back(b.text);
    return t;
}

}  // namespace

// --- connections and the clock rule -----------------------------------------------------------

TEST_F(ClientMain, ATempFolderThatCannotBeMadeIsAnEvent) {
    vktest::WriteFileBytes(dir.file("Temp"), "");  // a file where the chart pictures' folder goes
    MakeUnconnected();
    const auto events = DrainEventTexts();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const std::string& e) {
        return e.rfind("Не удалось создать папку " + dir.file("Temp"), 0) == 0;
    })) << ::testing::PrintToString(events);
}

TEST_F(ClientMain, ConnectsWithTheSettings) {
    Settings();
    Make();
    EXPECT_TRUE(form->SQLConnection1.Connected());
    EXPECT_TRUE(form->SQLConnectionUpdate.Connected());
    EXPECT_TRUE(form->GetLogList().empty());
    EXPECT_EQ(form->SQLConnection1.ParamValue("HostName"), vktest::TestDbHostSetting());
    EXPECT_EQ(form->SQLConnection1.ParamValue("User_Name"), "fnvr_llxcqk");
    EXPECT_EQ(form->SQLConnectionUpdate.Params(), form->SQLConnection1.Params());
    EXPECT_EQ(form->SQLConnection1.ParamValue("Database"), "velskar");
    form->TimerGetLog->Fire();
    EXPECT_FALSE(form->ActionTryToConnect->Visible());
    EXPECT_TRUE(form->SpeedButtonTryConnect->isHidden());
    EXPECT_TRUE(form->ConnectDatabase());  // already connected: nothing more
}

TEST_F(ClientMain, UnreachableServerLeavesALogLineAndTheConnectControls) {
    // The driver names follow [MySQL] Version on both window connections.
    struct Case {
        int version;
        TDriverTriple driver;
    } cases[] = {{5, {"getSQLDriverMYSQL50", "dbxopenmysql50.dll", "libmySQL5.dll"}},
                 {4, {"getSQLDriverMYSQL", "dbexpmysql.dll", "libmySQL4.dll"}},
                 {0, {"getSQLDriverMYSQL", "dbexpmysql.dll", "libmySQL4.dll"}},
                 {6, {"getSQLDriverMYSQL", "dbexpmysql.dll", "libmySQL4.dll"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Settings(vktest::RefusingHost(), false, c.version);
        Make();
        EXPECT_FALSE(form->SQLConnection1.Connected());
        EXPECT_EQ(form->SQLConnection1.Driver, c.driver);
        EXPECT_EQ(form->SQLConnectionUpdate.Driver, c.driver);
        EXPECT_EQ(form->SQLConnectionWork.Driver, DesignDriverTriple());
        auto log = form->GetLogList();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_TRUE(log[0].ends_with(std::string("\t") + kConnectFailed));
        form->TimerGetLog->Fire();
        EXPECT_TRUE(form->ActionTryToConnect->Visible());
        EXPECT_FALSE(form->SpeedButtonTryConnect->isHidden());
        form->ActionTryToConnect->Execute();
        ASSERT_TRUE(vktest::PumpUntil([this] { return !form->ConnectBusy(); }));
        EXPECT_EQ(form->ConnectResultText, "Соединение установить не удалось.");
        EXPECT_EQ(form->GetLogList().size(), 2u);
    }
    DrainEventTexts();
}

// The server says nothing while the client connects at its start (a loopback peer in front of
// the test database holds every byte): the window thread runs its messages meanwhile, and once
// the server answers both connections open by themselves.
TEST_F(ClientMain, ASilentServerNeverHoldsTheWindowWhileItConnects) {
    vktest::TSilentServer peer(vktest::TestDbPort(), true);
    Settings(peer.HostSetting());
    Make(false);
    EXPECT_TRUE(vktest::WindowThreadFreeWhile([this] { return form->ConnectBusy(); }));
    form->TimerGetLog->Fire();  // the clock and the connect button go on meanwhile
    EXPECT_FALSE(form->ConnectDatabase());  // asked again: not nested
    peer.SetSilent(false);
    ASSERT_TRUE(vktest::PumpUntil([this] { return !form->ConnectBusy(); }));
    EXPECT_TRUE(form->SQLConnection1.Connected());
    EXPECT_TRUE(form->SQLConnectionUpdate.Connected());
    EXPECT_TRUE(form->GetLogList().empty());
}

TEST_F(ClientMain, DisabledDatabaseTriesNothingAndHidesWhatNeedsIt) {
    Settings(vktest::TestDbHostSetting(), true);
    Make();
    EXPECT_FALSE(form->SQLConnection1.Connected());
    EXPECT_FALSE(form->ConnectDatabase());
    EXPECT_TRUE(form->GetLogList().empty());
    form->TimerGetLog->Fire();
    EXPECT_FALSE(form->ActionTryToConnect->Visible());
    EXPECT_TRUE(form->SpeedButtonTryConnect->isHidden());
    EXPECT_FALSE(form->ActionSvodTable->Visible());
    EXPECT_FALSE(form->ActionSvodTable->Enabled());
}

TEST(ClockRule, ComparesWholeSecondsOfInstants) {
    struct Case {
        int64_t serverMinusPcMs;
        bool set;
    } cases[] = {{0, false},     {5000, false}, {-5000, false}, {5999, false},       {-5999, false},
                 {6000, true},   {-6000, true}, {3600000, true}, {-9 * 3600000, true}};
    const int64_t pc = 1765000000000;
    for (const auto& c : cases) EXPECT_EQ(ClockNeedsSetting(pc + c.serverMinusPcMs, pc), c.set) << c.serverMinusPcMs;
    EXPECT_EQ(UtcMomentToUnixMs(vk::EncodeDate(1970, 1, 1)), 0);
    EXPECT_EQ(UtcMomentToUnixMs(vk::EncodeDateTime(1970, 1, 2, 0, 0, 1, 500)), 86401500);
}

TEST_F(ClientMain, RefusedClockChangeIsAnEventNotAFailedConnection) {
    MakeUnconnected();
    form->PcClockUnixMs = [] { return vk::DateTimeToUnixMs(vk::Now()) + 3600 * 1000; };  // PC an hour ahead
    EXPECT_TRUE(Connect());
    EXPECT_TRUE(form->SQLConnectionUpdate.Connected());
    ASSERT_EQ(clockSetTo.size(), 1u);
    // The PC is asked for the server's instant, as local time.
    EXPECT_LT(std::abs(vk::DateTimeToUnixMs(clockSetTo[0]) - vk::DateTimeToUnixMs(vk::Now())), 60000);
    EXPECT_TRUE(form->GetLogList().empty());
    EXPECT_TRUE(Contains(DrainEventTexts(), "Не удалось установить время компьютера по серверу MySQL: Operation not permitted"));
}

// The clock query fails after both connections opened (the server is cut off while it is
// asked): that counts as a failed connection, with the log line and the event, though the
// connections stay open by their own account; the PC clock is left alone.
TEST_F(ClientMain, AFailingClockQueryCountsAsAFailedConnection) {
    vktest::TSilentServer server(vktest::TestDbPort());
    server.FallSilentAt("UTC_TIMESTAMP()", false);
    Settings(server.HostSetting());
    Make(false);
    ASSERT_TRUE(vktest::PumpUntil([&] { return server.Silent(); }));
    server.DropConnections();
    ASSERT_TRUE(vktest::PumpUntil([this] { return !form->ConnectBusy(); }));
    EXPECT_TRUE(form->SQLConnection1.Connected());
    EXPECT_TRUE(form->SQLConnectionUpdate.Connected());
    const auto log = form->GetLogList();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].ends_with(std::string("\t") + kConnectFailed)) << log[0];
    EXPECT_TRUE(Contains(DrainEventTexts(), kConnectFailed));
    EXPECT_TRUE(clockSetTo.empty());
    server.SetSilent(false);
}

TEST_F(ClientMain, ServerInAnotherTimeZoneLeavesThePcClockAlone) {
    ASSERT_TRUE(vktest::AdminExec("SET GLOBAL time_zone = '+09:00'"));
    MakeUnconnected();
    const bool connected = Connect();
    vk::TSqlResult r;
    const bool asked = form->SQLConnection1.Sql().Query("select TIMESTAMPDIFF(MINUTE, UTC_TIMESTAMP(), NOW()) as d", {}, r);
    vktest::AdminExec("SET GLOBAL time_zone = 'SYSTEM'");
    EXPECT_TRUE(connected);
    ASSERT_TRUE(asked);
    ASSERT_EQ(r.Cell(0, "d").AsInt(), 9 * 60);  // the server's NOW() really is nine hours off UTC
    EXPECT_TRUE(clockSetTo.empty());
    EXPECT_TRUE(form->GetLogList().empty());
}

// --- the set-point road -------------------------------------------------------------------------

TEST_F(ClientMain, DayOldSetPointsAreJudgedOnTheServersClock) {
    // The server's clock runs in a zone nine hours off the PC's.
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const long zoneHours = (local.tm_gmtoff / 3600 + 9 + 12) % 24 - 12;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%+03ld:00", zoneHours);
    ASSERT_TRUE(vktest::AdminExec(std::string("SET GLOBAL time_zone = '") + zone + "'"));
    struct ZoneBack {
        ~ZoneBack() { vktest::AdminExec("SET GLOBAL time_zone = 'SYSTEM'"); }
    } zoneBack;
    Settings();
    Make();
    const std::string serverNow = std::string("CONVERT_TZ(UTC_TIMESTAMP(), '+00:00', '") + zone + "')";
    ASSERT_TRUE(vktest::AdminExec("INSERT INTO velskar.control_vector (RecMoment, UserName, ZRRS1) VALUES (" +
                                  serverNow + " - INTERVAL 25 HOUR, 'other', 1), (" + serverNow +
                                  " - INTERVAL 1 DAY - INTERVAL 5 SECOND, 'other', 2), (" + serverNow +
                                  " - INTERVAL 23 HOUR, 'other', 3)"));
    EXPECT_EQ(WriteSetPoint({{"TRRS1", 12.5}}).outcome, TSetPointOutcome::Stored);
    auto rows = vktest::AdminQuery("SELECT ZRRS1, TRRS1 FROM velskar.control_vector ORDER BY RecMoment");
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.At(0, "ZRRS1"), "3");
    EXPECT_EQ(rows.At(1, "TRRS1"), "12.5");
}

TEST_F(ClientMain, SetPointRoadInsertsTheRowThenDeletesDayOldRows) {
    Settings();
    Make();
    ASSERT_TRUE(vktest::AdminExec(
        "INSERT INTO velskar.control_vector (RecMoment, UserName, ZRRS1) VALUES "
        "(NOW() - INTERVAL 2 DAY, 'other', 1), (NOW() - INTERVAL 1 DAY - INTERVAL 5 SECOND, 'other', 2), "
        "(NOW() - INTERVAL 23 HOUR, 'other', 3)"));
    BoxRecorder boxes;
    EXPECT_EQ(WriteSetPoint({{"TRRS1", 12.5}}).outcome, TSetPointOutcome::Stored);
    EXPECT_TRUE(boxes.boxes.empty());  // a set point stored says nothing
    auto rows = vktest::AdminQuery("SELECT * FROM velskar.control_vector ORDER BY RecMoment");
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.At(0, "ZRRS1"), "3");  // younger than a day: kept, whoever wrote it
    EXPECT_EQ(rows.At(1, "TRRS1"), "12.5");
    EXPECT_EQ(rows.At(1, "UserName").rfind("fnvr_llxcqk@", 0), 0u);
    for (const char* c : {"ModeR1", "ModeR2", "ModeFL1", "ModeFL2", "ZRRS1", "TRRS2", "ZRFL2", "TRFL1"})
        EXPECT_TRUE(rows.IsNull(1, c)) << c;
    EXPECT_EQ(vktest::AdminScalar("SELECT TIMESTAMPDIFF(SECOND, RecMoment, NOW()) < 60 FROM velskar.control_vector WHERE TRRS1 IS NOT NULL"), "1");
}

TEST_F(ClientMain, UserNameHoldsEveryValueUserCanGive) {
    // The longest value USER() can give on this server, and of any script; strict modes refuse
    // to cut or convert it, and the set point would be lost.
    const std::string width = vktest::AdminScalar(
        "SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = 'velskar' "
        "AND TABLE_NAME = 'control_vector' AND COLUMN_NAME = 'UserName'");
    ASSERT_TRUE(vktest::AdminExec("CREATE DATABASE IF NOT EXISTS vk_probe; CREATE OR REPLACE TABLE vk_probe.user_width AS SELECT USER() AS u"));
    const std::string userWidth = vktest::AdminScalar(
        "SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = 'vk_probe' "
        "AND TABLE_NAME = 'user_width'");
    vktest::AdminExec("DROP DATABASE vk_probe");
    EXPECT_GE(std::stoi(width), std::stoi(userWidth));
    for (const char* mode : {"STRICT_ALL_TABLES", "TRADITIONAL", "ANSI", ""}) {
        SCOPED_TRACE(mode);
        EXPECT_TRUE(vktest::AdminExec(std::string("SET SESSION sql_mode = '") + mode +
                                      "'; INSERT INTO velskar.control_vector (RecMoment, UserName, TRRS1) VALUES "
                                      "(NOW(), CONCAT(REPEAT('Ωж', 64), '@', REPEAT('h', 255)), 1)"));
    }
    EXPECT_EQ(vktest::AdminScalar("SELECT COUNT(*) FROM velskar.control_vector WHERE CHAR_LENGTH(UserName) = 384"), "4");
}

TEST_F(ClientMain, EveryColumnTheDialogWritesExistsInTheTable) {
    Settings();
    Make();
    TFormControlSet dlg(nullptr);
    dlg.ValuesSource = [] { return TStateValues{}; };
    dlg.Show();
    dlg.BoxByName("CheckBoxControlF1A")->click();
    dlg.BoxByName("CheckBoxControlF2R")->click();
    dlg.BoxByName("CheckBoxControlFL1R")->click();
    dlg.BoxByName("CheckBoxControlFL2Z")->click();
    dlg.BoxByName("CheckBoxControlFL2A")->click();
    float v = 1.25f;
    for (int kind = 0; kind < 6; ++kind)
        for (int j = 0; j < 2; ++j) {
            dlg.Edits[kind][j]->SetText(std::to_string(static_cast<int>(v * 100)) + ".5");
            dlg.Edits[kind][j]->SetModified(true);
            v += 1;
        }
    dlg.ButSet->Click();
    ASSERT_FALSE(dlg.SetPointSql.empty());
    EXPECT_EQ(SetPointInsertSql(dlg.SetPointItems), dlg.SetPointSql);
    EXPECT_EQ(WriteSetPoint(dlg.SetPointItems).outcome, TSetPointOutcome::Stored);
    auto rows = vktest::AdminQuery("SELECT * FROM velskar.control_vector");
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.At(0, "ModeR1"), "2");
    EXPECT_EQ(rows.At(0, "ModeR2"), "1");
    EXPECT_EQ(rows.At(0, "ModeFL1"), "1");
    EXPECT_EQ(rows.At(0, "ModeFL2"), "2");
    // Edits[kind][j] got 125.5, 225.5, ... in TSetKind order (TRRS1, TRRS2, TRRP1 ...).
    v = 1.25f;
    for (int kind = 0; kind < 6; ++kind)
        for (int j = 0; j < 2; ++j) {
            const std::string column = SetPointItem(kind, j).Column;
            EXPECT_EQ(rows.At(0, column), std::to_string(static_cast<int>(v * 100)) + ".5") << column;
            v += 1;
        }
}

TEST_F(ClientMain, DialogClosedWithOkAndNoChangeWritesNothing) {
    Settings();
    Make();
    ASSERT_TRUE(vktest::AdminExec("INSERT INTO velskar.control_vector (RecMoment, UserName, ZRRS1) VALUES (NOW() - INTERVAL 2 DAY, 'other', 1)"));
    FormControlSet = new TFormControlSet(form.get());
    FormControlSet->ValuesSource = [this] { return form->GetStateValues(); };
    QTimer::singleShot(50, [] { FormControlSet->ButSet->Click(); });
    form->ActionControlForm->Execute();
    EXPECT_EQ(FormControlSet->ModalResult(), mrOk);
    EXPECT_EQ(vktest::AdminScalar("SELECT COUNT(*) FROM velskar.control_vector"), "1");  // not even the delete ran
    // With a change the same road writes the row and tidies the table.
    QTimer::singleShot(50, [] {
        FormControlSet->BoxByName("CheckBoxControlF1R")->click();
        FormControlSet->ButSet->Click();
    });
    form->ActionControlForm->Execute();
    ASSERT_TRUE(vktest::PumpUntil([this] { return !form->SetPointBusy(); }));
    EXPECT_EQ(vktest::AdminScalar("SELECT COUNT(*) FROM velskar.control_vector"), "1");
    EXPECT_EQ(vktest::AdminScalar("SELECT ModeR1 FROM velskar.control_vector"), "1");
}

TEST_F(ClientMain, ABadNumberKeepsTheDialogOpenAndTheCorrectionIsWritten) {
    Settings();
    Make();
    BoxRecorder boxes;
    FormControlSet = new TFormControlSet(form.get());
    FormControlSet->ValuesSource = [this] { return form->GetStateValues(); };
    bool stayedOpen = false;
    QTimer::singleShot(50, [&] {
        FormControlSet->BoxByName("CheckBoxControlF1R")->click();
        FormControlSet->TimerUpdateTimer();
        FormControlSet->EditByName("EditTRRS1")->SetText("12.5");
        FormControlSet->EditByName("EditTRRS1")->SetModified(true);
        FormControlSet->EditByName("EditZRRS2")->SetText("4O");  // a letter O for a zero
        FormControlSet->EditByName("EditZRRS2")->SetModified(true);
        FormControlSet->ButSet->Click();
        stayedOpen = FormControlSet->isVisible();
        FormControlSet->EditByName("EditZRRS2")->SetText("40");
        FormControlSet->EditByName("EditZRRS2")->SetModified(true);
        FormControlSet->ButSet->Click();
    });
    form->ActionControlForm->Execute();
    ASSERT_TRUE(vktest::PumpUntil([this] { return !form->SetPointBusy(); }));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Одно или несколько чисел указаны неверно.");
    auto rows = vktest::AdminQuery("SELECT ModeR1, TRRS1, ZRRS2 FROM velskar.control_vector");
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.At(0, "ModeR1"), "1");
    EXPECT_EQ(rows.At(0, "TRRS1"), "12.5");
    EXPECT_EQ(rows.At(0, "ZRRS2"), "40");
}

// A set point that is not stored is said so, in the operator's words; the reason goes to the
// daily log.
TEST_F(ClientMain, ASetPointThatIsNotStoredIsSaidSo) {
    struct Case {
        const char* name;
        std::string host;
        bool disabled;
        const char* refuse;  // run as administrator before the write
        TSetPointOutcome outcome;
        const char* text;
    } cases[] = {
        {"database switched off", vktest::TestDbHostSetting(), true, "", TSetPointOutcome::NotStoredNoServer,
         SetPointNoServerText},
        {"no server at the address", vktest::RefusingHost(), false, "", TSetPointOutcome::NotStoredNoServer,
         SetPointNoServerText},
        {"insert refused", vktest::TestDbHostSetting(), false,
         "REVOKE INSERT ON velskar.control_vector FROM 'fnvr_llxcqk'@'127.0.0.1'", TSetPointOutcome::NotStoredRefused,
         SetPointRefusedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vktest::ResetTestDb();
        Settings(c.host, c.disabled);
        Make();
        DrainEventTexts();
        if (*c.refuse) {
            ASSERT_TRUE(vktest::AdminExec(c.refuse));
        }
        BoxRecorder boxes;
        const TSetPointResult r = WriteSetPoint({{"ModeR1", 1}});
        EXPECT_EQ(r.outcome, c.outcome) << r.error;
        ASSERT_EQ(Texts(boxes.boxes), std::vector<std::string>{c.text});
        EXPECT_EQ(boxes.boxes[0].caption, "Ошибка");
        EXPECT_EQ(boxes.boxes[0].flags, vk::MB_OK | vk::MB_ICONERROR);
        EXPECT_EQ(vktest::AdminScalar("SELECT COUNT(*) FROM velskar.control_vector"), "0");
        if (!c.disabled) {
            EXPECT_TRUE(Contains(DrainEventTexts(), std::string(c.text) + " ["));  // with the server's error
        }
        form.reset();
    }
    vktest::ResetTestDb();
}

// The server drops the client's connections after a set point (it was killed, or restarted);
// the next set point opens a connection again and is stored, and the operator sees nothing.
TEST_F(ClientMain, ASetPointFindsAConnectionAfterTheServerDroppedIt) {
    vktest::TSilentServer server(vktest::TestDbPort());
    struct Case {
        const char* name;
        std::function<void()> drop;
    } cases[] = {
        {"killed on the server",
         [] {
             auto ids = vktest::AdminQuery("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = 'fnvr_llxcqk'");
             ASSERT_FALSE(ids.rows.empty());
             for (size_t i = 0; i < ids.rows.size(); ++i) vktest::AdminExec("KILL CONNECTION " + ids.At(i, "ID"));
             // Gone for certain before the next set point (the server ends a killed session at once).
             ASSERT_TRUE(WaitFor([] {
                 return vktest::AdminScalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = "
                                            "'fnvr_llxcqk'") == "0";
             }, 30s));
         }},
        {"server restarted", [&server] { server.DropConnections(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vktest::ResetTestDb();
        Settings(server.HostSetting());
        Make();
        BoxRecorder boxes;
        ASSERT_EQ(WriteSetPoint({{"TRRS1", 11}}).outcome, TSetPointOutcome::Stored);
        c.drop();
        const TSetPointResult r = WriteSetPoint({{"TRRS1", 12}});
        EXPECT_EQ(r.outcome, TSetPointOutcome::Stored) << r.error;
        EXPECT_TRUE(boxes.boxes.empty()) << ::testing::PrintToString(Texts(boxes.boxes));
        EXPECT_EQ(vktest::AdminScalar("SELECT GROUP_CONCAT(TRRS1 ORDER BY TRRS1) FROM velskar.control_vector"), "11,12");
        form.reset();
    }
    DrainEventTexts();
}

// The server falls silent before the set point is written: the window goes on meanwhile, and
// the operator is told it was not stored, which is what the table shows once the server answers.
TEST_F(ClientMain, ASilentServerNeverHoldsTheWindowAndTheSetPointIsSaidNotStored) {
    vktest::TSilentServer server(vktest::TestDbPort());
    Settings(server.HostSetting());
    Make();
    BoxRecorder boxes;
    server.SetSilent(true);
    TPending result = StartSetPoint({{"TRRS1", 12.5}});
    EXPECT_TRUE(vktest::WindowThreadFreeWhile([this] { return form->SetPointBusy(); }));
    ASSERT_TRUE(vktest::PumpUntil([&] { return result->has_value(); }));
    EXPECT_EQ((*result)->outcome, TSetPointOutcome::NotStoredNoServer) << (*result)->error;
    EXPECT_EQ(Texts(boxes.boxes), std::vector<std::string>{SetPointNoServerText});
    server.SetSilent(false);
    // The server answers again: a set point goes through, and it is the only row.
    EXPECT_EQ(WriteSetPoint({{"TRRS1", 13}}).outcome, TSetPointOutcome::Stored);
    EXPECT_EQ(vktest::AdminScalar("SELECT GROUP_CONCAT(TRRS1) FROM velskar.control_vector"), "13");
    DrainEventTexts();
}

// The connection breaks while the insert waits for its answer. The operator is told at once
// that the outcome is open, and once the server answers, whether the row was stored; the table
// agrees. Meanwhile a further set point is refused with a word instead of being lost.
TEST_F(ClientMain, ASetPointWhoseConnectionBrokeIsFoundOutWhenTheServerAnswers) {
    enum TLine {
        Dropped,    // the server sees the connection end
        Lingering,  // the line broke unseen by the server: the session lives on, unanswered
        Late,       // as Lingering, and the line delivers what it held after the client is back
    };
    struct Case {
        const char* name;
        bool passInsert;  // the server got the insert (its answer is lost) or it was held
        TLine line;
        TSetPointOutcome outcome;
        const char* text;
    } cases[] = {
        {"the insert never reached the server", false, Dropped, TSetPointOutcome::NotStoredAfterBreak,
         SetPointNotStoredAfterBreakText},
        {"the server stored it, its answer was lost", true, Dropped, TSetPointOutcome::StoredAfterBreak,
         SetPointStoredAfterBreakText},
        {"the insert never reached the lingering session", false, Lingering, TSetPointOutcome::NotStoredAfterBreak,
         SetPointNotStoredAfterBreakText},
        {"the lingering session stored it", true, Lingering, TSetPointOutcome::StoredAfterBreak,
         SetPointStoredAfterBreakText},
        {"the insert reached the server after the client was back", false, Late, TSetPointOutcome::StoredAfterBreak,
         SetPointStoredAfterBreakText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vktest::ResetTestDb();
        vktest::TSilentServer server(vktest::TestDbPort());
        Settings(server.HostSetting());
        Make();
        FormControlSet = new TFormControlSet(form.get());
        // The late insert is waited for, however slow the machine.
        if (c.line == Late) form->SetPointWriter.KillGraceMs = 60000;
        ASSERT_TRUE(vktest::AdminExec(
            "INSERT INTO velskar.control_vector (RecMoment, UserName, ZRRS1) VALUES (NOW() - INTERVAL 2 DAY, 'other', 1)"));
        // The same set point stored before, placed within the moments of the one in doubt (as in
        // the same second): it must not be taken for that one.
        ASSERT_EQ(WriteSetPoint({{"ModeR2", 2}, {"TRRP2", 4.25}}).outcome, TSetPointOutcome::Stored);
        ASSERT_TRUE(vktest::AdminExec("UPDATE velskar.control_vector SET RecMoment = NOW() + INTERVAL 1 MINUTE WHERE ModeR2 = 2"));
        BoxRecorder boxes;
        server.FallSilentAt("insert into control_vector", c.passInsert);
        server.Watch("IS_USED_LOCK");
        TPending result = StartSetPoint({{"ModeR2", 2}, {"TRRP2", 4.25}});
        ASSERT_TRUE(vktest::PumpUntil([&] { return server.Silent(); }));
        form->ActionControlForm->Execute();  // F7 while the set point is written: no dialog
        EXPECT_EQ(Texts(boxes.boxes), std::vector<std::string>{SetPointBusyText});
        EXPECT_FALSE(FormControlSet->isVisible());
        if (c.line == Dropped)
            server.DropConnections();
        else
            server.CutClients();
        server.SetSilent(false);
        if (c.line == Late) {
            // Once the client asks after the session that sent the insert, the insert arrives.
            ASSERT_TRUE(vktest::PumpUntil([&] { return server.Watched() > 0 || result->has_value(); }));
            server.ReleaseCut();
        }
        ASSERT_TRUE(vktest::PumpUntil([&] { return result->has_value(); }));
        EXPECT_EQ((*result)->outcome, c.outcome) << (*result)->error;
        EXPECT_EQ(Texts(boxes.boxes), (std::vector<std::string>{SetPointBusyText, SetPointBrokenText, c.text}));
        const bool stored = c.outcome == TSetPointOutcome::StoredAfterBreak;
        EXPECT_EQ(vktest::AdminScalar("SELECT COUNT(*) FROM velskar.control_vector WHERE ModeR2 = 2 AND TRRP2 = 4.25"),
                  stored ? "2" : "1");
        // The day-old row goes after the first set point already.
        EXPECT_EQ(vktest::AdminScalar("SELECT COUNT(*) FROM velskar.control_vector WHERE ZRRS1 IS NOT NULL"), "0");
        form.reset();
        FormControlSet = nullptr;
    }
    DrainEventTexts();
}

// As on the night shift: the server stops answering while the insert waits, longer than the
// client waits for an answer, and answers again later. What the operator is told at the end is
// what the table holds.
TEST_F(ClientMain, ASetPointHeldByASilentServerIsReportedAsTheTableHasIt) {
    vktest::TSilentServer server(vktest::TestDbPort());
    Settings(server.HostSetting());
    Make();
    BoxRecorder boxes;
    server.FallSilentAt("insert into control_vector", false);
    TPending result = StartSetPoint({{"TRFL1", 7.5}});
    ASSERT_TRUE(vktest::PumpUntil([&] { return server.Silent(); }));
    EXPECT_TRUE(vktest::WindowThreadFreeWhile([this] { return form->SetPointBusy(); }));
    // The client has given up waiting for the answer: it says the outcome is open.
    ASSERT_TRUE(vktest::PumpUntil([&] { return !boxes.boxes.empty(); }));
    EXPECT_EQ(Texts(boxes.boxes), std::vector<std::string>{SetPointBrokenText});
    EXPECT_FALSE(result->has_value());
    server.SetSilent(false);  // the held insert reaches the server now
    ASSERT_TRUE(vktest::PumpUntil([&] { return result->has_value(); }));
    const std::string rows = vktest::AdminScalar("SELECT COUNT(*) FROM velskar.control_vector WHERE TRFL1 = 7.5");
    const bool stored = (*result)->outcome == TSetPointOutcome::StoredAfterBreak;
    EXPECT_TRUE(stored || (*result)->outcome == TSetPointOutcome::NotStoredAfterBreak) << (*result)->error;
    EXPECT_EQ(rows, stored ? "1" : "0");
    EXPECT_EQ(Texts(boxes.boxes), (std::vector<std::string>{SetPointBrokenText, stored ? SetPointStoredAfterBreakText
                                                                                           : SetPointNotStoredAfterBreakText}));
    DrainEventTexts();
}

// --- receiving thread ------------------------------------------------------------------------------

namespace {
vk::TSqlResult StateRows(const std::string& sql = StateQuerySql) {
    vk::TSqlConnection c;
    vk::TSqlResult r;
    EXPECT_TRUE(c.Open(vktest::TestDbParams("fnvr_llxcqk"))) << c.LastError().Describe();
    EXPECT_TRUE(c.Query(sql, {}, r)) << c.LastError().Describe();
    return r;
}
}  // namespace

TEST_F(ClientMain, ReadsEveryColumnOfTheStateRow) {
    Settings(vktest::TestDbHostSetting(), true);
    Make();
    ASSERT_TRUE(vktest::AdminExec(
        "UPDATE velskar.puf_state SET RecMoment='2026-03-04 05:06:07', PLF1=1.5, RVF1=2.5, URFK1=3.5, URFK12_1=4.5, "
        "OARS1=5.5, OARP1=6.5, OAFL1=7.5, RGF1=8.5, TRRS1=9.5, TRRP1=10.5, TRFL1=11.5, ZRRS1=12.5, ZRRP1=13.5, "
        "ZRFL1=14.5, PLF2=21.5, RVF2=22.5, URFK2=23.5, URFK12_2=24.5, OARS2=25.5, OARP2=26.5, OAFL2=27.5, "
        "RGF2=28.5, TRRS2=29.5, TRRP2=30.5, TRFL2=31.5, ZRRS2=32.5, ZRRP2=33.5, ZRFL2=34.5, "
        "F1AR=1, F2AR=0, F1RR=0, F2RR=1, F1AFL=1, F2AFL=1, F1RFL=0, F2RFL=1"));
    form->ReadStateRow(StateRows());
    const TStateValues v = form->GetStateValues();
    for (int j = 0; j < 2; ++j) {
        const float base = j == 0 ? 0.0f : 20.0f;
        for (int s = 0; s < 4; ++s) EXPECT_FLOAT_EQ(v.In[j][s], base + 1.5f + s) << j << s;
        for (int s = 0; s < 3; ++s) EXPECT_FLOAT_EQ(v.Out[j][s], base + 5.5f + s) << j << s;
        EXPECT_FLOAT_EQ(v.RGF[j], base + 8.5f);
        EXPECT_FLOAT_EQ(v.TRRS[j], base + 9.5f);
        EXPECT_FLOAT_EQ(v.TRRP[j], base + 10.5f);
        EXPECT_FLOAT_EQ(v.TRFL[j], base + 11.5f);
        EXPECT_FLOAT_EQ(v.ZRRS[j], base + 12.5f);
        EXPECT_FLOAT_EQ(v.ZRRP[j], base + 13.5f);
        EXPECT_FLOAT_EQ(v.ZRFL[j], base + 14.5f);
    }
    EXPECT_EQ(v.F1AR, 1);
    EXPECT_EQ(v.F2AR, 0);
    EXPECT_EQ(v.F1RR, 0);
    EXPECT_EQ(v.F2RR, 1);
    EXPECT_EQ(v.F1AFL, 1);
    EXPECT_EQ(v.F2AFL, 1);
    EXPECT_EQ(v.F1RFL, 0);
    EXPECT_EQ(v.F2RFL, 1);
    const TMinuteRecord rec = form->GetCurrentRecord();
    EXPECT_EQ(rec.RecMoment, vk::EncodeDateTime(2026, 3, 4, 5, 6, 7, 0));
    EXPECT_EQ(rec.Saved, 1);
    EXPECT_FLOAT_EQ(rec.Values.ZRFL[1], 34.5f);
}

TEST_F(ClientMain, NullReadsAsZero) {
    Settings(vktest::TestDbHostSetting(), true);
    Make();
    ASSERT_TRUE(vktest::AdminExec("ALTER TABLE velskar.puf_state MODIFY PLF1 DOUBLE NULL, MODIFY F1AR TINYINT NULL"));
    vktest::AdminExec("UPDATE velskar.puf_state SET RecMoment='2026-01-01 00:00:00', PLF1=5, F1AR=1, RVF1=6");
    form->ReadStateRow(StateRows());
    EXPECT_FLOAT_EQ(form->GetStateValues().PLF(0), 5.0f);
    vktest::AdminExec("UPDATE velskar.puf_state SET PLF1=NULL, F1AR=NULL");
    form->ReadStateRow(StateRows());
    vktest::AdminExec("UPDATE velskar.puf_state SET PLF1=0, F1AR=0");
    vktest::AdminExec("ALTER TABLE velskar.puf_state MODIFY PLF1 DOUBLE NOT NULL DEFAULT 0, MODIFY F1AR TINYINT NOT NULL DEFAULT 0");
    const TStateValues v = form->GetStateValues();
    EXPECT_FLOAT_EQ(v.PLF(0), 0.0f);
    EXPECT_EQ(v.F1AR, 0);
    EXPECT_FLOAT_EQ(v.RVF(0), 6.0f);
}

TEST_F(ClientMain, UsesTheOldestRowAfter2008) {
    Settings(vktest::TestDbHostSetting(), true);
    Make();
    ASSERT_TRUE(vktest::AdminExec(
        "DELETE FROM velskar.puf_state; "
        "INSERT INTO velskar.puf_state (RecMoment, PLF1) VALUES ('2007-12-31 23:59:59', 7), ('2026-02-01 00:00:00', 2), "
        "('2026-01-01 00:00:00', 1)"));
    form->ReadStateRow(StateRows());
    EXPECT_FLOAT_EQ(form->GetStateValues().PLF(0), 1.0f);
    EXPECT_EQ(form->CurrentRecordMoment(), vk::EncodeDate(2026, 1, 1));
}

TEST_F(ClientMain, AMissingColumnKeepsWhatWasReadBeforeIt) {
    Settings(vktest::TestDbHostSetting(), true);
    Make();
    vktest::AdminExec("UPDATE velskar.puf_state SET RecMoment='2026-01-01 00:00:00', PLF1=3, RVF1=4, URFK1=9");
    EXPECT_THROW(form->ReadStateRow(StateRows("select PLF1, RVF1, RecMoment from puf_state")), std::exception);
    EXPECT_FLOAT_EQ(form->GetStateValues().PLF(0), 3.0f);
    EXPECT_FLOAT_EQ(form->GetStateValues().RVF(0), 4.0f);
    EXPECT_EQ(form->CurrentRecordMoment(), 0.0);  // the record takes only whole rows
}

TEST_F(ClientMain, ReceivingThreadFollowsTheStateRow) {
    Settings();
    Make();
    EXPECT_TRUE(form->StopPolling());  // never started: returns at once
    ASSERT_TRUE(vktest::AdminExec("UPDATE velskar.puf_state SET RecMoment=NOW(), PLF2=33, F2AFL=1"));
    ASSERT_TRUE(form->StartPolling());
    EXPECT_FALSE(form->StartPolling());  // already running: nothing more starts
    ASSERT_TRUE(WaitFor([&] { return form->CurrentRecordMoment() != 0; }, 20s));
    EXPECT_FLOAT_EQ(form->GetStateValues().PLF(1), 33.0f);
    EXPECT_EQ(form->GetStateValues().F2AFL, 1);
    form->TimerUpdateState->Fire();
    EXPECT_EQ(form->ShapeLinkPuf->BrushColor(), vk::clGreen);
    EXPECT_TRUE(form->PufLinkAlive);
    // A new row reaches the window on a later cycle.
    ASSERT_TRUE(vktest::AdminExec("UPDATE velskar.puf_state SET PLF2=44"));
    EXPECT_TRUE(WaitFor([&] { return form->GetStateValues().PLF(1) == 44.0f; }, 20s));
    EXPECT_GE(form->PollCycleCount.load(), 2);
    EXPECT_TRUE(form->StopPolling());
    EXPECT_FALSE(form->PollRunning);
    // A stopped thread can be started again by the program.
    EXPECT_TRUE(form->StartPolling());
    EXPECT_TRUE(form->StopPolling());
}

TEST_F(ClientMain, EmptyStateTableEndsTheThreadWithItsEvent) {
    Settings();
    Make();
    ASSERT_TRUE(vktest::AdminExec("DELETE FROM velskar.puf_state"));
    ASSERT_TRUE(form->StartPolling());
    ASSERT_TRUE(WaitFor([&] { return !form->PollRunning; }, 20s));
    EXPECT_EQ(form->PollCycleCount.load(), 1);
    EXPECT_TRUE(Contains(DrainEventTexts(), "Поток приема: таблица puf_state пуста."));
    EXPECT_TRUE(form->StopPolling());
}

TEST_F(ClientMain, AFreshDatabaseKeepsTheThreadRunningWithARedLamp) {
    // The state row of a database the service has not filled yet (as the schema creates it).
    Settings();
    Make();
    ASSERT_TRUE(vktest::AdminExec("DELETE FROM velskar.puf_state; INSERT INTO velskar.puf_state () VALUES ()"));
    ASSERT_TRUE(form->StartPolling());
    ASSERT_TRUE(WaitFor([&] { return form->PollCycleCount.load() >= 2; }, 20s));
    EXPECT_TRUE(form->PollRunning);
    EXPECT_FALSE(Contains(DrainEventTexts(), "Поток приема: таблица puf_state пуста."));
    form->TimerUpdateState->Fire();
    EXPECT_EQ(form->ShapeLinkPuf->BrushColor(), vk::clRed);
    EXPECT_TRUE(form->StopPolling());
}

TEST_F(ClientMain, RefusedThreadConnectionEndsTheThreadWithItsEvent) {
    Settings(vktest::TestDbHostSetting(), true);
    Make();
    SetConnectionParam("HostName", vktest::RefusingHost(), form->SQLConnection1);
    ASSERT_TRUE(form->StartPolling());
    ASSERT_TRUE(WaitFor([&] { return !form->PollRunning; }, 20s));
    EXPECT_EQ(form->PollCycleCount.load(), 0);
    EXPECT_TRUE(Contains(DrainEventTexts(), "Поток приема: Не могу подключиться к SQL серверу."));
}

// A client started with settings the server refuses shows "Сбой связи" and zeros: its
// receiving thread's connection was refused and the thread ended. The engineer mends the
// settings in "Общие", applies the page and connects: the receiving thread runs again with the
// mended parameters, the lamp turns green and the mimic shows the state row, without a restart.
TEST_F(ClientMain, TheMimicComesBackOnceMendedSettingsConnect) {
    struct Case {
        const char* name;
        std::string host;      // in the settings file at start
        const char* password;  // stored at start
        std::function<void(TFormSetupMain&)> mend;
    } cases[] = {
        {"a wrong password", vktest::TestDbHostSetting(), "wrong",
         [](TFormSetupMain& d) { QTest::keyClicks(d.EditMySQL_Password, "right"); }},
        {"a server that did not answer", vktest::RefusingHost(), "right",
         [](TFormSetupMain& d) { d.EditMySQL_Host->SetText(vktest::TestDbHostSetting()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vktest::ResetTestDb();
        DrainEventTexts();
        ASSERT_TRUE(vktest::AdminExec("ALTER USER 'fnvr_llxcqk'@'127.0.0.1' IDENTIFIED BY 'right'"));
        ASSERT_TRUE(vktest::AdminExec("UPDATE velskar.puf_state SET RecMoment=NOW(), PLF1=318, RVF1=412, "
                                      "TRRS2=29, F1AR=1"));
        Settings(c.host, false, 5, true);
        {
            vk::TIniFile ini(dir.file("Velskar.INI"));
            ini.WriteBool("MySQL", "SavePassword", true);
            ini.WriteString("MySQL", "Password", ProtectPassword(c.password));
            ini.WriteBool("System", "SaveLogFlag", true);
        }
        std::filesystem::remove_all(dir.file("LOG"));  // the earlier case's lines
        Make();
        ASSERT_FALSE(form->SQLConnection1.Connected());
        // The windows the program makes at start that this needs: the mimic and "Общие".
        FormMnemo = new TFormMnemo(form.get(), form->ValuesSource(), form->LinkAliveSource());
        FormMnemo->TimerUpdate->SetEnabled(false);  // the test ticks it
        FormSetupMain = new TFormSetupMain(form.get(), form->SettingsSource());
        auto* plf = FormMnemo->Find<TOutField>("OutFieldPLF1");
        auto* trrs = FormMnemo->Find<TOutField>("OutFieldTRRS2");
        ASSERT_NE(plf, nullptr);
        ASSERT_NE(trrs, nullptr);

        // The first tick starts the receiving thread; the server refuses it and it ends. The
        // tick drains the event ring into the daily log right after it started the thread, so
        // the thread's event is taken by that tick or, posted later, by the next one.
        form->TimerGetLog->SetEnabled(false);
        AppRunning = 1;
        form->TimerGetLog->Fire();
        ASSERT_TRUE(WaitFor([&] { return !form->PollRunning; }, 20s));
        form->TimerGetLog->Fire();
        EXPECT_NE(DailyLogText().find("Поток приема: Не могу подключиться к SQL серверу."), std::string::npos)
            << DailyLogText();
        form->TimerUpdateState->Fire();
        EXPECT_EQ(form->ShapeLinkPuf->BrushColor(), vk::clRed);
        FormMnemo->TimerUpdateTimer();
        EXPECT_FALSE(FormMnemo->PanelLinkError->isHidden());
        EXPECT_FLOAT_EQ(plf->OutValue(), 0.0f);

        // "Общие": the database page mended and applied, then "Подключиться к серверу".
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            c.mend(*FormSetupMain);
            FormSetupMain->ButApplyMySQLPage->click();
            FormSetupMain->ButSetup->click();
        });
        form->ActionSetupMain->Execute();
        ASSERT_TRUE(ran);
        form->ActionTryToConnect->Execute();
        ASSERT_TRUE(vktest::PumpUntil([this] { return !form->ConnectBusy(); }));
        ASSERT_TRUE(form->SQLConnection1.Connected());
        EXPECT_EQ(form->ConnectResultText, "Соединение установлено успешно.");

        ASSERT_TRUE(vktest::PumpUntil([this] { return form->CurrentRecordMoment() != 0; }, 30s));
        EXPECT_TRUE(form->PollRunning);
        EXPECT_EQ(form->SQLConnectionWork.ParamValue("Password"), "right");
        EXPECT_EQ(form->SQLConnectionWork.ParamValue("HostName"), vktest::TestDbHostSetting());
        form->TimerUpdateState->Fire();
        EXPECT_EQ(form->ShapeLinkPuf->BrushColor(), vk::clGreen);
        FormMnemo->TimerUpdateTimer();
        EXPECT_TRUE(FormMnemo->PanelLinkError->isHidden());
        EXPECT_FLOAT_EQ(plf->OutValue(), 318.0f);
        EXPECT_FLOAT_EQ(trrs->OutValue(), 29.0f);
        EXPECT_EQ(FormMnemo->Find<TOutField>("OutField_P_mode1")->OutFormat(), "АВТОМАТ");
        FormMnemo->SetClientSize(1280, 820);
        FormMnemo->Show();
        vktest::SaveShot(FormMnemo->grab().toImage(), "client_mimic_after_mended_settings.png");

        // The thread keeps its start and stop rule: no second one while it runs, and it stops.
        EXPECT_FALSE(form->StartPolling());
        EXPECT_TRUE(form->StopPolling());
        EXPECT_FALSE(form->PollRunning);
        form.reset();
        AppRunning = 0;
        AppConfig.Password.clear();
    }
}

// --- link lamp ------------------------------------------------------------------------------------

TEST(LinkLamp, ColourByAge) {
    struct Case {
        int64_t age;
        int green, yellow;
        TColor colour;
        bool alive;
    } cases[] = {
        // the client's thresholds
        {0, 81, 121, vk::clGreen, true},   {80, 81, 121, vk::clGreen, true},  {81, 81, 121, vk::clYellow, true},
        {120, 81, 121, vk::clYellow, true}, {121, 81, 121, vk::clRed, false}, {100000, 81, 121, vk::clRed, false},
        // the console's
        {40, 41, 61, vk::clGreen, true},   {41, 41, 61, vk::clYellow, true},  {45, 41, 61, vk::clYellow, true},
        {60, 41, 61, vk::clYellow, true},  {61, 41, 61, vk::clRed, false},
    };
    for (const auto& c : cases) {
        bool alive = !c.alive;
        EXPECT_EQ(LinkColorForAge(c.age, c.green, c.yellow, alive), c.colour) << c.age;
        EXPECT_EQ(alive, c.alive) << c.age;
    }
    EXPECT_EQ(SecondsBetween(vk::EncodeDateTime(2026, 1, 1, 0, 2, 0, 999), vk::EncodeDateTime(2026, 1, 1, 0, 0, 0, 0)), 120);
    EXPECT_EQ(SecondsBetween(vk::EncodeDateTime(2026, 1, 1, 0, 0, 0, 0), vk::EncodeDateTime(2026, 1, 1, 0, 2, 0, 999)), 120);
}

TEST_F(ClientMain, LampStaysSilverUntilItsTimerThenJudgesTheRecord) {
    Settings(vktest::TestDbHostSetting(), true);
    Make();
    EXPECT_EQ(form->ShapeLinkPuf->BrushColor(), vk::clSilver);
    EXPECT_EQ(form->ShapeLinkPuf->Hint(), "Индикатор связи с ПУФ");
    form->TimerUpdateState->Fire();  // no row received yet
    EXPECT_EQ(form->ShapeLinkPuf->BrushColor(), vk::clRed);
    EXPECT_FALSE(form->PufLinkAlive);
    const vk::TDateTime second = 1.0 / 86400;
    struct Case {
        double ageSeconds;
        TColor colour;
    } cases[] = {{1.5, vk::clGreen}, {100.5, vk::clYellow}, {-200.5, vk::clRed}, {130.5, vk::clRed}};
    for (const auto& c : cases) EXPECT_EQ(form->GetLinkColor(vk::Now() - c.ageSeconds * second), c.colour) << c.ageSeconds;
}

// --- control log, first tick, settings, windows --------------------------------------------------

TEST_F(ClientMain, ControlLogKeepsTheNewest500Lines) {
    Settings(vktest::TestDbHostSetting(), true);
    Make();
    for (int i = 0; i < 505; ++i) form->AddLogLine("line " + std::to_string(i));
    auto log = form->GetLogList();
    ASSERT_EQ(log.size(), 500u);
    EXPECT_TRUE(log.front().ends_with("\tline 5"));
    EXPECT_TRUE(log.back().ends_with("\tline 504"));
    // tick TAB yyyy-mm-dd hh:nn:ss TAB text
    const std::string& l = log.back();
    const size_t tab1 = l.find('\t');
    ASSERT_NE(tab1, std::string::npos);
    EXPECT_EQ(l.find_first_not_of("0123456789"), tab1);
    EXPECT_EQ(l[tab1 + 11], ' ');
    EXPECT_EQ(l[tab1 + 20], '\t');
    vk::TDateTime t;
    EXPECT_TRUE(vk::TryParseSqlDateTime(l.substr(tab1 + 1, 19), t));
}

// The program's start as WinMain makes it: the MDI children designed open appear in the order
// they are made, the last on top. Nothing more happens until the message loop runs; its first
// tick recolours the mimic whatever the sections' state, makes both flotation graph windows
// (hidden), brings the main menu up over the others and starts the receiving thread
// ([System] AutoStartControl); the later ticks do none of it again.
TEST_F(ClientMain, StartShowsTheDesignedChildrenAndTheFirstTickDoesItsWorkOnce) {
    Settings(vktest::TestDbHostSetting(), false, 5, true);
    vk::SetSystemClockForTests([](vk::TDateTime, std::string& error) {
        error = "Operation not permitted";
        return false;
    });
    const vktest::ProgramWindows windows(ProgramStart());
    TFormMain* main = FormMain;
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(vktest::PumpUntil([main] { return !main->ConnectBusy(); }));
    // The test fires the main timer itself, and the mimic's own timer stays out of the colours.
    main->TimerGetLog->SetEnabled(false);
    FormMnemo->TimerUpdate->SetEnabled(false);
    auto shown = [main] { return vktest::ShownMdiChildren(*main); };
    const std::vector<TForm*> designed = {FormMnemo,     FormMainMenu, FormFlokGraph, FormGraphBakLevel,
                                          FormSvodTable, FormLogView,  FormBaseView};
    EXPECT_EQ(shown(), designed);
    for (TForm* child : designed) EXPECT_EQ(child->WindowState(), wsMaximized) << child->Name();
    EXPECT_EQ(main->LastShownChild, nullptr);
    // Colours the forced recolouring replaces although neither section changed its state.
    for (TMnemoSection& section : FormMnemo->Sections) section.Pulp->SetWaterColor(vk::clFuchsia);

    main->TimerGetLog->Fire();
    main->TimerGetLog->Fire();
    EXPECT_EQ(main->GetLogTicks(), 0);
    EXPECT_EQ(main->LabelClock->Caption().size(), 8u);
    EXPECT_FALSE(main->PollRunning);
    EXPECT_EQ(FormFlotGraph1, nullptr);
    EXPECT_EQ(shown(), designed);
    EXPECT_EQ(FormMnemo->Sections[0].Pulp->WaterColor(), vk::clFuchsia);

    AppRunning = 1;
    main->TimerGetLog->Fire();
    EXPECT_EQ(main->GetLogTicks(), 1);
    for (TMnemoSection& section : FormMnemo->Sections) EXPECT_EQ(section.Pulp->WaterColor(), AppConfig.OffColors[0]);
    ASSERT_NE(FormFlotGraph1, nullptr);
    ASSERT_NE(FormFlotGraph2, nullptr);
    EXPECT_EQ(FormFlotGraph1->Section, 0);
    EXPECT_EQ(FormFlotGraph2->Section, 1);
    const std::vector<TForm*> menuOnTop = {FormMnemo,   FormFlokGraph, FormGraphBakLevel, FormSvodTable,
                                           FormLogView, FormBaseView,  FormMainMenu};
    EXPECT_EQ(shown(), menuOnTop);
    EXPECT_EQ(main->LastShownChild, FormMainMenu);
    EXPECT_TRUE(main->PollRunning);  // [System] AutoStartControl
    // The pictures at an operator's screen size.
    main->SetWindowState(wsNormal);
    main->resize(1280, 1024);
    vk::ui::ProcessMessages();
    vktest::SaveShot(main->grab().toImage(), "client_start.png");
    main->ActionMnemo->Execute();
    vk::ui::ProcessMessages();
    vktest::SaveShot(main->grab().toImage(), "client_start_mimic.png");

    EXPECT_TRUE(main->StopPolling());
    for (TMnemoSection& section : FormMnemo->Sections) section.Pulp->SetWaterColor(vk::clFuchsia);
    TFormFlotGraph* const flot1 = FormFlotGraph1;
    main->TimerGetLog->Fire();
    EXPECT_EQ(main->GetLogTicks(), 2);
    EXPECT_FALSE(main->PollRunning);  // not started again
    EXPECT_EQ(FormMnemo->Sections[0].Pulp->WaterColor(), vk::clFuchsia);
    EXPECT_EQ(FormFlotGraph1, flot1);
    EXPECT_EQ(main->LastShownChild, FormMnemo);
}

TEST_F(ClientMain, FirstTickWithoutAutoStartLeavesTheThreadAlone) {
    Settings(vktest::TestDbHostSetting(), true, 5, false);
    Make();
    form->TimerGetLog->SetEnabled(false);  // fired by the test alone, as above
    AppRunning = 1;
    form->TimerGetLog->Fire();
    EXPECT_EQ(form->GetLogTicks(), 1);
    EXPECT_FALSE(form->PollRunning);
    EXPECT_EQ(form->PollCycleCount.load(), 0);
}

TEST_F(ClientMain, LastSetDefaultsAndRoundTrip) {
    Settings(vktest::TestDbHostSetting(), true);
    Make();
    const float defaults[12] = {30, 30, 70, 70, 10, 10, 40, 40, 90, 90, 10, 10};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(form->LastSet[i], defaults[i]) << i;
    form.reset();  // FormDestroy writes the section
    vk::TIniFile ini(dir.file("Velskar.INI"));
    struct Key {
        const char* key;
        double value;
    } keys[] = {{"TRRS1", 30}, {"TRRP1", 70}, {"TRFL1", 10}, {"ZRRS1", 40}, {"ZRRP1", 90}, {"ZRFL1", 10},
                {"TRRS2", 30}, {"TRRP2", 70}, {"TRFL2", 10}, {"ZRRS2", 40}, {"ZRRP2", 90}, {"ZRFL2", 10}};
    for (const auto& k : keys) EXPECT_DOUBLE_EQ(ini.ReadFloat("LastSet", k.key, -1), k.value) << k.key;
    ini.WriteString("LastSet", "TRRS2", "12.5");
    ini.WriteString("LastSet", "ZRFL1", "not a number");
    Make();
    EXPECT_FLOAT_EQ(form->LastSet[LastSetIndex(KindTRRS, 1)], 12.5f);
    EXPECT_FLOAT_EQ(form->LastSet[LastSetIndex(KindZRFL, 0)], 10.0f);
    form.reset();
    EXPECT_DOUBLE_EQ(vk::TIniFile(dir.file("Velskar.INI")).ReadFloat("LastSet", "TRRS2", -1), 12.5);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("Template")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("Temp")));
}

// Nothing drains the event ring after the main window is gone: a settings file that cannot be
// written at exit still leaves its trace in the daily log.
TEST_F(ClientMain, ASaveFailureAtExitReachesTheDailyLog) {
    Settings(vktest::TestDbHostSetting(), true);
    vk::TIniFile(dir.file("Velskar.INI")).WriteBool("System", "SaveLogFlag", true);
    Make();
    std::filesystem::remove(dir.file("Velskar.INI"));
    std::filesystem::create_directory(dir.file("Velskar.INI"));  // no file can be written there
    form.reset();
    const std::string log = DailyLogText();
    EXPECT_NE(log.find("Не удалось сохранить настройки"), std::string::npos) << log;
}

TEST_F(ClientMain, ShowChildShowsMaximisedAndRemembers) {
    Settings(vktest::TestDbHostSetting(), true);
    Make();
    form->ShowChild(nullptr);
    EXPECT_EQ(form->LastShownChild, nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir.file("config")));
    form->ActionMnemo->Execute();  // this test made no mimic: nothing is shown
    EXPECT_EQ(form->LastShownChild, nullptr);
    form->Show();
    auto* child = new TForm(form.get(), fsMDIChild);
    form->ShowChild(child);
    EXPECT_EQ(form->LastShownChild, child);
    EXPECT_EQ(child->WindowState(), wsMaximized);
    EXPECT_TRUE(child->Visible());
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("config")));
    delete child;  // a child closed for good is remembered no more
    EXPECT_EQ(form->LastShownChild, nullptr);
}

TEST_F(ClientMain, DataWindowsOpenAndPrintFromTheirActions) {
    Settings();
    Make();
    TemplateDir = std::string(std::getenv("VELSKAR_SOURCE_DIR")) + "/Template";
    auto* table = new TFormSvodTable(form.get(), &form->SQLConnectionUpdate, &form->SQLConnection1, false);
    auto* log = new TFormLogView(form.get(), &form->SQLConnection1);
    auto* browser = new TFormBaseView(form.get(), &form->SQLConnection1);
    auto* print = new TFormWebPrint(form.get());
    FormSvodTable = table;
    FormLogView = log;
    FormBaseView = browser;
    FormWebPrint = print;
    form->Show();
    QApplication::setActiveWindow(form.get());
    QTest::keyClick(form.get(), Qt::Key_F8);
    EXPECT_EQ(form->LastShownChild, table);
    EXPECT_TRUE(table->Visible());
    form->ActionControlLog->Execute();
    EXPECT_EQ(form->LastShownChild, log);
    form->ActionBaseView->Execute();
    EXPECT_EQ(form->LastShownChild, browser);
    int previews = 0;
    log->PrintDBGridEh1.PreviewDialog = [&previews](QPrinter&, QWidget*, const std::function<void(QPrinter*)>&) {
        ++previews;
        return false;
    };
    form->ActionPrintLog->Execute();  // reads the day first, off the window thread
    EXPECT_TRUE(vktest::PumpUntil([&] { return previews == 1 && !log->PrintReading(); }));
    QTimer::singleShot(0, print, [print] { print->ButClose->Click(); });
    form->ActionPrintTable->Execute();
    EXPECT_EQ(print->PageNumber, 1);
    EXPECT_NE(print->CppWebBrowser1->toPlainText().toStdString().find("Таблица сводных параметров"), std::string::npos);
    FormSvodTable = nullptr;
    FormLogView = nullptr;
    FormBaseView = nullptr;
    FormWebPrint = nullptr;
    std::filesystem::remove(std::filesystem::current_path() / "Type1.html");
}

TEST_F(ClientMain, ActionsAndMenu) {
    Settings(vktest::TestDbHostSetting(), true);
    Make();
    struct Action {
        TAction* action;
        const char* category;
        const char* caption;
        const char* shortCut;
    } actions[] = {
        {form->ActionMainMenu, "Главное", "Главное меню", "F1"},
        {form->ActionExit, "Главное", "Выxод", ""},
        {form->ActionAbout, "Справка", "О программе", "Alt+F1"},
        {form->ActionMnemo, "Мнемосхемы", "Мнемосхема  обогащения  флотацией", "F2"},
        {form->ActionGraphFlot1, "Графики", "Графики параметров флотации секции 1", "F3"},
        {form->ActionGraphFlot2, "Графики", "Графики параметров флотации секции 2", "F4"},
        {form->ActionGraphFlok, "Графики", "Графики параметров процесса флокуляции флотоконцентрата", "F5"},
        {form->ActionGraphLevel, "Графики", "Графики  изменения уровней в баках флотоконцентрата", "F6"},
        {form->ActionControlForm, "Окно", "Задания режимов управления и расхода реагентов", "F7"},
        {form->ActionSvodTable, "Таблицы", "Сводная таблица показателей работы", "F8"},
        {form->ActionTryToConnect, "Сервис", "Подключиться к серверу", ""},
        {form->ActionPrintLog, "Печать", "Журнал управления", ""},
    };
    for (const auto& a : actions) {
        EXPECT_EQ(a.action->Category(), a.category) << a.caption;
        EXPECT_EQ(a.action->Caption(), a.caption);
        EXPECT_EQ(a.action->ShortCut(), a.shortCut) << a.caption;
        EXPECT_GE(a.action->ImageIndex(), 0) << a.caption;
    }
    EXPECT_EQ(form->ActionTryToConnect->Hint(), "Установить подключение к MySQL thdthe");
    EXPECT_EQ(form->Caption(), "SENKAR-Velskar Клиент");

    // The menu tree, separators as "-".
    std::vector<std::string> tree;
    std::function<void(QMenu*, const std::string&)> walk = [&](QMenu* m, const std::string& indent) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator()) {
                tree.push_back(indent + "-");
            } else {
                tree.push_back(indent + a->text().remove('&').toStdString());
                if (a->menu() != nullptr) walk(a->menu(), indent + "  ");
            }
        }
    };
    for (QAction* top : form->MainMenu1->Bar()->actions()) {
        tree.push_back(top->text().toStdString());
        walk(top->menu(), "  ");
    }
    const std::vector<std::string> expected = {
        "Главное", "  Главное меню", "  -", "  Выxод",
        "Мнемосхемы", "  Мнемосхема  обогащения  флотацией",
        "Графики", "  Графики параметров флотации секции 1", "  Графики параметров флотации секции 2", "  -",
        "  Графики параметров процесса флокуляции флотоконцентрата", "  -",
        "  Графики  изменения уровней в баках флотоконцентрата",
        "Таблицы", "  Сводная таблица показателей работы",
        "Задания", "  Задания режимов управления и расхода реагентов",
        "Печать", "  Графики параметров флотации секции 1", "  Графики параметров флотации секции 2", "  -",
        "  Графики параметров процесса флокуляции флотоконцентрата", "  -",
        "  Графики  изменения уровней в баках флотоконцентрата", "  -", "  Сводная таблица показателей работы", "  -",
        "  Журнал управления",
        "Сервис", "  Настройки", "    Общие", "    Оформление", "    Установка даты и времени", "  Журнал управления",
        "  Просмотр базы данных", "  -", "  Подключиться к серверу",
        "Справка", "  О программе"};
    EXPECT_EQ(tree, expected);
}

TEST_F(ClientMain, ExitAsksFirst) {
    Settings(vktest::TestDbHostSetting(), true);
    Make();
    form->Show();
    {
        BoxRecorder no(vk::IDNO);
        form->ActionExit->Execute();
        ASSERT_EQ(no.boxes.size(), 1u);
        EXPECT_EQ(no.boxes[0].text, "Завершить работу с программой?");
        EXPECT_EQ(no.boxes[0].caption, "Выход из программы");
        EXPECT_EQ(no.boxes[0].flags, vk::MB_YESNO | vk::MB_ICONQUESTION);
    }
    EXPECT_TRUE(form->Visible());
}

TEST_F(ClientMain, RendersForTheOperator) {
    Settings(vktest::RefusingHost());  // no server: the connect button shows
    Make();
    form->Show();
    // The info panel fills the rest of the tool bar and ends inside the window, whatever its width.
    for (int width : {760, 900, 1024, 1600, 1280}) {
        SCOPED_TRACE(width);
        form->resize(width, 720);
        vk::ui::ProcessMessages();
        form->TimerGetLog->Fire();
        vk::ui::ProcessMessages();
        const QRect panel(form->PanelInfo->mapTo(form.get(), QPoint(0, 0)), form->PanelInfo->size());
        EXPECT_TRUE(form->PanelInfo->isVisible());
        EXPECT_LE(panel.right(), form->width());
        EXPECT_GE(panel.right(), form->width() - 20);
    }
    form->TimerUpdateState->Fire();
    form->TimerGetLog->Fire();
    QImage img = form->grab().toImage();
    ASSERT_FALSE(img.isNull());
    vktest::SaveShot(img, "client_main_window.png");
    // The clock: lime on black at the panel's right edge.
    const QRect clock(form->LabelClock->mapTo(form.get(), QPoint(0, 0)), form->LabelClock->size());
    EXPECT_EQ(clock.width(), 93);
    EXPECT_EQ(img.pixelColor(clock.left() + 2, clock.top() + 2), QColor(0, 0, 0));
    EXPECT_FALSE(form->SpeedButtonTryConnect->isHidden());
    DrainEventTexts();
}

// Where no date-and-time panel of the desktop can be started the operator is told so in a box,
// not only in the daily log.
TEST_F(ClientMain, TimeSetWithoutADesktopPanelSaysSo) {
    Settings(vktest::TestDbHostSetting(), true);
    Make();
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath != nullptr ? oldPath : "";
    setenv("PATH", dir.path().c_str(), 1);  // a folder with no such program
    BoxRecorder boxes(vk::IDOK);
    form->ActionTimeSet->Execute();
    setenv("PATH", saved.c_str(), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("установку даты и времени"), std::string::npos);
    EXPECT_EQ(boxes.boxes[0].caption, "Ошибка");
    EXPECT_EQ(boxes.boxes[0].flags, vk::MB_OK | vk::MB_ICONERROR);
}
