/*
 * Joins two pseudo-terminals back to back. Create opens both masters, keeps a hold on each slave,
 * makes the slaves raw, sets the masters non-blocking and opens a wake pipe. Start runs Run on its
 * own thread, which polls both masters and the pipe and copies whatever one master reads to the
 * other, counting bytes per direction. Stop writes a byte to the pipe to end the poll, then joins.
 * Close releases each descriptor and resets it to -1, so repeated calls are harmless.
 */
#include "tools/ptybridge/PtyBridge.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ptybridge {

namespace {

void MakeRaw(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return;
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
}

// Writes all of buf to a non-blocking fd, waiting for room at most a few seconds; bytes a
// reader never takes are dropped then, as a line with nobody listening loses them.
void WriteAll(int fd, const char* buf, size_t n) {
    // A write that moves no bytes, or fails with EAGAIN or EINTR, counts as one wait. After 50
    // waits of up to 100 ms each (about 5 s), the rest of buf is dropped; any other error drops it
    // at once.
    size_t done = 0;
    int waits = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, buf + done, n - done);
        if (w > 0) {
            done += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR) return;
        if (++waits > 50) return;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
}

}  // namespace

TPtyBridge::~TPtyBridge() {
    Stop();
    Close();
}

bool TPtyBridge::Create(std::string& endA, std::string& endB, std::string& error) {
    // Closing first keeps a repeated Create from leaking the descriptors of an earlier one.
    Close();
    std::string paths[2];
    for (int i = 0; i < 2; ++i) {
        const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0) {
            error = std::string("pseudo-terminal: ") + std::strerror(errno);
            if (fd >= 0) ::close(fd);
            Close();
            return false;
        }
        master_[i] = fd;
        char name[256];
        if (::ptsname_r(fd, name, sizeof name) != 0) {
            error = std::string("ptsname: ") + std::strerror(errno);
            Close();
            return false;
        }
        slaveHold_[i] = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slaveHold_[i] < 0) {
            error = std::string(name) + ": " + std::strerror(errno);
            Close();
            return false;
        }
        // Raw before anyone opens it: nothing written early is echoed back or translated.
        MakeRaw(slaveHold_[i]);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        paths[i] = name;
    }
    // The wake pipe is non-blocking so Stop's single-byte write cannot block.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        Close();
        return false;
    }
    endA = paths[0];
    endB = paths[1];
    return true;
}

void TPtyBridge::Start() {
    // Start needs a successful Create; without it, or while a thread runs, it does nothing.
    if (thread_.joinable() || master_[0] < 0) return;
    thread_ = std::thread(&TPtyBridge::Run, this);
}

void TPtyBridge::Stop() {
    // Stop without a running thread returns without touching the pipe.
    if (!thread_.joinable()) return;
    const char c = 'x';
    [[maybe_unused]] ssize_t w = ::write(wake_[1], &c, 1);
    thread_.join();
}

void TPtyBridge::Close() {
    for (int* fd : {&master_[0], &master_[1], &slaveHold_[0], &slaveHold_[1], &wake_[0], &wake_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void TPtyBridge::Run() {
    char buf[4096];
    for (;;) {
        pollfd p[3] = {{master_[0], POLLIN, 0}, {master_[1], POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // The wait has no timeout; only data on a master or the wake byte ends it.
        const int r = ::poll(p, 3, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Any event on the wake pipe ends the thread, even with data still pending on a master.
        if (p[2].revents) return;
        for (int i = 0; i < 2; ++i) {
            if (!(p[i].revents & POLLIN)) continue;
            const ssize_t n = ::read(master_[i], buf, sizeof buf);
            // A read of 0 bytes or an error such as EAGAIN is skipped, and the loop polls again.
            if (n <= 0) continue;
            // What end A's slave writes is read on master 0 and goes to master 1; the count
            // records bytes read, including any WriteAll dropped.
            WriteAll(master_[1 - i], buf, static_cast<size_t>(n));
            (i == 0 ? aToB_ : bToA_) += n;
        }
    }
}

}  // namespace ptybridge
