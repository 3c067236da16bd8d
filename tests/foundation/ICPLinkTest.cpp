// The serial command link against a device played on a pseudo-terminal: opening rules,
// time-out file, sending, receiving whole, late, split, overlong and missing answers, and
// callers on several threads.
#include <gtest/gtest.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "foundation/ICPLink.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Process.h"
#include "support/Pty.h"
#include "support/TempDir.h"

namespace {

// Status texts the link reports, compared byte for byte: kWrongSpeed for a speed outside the
// accepted list, kCannotOpen when the device cannot be opened or another link holds it,
// kReceiveFailed when no complete line arrives, kTooLong for an answer that runs past the receive
// limit without a CR, and kClaimFailed when a caller finds another exchange running.
const std::string kWrongSpeed = "Попытка соединения с неправильной скоростью!";
const std::string kCannotOpen = "Не могу открыть COM-порт.\n\rВозможно, он используется\n\rдругой программой.";
const std::string kReceiveFailed = "Не удалось принять блок информации.";
const std::string kTooLong = "Неожиданно длинный ответ.";
const std::string kClaimFailed = "Захват ресурса.";

// Sleeps only the calling thread; the device threads use it to space their writes so the link sees
// answers arrive late or in pieces.
void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Each test runs with its own program folder, so "comport.ini" is the test's own.
class ICPLinkTest : public ::testing::Test {
protected:
    // The program path names a file inside the test's temporary folder, so the folder the link
    // takes its ini file from is that temporary folder itself, where the time-out tests write
    // comport.ini.
    void SetUp() override { vk::SetProgramPathForTests(dir.file("Velskar_Local")); }
    // Resetting the path keeps a later test from reading this test's folder after it is removed.
    void TearDown() override { vk::SetProgramPathForTests(""); }

    // A link opened on the pseudo-terminal at 9600.
    void Open(TICPLink& link) {
        // The link opens the slave end while the tests play the device on the master end through
        // pty.
        link.SetPortName(pty.SlavePath());
        link.SetSpeed(9600);
        link.SetActive(true);
        // ASSERT in a void helper only leaves Open itself; the status is streamed so a failed
        // opening shows its reason.
        ASSERT_TRUE(link.GetActive()) << link.GetStatus();
    }

    // Declared before pty and built fresh for each test, so every test starts with an empty folder
    // and no comport.ini.
    vktest::TempDir dir;
    vktest::Pty pty;
};

TEST_F(ICPLinkTest, DefaultsAreThoseOfANewComponent) {
    TICPLink link;
    EXPECT_EQ(link.GetPortName(), "COM3");
    EXPECT_EQ(link.GetCmdString(), "$012");
    EXPECT_EQ(link.GetSpeed(), 9600);
    EXPECT_EQ(link.GetIniName(), "comport.ini");
    EXPECT_FALSE(link.GetActive());
    EXPECT_EQ(link.GetStatus(), "");
    EXPECT_EQ(link.GetSendCounter(), 0);
    EXPECT_EQ(link.GetErrorCounter(), 0);
}

// Speeds come from a fixed list, not a range: 110 and 256000 open but 9601 and 230400 do not. Each
// failed opening adds exactly one error and sets the matching status, while a good one leaves the
// status empty.
TEST_F(ICPLinkTest, OpeningAcceptsTheListedSpeedsOnlyAndReportsFailures) {
    struct Case {
        std::string port;  // "" = the pseudo-terminal
        int speed;
        bool opens;
        std::string status;
    } cases[] = {
        {"", 9600, true, ""},      {"", 14400, true, ""},     {"", 56000, true, ""},
        {"", 128000, true, ""},    {"", 256000, true, ""},    {"", 110, true, ""},
        {"", 9601, false, kWrongSpeed}, {"", 0, false, kWrongSpeed}, {"", 230400, false, kWrongSpeed},
        {dir.file("no-such-device"), 9600, false, kCannotOpen},
        {"LPT1", 9600, false, kCannotOpen},
    };
    // A new link for each case keeps the error counter at zero before the opening under test.
    for (const auto& c : cases) {
        TICPLink link;
        link.SetPortName(c.port.empty() ? pty.SlavePath() : c.port);
        link.SetSpeed(c.speed);
        link.SetActive(true);
        EXPECT_EQ(link.GetActive(), c.opens) << c.speed << " " << c.port;
        EXPECT_EQ(link.GetErrorCounter(), c.opens ? 0 : 1) << c.speed;
        EXPECT_EQ(link.GetStatus(), c.status) << c.speed;
    }
}

TEST_F(ICPLinkTest, OpeningLeavesHandshakeAndParityCheckingAsThePortHadThem) {
    // The port is given parity checking, XON/XOFF and RTS/CTS before the link opens it, so the
    // checks below show which of these the opening changes.
    ASSERT_TRUE(pty.SetLineFlags({INPCK | IXON, CRTSCTS}));
    TICPLink link;
    Open(link);
    EXPECT_TRUE(pty.GetLineFlags().control & CRTSCTS);
    EXPECT_TRUE(pty.GetLineFlags().input & INPCK);
    EXPECT_FALSE(pty.GetLineFlags().input & IXON) << "XON/XOFF is switched off";
}

TEST_F(ICPLinkTest, PortIsExclusiveAndFreedOnDeactivation) {
    TICPLink a, b;
    Open(a);
    b.SetPortName(pty.SlavePath());
    b.SetActive(true);
    EXPECT_FALSE(b.GetActive());
    EXPECT_EQ(b.GetStatus(), kCannotOpen);
    // Deactivating closes the port, which is what lets b open it on the next try.
    a.SetActive(false);
    EXPECT_FALSE(a.GetActive());
    b.SetActive(true);
    EXPECT_TRUE(b.GetActive());
}

TEST_F(ICPLinkTest, PortAndSpeedChangesAreRefusedWhileActive) {
    TICPLink link;
    Open(link);
    // Each refused change keeps the old value, sets its own status and adds one error, which is
    // why the counter reads 2 after both.
    link.SetPortName("COM1");
    EXPECT_EQ(link.GetPortName(), pty.SlavePath());
    EXPECT_EQ(link.GetStatus(), "Нельзя менять порт при активном подключении!");
    link.SetSpeed(19200);
    EXPECT_EQ(link.GetSpeed(), 9600);
    EXPECT_EQ(link.GetStatus(), "Нельзя менять скорость обмена при активном подключении.");
    EXPECT_EQ(link.GetErrorCounter(), 2);
    // The current values are no change at all.
    link.SetPortName(pty.SlavePath());
    link.SetSpeed(9600);
    EXPECT_EQ(link.GetErrorCounter(), 2);
    // A second opening of an open link is refused.
    EXPECT_FALSE(link.ConnectToPort(9600));
    EXPECT_EQ(link.GetStatus(), "Не могу переключиться при активном соединении!");
    EXPECT_TRUE(link.GetActive());
}

TEST_F(ICPLinkTest, TimeoutsComeFromTheIniFileAtEveryOpening) {
    TICPLink link;
    link.SetPortName(pty.SlavePath());
    struct Case {
        std::string file;  // "" = no file
        // Fields in the order RInterval, RMult, RConst, WMult, WConst, matching the checks below.
        TICPLinkTimeouts expected;
    } cases[] = {
        {"", {10, 7, 40, 3, 30}},
        {"[timeouts]\r\nRInterval=5\r\nRMult=2\r\nRConst=100\r\nWMult=1\r\nWConst=20\r\n", {5, 2, 100, 1, 20}},
        {"[timeouts]\r\nRConst=250\r\n", {10, 7, 250, 3, 30}},
        {"[other]\r\nRConst=250\r\n", {10, 7, 40, 3, 30}},
    };
    // With no file the defaults {10,7,40,3,30} apply. A file that sets only RConst changes just
    // that value, and a file with the keys under another section leaves everything at the
    // defaults.
    for (const auto& c : cases) {
        // The file is removed and rewritten before each opening, so the values checked show it is
        // read again every time the link opens.
        std::filesystem::remove(dir.file("comport.ini"));
        if (!c.file.empty()) vktest::WriteFileBytes(dir.file("comport.ini"), c.file);
        link.SetActive(true);
        ASSERT_TRUE(link.GetActive());
        auto t = link.GetTimeouts();
        EXPECT_EQ(t.RInterval, c.expected.RInterval) << c.file;
        EXPECT_EQ(t.RMult, c.expected.RMult) << c.file;
        EXPECT_EQ(t.RConst, c.expected.RConst) << c.file;
        EXPECT_EQ(t.WMult, c.expected.WMult) << c.file;
        EXPECT_EQ(t.WConst, c.expected.WConst) << c.file;
        // Closing between cases is needed because opening an already open link is refused and
        // would not read the file again.
        link.SetActive(false);
    }
    // IniName names another file in the program folder.
    vktest::WriteFileBytes(dir.file("other.ini"), "[timeouts]\r\nRMult=9\r\n");
    // Set while the link is closed; the next opening reads other.ini from the same program folder.
    link.SetIniName("other.ini");
    link.SetActive(true);
    EXPECT_EQ(link.GetTimeouts().RMult, 9);
}

TEST_F(ICPLinkTest, SendStringWritesTheTextInCp1251WithCR) {
    TICPLink link;
    // A closed link fails quietly: status and both counters stay as they were.
    EXPECT_FALSE(link.SendString("x"));  // inactive: nothing reported
    EXPECT_EQ(link.GetStatus(), "");
    EXPECT_EQ(link.GetSendCounter(), 0);
    EXPECT_EQ(link.GetErrorCounter(), 0);

    Open(link);
    struct Case {
        std::string text;
        std::string wire;
    } cases[] = {
        {"$01M", "$01M\r"},
        {"", "\r"},
        {"     PUF1:Задание:", "     PUF1:" + vk::Utf8ToCp1251("Задание") + ":\r"},
        {std::string(9999, 'a'), std::string(9999, 'a') + "\r"},
    };
    int sends = 0;
    for (const auto& c : cases) {
        // The reader drains the master end while SendString writes, so a long write is not left
        // waiting on a full pseudo-terminal buffer. It expects the exact bytes, with the Cyrillic
        // text already in Cp1251 and a CR added.
        std::thread reader([&] { EXPECT_EQ(pty.ReadExactly(c.wire.size(), 10000), c.wire); });
        EXPECT_TRUE(link.SendString(c.text));
        reader.join();
        EXPECT_EQ(link.GetStatus(), "Send() OK");
        EXPECT_EQ(link.GetSendCounter(), ++sends);
    }
    // 10000 characters do not fit the send buffer with their CR: refused, nothing written.
    EXPECT_FALSE(link.SendString(std::string(10000, 'b')));
    EXPECT_EQ(link.GetStatus(), "Не удалось послать блок информации.");
    EXPECT_EQ(link.GetSendCounter(), sends + 1);
    EXPECT_EQ(link.GetErrorCounter(), 1);
    EXPECT_EQ(pty.Read(16, 100), "");
}

TEST_F(ICPLinkTest, ReceiveTakesOneLineUpToCR) {
    TICPLink link;
    Open(link);
    struct Case {
        std::string wire;  // what the device sends
        bool ok;
        std::string text;
        std::string status;
    } cases[] = {
        {"abc\r", true, "abc", "Recive() OK"},
        {"\r", true, "", "Recive() OK"},
        {"!01+05.123\rrest", true, "!01+05.123", "Recive() OK"},
        {vk::Utf8ToCp1251("Секция 1") + "\r", true, "Секция 1", "Recive() OK"},
        {std::string(9000, 'x') + "\r", true, std::string(9000, 'x'), "Recive() OK"},
        {std::string(9001, 'y'), false, "", kTooLong},
    };
    for (const auto& c : cases) {
        // Giving ResultStr a marker shows whether a receive replaced it; only good receives do.
        link.SetResultStr("before");
        // Discards the "?" requests earlier cases wrote and no device read.
        pty.DrainMaster();
        link.SendString("?");  // clears what an earlier case left in the port
        std::thread device([&] { pty.Write(c.wire); });
        // Preset so the checks show that a failed receive empties the text.
        std::string text = "junk";
        bool ok = link.ReciveLine(text);
        device.join();
        EXPECT_EQ(ok, c.ok) << c.wire.substr(0, 20);
        EXPECT_EQ(text, c.text) << c.wire.substr(0, 20);
        EXPECT_EQ(link.GetStatus(), c.status);
        EXPECT_EQ(link.GetResultStr(), c.ok ? c.text : "before");
    }
}

TEST_F(ICPLinkTest, BytesAfterTheCRWaitForTheNextRead) {
    TICPLink link;
    Open(link);
    // Both lines arrive in one write; the first read keeps "two\r" for the second read.
    ASSERT_TRUE(pty.Write("one\rtwo\r"));
    EXPECT_EQ(link.ReciveString(), "one");
    EXPECT_EQ(link.ReciveString(), "two");
}

TEST_F(ICPLinkTest, AnswerInPiecesAndLateAnswersWithinTheSecondArrive) {
    TICPLink link;
    Open(link);
    // The answer comes in three pieces 150 ms apart, and the link must join them into one line
    // before the CR.
    std::thread device([&] {
        pty.Write("!0");
        Pause(150);
        pty.Write("1+1");
        Pause(150);
        pty.Write("2.5\r");
    });
    EXPECT_EQ(link.ReciveString(), "!01+12.5");
    device.join();

    // Arriving 500 ms after the read starts, this answer is within the one-second wait.
    std::thread late([&] {
        Pause(500);
        pty.Write("late\r");
    });
    EXPECT_EQ(link.ReciveString(), "late");
    late.join();
}

TEST_F(ICPLinkTest, SilenceFailsAfterAboutASecond) {
    TICPLink link;
    Open(link);
    // A failed receive leaves ResultStr alone, so "kept" must survive.
    link.SetResultStr("kept");
    std::string text = "junk";
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.ReciveLine(text));
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(text, "");
    EXPECT_EQ(link.GetStatus(), kReceiveFailed);
    EXPECT_EQ(link.GetErrorCounter(), 1);
    EXPECT_EQ(link.GetResultStr(), "kept");
    // A read with no answer takes at least 1000 ms, empties the text, adds one error and sets
    // kReceiveFailed.
    EXPECT_GE(took, std::chrono::milliseconds(1000));  // the link's own time limit, never less

    // Inactive: nothing can be read, the same failure.
    TICPLink idle;
    EXPECT_EQ(idle.ReciveString(), "");
    EXPECT_EQ(idle.GetStatus(), kReceiveFailed);
}

TEST_F(ICPLinkTest, ZeroTimeoutsInTheFileStillEndTheReadAfterTheSecond) {
    // RMult and RConst of zero come from the file, yet the receive still returns and fails, so the
    // link's own limit ends the read.
    vktest::WriteFileBytes(dir.file("comport.ini"), "[timeouts]\r\nRMult=0\r\nRConst=0\r\n");
    TICPLink link;
    Open(link);
    EXPECT_EQ(link.ReciveString(), "");
    EXPECT_EQ(link.GetStatus(), kReceiveFailed);
}

TEST_F(ICPLinkTest, SendedAndRecivedDriveOneExchange) {
    TICPLink link;
    Open(link);
    link.SetCmdString("$01M");
    EXPECT_FALSE(link.GetSended());
    std::thread device([&] {
        EXPECT_EQ(pty.ReadUntil('\r', 5000), "$01M\r");
        pty.Write("!017017\r");
    });
    // SetSended(true) writes CmdString with its CR. SetRecived(true) then reads the answer into
    // ResultStr. Setting a new CmdString clears Sended for the next exchange.
    link.SetSended(true);
    EXPECT_TRUE(link.GetSended());
    EXPECT_FALSE(link.GetRecived());
    link.SetRecived(true);
    device.join();
    EXPECT_TRUE(link.GetRecived());
    EXPECT_EQ(link.GetResultStr(), "!017017");
    link.SetCmdString("$02M");
    EXPECT_FALSE(link.GetSended());
}

// A device that answers the moment the CR arrives: no start of its answer may be lost.
TEST_F(ICPLinkTest, FastDeviceAnswerIsNeverLost) {
    TICPLink link;
    Open(link);
    link.SetCmdString("#01");
    std::atomic<bool> stop{false};
    std::thread device([&] {
        while (!stop.load()) {
            // ReadUntil gives up after 100 ms, so the loop rechecks stop. Only a full request
            // ending in CR gets an answer.
            std::string req = pty.ReadUntil('\r', 100);
            if (!req.empty() && req.back() == '\r') pty.Write(">+12.345\r");
        }
    });
    int good = 0;
    for (int i = 0; i < 200; ++i) {
        std::string answer;
        if (link.SendCommand(answer) && answer == ">+12.345") ++good;
    }
    stop.store(true);
    device.join();
    EXPECT_EQ(good, 200);
    EXPECT_EQ(link.GetErrorCounter(), 0);
}

TEST_F(ICPLinkTest, SendCommandFailsOnSilenceAndOnAClosedLink) {
    TICPLink link;
    std::string answer = "junk";
    // Even a closed link empties the answer text when it fails.
    EXPECT_FALSE(link.SendCommand(answer));  // inactive
    EXPECT_EQ(answer, "");
    Open(link);
    answer = "junk";
    EXPECT_FALSE(link.SendCommand(answer));
    EXPECT_EQ(answer, "");
    EXPECT_EQ(link.GetStatus(), kReceiveFailed);
    // An empty answer line is an answer.
    pty.DrainMaster();  // the unanswered request above
    std::thread device([&] {
        pty.ReadUntil('\r', 5000);
        pty.Write("\r");
    });
    EXPECT_TRUE(link.SendCommand(answer));
    device.join();
    EXPECT_EQ(answer, "");
}

// Two threads share a link: the second caller is turned away while an exchange runs, and the
// failure it counts does not spoil the first caller's good answer.
TEST_F(ICPLinkTest, SecondCallerIsTurnedAwayWithoutSpoilingTheFirst) {
    TICPLink link;
    Open(link);
    link.SetCmdString("$01A");
    std::atomic<bool> requestSeen{false};
    std::atomic<bool> secondDone{false};
    std::thread device([&] {
        EXPECT_EQ(pty.ReadUntil('\r', 5000), "$01A\r");
        requestSeen.store(true);
        while (!secondDone.load()) Pause(5);  // the answer comes only after the refusal
        pty.Write(">ok\r");
    });
    bool firstOk = false;
    std::string firstAnswer;
    std::thread first([&] { firstOk = link.SendCommand(firstAnswer); });
    while (!requestSeen.load()) Pause(1);
    std::string secondAnswer = "junk";
    bool secondOk = link.SendCommand(secondAnswer);
    // Read now, because the first caller's good answer later replaces the status with "Recive()
    // OK".
    const std::string refusal = link.GetStatus();  // before the first caller's answer comes
    secondDone.store(true);
    first.join();
    device.join();
    EXPECT_FALSE(secondOk);
    EXPECT_EQ(secondAnswer, "");
    EXPECT_EQ(refusal, kClaimFailed);
    EXPECT_TRUE(firstOk);
    EXPECT_EQ(firstAnswer, ">ok");
    // The one error is the refusal; the first caller's exchange adds none, and only its request
    // was sent.
    EXPECT_EQ(link.GetErrorCounter(), 1);
    EXPECT_EQ(link.GetStatus(), "Recive() OK");
    EXPECT_EQ(link.GetSendCounter(), 1);  // the refused caller never touched the port
}

// Many threads on one link: every exchange either gets its own answer or is refused, and
// the counters add up.
TEST_F(ICPLinkTest, ConcurrentCallersTakeTurns) {
    TICPLink link;
    Open(link);
    link.SetCmdString("$01A");
    std::atomic<bool> stop{false};
    std::thread device([&] {
        while (!stop.load()) {
            // A 50 ms wait keeps the device answering quickly and checking stop often.
            std::string req = pty.ReadUntil('\r', 50);
            if (!req.empty() && req.back() == '\r') pty.Write(">A\r");
        }
    });
    std::atomic<int> good{0}, bad{0};
    std::vector<std::thread> callers;
    // Four threads make 25 calls each, 100 in all. Each refused call counts one error, so the
    // error counter must equal the number of failures, and at least one call must get its answer.
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                std::string a;
                if (link.SendCommand(a)) {
                    EXPECT_EQ(a, ">A");
                    ++good;
                } else {
                    ++bad;
                }
            }
        });
    for (auto& c : callers) c.join();
    stop.store(true);
    device.join();
    EXPECT_EQ(good + bad, 100);
    EXPECT_EQ(link.GetErrorCounter(), bad.load());
    EXPECT_GT(good.load(), 0);
}

}  // namespace
