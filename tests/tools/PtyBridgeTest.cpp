// The serial line of the local run and the end-to-end test: two pseudo-terminals bridged back
// to back. What one program writes on its port the other reads on its own, both ways, also
// after one side has closed and reopened its port.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/Wait.h"
#include "tools/ptybridge/PtyBridge.h"

namespace {

// A program's end of the line: the slave opened by its path, raw, as a port is opened.
class Port {
public:
    explicit Port(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        if (fd_ >= 0 && ::tcgetattr(fd_, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~Port() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Open() const { return fd_ >= 0; }
    bool Write(const std::string& s) { return ::write(fd_, s.data(), s.size()) == static_cast<ssize_t>(s.size()); }
    // Reads until `count` bytes came; the limit is only a safety net.
    std::string Read(size_t count) {
        std::string out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (out.size() < count && std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }

private:
    int fd_ = -1;
};

TEST(PtyBridge, CarriesBytesBothWaysUnchanged) {
    ptybridge::TPtyBridge bridge;
    std::string a, b, err;
    ASSERT_TRUE(bridge.Create(a, b, err)) << err;
    ASSERT_NE(a, b);
    bridge.Start();

    Port console(a);
    Port service(b);
    ASSERT_TRUE(console.Open() && service.Open());

    std::string every;  // every byte value, CR and LF and the cp1251 letters among them
    for (int i = 0; i < 256; ++i) every += static_cast<char>(i);
    const std::string big(20000, 'x');
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"request", "     PUF1:GetStateRec:<05CB>\r"},
        {"all byte values", every},
        {"more than one read", big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(service.Write(c.bytes));
        EXPECT_EQ(console.Read(c.bytes.size()), c.bytes);
        ASSERT_TRUE(console.Write(c.bytes));
        EXPECT_EQ(service.Read(c.bytes.size()), c.bytes);
    }
    // The bridge counts a piece once it has passed it on, so the reader may have it a moment
    // before the count does.
    const long long total = static_cast<long long>(cases[0].bytes.size() + cases[1].bytes.size() + cases[2].bytes.size());
    EXPECT_TRUE(vktest::WaitFor([&] { return bridge.BytesAtoB() == total && bridge.BytesBtoA() == total; }))
        << bridge.BytesAtoB() << " " << bridge.BytesBtoA() << " of " << total;
}

TEST(PtyBridge, SurvivesAPortClosedAndOpenedAgain) {
    ptybridge::TPtyBridge bridge;
    std::string a, b, err;
    ASSERT_TRUE(bridge.Create(a, b, err)) << err;
    bridge.Start();
    Port service(b);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Port console(a);  // the console restarts its link worker: the port closes and reopens
        ASSERT_TRUE(console.Open());
        const std::string line = "PUF1:GetTimeA:" + std::to_string(round) + "\r";
        ASSERT_TRUE(service.Write(line));
        EXPECT_EQ(console.Read(line.size()), line);
        ASSERT_TRUE(console.Write("ok\r"));
        EXPECT_EQ(service.Read(3), "ok\r");
    }
    bridge.Stop();
}

}  // namespace
