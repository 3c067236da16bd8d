// TComPort against a scripted device on the master side of a pseudo-terminal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LineSettingsWatch.h"
#include "foundation/ComPort.h"
#include "platform/core/SerialPort.h"
#include "support/Pty.h"

namespace {

using namespace std::chrono_literals;

const std::string kTooLong = "Слишком длинный ответ!";
const std::string kNoAnswer = "Нет ответа.";
const std::string kNoController = "Нет ответа от контроллера. Проверте аппаратуру.";
const std::string kSecondMissing = "Ответ не передан полностью. Проверте аппаратуру.";
const std::string kWrongAnswer = "Неправильный ответ контроллера.";
const std::string kIncomplete = "Ответ не передан полностью.";

// A device script: byte runs with the pause before each.
struct Step {
    std::chrono::milliseconds pause;
    std::string bytes;
};

class ComPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        port.SetPortName(pty->SlavePath());
        port.SetActive(true);
        ASSERT_TRUE(port.GetActive()) << port.GetLastMessage();
    }
    void TearDown() override {
        if (device.joinable()) device.join();
    }
    // A hang-up took the device away: a fresh line, and the port reopened on it.
    void FreshLineAfterHangUp() {
        if (pty) return;
        pty = std::make_unique<vktest::Pty>();
        port.SetActive(false);
        port.SetPortName(pty->SlavePath());
        port.SetActive(true);
        ASSERT_TRUE(port.GetActive());
    }
    // Plays the script on its own thread, so the port under test waits as it would on a line.
    void Play(std::vector<Step> script) {
        device = std::thread([this, script = std::move(script)] {
            for (const Step& s : script) {
                std::this_thread::sleep_for(s.pause);
                if (s.bytes == "<hang up>")
                    pty.reset();
                else
                    pty->Write(s.bytes);
            }
        });
    }

    std::unique_ptr<vktest::Pty> pty = std::make_unique<vktest::Pty>();
    TComPort port;
    std::thread device;
};

// Watches a port's device file for opens and closes, whoever makes them: the port under test
// gives no sign of its own tries.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& path) : fd_(::inotify_init1(IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE_WRITE), 0);
    }
    ~OpenWatch() { ::close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // The events of `kind` that have come so far, without waiting.
    int Count(uint32_t kind) {
        int n = 0;
        for (uint32_t mask; (mask = Next(0)) != 0;)
            if (mask & kind) ++n;
        return n;
    }
    // Waits until an event of `kind` comes; gives up only when nothing at all happens for
    // a long while, so a port that never tries cannot hang the test.
    void WaitFor(uint32_t kind) {
        for (uint32_t mask; (mask = Next(10000)) != 0;)
            if (mask & kind) return;
    }

private:
    // The mask of the next event, waiting up to timeoutMs; 0 when none came.
    uint32_t Next(int timeoutMs) {
        if (pending_.empty()) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return 0;
            alignas(inotify_event) char buf[4096];
            const ssize_t got = ::read(fd_, buf, sizeof buf);
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                pending_.push_back(e->mask);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
            if (pending_.empty()) return 0;
        }
        const uint32_t mask = pending_.front();
        pending_.erase(pending_.begin());
        return mask;
    }

    int fd_;
    std::vector<uint32_t> pending_;
};

// Another holder of a port: it takes the lock every port object takes, but not the terminal's
// exclusive mode, whose refusal comes before the open is done (and so before the watch sees
// it) for a user without privileges; the port's tries are then opens the watch sees, whoever
// runs the tests.
class PortHolder {
public:
    explicit PortHolder(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~PortHolder() { Close(); }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

}  // namespace

TEST(ComPort, Activation) {
    vktest::Pty pty;
    {
        TComPort port;
        port.SetPortName(pty.SlavePath());
        port.SetSpeed(9601);
        port.SetActive(true);
        EXPECT_FALSE(port.GetActive());
        EXPECT_FALSE(port.GetLastResult());
        EXPECT_EQ(port.GetLastMessage(), "Попытка соединения с неправильной скоростью!");
    }
    {
        // Two stop bits and even parity are line settings the driver takes: the port asks for
        // both, with eight data bits, and the line carries what a pseudo-terminal keeps of them
        // (no parity).
        vktest::LineSettingsWatch request;
        TComPort port;
        port.SetPortName(pty.SlavePath());
        port.SetSpeed(115200);
        port.SetParity(true);
        port.SetStopBits(2);
        port.SetActive(true);
        EXPECT_TRUE(port.GetActive()) << port.GetLastMessage();
        EXPECT_TRUE(port.GetReadyToWork());
        ASSERT_TRUE(request.Seen());
        EXPECT_TRUE(request.ControlFlags() & PARENB) << "parity";
        EXPECT_FALSE(request.ControlFlags() & PARODD) << "even, not odd, parity";
        EXPECT_TRUE(request.ControlFlags() & CSTOPB) << "two stop bits";
        EXPECT_EQ(request.ControlFlags() & CSIZE, static_cast<unsigned>(CS8));
        termios line{};
        ASSERT_EQ(::tcgetattr(pty.MasterFd(), &line), 0);
        EXPECT_TRUE(line.c_cflag & CSTOPB) << "two stop bits on the line";
        EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        port.SetActive(true);  // already active: nothing
        EXPECT_TRUE(port.GetLastResult());
        port.SetActive(false);
        EXPECT_FALSE(port.GetActive());
        port.SetActive(false);
        EXPECT_TRUE(port.GetLastResult());
    }
}

TEST(ComPort, ActivationLeavesHandshakeAndParityCheckingAsThePortHadThem) {
    vktest::Pty pty;
    ASSERT_TRUE(pty.SetLineFlags({INPCK, CRTSCTS}));
    TComPort port;
    port.SetPortName(pty.SlavePath());
    port.SetActive(true);
    ASSERT_TRUE(port.GetActive()) << port.GetLastMessage();
    EXPECT_TRUE(pty.GetLineFlags().control & CRTSCTS);
    EXPECT_TRUE(pty.GetLineFlags().input & INPCK);
}

TEST(ComPort, ABusyPortIsRefusedAfterASecondTry) {
    vktest::Pty pty;
    PortHolder holder(pty.SlavePath());
    OpenWatch opens(pty.SlavePath());
    TComPort port;
    port.SetPortName(pty.SlavePath());
    port.SetActive(true);
    EXPECT_FALSE(port.GetActive());
    EXPECT_EQ(port.GetLastMessage(), "Не могу открыть COM-порт.\n\rВозможно, он используется\n\rдругой программой.");
    EXPECT_EQ(opens.Count(IN_OPEN), 2) << "the busy port is tried twice";
}

TEST(ComPort, APortFreedAfterTheFirstTryIsTakenAtTheSecond) {
    // The holder lets go as soon as the first try has given the port up; the pause before
    // the second try leaves it the time to.
    vktest::Pty pty;
    PortHolder holder(pty.SlavePath());
    OpenWatch opens(pty.SlavePath());
    std::thread releaser([&] {
        opens.WaitFor(IN_CLOSE_WRITE);
        holder.Close();
    });
    TComPort port;
    port.SetPortName(pty.SlavePath());
    port.SetActive(true);
    releaser.join();
    EXPECT_TRUE(port.GetActive()) << port.GetLastMessage();
    EXPECT_TRUE(port.GetLastResult());
}

TEST(ComPort, AFailedActivationReleasesThePort) {
    // One and a half stop bits cannot be set with 8 data bits: the port is opened, then its
    // settings are refused, and the port must be free again at once.
    vktest::Pty pty;
    TComPort port;
    port.SetPortName(pty.SlavePath());
    port.SetStopBits(3);
    port.SetActive(true);
    EXPECT_FALSE(port.GetActive());
    EXPECT_EQ(port.GetLastMessage(), "Не могу установить параметры порта.");
    vk::SerialPort other;
    EXPECT_TRUE(other.Open(pty.SlavePath()));
    other.Close();
    port.SetStopBits(1);
    port.SetActive(true);
    EXPECT_TRUE(port.GetActive()) << port.GetLastMessage();
}

TEST_F(ComPortTest, SendStringAndBlock) {
    EXPECT_TRUE(port.SendString(""));
    EXPECT_EQ(pty->Read(16, 50), "");
    EXPECT_TRUE(port.SendString("$01M"));
    EXPECT_EQ(pty->ReadExactly(4, 1000), "$01M");
    const char block[] = {0x40, 0x41, 0x00, static_cast<char>(0xFF)};
    EXPECT_TRUE(port.SendBlock(block, 4));
    EXPECT_EQ(pty->ReadExactly(4, 1000), std::string(block, 4));
    EXPECT_TRUE(port.GetLastResult());
    // No text at all: false, and the last error stays as it was.
    EXPECT_FALSE(port.SendString(nullptr));
    EXPECT_TRUE(port.GetLastResult());
    EXPECT_EQ(port.GetLastMessage(), "");
    EXPECT_TRUE(port.GetReadyToWork());
}

TEST(ComPort, ClosedPortRefusesEveryOperation) {
    TComPort port;
    char buf[8];
    EXPECT_FALSE(port.SendString("x"));
    EXPECT_EQ(port.GetLastMessage(), "Порт не подключен!");
    EXPECT_FALSE(port.ReciveString(buf, sizeof buf));
    EXPECT_EQ(port.GetLastMessage(), "Порт еще используется!");
    EXPECT_FALSE(port.ReciveBlock(buf, sizeof buf, nullptr, 0));
    EXPECT_EQ(port.GetLastMessage(), "Порт не готов!");
    EXPECT_FALSE(port.ReciveBlock(buf, 1, nullptr, 0));
    EXPECT_EQ(port.GetLastMessage(), "Ошибка в параметрах ReciveBlock!");
}

TEST_F(ComPortTest, ReciveStringCases) {
    struct Case {
        const char* name;
        std::vector<Step> script;
        int capacity;
        bool ok;
        std::string text;  // the line, or the error text
    };
    const std::vector<Case> cases = {
        {"three characters fill a buffer of four", {{0ms, "abc\r"}}, 4, true, "abc"},
        {"four characters overflow it", {{0ms, "abcd\r"}}, 4, false, kTooLong},
        {"an empty line", {{0ms, "\r"}}, 4, true, ""},
        {"pauses shorter than the wait", {{0ms, "1"}, {150ms, "2"}, {150ms, "3\r"}}, 8, true, "123"},
        {"nothing comes", {}, 8, false, kNoAnswer},
        {"the line stops before its CR", {{0ms, "12"}}, 8, false, kNoAnswer},
        // A device that vanished is as silent as one that does not answer.
        {"the device hangs up", {{0ms, "12"}, {50ms, "<hang up>"}}, 8, false, kNoAnswer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshLineAfterHangUp();
        port.SetLastResult(true);
        port.SetLastMessage("");
        Play(c.script);
        std::vector<char> buf(static_cast<size_t>(c.capacity), '#');
        const auto start = std::chrono::steady_clock::now();
        const bool ok = port.ReciveString(buf.data(), c.capacity);
        const auto took = std::chrono::steady_clock::now() - start;
        device.join();
        EXPECT_EQ(ok, c.ok);
        // Silence ends the wait only once it has lasted WaitFirstCharTime (350 ms) since the
        // last byte, whatever the reason for it.
        if (c.text == kNoAnswer) {
            EXPECT_GE(took, 340ms);
        }
        EXPECT_EQ(port.GetLastResult(), c.ok);
        if (c.ok)
            EXPECT_EQ(std::string(buf.data()), c.text);
        else
            EXPECT_EQ(port.GetLastMessage(), c.text);
        EXPECT_FALSE(port.GetReciveInProgress());
        if (pty) pty->DrainMaster();
        std::this_thread::sleep_for(20ms);
        if (port.GetActive()) {
            char sink[64];
            port.SetWaitFirstCharTime(30);
            port.ReciveString(sink, sizeof sink);  // drop leftovers of an overflowed line
            port.SetWaitFirstCharTime(350);
        }
    }
}

TEST_F(ComPortTest, ReciveBlockCases) {
    const std::string hdr = "\x40\x41";
    struct Case {
        const char* name;
        std::vector<Step> script;
        int capacity;
        std::string header;
        int headerSize;
        bool ok;
        std::string block;  // what the buffer starts with (RecivedDataSize bytes)
        std::string error;
        bool restDropped = false;  // nothing of the sender's bytes is left for the next block
    };
    const std::vector<Case> cases = {
        {"noise before the header is dropped", {{0ms, "xyz\x40\x41" "data"}}, 32, hdr, 2, true, "\x40\x41" "data", ""},
        {"a wrong second byte", {{0ms, "\x40\x42" "data"}}, 32, hdr, 2, false, "\x40\x42", kWrongAnswer},
        {"header size 1 compares the first byte only", {{0ms, "\x40\x42" "da"}}, 32, hdr, 1, true, "\x40\x42" "da", ""},
        {"header size 0 takes any first byte", {{0ms, "zz1"}}, 32, hdr, 0, true, "zz1", ""},
        {"no header at all", {{0ms, "q1"}}, 32, "", 0, true, "q1", ""},
        {"only noise", {{0ms, "abc"}}, 32, hdr, 2, false, "", kNoController},
        {"silence", {}, 32, hdr, 2, false, "", kNoController},
        {"the second byte never comes", {{0ms, "\x40"}}, 32, hdr, 2, false, "\x40", kSecondMissing},
        {"a pause shorter than the line's silence stays inside the block",
         {{0ms, "\x40\x41" "ab"}, {20ms, "cd"}}, 32, hdr, 2, true, "\x40\x41" "abcd", ""},
        {"a longer pause ends the block", {{0ms, "\x40\x41" "ab"}, {200ms, "cd"}}, 32, hdr, 2, true, "\x40\x41" "ab", ""},
        {"an overlong block fills the buffer, what waits of the rest is dropped",
         {{0ms, "\x40\x41" "0123456789abcdef"}}, 6, hdr, 2, true, "\x40\x41" "0123", "", true},
        {"the device hangs up mid-block", {{0ms, "\x40\x41" "abc"}, {20ms, "<hang up>"}}, 32, hdr, 2, false,
         "\x40\x41" "abc", kIncomplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshLineAfterHangUp();
        port.SetLastResult(true);
        port.SetLastMessage("");
        Play(c.script);
        std::vector<char> buf(static_cast<size_t>(c.capacity), '#');
        const bool ok = port.ReciveBlock(buf.data(), c.capacity, c.header.empty() ? nullptr : c.header.data(),
                                         c.headerSize);
        device.join();
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(port.GetLastMessage(), c.error);
        EXPECT_EQ(port.GetRecivedDataSize(), static_cast<int>(c.block.size()));
        EXPECT_EQ(std::string(buf.data(), c.block.size()), c.block);
        EXPECT_FALSE(port.GetReciveInProgress());
        if (c.restDropped) {
            std::this_thread::sleep_for(150ms);
            char probe[8];
            port.SetWaitFirstCharTime(30);
            EXPECT_FALSE(port.ReciveBlock(probe, sizeof probe, nullptr, 0)) << "left over: " << probe[0];
            port.SetWaitFirstCharTime(350);
        }
    }
    // LastResult stays false after a failure until it is set back.
    FreshLineAfterHangUp();
    port.SetLastResult(true);
    Play({{0ms, "\x40\x42"}});
    char buf[8];
    EXPECT_FALSE(port.ReciveBlock(buf, sizeof buf, hdr.data(), 2));
    device.join();
    Play({{0ms, "\x40\x41"}});
    EXPECT_TRUE(port.ReciveBlock(buf, sizeof buf, hdr.data(), 2));
    EXPECT_FALSE(port.GetLastResult());
    EXPECT_EQ(port.GetLastMessage(), kWrongAnswer);
}

TEST_F(ComPortTest, AFullBufferEndsTheBlockWhileTheDeviceStillSends) {
    // A device that never falls silent: a byte every 10 ms, for at most 10 s. Read time-outs
    // long enough that no pause of a busy machine ends the block, and a buffer-sized read
    // time-out (RMult x size + RConst) longer than the whole stream.
    port.SetRInterval(2000);
    port.SetRMult(1000);
    std::atomic<bool> stop{false}, streamedToTheEnd{false};
    device = std::thread([&] {
        pty->Write("\x40\x41");
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!stop) {
            if (std::chrono::steady_clock::now() >= end) {
                streamedToTheEnd = true;
                return;
            }
            std::this_thread::sleep_for(10ms);
            pty->Write("z");
        }
    });
    char buf[16];
    const bool ok = port.ReciveBlock(buf, sizeof buf, "\x40\x41", 2);
    EXPECT_FALSE(streamedToTheEnd) << "the block waited for the device to stop";
    stop = true;
    device.join();
    EXPECT_TRUE(ok) << port.GetLastMessage();
    EXPECT_EQ(port.GetRecivedDataSize(), 16);
    EXPECT_EQ(std::string(buf, 16), "\x40\x41" + std::string(14, 'z'));
}
