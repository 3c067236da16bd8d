#include "platform/core/SerialPort.h"

// The kernel's termios2 record carries any baud rate (BOTHER); the C library's termios cannot,
// so this file speaks to the terminal driver directly and never includes <termios.h>.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace vk {

static_assert(sizeof(termios2) <= 64, "termios2 must fit the opaque settings store");

namespace {

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

std::string SerialDevicePath(const std::string& portName) {
    if (portName.find('/') != std::string::npos) return portName;
    if (portName.size() < 4 || portName.size() > 7) return "";
    if (std::toupper(static_cast<unsigned char>(portName[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(portName[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(portName[2])) != 'M')
        return "";
    long n = 0;
    for (size_t i = 3; i < portName.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(portName[i]))) return "";
        n = n * 10 + (portName[i] - '0');
    }
    if (n < 1) return "";
    return "/dev/ttyS" + std::to_string(n - 1);
}

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(const std::string& portName) {
    Close();
    const std::string path = SerialDevicePath(portName);
    if (path.empty()) {
        lastError_ = ENOENT;
        return false;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        lastError_ = errno;
        return false;
    }
    // Only terminals: a settings typo must not make the link write into an ordinary file.
    if (!::isatty(fd)) {
        lastError_ = ENOTTY;
        ::close(fd);
        return false;
    }
    // Exclusive use: the advisory lock also holds against privileged openers and against a
    // second port object in this process; TIOCEXCL turns away other non-privileged opens.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        lastError_ = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return false;
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        lastError_ = errno;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    haveSettings_ = false;
    lastError_ = 0;
    return true;
}

void SerialPort::Close() {
    if (fd_ >= 0) {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);  // also releases the advisory lock
        fd_ = -1;
    }
    haveSettings_ = false;
}

bool SerialPort::ReadSettings() {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return false;
    }
    termios2 tio{};
    if (::ioctl(fd_, TCGETS2, &tio) != 0) {
        lastError_ = errno;
        return false;
    }
    std::memcpy(settings_, &tio, sizeof tio);
    haveSettings_ = true;
    return true;
}

bool SerialPort::Configure(int baud, bool evenParity, int stopBits) {
    if (fd_ < 0 || !haveSettings_ || baud <= 0 || (stopBits != 1 && stopBits != 2)) {
        lastError_ = fd_ < 0 ? EBADF : EINVAL;
        return false;
    }
    termios2 tio{};
    std::memcpy(&tio, settings_, sizeof tio);
    // Raw bytes: no break handling, no parity marks inserted, no CR/NL translation, no software
    // flow control. Parity checking (INPCK, IGNPAR) stays as the port had it.
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                          IXOFF | IXANY | IUCLC | IMAXBEL);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN | NOFLSH |
                                          TOSTOP);
    // 8 data bits, the parity and stop bits asked for, receiver on, carrier detect ignored.
    // Hardware handshake (CRTSCTS) and what closing does to DTR (HUPCL) stay as they were.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    if (evenParity) tio.c_cflag |= PARENB;
    if (stopBits == 2) tio.c_cflag |= CSTOPB;
    // Any speed through the arbitrary-rate field.
    tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = static_cast<speed_t>(baud);
    tio.c_ospeed = static_cast<speed_t>(baud);
    // Reads never block in the driver: waiting is done with poll and a deadline.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::ioctl(fd_, TCSETS2, &tio) != 0) {
        lastError_ = errno;
        return false;
    }
    baud_ = baud;
    // RTS held inactive; a pseudo-terminal has no modem lines, so the result is not judged.
    int rts = TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIC, &rts);
    return true;
}

bool SerialPort::FlushInput() {
    if (fd_ < 0) return false;
    if (::ioctl(fd_, TCFLSH, TCIFLUSH) != 0) {
        lastError_ = errno;
        return false;
    }
    return true;
}

bool SerialPort::Drain(int timeoutMs) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return false;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    // The driver's queue is watched with a deadline; the kernel's own drain would wait without
    // one, for ever on a line held stopped by its handshake.
    for (;;) {
        int queued = 0;
        if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) {
            lastError_ = errno;
            return false;
        }
        if (queued <= 0) break;
        const int left = RemainingMs(deadline);
        if (left <= 0) {
            // What could not leave in time is dropped, so it cannot go out later unasked.
            ::ioctl(fd_, TCFLSH, TCOFLUSH);
            lastError_ = ETIMEDOUT;
            return false;
        }
        // About the time the queue needs at the line's speed (10 bits a byte), in short steps.
        long needMs = baud_ > 0 ? static_cast<long>(queued) * 10000L / baud_ : 1;
        if (needMs < 1) needMs = 1;
        if (needMs > 20) needMs = 20;
        ::poll(nullptr, 0, static_cast<int>(needMs < left ? needMs : left));
    }
    // The queue is empty; the driver's drain now waits only for the transmitter's last
    // characters, and bounds that wait itself.
    if (::ioctl(fd_, TCSBRK, 1) != 0 && errno != EINTR) {
        lastError_ = errno;
        return false;
    }
    return true;
}

size_t SerialPort::Write(const char* data, size_t size, int timeoutMs) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return 0;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd_, data + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            lastError_ = errno;
            break;
        }
        int left = RemainingMs(deadline);
        if (left <= 0) {
            lastError_ = ETIMEDOUT;
            break;
        }
        pollfd p{fd_, POLLOUT, 0};
        int r = ::poll(&p, 1, left);
        if (r < 0 && errno != EINTR) {
            lastError_ = errno;
            break;
        }
        if (r > 0 && (p.revents & (POLLERR | POLLNVAL))) {
            lastError_ = EIO;
            break;
        }
    }
    return done;
}

long SerialPort::Read(char* buffer, size_t size, int timeoutMs) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return -1;
    }
    if (size == 0) return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        ssize_t n = ::read(fd_, buffer, size);
        if (n > 0) return static_cast<long>(n);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            lastError_ = errno;
            return -1;
        }
        // n == 0 or EAGAIN: nothing there yet.
        int left = RemainingMs(deadline);
        if (left <= 0) return 0;
        pollfd p{fd_, POLLIN, 0};
        int r = ::poll(&p, 1, left);
        if (r < 0 && errno != EINTR) {
            lastError_ = errno;
            return -1;
        }
        if (r > 0 && !(p.revents & POLLIN) && (p.revents & (POLLERR | POLLNVAL))) {
            lastError_ = EIO;
            return -1;
        }
        if (r > 0 && !(p.revents & POLLIN) && (p.revents & POLLHUP)) {
            // The other end is gone (a pseudo-terminal whose master closed): nothing will
            // come; wait out the time-out like a silent line rather than spinning.
            int rest = RemainingMs(deadline);
            if (rest > 0) ::poll(nullptr, 0, rest);
            return 0;
        }
    }
}

}  // namespace vk
