#pragma once
// A plain loopback TCP peer for the server and client tests: connects or listens on
// 127.0.0.1 and reads with generous time-outs.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "support/Wait.h"

namespace linktest {

// Milliseconds left until the deadline, clamped at 0, so poll returns at once after the deadline
// instead of blocking as a negative timeout would.
inline int Remaining(std::chrono::steady_clock::time_point deadline) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return ms > 0 ? static_cast<int>(ms) : 0;
}

class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() { Close(); }
    // The moved-from Socket is left at -1, so only one owner ever closes the descriptor.
    Socket(Socket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Socket& operator=(Socket&& o) noexcept {
        if (this != &o) {
            Close();
            fd_ = o.fd_;
            o.fd_ = -1;
        }
        return *this;
    }

    bool Connect(int port) {
        // Any previous connection is closed first, so a Socket can be reconnected.
        Close();
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(static_cast<uint16_t>(port));
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd() const { return fd_; }

    bool Send(const std::string& bytes) const {
        // Succeeds only when one send call takes the whole buffer; a partial send counts as
        // failure.
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Reads until `count` bytes came, the peer closed, or timeoutMs passed.
    std::string Read(size_t count, int timeoutMs = 5000) {
        std::string out;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < count) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, Remaining(deadline)) <= 0) break;
            char buf[4096];
            // Asks for no more than is still missing, so bytes past count stay queued for the next
            // read.
            ssize_t n = ::recv(fd_, buf, std::min(sizeof buf, count - out.size()), 0);
            if (n <= 0) {
                // closedByPeer_ is true for an orderly close and false for a receive error.
                closedByPeer_ = n == 0;
                break;
            }
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }
    // Whatever arrives within timeoutMs.
    std::string ReadFor(int timeoutMs) {
        std::string out;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Stops only when a poll runs out against the overall deadline or the peer closes or
        // fails, so a steady stream is read until timeoutMs is used up.
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, Remaining(deadline)) <= 0) break;
            char buf[4096];
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closedByPeer_ = n == 0;
                break;
            }
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }
    // True when the peer closes within timeoutMs (anything still sent is skipped).
    bool WaitClosed(int timeoutMs = 5000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, Remaining(deadline)) <= 0) return false;
            char buf[4096];
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            // A receive error also counts as closed, and any data received in between is thrown
            // away.
            if (n <= 0) return true;
        }
    }

private:
    int fd_ = -1;
    bool closedByPeer_ = false;
};

// A listening loopback socket on a free port.
class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(fd_, 16);
        socklen_t len = sizeof sa;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
        // Port 0 lets the kernel choose, and getsockname reads the chosen port back.
        port_ = ntohs(sa.sin_port);
    }
    ~Listener() { ::close(fd_); }
    int port() const { return port_; }
    Socket Accept(int timeoutMs = 5000) {
        pollfd p{fd_, POLLIN, 0};
        // On time-out the returned Socket holds -1, as it also does when accept4 fails.
        if (::poll(&p, 1, timeoutMs) <= 0) return Socket();
        return Socket(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Polls a condition every 2 ms until it holds or timeoutMs passes (generous waits only).
inline bool Eventually(const std::function<bool()>& cond, int timeoutMs = 5000) {
    return vktest::WaitFor(cond, std::chrono::milliseconds(timeoutMs), std::chrono::milliseconds(2));
}

}  // namespace linktest
