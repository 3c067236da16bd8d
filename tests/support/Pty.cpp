/*
 * Opens a pseudo-terminal master, finds and opens its slave, puts the slave in raw mode and makes
 * the master non-blocking. The test side then talks to the master alone. Write retries partial and
 * refused writes within ten seconds. Each read waits with poll, and ReadExactly and ReadUntil
 * repeat Read with whatever time is left before one overall deadline.
 */
#include "Pty.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace vktest {

namespace {
using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, clamped at 0 so poll never gets a negative timeout, which
// would wait forever; a deadline 3.7 ms away gives 3, since duration_cast truncates.
int Left(Clock::time_point deadline) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms > 0 ? static_cast<int>(ms) : 0;
}
}  // namespace

Pty::Pty() {
    // O_NOCTTY keeps the test process from taking the terminal as its controlling terminal;
    // O_CLOEXEC keeps child processes from inheriting it.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) throw std::runtime_error("posix_openpt failed");
    // grantpt and unlockpt must succeed before the slave can be opened; the master is closed by
    // hand because a throwing constructor runs no destructor.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ::close(master_);
        throw std::runtime_error("grantpt/unlockpt failed");
    }
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        throw std::runtime_error("ptsname failed");
    }
    slavePath_ = name;
    slaveHold_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveHold_ < 0) {
        ::close(master_);
        throw std::runtime_error("cannot open the slave side");
    }
    // Raw mode is set here on the held slave, before the code under test ever opens the path.
    termios t{};
    ::tcgetattr(slaveHold_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slaveHold_, TCSANOW, &t);
    // Non-blocking, so Write sees EAGAIN instead of stalling and DrainMaster's loop ends when
    // nothing is waiting.
    int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

Pty::~Pty() {
    if (slaveHold_ >= 0) ::close(slaveHold_);
    if (master_ >= 0) ::close(master_);
}

Pty::LineFlags Pty::GetLineFlags() const {
    termios t{};
    ::tcgetattr(master_, &t);
    return {static_cast<unsigned>(t.c_iflag), static_cast<unsigned>(t.c_cflag)};
}

bool Pty::SetLineFlags(LineFlags on) {
    termios t{};
    // Reads the current settings first and only ORs bits in, so no flag is ever cleared here.
    if (::tcgetattr(master_, &t) != 0) return false;
    t.c_iflag |= on.input;
    t.c_cflag |= on.control;
    return ::tcsetattr(master_, TCSANOW, &t) == 0;
}

void Pty::ReleaseSlaveHold() {
    if (slaveHold_ >= 0) ::close(slaveHold_);
    slaveHold_ = -1;
}

bool Pty::Write(std::string_view bytes) {
    // A partial write advances `done`; the ten-second deadline covers all retries together, not
    // each one.
    size_t done = 0;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // A zero return and EAGAIN or EINTR fall through to waiting for POLLOUT; any other error
        // gives up at once.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        int left = Left(deadline);
        if (left == 0) return false;
        pollfd p{master_, POLLOUT, 0};
        ::poll(&p, 1, left);
    }
    return true;
}

std::string Pty::Read(size_t max, int timeoutMs) {
    std::string out;
    pollfd p{master_, POLLIN, 0};
    // A timeout, a poll error, or readiness without POLLIN (a hang-up alone) all give an empty
    // string.
    if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) return out;
    out.resize(max);
    ssize_t n = ::read(master_, out.data(), max);
    // A failed read counts as nothing read.
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::string Pty::ReadExactly(size_t count, int timeoutMs) {
    std::string out;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < count) {
        int left = Left(deadline);
        if (left == 0) break;
        // Asks only for the bytes still missing, so nothing past `count` is consumed: count 5, a
        // first read of 3, then a request for 2.
        out += Read(count - out.size(), left);
    }
    return out;
}

std::string Pty::ReadUntil(char end, int timeoutMs) {
    std::string out;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.empty() || out.back() != end) {
        int left = Left(deadline);
        if (left == 0) break;
        // One byte at a time, so nothing after `end` is taken from the line.
        out += Read(1, left);
    }
    return out;
}

void Pty::DrainMaster() {
    char buf[4096];
    // Ends on the first read returning 0 or -1, which on the non-blocking master means the buffer
    // is empty.
    while (::read(master_, buf, sizeof buf) > 0) {
    }
}

}  // namespace vktest
