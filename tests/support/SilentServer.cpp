/*
 * Runs a loopback proxy between test clients and an optional target port. The constructor binds
 * port 0, reads back the port the kernel chose, makes a wake pipe and starts Loop on its own
 * thread. Control calls from the test thread set atomic flags and write a byte to the pipe so
 * Loop's poll returns at once; Ask also waits until Loop has cleared its flag. Loop alone owns the
 * connection pairs; the trigger and watch strings are shared with the test thread under
 * triggerMu_.
 */
#include "support/SilentServer.h"

#include "platform/core/Sql.h"
#include "support/TestDb.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace vktest {

namespace {
int ConnectLoopback(unsigned port) {
    // A blocking connect; -1 on any failure, and a pair without an upstream never forwards
    // anything.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

unsigned TestDbPort() {
    // Fixed or chosen when the test database started: TestDbHostSetting knows either way.
    std::string host;
    unsigned port = 0;
    // A host setting that is empty or does not parse gives 0.
    return vk::ParseHostSetting(TestDbHostSetting(), host, port) ? port : 0;
}

TSilentServer::TSilentServer(unsigned targetPort, bool silent) : target_(targetPort), silent_(silent) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port 0 lets the kernel choose; getsockname then reads the chosen port back into `a`.
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0)
        throw std::runtime_error("silent server: no loopback listener");
    port_ = ntohs(a.sin_port);
    // Started last, once port_ and the wake pipe exist, since Loop uses both.
    thread_ = std::thread([this] { Loop(); });
}

TSilentServer::~TSilentServer() {
    // Sets stop_ before the wake byte, so the woken poll is followed by a loop test that ends the
    // thread; the join must come before the descriptors Loop uses are closed.
    stop_ = true;
    const char c = 0;
    (void)!::write(wake_[1], &c, 1);
    thread_.join();
    ::close(listen_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::string TSilentServer::HostSetting() const { return "127.0.0.1:" + std::to_string(port_); }

void TSilentServer::SetSilent(bool silent) {
    // Does not wait: Loop acts on the new value on its next pass, which the wake byte starts at
    // once.
    silent_ = silent;
    const char c = 0;
    (void)!::write(wake_[1], &c, 1);
}

void TSilentServer::FallSilentAt(const std::string& text, bool passIt) {
    std::lock_guard<std::mutex> lock(triggerMu_);
    trigger_ = text;
    triggerPasses_ = passIt;
}

bool TSilentServer::Triggered(int client, bool& passes) {
    std::lock_guard<std::mutex> lock(triggerMu_);
    if (trigger_.empty()) return false;
    char buf[16384];
    // MSG_PEEK leaves the bytes in the socket, so the later read forwards them, or they stay held;
    // only the first 16384 waiting bytes are searched.
    const ssize_t n = ::recv(client, buf, sizeof buf, MSG_PEEK | MSG_DONTWAIT);
    if (n <= 0 || std::string_view(buf, static_cast<size_t>(n)).find(trigger_) == std::string_view::npos) return false;
    // Cleared on a match, so each FallSilentAt fires for one request only.
    trigger_.clear();
    passes = triggerPasses_;
    return true;
}

void TSilentServer::Ask(std::atomic<bool>& flag) {
    flag = true;
    const char c = 0;
    (void)!::write(wake_[1], &c, 1);
    while (flag) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void TSilentServer::DropConnections() { Ask(drop_); }
void TSilentServer::CutClients() { Ask(cut_); }
void TSilentServer::ReleaseCut() { Ask(release_); }

void TSilentServer::Watch(const std::string& text) {
    std::lock_guard<std::mutex> lock(triggerMu_);
    watch_ = text;
    watched_ = 0;
}

void TSilentServer::Loop() {
    // Each accepted client with its upstream (-1 without a target, or when that connect failed).
    struct Pair {
        int client;
        int upstream;
        bool cut;  // nothing passes until ReleaseCut
    };
    // Touched only by the loop thread, so it needs no lock.
    std::vector<Pair> pairs;
    auto closePair = [](Pair& p) {
        ::close(p.client);
        if (p.upstream >= 0) ::close(p.upstream);
        // A closed pair keeps its slot until the erase_if at the end of the pass; its -1
        // descriptors no longer match any polled entry, so later entries for it are skipped.
        p.client = p.upstream = -1;
    };
    while (!stop_) {
        // Requests are handled at the top of a pass, before the poll set is built, so a pair cut
        // here is left out of this very pass.
        if (drop_) {
            for (Pair& p : pairs) closePair(p);
            pairs.clear();
            drop_ = false;
        }
        if (cut_) {
            for (Pair& p : pairs) {
                ::shutdown(p.client, SHUT_WR);  // the client reads the end of the line
                p.cut = true;
            }
            cut_ = false;
        }
        if (release_) {
            for (Pair& p : pairs) p.cut = false;
            release_ = false;
        }
        // Index 0 is the listener and 1 the wake pipe; pair sockets start at index 2.
        std::vector<pollfd> fds{{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // While silent, or without a target, no pair socket is polled at all: unread bytes stay in
        // the kernel buffers, which is how they are held, and polling them again releases them.
        const bool forwarding = !silent_ && target_ != 0;
        if (forwarding)
            for (const Pair& p : pairs)
                if (p.upstream >= 0 && !p.cut) {
                    fds.push_back({p.client, POLLIN, 0});
                    fds.push_back({p.upstream, POLLIN, 0});
                }
        // A failed poll, such as one interrupted by a signal, just starts the next pass.
        if (::poll(fds.data(), fds.size(), 1000) < 0) continue;
        if (fds[1].revents) {
            char buf[64];
            (void)!::read(wake_[0], buf, sizeof buf);
        }
        if (fds[0].revents & POLLIN) {
            const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                ++accepted_;
                // The upstream connection is made at once, on the loop thread.
                pairs.push_back({c, target_ != 0 ? ConnectLoopback(target_) : -1, false});
            }
        }
        // Stops mid-list as soon as silent_ turns true, for example after a trigger in this same
        // pass.
        for (size_t i = 2; i < fds.size() && !silent_; ++i) {
            // Hang-ups and errors count as well, so the read below returns 0 or -1 and the pair is
            // closed.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            for (Pair& p : pairs) {
                if (p.client != fds[i].fd && p.upstream != fds[i].fd) continue;
                const int to = fds[i].fd == p.client ? p.upstream : p.client;
                bool passes = false;
                // Triggers are looked for only in bytes going from the client to the server.
                const bool triggered = fds[i].fd == p.client && Triggered(p.client, passes);
                if (triggered && !passes) {
                    silent_ = true;  // the request stays unread, held with everything after it
                    break;
                }
                char buf[16384];
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                bool ok = n > 0;
                if (ok && fds[i].fd == p.client) {
                    std::lock_guard<std::mutex> lock(triggerMu_);
                    // Counts each read whose bytes contain the text; one request spread over two
                    // reads with the text split between them is not counted.
                    if (!watch_.empty() && std::string_view(buf, static_cast<size_t>(n)).find(watch_) != std::string_view::npos)
                        ++watched_;
                }
                // Sends until all `n` bytes are out; a send that moves nothing ends the pair.
                for (ssize_t off = 0; ok && off < n;) {
                    // A client that was cut off cannot take the answer: no signal, the pair ends.
                    const ssize_t w = ::send(to, buf + off, static_cast<size_t>(n - off), MSG_NOSIGNAL);
                    ok = w > 0;
                    off += w > 0 ? w : 0;
                }
                if (!ok) closePair(p);
                if (triggered) silent_ = true;  // the request went through; its answer is held
                break;
            }
        }
        // Drops the pairs closed in this pass.
        std::erase_if(pairs, [](const Pair& p) { return p.client < 0; });
    }
    for (Pair& p : pairs) closePair(p);
}

}  // namespace vktest
