// The service's engine against a real MariaDB and a scripted console on a pseudo-terminal and
// on a loopback TCP port.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "support/ConsolePeer.h"
#include "foundation/Eventlog.h"
#include "platform/core/Cp1251.h"
#include "service/ServiceEngine.h"
#include "support/Events.h"
#include "support/LoopbackPeer.h"
#include "support/Pty.h"
#include "support/SilentServer.h"
#include "support/TestDb.h"
#include "support/ThreadPriority.h"
#include "support/Wait.h"

using vktest::AdminExec;
using vktest::AdminQuery;
using vktest::AdminScalar;
using vktest::ConsolePeer;
using vktest::DrainEventTexts;
using vktest::WaitFor;
using namespace std::chrono_literals;

namespace {

std::string Items(double plf1, int f1ar = 0) {
    return "PLF1=" + std::to_string(plf1) + ",RVF1=250.5,URFK12_1=40,F1AR=" + std::to_string(f1ar) + ",F2RFL=1";
}

// The link switches posted since the last drain, oldest first; one posted with any flags but 0
// (not a plain line of the daily log) carries them in the text.
std::vector<std::string> DrainLinkSwitches() {
    std::vector<std::string> out;
    std::string text;
    vk::TDateTime moment;
    int seconds, flags;
    while (EventFIFO.Pop(text, moment, seconds, flags))
        if (text.starts_with("Связь с ПУФ переключена"))
            out.push_back(flags == 0 ? text : text + " flags " + std::to_string(flags));
    return out;
}

const std::string SwitchedToTcp = "Связь с ПУФ переключена на TCP/IP.";
const std::string SwitchedToSerial = "Связь с ПУФ переключена на RS-485.";

class Reception : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vktest::TestDbConfigured());
        vktest::ResetTestDb();
        DrainEventTexts();
        TServiceSettings s;
        s.HostName = vktest::TestDbHostSetting();
        s.port_name = pty.SlavePath();
        s.port_speed = 38400;
        engine.SetSettings(s);
        tcpPort = peer.ServeTcp();
        engine.WinSockClient().SetLinkPort(tcpPort);
    }
    void TearDown() override {
        engine.StopRequested = true;
        WaitFor([&] { return engine.StopReception(); }, 30s);
        peer.Stop();
    }

    vktest::Pty pty;
    ConsolePeer peer;
    TServiceEngine engine;
    int tcpPort = 0;
};

TEST(ConsoleLinkFrame, Checksum) {
    struct Case {
        std::string text;
        std::string code;
    } cases[] = {
        {"PUF1:GetStateRec:", "<05CB>"},
        {std::string(700, 'd'), "<1170>"},  // 700 * 100 = 70000, modulo 65536 = 4464
        {"", "<0000>"},
        {"Я", "<00DF>"},  // counted as its cp1251 byte
    };
    for (const Case& c : cases) EXPECT_EQ(TServiceEngine::CommandChecksum(c.text), c.code) << c.text;
}

TEST(ConsoleLinkFrame, RequestsAndAnswersOnTheSerialLine) {
    vktest::Pty pty;
    TServiceEngine engine;
    TServiceSettings s;
    engine.SetSettings(s);
    engine.ICPLinkPUF().SetPortName(pty.SlavePath());
    engine.ICPLinkPUF().SetSpeed(38400);
    engine.ICPLinkPUF().SetActive(true);
    ASSERT_TRUE(engine.ICPLinkPUF().GetActive()) << engine.ICPLinkPUF().GetStatus();

    // What goes out: five blanks, the frame, the check code of the frame, CR.
    struct Sent {
        std::string command;
        std::string frame;
    } sent[] = {
        {"GetLogRecCount", "PUF1:GetLogRecCount:"},
        {"SetTRRS1:12.5", "PUF1:SetTRRS1:12.5"},
        {"GetStateRec:", "PUF1:GetStateRec:"},
    };
    for (const Sent& c : sent) {
        pty.DrainMaster();
        ASSERT_TRUE(engine.SendPufCommand(c.command));
        EXPECT_EQ(pty.ReadUntil('\r', 5000), "     " + c.frame + TServiceEngine::CommandChecksum(c.frame) + "\r");
    }

    // What comes back.
    auto frame = [](const std::string& body) { return body + TServiceEngine::CommandChecksum(body); };
    // A body whose check code holds letters, for the code in the wrong case.
    const std::string lettered = "PUF1:GetLogRecCount_OK:1";
    ASSERT_EQ(TServiceEngine::CommandChecksum(lettered), "<081F>");
    struct Answer {
        std::string line;
        std::string name;
        std::string expected;
    } answers[] = {
        {frame("PUF1:GetLogRecCount_OK:3"), "GetLogRecCount", "3"},
        {"  " + frame("PUF1:GetLogRecCount_OK:") + "  ", "GetLogRecCount", "OK"},
        {frame("PUF1:GetLogRecCount_OK:3:"), "GetLogRecCount", "3"},
        {frame("PUF1:GetLogRec_OK:1\t2024-01-01 10:00:00\tПуск секции 1"), "GetLogRec",
         "1\t2024-01-01 10:00:00\tПуск секции 1"},
        {frame("PUF1:SetTRRS_Error:bad data"), "SetTRRS", ""},
        {"PUF1:GetLogRecCount_OK:3<" + TServiceEngine::CommandChecksum("PUF1:GetLogRecCount_OK:3").substr(1, 3) +
             "x>", "GetLogRecCount", ""},
        {"PUF1:GetLogRecCount_OK:3", "GetLogRecCount", ""},  // no check code
        {frame("PUF1:GetStateRec_OK:x"), "GetLogRecCount", ""},  // another command's answer
        {frame("PUF1:GetLogRecCount:3"), "GetLogRecCount", ""},  // no _OK:
        {frame(lettered), "GetLogRecCount", "1"},
        {lettered + "<081f>", "GetLogRecCount", ""},  // the check code in lower case
    };
    for (const Answer& a : answers) {
        pty.Write(vk::Utf8ToCp1251(a.line) + "\r");
        EXPECT_EQ(engine.ReadPufAnswer(a.name), a.expected) << a.line;
    }
}

TEST(StateItems, OnlyKnownColumnsAndCheckedValues) {
    const std::string text =
        "RecMoment='2024-05-06 07:08:00',PLF1=1.5,RVF1=1);DELETE FROM puf_data;--,PLF1=2.5,"
        "`PLF2`=9,PLF2 = 3,Bogus=1,RGF1=nan,RGF2=1e999,F1AR=1,ZRFL2=,URFK12_2=-0.25,noequals,"
        "RecMoment=2024-13-01 00:00:00";
    auto items = ParseStateItems(text);
    std::vector<std::pair<std::string, double>> numbers;
    bool moment = false;
    for (const auto& it : items) {
        if (it.isMoment) {
            moment = true;
            EXPECT_EQ(vk::DateTimeToMs(it.moment), vk::DateTimeToMs(vk::EncodeDateTime(2024, 5, 6, 7, 8, 0, 0)));
        } else {
            numbers.emplace_back(it.column, it.number);
        }
    }
    EXPECT_TRUE(moment);
    std::vector<std::pair<std::string, double>> expected{
        {"PLF1", 2.5}, {"PLF2", 3}, {"F1AR", 1}, {"URFK12_2", -0.25}};
    EXPECT_EQ(numbers, expected);
}

TEST_F(Reception, LogLinesReachPufLogAndLeaveTheConsole) {
    peer.AddLogLine("1001", "2024-02-03 08:00:01", "Пуск секции 1");
    peer.AddLogLine("1002", "2024-02-03 08:00:02", "Новое задание c ЦСБ: текущий расход собирателя 1 = 12,5");
    peer.AddLogLine("1003", "2024-02-03 08:00:03", "x'); DELETE FROM puf_state; --");
    peer.SetState("RecMoment='2024-02-03 08:00:05',PLF1=1.25,F1AR=1");
    peer.ServeSerial(pty.MasterFd());
    ASSERT_TRUE(engine.StartReception());
    ASSERT_TRUE(WaitFor([&] { return peer.LogCount() == 0; }, 60s));
    auto rows = AdminQuery("SELECT DATE_FORMAT(RecMoment, '%Y-%m-%d %H:%i:%s') AS m, NPP, Message "
                           "FROM velskar.puf_log ORDER BY RecMoment");
    ASSERT_EQ(rows.rows.size(), 3u);
    EXPECT_EQ(rows.At(0, "m"), "2024-02-03 08:00:01");
    EXPECT_EQ(rows.At(0, "Message"), "Пуск секции 1");
    EXPECT_EQ(rows.At(1, "Message"), "Новое задание c ЦСБ: текущий расход собирателя 1 = 12,5");
    EXPECT_EQ(rows.At(2, "Message"), "x'); DELETE FROM puf_state; --");
    for (size_t i = 0; i < 3; ++i) {
        int npp = std::stoi(rows.At(i, "NPP"));
        EXPECT_GE(npp, 0);
        EXPECT_LE(npp, 999);
    }
    // The state reached the one row of puf_state.
    ASSERT_TRUE(WaitFor([&] { return AdminScalar("SELECT PLF1 FROM velskar.puf_state") == "1.25"; }, 60s));
    EXPECT_EQ(AdminScalar("SELECT COUNT(*) FROM velskar.puf_state"), "1");
    EXPECT_EQ(AdminScalar("SELECT F1AR FROM velskar.puf_state"), "1");
    EXPECT_EQ(AdminScalar("SELECT RecMoment FROM velskar.puf_state"), "2024-02-03 08:00:05");
    EXPECT_GT(engine.LastStateMoment.load(), 0.0);
}

TEST_F(Reception, BacklogDrainsOldestFirstAndTheCurrentMinuteIsUpdated) {
    const char* moments[] = {"2024-02-03 08:00:00", "2024-02-03 08:01:00", "2024-02-03 08:02:00",
                             "2024-02-03 08:03:00"};
    for (int i = 0; i < 4; ++i) peer.AddMinute(moments[i], ConsolePeer::MinuteText(moments[i], Items(10 + i)));
    peer.ServeSerial(pty.MasterFd());
    ASSERT_TRUE(engine.StartReception());
    ASSERT_TRUE(WaitFor([&] { return peer.SavedOrder().size() == 4; }, 60s));
    EXPECT_EQ(peer.SavedOrder(), std::vector<std::string>(std::begin(moments), std::end(moments)));
    EXPECT_EQ(AdminScalar("SELECT COUNT(*) FROM velskar.puf_data"), "4");
    EXPECT_EQ(AdminScalar("SELECT PLF1 FROM velskar.puf_data WHERE RecMoment = '2024-02-03 08:00:00'"), "10");
    EXPECT_EQ(AdminScalar("SELECT URFK12_1 FROM velskar.puf_data WHERE RecMoment = '2024-02-03 08:03:00'"), "40");

    // The console rewrites its current minute: the same row takes the later values.
    peer.RewriteMinute(moments[3], ConsolePeer::MinuteText(moments[3], Items(77.5)));
    ASSERT_TRUE(WaitFor([&] { return peer.SavedOrder().size() == 5; }, 60s));
    EXPECT_EQ(AdminScalar("SELECT COUNT(*) FROM velskar.puf_data"), "4");
    EXPECT_EQ(AdminScalar("SELECT PLF1 FROM velskar.puf_data WHERE RecMoment = '2024-02-03 08:03:00'"), "77.5");
    EXPECT_EQ(engine.MinutesStored.load(), 5);
}

TEST_F(Reception, HostileItemsNeverBecomeSql) {
    const std::string m = "2024-02-03 09:00:00";
    peer.AddMinute(m, ConsolePeer::MinuteText(
                          m, "PLF1=1.5,RVF1=1);DROP TABLE puf_data;--,PLF1=2.5,Bogus`=1,`RGF1`=4,"
                             "RecMoment='2030-01-01 00:00:00',PLF2=nan,ZRRS1=1e999,F2AR=1"));
    peer.SetState("RecMoment='2024-02-03 09:00:07',PLF2=3.5,RVF2=0);UPDATE puf_state SET PLF1=99;--,"
                  "PLF2=4.5,`x`=1");
    peer.ServeSerial(pty.MasterFd());
    ASSERT_TRUE(engine.StartReception());
    ASSERT_TRUE(WaitFor([&] { return peer.SavedOrder().size() == 1; }, 60s));
    auto rows = AdminQuery("SELECT * FROM velskar.puf_data");
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.At(0, "RecMoment"), m);  // the key's moment, not a later item's
    EXPECT_EQ(rows.At(0, "PLF1"), "2.5");   // a repeated item: the last one counts
    EXPECT_EQ(rows.At(0, "RVF1"), "0");
    EXPECT_EQ(rows.At(0, "RGF1"), "0");
    EXPECT_EQ(rows.At(0, "PLF2"), "0");
    EXPECT_EQ(rows.At(0, "ZRRS1"), "0");
    EXPECT_EQ(rows.At(0, "F2AR"), "1");
    ASSERT_TRUE(WaitFor([&] { return AdminScalar("SELECT PLF2 FROM velskar.puf_state") == "4.5"; }, 60s));
    EXPECT_EQ(AdminScalar("SELECT PLF1 FROM velskar.puf_state"), "0");
    EXPECT_EQ(AdminScalar("SELECT RVF2 FROM velskar.puf_state"), "0");
}

TEST_F(Reception, DatabaseRefusalKeepsLinesAndRecordsOnTheConsole) {
    ASSERT_TRUE(AdminExec("REVOKE INSERT ON velskar.puf_log FROM 'root'@'127.0.0.1';"
                          "REVOKE INSERT, UPDATE ON velskar.puf_data FROM 'root'@'127.0.0.1'"));
    peer.AddLogLine("7", "2024-02-03 10:00:00", "Стоп секции 2");
    peer.AddMinute("2024-02-03 10:00:00", ConsolePeer::MinuteText("2024-02-03 10:00:00", Items(5)));
    peer.AddMinute("2024-02-03 10:01:00", ConsolePeer::MinuteText("2024-02-03 10:01:00", Items(6)));
    peer.ServeSerial(pty.MasterFd());
    ASSERT_TRUE(engine.StartReception());
    // Several cycles offer the same line and the same record.
    ASSERT_TRUE(WaitFor([&] {
        return peer.CountCommand("GetLogRec") >= 3 && engine.MinutesKept.load() >= 3;
    }, 60s));
    EXPECT_EQ(peer.LogCount(), 1u);
    EXPECT_EQ(peer.CountCommand("DeleteLogRec"), 0u);
    EXPECT_TRUE(peer.SavedOrder().empty());
    EXPECT_EQ(engine.MinutesRejected.load(), 0);
    // One event reports the spell, not one per cycle.
    auto events = DrainEventTexts();
    int kept = 0;
    for (const auto& e : events) kept += e.find("2024-02-03 10:00:00") != std::string::npos;
    EXPECT_EQ(kept, 1);

    // The rights come back: everything drains, nothing was lost.
    vktest::ResetTestDb();
    ASSERT_TRUE(WaitFor([&] { return peer.LogCount() == 0 && peer.SavedOrder().size() == 2; }, 60s));
    EXPECT_EQ(AdminScalar("SELECT Message FROM velskar.puf_log"), "Стоп секции 2");
    EXPECT_EQ(AdminScalar("SELECT COUNT(*) FROM velskar.puf_data"), "2");
}

TEST_F(Reception, ARecordTheDatabaseRejectsIsReportedAndDoesNotBlock) {
    // F1AR is a small integer column: 100000 does not fit.
    peer.AddMinute("2024-02-03 11:00:00", ConsolePeer::MinuteText("2024-02-03 11:00:00", Items(1, 100000)));
    peer.AddMinute("2024-02-03 11:01:00", ConsolePeer::MinuteText("2024-02-03 11:01:00", Items(2)));
    peer.ServeSerial(pty.MasterFd());
    ASSERT_TRUE(engine.StartReception());
    ASSERT_TRUE(WaitFor([&] { return peer.SavedOrder().size() == 2; }, 60s));
    EXPECT_EQ(engine.MinutesRejected.load(), 1);
    EXPECT_EQ(AdminScalar("SELECT COUNT(*) FROM velskar.puf_data"), "1");
    EXPECT_EQ(AdminScalar("SELECT PLF1 FROM velskar.puf_data"), "2");
    bool reported = false;
    for (const auto& e : DrainEventTexts())
        reported |= e.find("2024-02-03 11:00:00") != std::string::npos && e.find("1264") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(Reception, ALogLineTheDatabaseRejectsIsReportedAndDoesNotBlock) {
    // Message holds at most 2000 characters: the first line can never be stored.
    peer.AddLogLine("21", "2024-02-03 11:30:00", std::string(2100, 'x'));
    peer.AddLogLine("22", "2024-02-03 11:30:01", "Пуск секции 2");
    peer.ServeSerial(pty.MasterFd());
    ASSERT_TRUE(engine.StartReception());
    ASSERT_TRUE(WaitFor([&] { return peer.LogCount() == 0; }, 60s));
    EXPECT_EQ(AdminScalar("SELECT COUNT(*) FROM velskar.puf_log"), "1");
    EXPECT_EQ(AdminScalar("SELECT Message FROM velskar.puf_log"), "Пуск секции 2");
    bool reported = false;
    for (const auto& e : DrainEventTexts())
        reported |= e.find("2024-02-03 11:30:00") != std::string::npos && e.find("1406") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(Reception, ALogLineWithoutARealMomentIsReportedAndDoesNotBlock) {
    peer.AddLogLine("23", "2026-02-30 08:00:00", "Пуск секции 1");
    peer.AddLogLine("24", "2026-13-01 08:00:00", "Стоп секции 1");
    peer.AddLogLine("25", "2026-03-01 08:00:01", "Пуск секции 2");
    peer.ServeSerial(pty.MasterFd());
    ASSERT_TRUE(engine.StartReception());
    ASSERT_TRUE(WaitFor([&] { return peer.LogCount() == 0; }, 60s));
    EXPECT_EQ(AdminScalar("SELECT COUNT(*) FROM velskar.puf_log"), "1");
    EXPECT_EQ(AdminScalar("SELECT Message FROM velskar.puf_log"), "Пуск секции 2");
    int reported = 0;
    for (const auto& e : DrainEventTexts())
        reported += (e.find("2026-02-30 08:00:00") != std::string::npos && e.find("Пуск секции 1") != std::string::npos) +
                    (e.find("2026-13-01 08:00:00") != std::string::npos && e.find("Стоп секции 1") != std::string::npos);
    EXPECT_EQ(reported, 2);
}

TEST_F(Reception, ALostDatabaseConnectionIsReopenedAndNothingIsLost) {
    peer.AddMinute("2024-02-03 12:00:00", ConsolePeer::MinuteText("2024-02-03 12:00:00", Items(1)));
    peer.ServeSerial(pty.MasterFd());
    ASSERT_TRUE(engine.StartReception());
    ASSERT_TRUE(WaitFor([&] { return peer.SavedOrder().size() == 1; }, 60s));

    // The server drops the service's connections, as a restart would.
    auto ids = AdminQuery("SELECT ID FROM information_schema.PROCESSLIST WHERE HOST LIKE '127.0.0.1:%'");
    ASSERT_FALSE(ids.rows.empty());
    for (size_t i = 0; i < ids.rows.size(); ++i) AdminExec("KILL CONNECTION " + ids.At(i, "ID"));

    peer.AddMinute("2024-02-03 12:01:00", ConsolePeer::MinuteText("2024-02-03 12:01:00", Items(2)));
    peer.AddLogLine("31", "2024-02-03 12:01:05", "Стоп секции 1");
    ASSERT_TRUE(WaitFor([&] { return peer.SavedOrder().size() == 2 && peer.LogCount() == 0; }, 60s));
    EXPECT_EQ(AdminScalar("SELECT PLF1 FROM velskar.puf_data WHERE RecMoment = '2024-02-03 12:01:00'"), "2");
    EXPECT_EQ(AdminScalar("SELECT Message FROM velskar.puf_log"), "Стоп секции 1");
}

TEST_F(Reception, NewControlVectorRowBecomesQueuedCommandsAndReachesTheConsole) {
    // The service's own clock runs an hour ahead of the database server's.
    engine.LastSetMoment = vk::Now() + 1.0 / 24;
    // A row written before the service started is never sent, even as the newest.
    ASSERT_TRUE(AdminExec("INSERT INTO velskar.control_vector (RecMoment, UserName, TRRS2) "
                          "VALUES (NOW() - INTERVAL 1 HOUR, 'old', 99)"));
    ASSERT_TRUE(engine.ConnectSqlServer());
    engine.CheckNewSetPoints();
    EXPECT_EQ(engine.CommandQueue.Count(), 0u);

    // A row written after the start is sent although the service's clock is ahead of it.
    ASSERT_TRUE(AdminExec("INSERT INTO velskar.control_vector (RecMoment, UserName, TRRS1, ModeR1) "
                          "VALUES (NOW() + INTERVAL 1 SECOND, 'op', 12.5, 2)"));
    engine.CheckNewSetPoints();
    EXPECT_EQ(engine.CommandQueue.Items(), (std::vector<std::string>{"SetModeR1:2", "SetTRRS1:12.5"}));
    engine.CheckNewSetPoints();  // the same row is not queued twice
    EXPECT_EQ(engine.CommandQueue.Count(), 2u);

    peer.ServeSerial(pty.MasterFd());
    ASSERT_TRUE(engine.StartReception());
    ASSERT_TRUE(WaitFor([&] { return engine.CommandQueue.Count() == 0; }, 60s));
    EXPECT_EQ(peer.SetCommands(), (std::vector<std::string>{"SetModeR1:2", "SetTRRS1:12.5"}));
}

TEST_F(Reception, ValuesTheConsoleCannotTakeAreNotQueued) {
    struct Case {
        double value;
        bool queued;
    } cases[] = {{12.5, true}, {-3.4e38, true}, {3.4e38, true}, {5e38, false}, {-5e38, false},
                 {1e39, false}, {INFINITY, false}, {NAN, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        engine.CommandQueue.Clear();
        DrainEventTexts();
        EXPECT_EQ(engine.QueueSetCommand("TRRS1", c.value), c.queued);
        EXPECT_EQ(engine.CommandQueue.Count(), c.queued ? 1u : 0u);
        const auto events = DrainEventTexts();
        if (c.queued) {
            EXPECT_TRUE(events.empty());
        } else {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_NE(events[0].find("TRRS1"), std::string::npos) << events[0];
        }
    }

    // From control_vector: the row's other columns still go out.
    engine.CommandQueue.Clear();
    ASSERT_TRUE(engine.ConnectSqlServer());
    engine.CheckNewSetPoints();
    ASSERT_TRUE(AdminExec("INSERT INTO velskar.control_vector (RecMoment, UserName, ZRRS1, TRRS1) "
                          "VALUES (NOW() + INTERVAL 1 SECOND, 'op', 5e38, 4.5)"));
    DrainEventTexts();
    engine.CheckNewSetPoints();
    EXPECT_EQ(engine.CommandQueue.Items(), std::vector<std::string>{"SetTRRS1:4.5"});
    bool reported = false;
    for (const auto& e : DrainEventTexts()) reported |= e.find("ZRRS1 = 5e+38") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(Reception, ACommandTheConsoleRefusesIsDroppedAndDoesNotHoldUpTheQueue) {
    // Items already queued (an older service, a hand-made queue): the console refuses their data.
    engine.CommandQueue.Add("SetTRRS1:1e39");
    engine.CommandQueue.Add("SetZRRP2:");
    engine.CommandQueue.Add("SetZRFL1:7");
    peer.ServeSerial(pty.MasterFd());
    ASSERT_TRUE(engine.StartReception());
    ASSERT_TRUE(WaitFor([&] { return engine.CommandQueue.Count() == 0; }, 60s));
    EXPECT_EQ(peer.SetCommands(), (std::vector<std::string>{"SetTRRS1:1e39", "SetZRRP2:", "SetZRFL1:7"}));
    EXPECT_EQ(engine.ErrorCount.load(), 0);  // a refusal is no link error
    EXPECT_FALSE(engine.UseTcpLink.load());
    int refusals = 0;
    for (const auto& e : DrainEventTexts())
        refusals += (e.find("SetTRRS1:1e39") != std::string::npos && e.find("SetTRRS_Error:bad data") != std::string::npos) +
                    (e.find("SetZRRP2:") != std::string::npos && e.find("SetZRRP_Error:no data") != std::string::npos);
    EXPECT_EQ(refusals, 2);
}

TEST_F(Reception, SetPointCheckWaitsFifteenTicks) {
    ASSERT_TRUE(engine.ConnectSqlServer());
    ASSERT_TRUE(AdminExec("INSERT INTO velskar.control_vector (RecMoment, ZRFL1) VALUES (NOW() + INTERVAL 2 SECOND, 7)"));
    for (int i = 0; i < 15; ++i) engine.CheckNewSetTimerTick();
    EXPECT_EQ(engine.CommandQueue.Count(), 0u);
    engine.CheckNewSetTimerTick();
    EXPECT_EQ(engine.CommandQueue.Items(), std::vector<std::string>{"SetZRFL1:7"});
}

TEST_F(Reception, SetPointCheckReopensTheWindowConnectionsTheServerDropped) {
    ASSERT_TRUE(engine.ConnectSqlServer());
    for (int i = 0; i < 16; ++i) engine.CheckNewSetTimerTick();  // past the start-up wait
    EXPECT_FALSE(engine.SetCheckDbLost());

    // The server drops every connection of the service, as a restart would.
    auto ids = AdminQuery("SELECT ID FROM information_schema.PROCESSLIST WHERE HOST LIKE '127.0.0.1:%'");
    ASSERT_EQ(ids.rows.size(), 2u);
    for (size_t i = 0; i < ids.rows.size(); ++i) AdminExec("KILL CONNECTION " + ids.At(i, "ID"));
    ASSERT_TRUE(AdminExec("INSERT INTO velskar.control_vector (RecMoment, UserName, TRRS1) "
                          "VALUES (NOW() + INTERVAL 1 SECOND, 'op', 8)"));
    DrainEventTexts();
    engine.CheckNewSetTimerTick();
    EXPECT_TRUE(engine.SetCheckDbLost());
    int shown = 0;
    for (const auto& e : DrainEventTexts()) shown += e.find("задания операторов не передаются") != std::string::npos;
    EXPECT_EQ(shown, 1);

    ASSERT_TRUE(WaitFor([&] {
        engine.CheckNewSetTimerTick();
        return engine.CommandQueue.Count() > 0;
    }, 30s));
    EXPECT_EQ(engine.CommandQueue.Items(), std::vector<std::string>{"SetTRRS1:8"});
    EXPECT_FALSE(engine.SetCheckDbLost());
    vk::TSqlResult state;
    EXPECT_TRUE(engine.ReadPufState(state));  // the state view's connection is back too
}

// The server falls silent after the check has found a new moment and before the row itself is
// read; the connection is then lost and the server answers again. The row is read on a later
// check and its set point reaches the console.
TEST_F(Reception, ASetPointWhoseRowCouldNotBeReadIsReadOnTheNextCheck) {
    vktest::TSilentServer server(vktest::TestDbPort());
    auto s = engine.GetSettings();
    s.HostName = server.HostSetting();
    engine.SetSettings(s);
    ASSERT_TRUE(engine.ConnectSqlServer());
    for (int i = 0; i < 16; ++i) engine.CheckNewSetTimerTick();  // past the start-up wait
    ASSERT_EQ(engine.CommandQueue.Count(), 0u);

    ASSERT_TRUE(AdminExec("INSERT INTO velskar.control_vector (RecMoment, UserName, TRRS1) "
                          "VALUES (NOW() + INTERVAL 1 SECOND, 'op', 8)"));
    server.FallSilentAt("select * from control_vector where RecMoment", false);
    DrainEventTexts();
    std::thread check([&] { engine.CheckNewSetTimerTick(); });
    ASSERT_TRUE(WaitFor([&] { return server.Silent(); }, 30s));
    server.DropConnections();  // the read waiting for its answer loses its connection
    check.join();
    EXPECT_EQ(engine.CommandQueue.Count(), 0u);
    int failed = 0;
    for (const auto& e : DrainEventTexts()) failed += e == "Ошибка проверки нового задания.";
    EXPECT_EQ(failed, 1);

    server.SetSilent(false);
    ASSERT_TRUE(WaitFor([&] {
        engine.CheckNewSetTimerTick();
        return engine.CommandQueue.Count() > 0;
    }, 30s));
    EXPECT_EQ(engine.CommandQueue.Items(), std::vector<std::string>{"SetTRRS1:8"});

    peer.ServeSerial(pty.MasterFd());
    ASSERT_TRUE(engine.StartReception());
    ASSERT_TRUE(WaitFor([&] { return engine.CommandQueue.Count() == 0; }, 60s));
    EXPECT_EQ(peer.SetCommands(), std::vector<std::string>{"SetTRRS1:8"});
    DrainEventTexts();
}

// A server that stops answering: a reopening try waits out its connect time-out, and the next
// try comes five seconds after that try ended, not at once because it started five seconds ago.
TEST_F(Reception, ReopeningTriesAreSpacedFromTheEndOfTheLastTry) {
    vktest::TSilentServer peer(vktest::TestDbPort());
    auto s = engine.GetSettings();
    s.HostName = peer.HostSetting();
    engine.SetSettings(s);
    ASSERT_TRUE(engine.ConnectSqlServer());
    peer.SetSilent(true);
    vk::TSqlResult r;
    EXPECT_FALSE(engine.ReadPufState(r));  // the state view's read times out: its connection is lost
    const int before = peer.Accepted();
    engine.ReopenLostWindowDatabase();  // waits out the connect time-out of one connection
    EXPECT_EQ(peer.Accepted(), before + 1);
    engine.ReopenLostWindowDatabase();  // right after that try ended: no new try
    EXPECT_EQ(peer.Accepted(), before + 1);
    EXPECT_TRUE(engine.SetCheckDbLost());
    DrainEventTexts();
}

TEST_F(Reception, LinkSwitchesToTcpAfterElevenFailuresWhenAllowed) {
    // The serial line stays silent; the console answers on TCP only.
    TServiceSettings s = engine.GetSettings();
    s.enable_ip_link = true;
    engine.SetSettings(s);
    peer.AddMinute("2024-02-03 12:00:00", ConsolePeer::MinuteText("2024-02-03 12:00:00", Items(3)));
    ASSERT_TRUE(engine.StartReception());
    ASSERT_TRUE(WaitFor([&] { return peer.SavedOrder().size() == 1; }, 120s));
    EXPECT_TRUE(engine.UseTcpLink.load());
    EXPECT_GE(engine.ErrorCount.load(), 11);
    EXPECT_GT(peer.TcpRequests(), 0u);
    EXPECT_EQ(AdminScalar("SELECT PLF1 FROM velskar.puf_data"), "3");
    EXPECT_EQ(DrainLinkSwitches(), std::vector<std::string>{SwitchedToTcp});
}

TEST_F(Reception, LinkStaysOnTheSerialLineWhenTcpIsNotAllowed) {
    ASSERT_TRUE(engine.StartReception());
    ASSERT_TRUE(WaitFor([&] { return engine.ErrorCount.load() >= 14; }, 120s));
    EXPECT_FALSE(engine.UseTcpLink.load());
    // Reset at every switch test: never more than one cycle's three failures above ten.
    EXPECT_LE(engine.LinkErrorCount.load(), 13);
    EXPECT_EQ(peer.TcpRequests(), 0u);
    EXPECT_TRUE(DrainLinkSwitches().empty());
}

// The service has fallen back to TCP (the serial line silent, the console answering on TCP);
// then the operator disallows TCP and the console's network access goes off. A new start, or
// the link errors of the running thread, bring the link back to the serial line, where a
// console answers again; each switch is one line of the daily log.
class LinkBackToSerial : public Reception {
protected:
    void FallBackToTcp() {
        TServiceSettings s = engine.GetSettings();
        s.enable_ip_link = true;
        engine.SetSettings(s);
        DrainEventTexts();
        ASSERT_TRUE(engine.StartReception());
        ASSERT_TRUE(WaitFor([&] { return engine.UseTcpLink.load() && peer.CountCommand("GetStateRec") > 0; }, 120s));
        EXPECT_EQ(DrainLinkSwitches(), std::vector<std::string>{SwitchedToTcp});
    }
    void DisallowTcp() {
        TServiceSettings s = engine.GetSettings();
        s.enable_ip_link = false;
        engine.SetSettings(s);
        peer.SetSilent(true);
    }
    // The console on the serial line, with one minute record to deliver.
    void ServeSerialConsole() {
        serialPeer.AddMinute("2024-02-03 13:00:00", ConsolePeer::MinuteText("2024-02-03 13:00:00", Items(8)));
        pty.DrainMaster();
        serialPeer.ServeSerial(pty.MasterFd());
    }
    void ExpectDataOnTheSerialLine() {
        ASSERT_TRUE(WaitFor([&] { return serialPeer.SavedOrder().size() == 1; }, 120s));
        EXPECT_FALSE(engine.UseTcpLink.load());
        EXPECT_EQ(AdminScalar("SELECT PLF1 FROM velskar.puf_data"), "8");
        EXPECT_EQ(DrainLinkSwitches(), std::vector<std::string>{SwitchedToSerial});
    }
    void TearDown() override {
        Reception::TearDown();
        serialPeer.Stop();
    }
    ConsolePeer serialPeer;
};

// The start itself goes back to the serial line, before its first request: no exchange of the
// run fails and the console's TCP address sees no connection, so every request, the first one
// included, went on the serial line and was answered there. That address takes connections but
// never answers, so a request sent there would be a link error and its connection stays queued.
TEST_F(LinkBackToSerial, AStartWithoutTcpAllowed) {
    FallBackToTcp();
    engine.StopRequested = true;
    ASSERT_TRUE(WaitFor([&] { return engine.StopReception(); }, 30s));
    DisallowTcp();
    peer.Stop();  // the connection the stopped thread kept is closed from the console's side
    linktest::Listener consoleTcp;
    engine.WinSockClient().SetLinkPort(consoleTcp.port());
    ServeSerialConsole();
    ASSERT_TRUE(engine.StartReception());
    ExpectDataOnTheSerialLine();
    EXPECT_EQ(engine.ErrorCount.load(), 0);
    EXPECT_LT(consoleTcp.Accept(0).fd(), 0) << "the start connected to the console's TCP address";
}

TEST_F(LinkBackToSerial, LinkErrorsOnTcpWithoutTcpAllowed) {
    FallBackToTcp();
    ServeSerialConsole();
    DisallowTcp();
    ExpectDataOnTheSerialLine();
    EXPECT_TRUE(engine.ThreadRunning.load());  // the same run of the thread
}

TEST_F(Reception, StartFailsCleanlyWithoutDatabaseOrPort) {
    TServiceSettings s = engine.GetSettings();
    s.port_name = "/nonexistent/tty";
    engine.SetSettings(s);
    ASSERT_TRUE(engine.StartReception());
    ASSERT_TRUE(WaitFor([&] { return !engine.ThreadRunning.load(); }, 60s));
    bool reported = false;
    for (const auto& e : DrainEventTexts())
        reported |= e == "Поток связи c ПУФ: Не могу подключить порт /nonexistent/tty";
    EXPECT_TRUE(reported);

    s.port_name = pty.SlavePath();
    s.Password = "wrong";
    engine.SetSettings(s);
    EXPECT_FALSE(engine.StartReception());
    bool refused = false;
    for (const auto& e : DrainEventTexts()) refused |= e == "Не могу подключиться к SQL серверу.";
    EXPECT_TRUE(refused);
}

// The reception thread raises itself above normal where the system lets it; refused, it runs on
// at the process's priority and leaves one line for the daily log.
TEST_F(Reception, TheThreadRaisesItselfAboveNormalOrLogsTheRefusal) {
    peer.SetState("RecMoment='2024-02-03 08:00:05',PLF1=1.25,F1AR=1");
    peer.ServeSerial(pty.MasterFd());
    const int base = vktest::ProcessNice();
    const std::string refusal = "Поток связи c ПУФ: Не могу повысить приоритет потока.";
    auto raisedThreads = [base] { return vktest::ThreadsBelowNice(base); };
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "allowed" : "refused");
        DrainEventTexts();
        ASSERT_EQ(raisedThreads(), 0);
        std::unique_ptr<vktest::WithoutTheRightToRaise> noRight;
        engine.CycleCount = 0;  // the count of the run before
        bool started = false;
        if (allowed) {
            started = engine.StartReception();
        } else {
            noRight = std::make_unique<vktest::WithoutTheRightToRaise>();
            noRight->Run([&] { started = engine.StartReception(); });
        }
        ASSERT_TRUE(started);
        ASSERT_TRUE(WaitFor([&] { return engine.CycleCount.load() >= 2; }, 60s));
        EXPECT_EQ(vktest::ThreadsAtNice(base - 5), allowed ? 1 : 0);
        EXPECT_EQ(raisedThreads(), allowed ? 1 : 0);
        const std::vector<std::string> events = DrainEventTexts();
        EXPECT_EQ(std::count(events.begin(), events.end(), refusal), allowed ? 0 : 1) << ::testing::PrintToString(events);
        engine.StopRequested = true;
        ASSERT_TRUE(WaitFor([&] { return engine.StopReception(); }, 30s));
        EXPECT_TRUE(WaitFor([&] { return raisedThreads() == 0; }));
    }
}

}  // namespace

