/*
 * Wraps POSIX socket calls for IPv4 TCP so each helper returns a plain bool, descriptor or count
 * and leaves errno for the caller. A listener goes CreateTcpSocket, SetReuseAddress, BindIPv4,
 * Listen, then Accept in a loop that keeps going while AcceptErrorIsTransient holds. A client
 * resolves with ResolveHost, then calls ConnectIPv4. Readers block in WaitReadable, which a
 * Wakeup's eventfd or a second cancel descriptor can interrupt. Bind and connect both build their
 * address through MakeIPv4Address, so an out-of-range port fails the same way in each.
 */
#include "platform/core/Socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace vk::net {

namespace {

// An IPv4 socket address from a network-order address and a port; false, with errno EINVAL,
// for a port outside 0..65535.
bool MakeIPv4Address(uint32_t address, int port, sockaddr_in& sa) {
    // Checked here because the cast to uint16_t would wrap silently: 70000 would become 4464.
    if (port < 0 || port > 65535) {
        errno = EINVAL;
        return false;
    }
    sa = sockaddr_in{};
    sa.sin_family = AF_INET;
    // The address is already in network order from ParseDottedAddress or ResolveHost, so only the
    // port is converted.
    sa.sin_addr.s_addr = address;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    return true;
}

}  // namespace

int CreateTcpSocket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }

void CloseSocket(int fd) {
    if (fd >= 0) ::close(fd);
}

void ShutdownSocket(int fd) {
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

bool SetReuseAddress(int fd) {
    int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

bool SetNoDelay(int fd) {
    int on = 1;
    return ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

bool ParseDottedAddress(const std::string& text, uint32_t& address) {
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    address = a.s_addr;
    return true;
}

bool ResolveHost(const std::string& name, uint32_t& address) {
    if (ParseDottedAddress(name, address)) return true;
    if (name.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list) return false;
    bool ok = false;
    // Only the first IPv4 entry is taken; the family check also guards the cast to sockaddr_in.
    for (addrinfo* p = list; p; p = p->ai_next) {
        if (p->ai_family == AF_INET && p->ai_addr) {
            address = reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr.s_addr;
            ok = true;
            break;
        }
    }
    ::freeaddrinfo(list);
    return ok;
}

bool BindIPv4(int fd, uint32_t address, int port) {
    sockaddr_in sa{};
    if (!MakeIPv4Address(address, port, sa)) return false;
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
}

bool Listen(int fd, int backlog) { return ::listen(fd, backlog) == 0; }

// SOCK_CLOEXEC is set in the same call, so no child started meanwhile inherits the connection.
int Accept(int listenFd) { return ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC); }

// Resource shortages, network errors about the one pending connection, and EAGAIN on a listener
// with nothing waiting return true. Anything else, such as EBADF or EINVAL, returns false so the
// listener stops.
bool AcceptErrorIsTransient(int error) {
    switch (error) {
        case EINTR:
        case EAGAIN:
        case ECONNABORTED:
        case EPROTO:
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case ENONET:
        case EHOSTUNREACH:
        case EOPNOTSUPP:
        case ENETUNREACH:
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
        case EPERM:
            return true;
        default:
            return false;
    }
}

int LocalPort(int fd) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return -1;
    return ntohs(sa.sin_port);
}

bool ConnectIPv4(int fd, uint32_t address, int port, int timeoutMs) {
    sockaddr_in sa{};
    if (!MakeIPv4Address(address, port, sa)) return false;
    // Non-blocking for the connect alone: a host that never answers would otherwise hold the
    // caller for the kernel's whole retry time (minutes).
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
    int err = ok ? 0 : errno;
    // An interrupted non-blocking connect goes on in the background, so EINTR is awaited the same
    // way as EINPROGRESS.
    if (!ok && (err == EINPROGRESS || err == EINTR)) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Preset so that leaving the loop at a passed deadline reports a time-out; a timeoutMs of
        // 0 or less fails this way at once.
        err = ETIMEDOUT;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now()).count();
            if (left <= 0) break;
            pollfd p{fd, POLLOUT, 0};
            const int r = ::poll(&p, 1, static_cast<int>(left));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                err = r < 0 ? errno : ETIMEDOUT;
                break;
            }
            // Writability only says the attempt ended; SO_ERROR gives the outcome, 0 for a
            // connection made.
            socklen_t len = sizeof err;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
            ok = err == 0;
            break;
        }
    }
    // The restore is tried even after a failure; its own error replaces the result only when the
    // connect had succeeded, so an earlier cause is not masked.
    if (::fcntl(fd, F_SETFL, flags) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // Set last, because the fcntl calls above may have overwritten errno.
    if (!ok) errno = err;
    return ok;
}

bool SendAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

int BytesWaiting(int fd) {
    int count = 0;
    if (fd < 0 || ::ioctl(fd, FIONREAD, &count) != 0) return -1;
    return count;
}

// Slot 0 is always the data socket; cancel descriptors follow only when given, so n is 1 to 3.
WaitResult WaitReadable(int fd, int cancelFd, int cancelFd2, int timeoutMs) {
    pollfd p[3];
    nfds_t n = 0;
    p[n++] = pollfd{fd, POLLIN, 0};
    if (cancelFd >= 0) p[n++] = pollfd{cancelFd, POLLIN, 0};
    if (cancelFd2 >= 0) p[n++] = pollfd{cancelFd2, POLLIN, 0};
    for (;;) {
        // After EINTR the poll starts over with the full timeoutMs.
        int r = ::poll(p, n, timeoutMs < 0 ? -1 : timeoutMs);
        if (r < 0) {
            if (errno == EINTR) continue;
            return WaitResult::Failed;
        }
        if (r == 0) return WaitResult::TimedOut;
        // A signalled cancel descriptor wins over data that arrived at the same moment, so a stop
        // request is never hidden behind a busy peer.
        for (nfds_t i = 1; i < n; ++i)
            if (p[i].revents) return WaitResult::Cancelled;
        // POLLNVAL means fd is not open; POLLHUP and POLLERR still give Ready, so the caller's
        // recv sees the end or the error.
        if (p[0].revents & POLLNVAL) return WaitResult::Failed;
        return WaitResult::Ready;  // data, end of stream or an error: the next recv tells
    }
}

Wakeup::Wakeup() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Wakeup::~Wakeup() {
    if (fd_ >= 0) ::close(fd_);
}

void Wakeup::Set() {
    if (fd_ < 0) return;
    uint64_t one = 1;
    // Nothing here reads the counter back, so once readable it stays readable and every later wait
    // on it returns Cancelled.
    ssize_t r = ::write(fd_, &one, sizeof one);
    (void)r;  // a full counter is still signalled
}

}  // namespace vk::net
