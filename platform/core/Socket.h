#pragma once
// Thin helpers over POSIX TCP sockets (IPv4), shared by the query server and client. Every
// call reports failure by its result; the error number is errno's, as the callers print it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vk::net {

// A TCP socket (close-on-exec); -1 on failure.
int CreateTcpSocket();
void CloseSocket(int fd);
// shutdown(SHUT_RDWR): a thread blocked on the socket wakes up; the descriptor stays valid.
void ShutdownSocket(int fd);

bool SetReuseAddress(int fd);
bool SetNoDelay(int fd);

// A dotted IPv4 address into network byte order; false when the text is not one.
bool ParseDottedAddress(const std::string& text, uint32_t& address);
// A host name (or dotted address) to its first IPv4 address; false when it cannot be resolved.
bool ResolveHost(const std::string& name, uint32_t& address);

// Binds to address (network order; 0 = every local address) and port (0 = a free one).
bool BindIPv4(int fd, uint32_t address, int port);
bool Listen(int fd, int backlog);
// Accepts one connection (close-on-exec); -1 with errno set on failure.
int Accept(int listenFd);
// True when an accept failure is about one connection or a passing shortage, so the
// listener should go on accepting.
bool AcceptErrorIsTransient(int error);
// The local port a socket is bound to; -1 on failure.
int LocalPort(int fd);
// Connect that gives up after timeoutMs (errno ETIMEDOUT); false with errno set. The socket is
// left blocking as it was.
bool ConnectIPv4(int fd, uint32_t address, int port, int timeoutMs = 3000);

// Sends every byte (MSG_NOSIGNAL: a closed peer gives an error, never a signal).
bool SendAll(int fd, const char* data, size_t size);
// Bytes waiting to be read (FIONREAD); -1 on failure.
int BytesWaiting(int fd);

// Waits until fd is readable (or hung up) or `cancelFd` (when >= 0) or `cancelFd2` is
// signalled or timeoutMs passes (negative: no limit).
enum class WaitResult { Ready, Cancelled, TimedOut, Failed };
WaitResult WaitReadable(int fd, int cancelFd, int cancelFd2, int timeoutMs);

// A wake-up signal for the waits above (an eventfd): once set, it stays set.
class Wakeup {
public:
    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;
    bool Valid() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    void Set();

private:
    int fd_ = -1;
};

}  // namespace vk::net
