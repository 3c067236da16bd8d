/*
 * On its first call, RefusingPort binds one loopback socket to a kernel-chosen port inside a
 * static initializer and never listens on it. The port stays reserved for the process, and
 * connections to it are refused. RefusingHost formats that port as a host:port string.
 */
#include "Ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace vktest {

int RefusingPort() {
    static const int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("no loopback port for a refusing peer");
        return static_cast<int>(ntohs(a.sin_port));  // fd stays open (and unlistened) for the run
    }();
    return port;
}

std::string RefusingHost() { return "127.0.0.1:" + std::to_string(RefusingPort()); }

}  // namespace vktest
