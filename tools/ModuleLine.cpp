/*
 * Serves one serial line for the simulated modules. The line is opened either as the master of a
 * new pseudo-terminal by CreatePty or as an existing device by OpenDevice, and Start then runs Run
 * on a thread of its own. Run gathers bytes into a command line up to CR and hands each line to
 * Serve. Serve asks AnswerModuleCommand for a reply, writes it back followed by CR, and counts
 * each answer written in full. The destructor calls Stop before it closes fd_, so Run never reads
 * a closed descriptor.
 */
#include "tools/ModuleLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace modsim {

namespace {

// Raw mode turns off echo and line editing and passes 8-bit bytes unchanged; CLOCAL ignores the
// modem control lines and CREAD enables receiving. A descriptor whose attributes cannot be read is
// left as it was.
void MakeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    tcsetattr(fd, TCSANOW, &t);
}

}  // namespace

TModuleLine::TModuleLine(TPlantModel& model, const TModuleAddresses& addresses)
    : model_(model), addresses_(addresses) {
}

TModuleLine::~TModuleLine() {
    Stop();
    if (fd_ >= 0) ::close(fd_);
}

bool TModuleLine::CreatePty(std::string& slavePath, std::string& error) {
    // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal;
    // grantpt and unlockpt must both succeed before the slave can be opened.
    int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0) {
        error = std::string("pseudo-terminal: ") + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    char name[256];
    if (::ptsname_r(fd, name, sizeof name) != 0) {
        error = std::string("ptsname: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // The slave side starts cooked with echo: make it raw once, before anyone opens it, so
    // nothing written early is echoed or translated.
    int s = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s >= 0) {
        MakeRaw(s);
        ::close(s);
    }
    // fd_ is set only on full success, so a failed call leaves the line unopened and Start refuses
    // to run.
    fd_ = fd;
    slavePath = name;
    return true;
}

bool TModuleLine::OpenDevice(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    MakeRaw(fd);
    fd_ = fd;
    return true;
}

void TModuleLine::Start() {
    // A second Start while the thread runs, or a Start before any line was opened, does nothing.
    if (thread_.joinable() || fd_ < 0) return;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
}

void TModuleLine::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void TModuleLine::Run() {
    std::string line;
    char buf[256];
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        // The 50 ms timeout bounds how long Stop waits for the loop to see stop_.
        const int r = ::poll(&p, 1, 50);
        if (r <= 0) continue;
        if (p.revents & (POLLHUP | POLLERR)) {
            // No one holds the other side open (yet, or any more): wait for the console.
            if (!(p.revents & POLLIN)) {
                ::usleep(20000);
                continue;
            }
        }
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) {
            ::usleep(20000);
            continue;
        }
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buf[i];
            // CR ends a command and LF is dropped, so "$01A\r\n" serves "$01A"; an empty line
            // between two CRs is still passed to Serve.
            if (c == '\r') {
                Serve(line);
                line.clear();
            } else if (c != '\n') {
                if (line.size() < 1000) line += c;  // a runaway line is cut, never grows unbounded
            }
        }
    }
}

void TModuleLine::Serve(const std::string& line) {
    std::string answer;
    // Nothing is written when no module answers (unknown or silent address, unrecognised line),
    // just as on a line where nobody replies.
    if (!AnswerModuleCommand(model_, addresses_, line, answer)) return;
    answer += '\r';
    size_t off = 0;
    // Retries after EINTR and, after a 1 ms sleep, after EAGAIN until the whole answer is out; any
    // other error abandons the rest, and the answer is not counted.
    while (off < answer.size()) {
        const ssize_t w = ::write(fd_, answer.data() + off, answer.size() - off);
        if (w < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                ::usleep(1000);
                continue;
            }
            return;
        }
        off += static_cast<size_t>(w);
    }
    ++served_;
}

}  // namespace modsim
