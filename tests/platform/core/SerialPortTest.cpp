// The raw serial port on pseudo-terminals: names, exclusive opening, every speed, raw bytes.
#include <gtest/gtest.h>
#include <termios.h>

#include "support/Pty.h"
#include "support/TempDir.h"
#include "platform/core/SerialPort.h"

namespace {

// COMn maps to /dev/ttyS(n-1), with the prefix matched in any case. Names containing a slash pass
// through as given. Anything else gives an empty path: COM0, a bare COM, non-digits, another
// prefix, an empty name or a trailing blank.
TEST(SerialDevicePath, MapsPortNames) {
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM1", "/dev/ttyS0"}, {"COM3", "/dev/ttyS2"}, {"com12", "/dev/ttyS11"},
        {"/dev/pts/7", "/dev/pts/7"}, {"./relative/dev", "./relative/dev"},
        {"COM0", ""}, {"COM", ""}, {"COMX", ""}, {"LPT1", ""}, {"", ""}, {"COM1 ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(vk::SerialDevicePath(c.name), c.path) << c.name;
}

// While the first port is open, a second open of the same device fails with a nonzero LastError;
// once the first is closed, it succeeds.
TEST(SerialPort, OpensExclusivelyAndRefusesASecondOpener) {
    vktest::Pty pty;
    vk::SerialPort a, b;
    ASSERT_TRUE(a.Open(pty.SlavePath()));
    EXPECT_FALSE(b.Open(pty.SlavePath()));
    EXPECT_NE(b.LastError(), 0);
    a.Close();
    EXPECT_TRUE(b.Open(pty.SlavePath()));
}

// A regular file, a missing path and a name that maps to no device all fail, and the port stays
// closed.
TEST(SerialPort, RefusesWhatIsNotATerminal) {
    vktest::TempDir dir;
    vktest::WriteFileBytes(dir.file("plain"), "x");
    vk::SerialPort p;
    EXPECT_FALSE(p.Open(dir.file("plain")));
    EXPECT_FALSE(p.Open(dir.file("missing")));
    EXPECT_FALSE(p.Open("LPT1"));
    EXPECT_FALSE(p.IsOpen());
}

// Speeds such as 14400, 56000, 128000 and 256000 have no standard termios constant, yet Configure
// must accept them too.
TEST(SerialPort, ConfiguresEverySpeedIncludingThoseWithoutAConstant) {
    vktest::Pty pty;
    vk::SerialPort p;
    ASSERT_TRUE(p.Open(pty.SlavePath()));
    ASSERT_TRUE(p.ReadSettings());
    for (int speed : {110, 300, 9600, 14400, 56000, 115200, 128000, 256000})
        EXPECT_TRUE(p.Configure(speed)) << speed;
}

TEST(SerialPort, PassesRawBytesBothWays) {
    vktest::Pty pty;
    vk::SerialPort p;
    ASSERT_TRUE(p.Open(pty.SlavePath()));
    ASSERT_TRUE(p.ReadSettings());
    ASSERT_TRUE(p.Configure(9600));
    // CR, LF, XON/XOFF, DEL and high bytes must pass unchanged.
    const std::string bytes("a\r\n\x11\x13\x7f\xc0\xff\x03 z", 11);
    ASSERT_TRUE(pty.Write(bytes));
    std::string got;
    char buf[64];
    // Read may return fewer bytes than are waiting, so the loop repeats; each call waits up to
    // 2000 ms and must deliver at least one byte.
    while (got.size() < bytes.size()) {
        long n = p.Read(buf, sizeof buf, 2000);
        ASSERT_GT(n, 0);
        got.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, bytes);
    // Write reports the full count sent, and the other end must receive the same bytes unchanged.
    EXPECT_EQ(p.Write(bytes.data(), bytes.size(), 2000), bytes.size());
    EXPECT_EQ(pty.ReadExactly(bytes.size(), 2000), bytes);
    // Nothing waiting: a read times out with 0.
    EXPECT_EQ(p.Read(buf, sizeof buf, 20), 0);
}

TEST(SerialPort, ConfigureKeepsHandshakeParityCheckingAndDtrAsTheyWere) {
    // What the port set-up changes: framing, raw bytes, XON/XOFF off. What it leaves as the
    // port had it: hardware handshake, parity checking, DTR dropped on close.
    const unsigned kept = CRTSCTS | HUPCL;
    // These are the flags the set-up must keep: hardware handshake and hang-up on close in the
    // control word, and parity checking and ignoring parity errors in the input word.
    const unsigned keptInput = INPCK | IGNPAR;
    struct Case {
        const char* name;
        vktest::Pty::LineFlags before;
    } cases[] = {
        {"all off", {0, 0}},
        {"handshake, parity checking and DTR on", {keptInput, kept}},
        {"with software flow control and parity marks", {keptInput | IXON | IXOFF | PARMRK, kept | CSTOPB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vktest::Pty pty;
        ASSERT_TRUE(pty.SetLineFlags(c.before));
        const vktest::Pty::LineFlags before = pty.GetLineFlags();
        // Confirms the pseudo-terminal took the requested control flags, so the later comparison
        // tests something.
        ASSERT_EQ(before.control & kept, c.before.control & kept) << "the line driver takes these flags";
        vk::SerialPort p;
        ASSERT_TRUE(p.Open(pty.SlavePath()));
        ASSERT_TRUE(p.ReadSettings());
        ASSERT_TRUE(p.Configure(9600));
        const vktest::Pty::LineFlags after = pty.GetLineFlags();
        EXPECT_EQ(after.control & kept, before.control & kept);
        EXPECT_EQ(after.input & keptInput, before.input & keptInput);
        EXPECT_EQ(after.input & (IXON | IXOFF | PARMRK), 0u);
        // After Configure, characters are 8 bits with one stop bit and CLOCAL is set, even in the
        // case where CSTOPB was on before.
        EXPECT_EQ(after.control & (CSIZE | CSTOPB | CLOCAL), static_cast<unsigned>(CS8 | CLOCAL));
    }
}

TEST(SerialPort, FlushInputDropsWhatWaits) {
    vktest::Pty pty;
    vk::SerialPort p;
    ASSERT_TRUE(p.Open(pty.SlavePath()));
    ASSERT_TRUE(p.ReadSettings());
    ASSERT_TRUE(p.Configure(9600));
    ASSERT_TRUE(pty.Write("stale"));
    char c;
    // Reading one byte proves the data arrived before the flush, so the empty read afterward shows
    // that FlushInput dropped the other four bytes rather than that they were still in transit.
    ASSERT_EQ(p.Read(&c, 1, 2000), 1);  // the bytes have arrived
    EXPECT_TRUE(p.FlushInput());
    EXPECT_EQ(p.Read(&c, 1, 50), 0);
}

}  // namespace
