#include "foundation/WinSockServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/core/Hooks.h"
#include "platform/core/Socket.h"

#include <poll.h>
#include <sys/socket.h>

namespace {

// "Quorvant query server", CR and a zero byte: 23 bytes.
const char kGreeting[] = "Quorvant query server\r";
constexpr size_t kGreetingSize = sizeof kGreeting;  // includes the terminating zero byte
static_assert(kGreetingSize == 23);

constexpr int kBacklog = 256;

std::string Format(const char* pattern, int number) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, number);
    return buf;
}

// Blanks and control characters (bytes up to 32) removed at both ends.
std::string TrimLine(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

}  // namespace

struct TWinSockServer::Core {
    std::mutex mu;                // guards everything below that is not atomic
    std::condition_variable cv;   // a connection ended or a handler returned
    TWinSockServer* owner = nullptr;  // null once the server is being destroyed
    std::string lastMessage;
    std::string listenAddress;
    int32_t serverPortNum = 7777;
    TWinSockQueryEvent onQuery;
    TWinSockErrorEvent onError;
    int handlersRunning = 0;

    using Clock = std::chrono::steady_clock;
    struct Conn {
        uint64_t id;
        int fd;
        Clock::time_point lastHeard;  // when the peer last sent anything (or connected)
        std::optional<Clock::time_point> lastRequest;  // when it last ended a request line
        bool givenWay = false;        // shut down to make room for a newcomer
    };
    std::vector<Conn> conns;  // open connections, oldest first
    uint64_t nextId = 1;

    std::atomic<int> idleTimeoutMs{TWinSockServer::kIdleTimeoutMs};
    std::atomic<int> recentRequestMs{TWinSockServer::kRecentRequestMs};

    std::atomic<bool> stop{false};
    std::atomic<bool> active{false};
    std::atomic<int32_t> clientCount{0};

    std::mutex startStop;  // one Start or Stop at a time; guards the two below
    int listenFd = -1;
    std::atomic<int> boundPort{-1};
    std::thread listener;

    static void ListenerLoop(std::shared_ptr<Core> core, int listenFd);
    static void ConnectionLoop(std::shared_ptr<Core> core, uint64_t id, int fd);
    void EndConnection(uint64_t id);
    void Heard(uint64_t id, bool request);
    // At the cap, the connection silent longest among those without a recent request is shut
    // down for the newcomer; false when every one has asked lately (under mu).
    bool MakeRoom();
    // Runs OnQuery (or the default answer); false when the server is going away.
    bool BuildAnswer(std::string& query, std::string& answer);
};

void TWinSockServer::Core::EndConnection(uint64_t id) {
    {
        std::lock_guard lock(mu);
        auto it = std::find_if(conns.begin(), conns.end(), [id](const Conn& c) { return c.id == id; });
        if (it != conns.end()) {
            // Closed under the same lock Stop shuts connections down with: Stop never sees
            // a descriptor number that has already been handed to someone else.
            vk::net::CloseSocket(it->fd);
            conns.erase(it);
        }
        clientCount.fetch_sub(1);
    }
    cv.notify_all();
}

void TWinSockServer::Core::Heard(uint64_t id, bool request) {
    const auto now = Clock::now();
    std::lock_guard lock(mu);
    for (Conn& c : conns)
        if (c.id == id) {
            c.lastHeard = now;
            if (request) c.lastRequest = now;
        }
}

bool TWinSockServer::Core::MakeRoom() {
    // One pass over at most kMaxClients connections per accepted peer.
    const auto now = Clock::now();
    const auto recent = std::chrono::milliseconds(recentRequestMs.load());
    int open = 0;
    Conn* quietest = nullptr;
    for (Conn& c : conns) {
        if (c.givenWay) continue;
        ++open;
        if (c.lastRequest && now - *c.lastRequest < recent) continue;  // asking: keeps its place
        if (!quietest || c.lastHeard < quietest->lastHeard) quietest = &c;
    }
    if (open < kMaxClients) return true;
    if (!quietest) return false;
    quietest->givenWay = true;
    vk::net::ShutdownSocket(quietest->fd);  // its thread ends and closes it
    return true;
}

bool TWinSockServer::Core::BuildAnswer(std::string& query, std::string& answer) {
    TWinSockQueryEvent handler;
    TWinSockServer* sender = nullptr;
    {
        std::lock_guard lock(mu);
        if (!owner) return false;
        sender = owner;
        handler = onQuery;
        ++handlersRunning;
    }
    answer.clear();
    try {
        if (handler)
            handler(sender, query, answer);
        else
            answer = "Command recive: " + query + "\r";
    } catch (...) {
        answer.clear();
        vk::MessageBeep();
    }
    {
        std::lock_guard lock(mu);
        --handlersRunning;
    }
    cv.notify_all();
    return true;
}

void TWinSockServer::Core::ConnectionLoop(std::shared_ptr<Core> core, uint64_t id, int fd) {
    try {
        if (vk::net::SendAll(fd, kGreeting, kGreetingSize)) {
            std::string store;
            bool overlong = false;
            bool done = false;
            char buf[4096];
            // A peer that sends nothing for the idle time is closed: crashed clients' half-open
            // sockets and idle scanners must not hold the connection places for good.
            auto lastHeard = Clock::now();
            while (!done) {
                pollfd pfd{fd, POLLIN, 0};
                const int ready = ::poll(&pfd, 1, 250);
                if (ready < 0 && errno == EINTR) continue;
                if (ready < 0) break;
                if (ready == 0) {
                    if (Clock::now() - lastHeard >= std::chrono::milliseconds(core->idleTimeoutMs.load())) break;
                    continue;
                }
                ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                lastHeard = Clock::now();
                core->Heard(id, std::memchr(buf, '\r', static_cast<size_t>(n)) != nullptr);
                for (ssize_t i = 0; i < n && !done; ++i) {
                    char c = buf[i];
                    if (c != '\r') {
                        if (overlong) continue;
                        if (store.size() >= kMaxLineLength) {
                            // Too long for a request: the whole line is dropped at its CR,
                            // never served cut short.
                            overlong = true;
                            store.clear();
                        } else {
                            store.push_back(c);
                        }
                        continue;
                    }
                    if (overlong) {
                        overlong = false;
                        store.clear();
                        continue;
                    }
                    std::string query = TrimLine(store);
                    store.clear();
                    if (core->stop.load()) {
                        done = true;
                        break;
                    }
                    std::string answer;
                    if (!core->BuildAnswer(query, answer)) {
                        done = true;
                        break;
                    }
                    bool closing = query == "Quit" || query == "Exit";
                    if (closing) answer = "Good bye!\r";
                    if (!answer.empty() && !vk::net::SendAll(fd, answer.data(), answer.size())) done = true;
                    if (closing || core->stop.load()) done = true;
                }
            }
        }
    } catch (...) {
        vk::MessageBeep();
    }
    core->EndConnection(id);
}

void TWinSockServer::Core::ListenerLoop(std::shared_ptr<Core> core, int listenFd) {
    try {
        for (;;) {
            int fd = vk::net::Accept(listenFd);
            if (core->stop.load()) {
                vk::net::CloseSocket(fd);
                break;
            }
            if (fd < 0) {
                int err = errno;
                if (!vk::net::AcceptErrorIsTransient(err)) break;
                if (err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let resources return
                continue;
            }
            vk::net::SetNoDelay(fd);
            uint64_t id;
            {
                // A flood of peers must not use up the threads of the process: at the cap the
                // connection silent longest gives way, never one that asked lately; when all
                // have, the newcomer goes.
                std::lock_guard lock(core->mu);
                if (!core->MakeRoom()) {
                    vk::net::CloseSocket(fd);
                    continue;
                }
                id = core->nextId++;
                core->conns.push_back(Conn{id, fd, Clock::now(), std::nullopt});
                core->clientCount.fetch_add(1);
            }
            try {
                std::thread(ConnectionLoop, core, id, fd).detach();
            } catch (...) {
                core->EndConnection(id);  // no thread to serve it: closed at once
            }
        }
        if (core->clientCount.load() == 0) core->active.store(false);
    } catch (...) {
        vk::MessageBeep();
    }
}

TWinSockServer::TWinSockServer() : core_(std::make_shared<Core>()) { core_->owner = this; }

TWinSockServer::~TWinSockServer() {
    Stop();
    // Handlers already running get a few seconds to finish; no new one starts once owner
    // is cleared, and the shared core outlives any thread that is still ending.
    std::unique_lock lock(core_->mu);
    core_->cv.wait_for(lock, std::chrono::seconds(5), [this] { return core_->handlersRunning == 0; });
    core_->owner = nullptr;
    core_->onQuery = nullptr;
    core_->onError = nullptr;
}

void TWinSockServer::Fail(const std::string& message) {
    TWinSockErrorEvent handler;
    {
        std::lock_guard lock(core_->mu);
        core_->lastMessage = message;
        handler = core_->onError;
    }
    if (handler) handler(this);
}

bool TWinSockServer::Start(int port) {
    std::lock_guard guard(core_->startStop);
    if (core_->active.load() && core_->listener.joinable()) return true;  // already listening
    if (core_->listener.joinable()) {
        // A listener that ended by itself (listen failure): collect it before starting anew.
        core_->listener.join();
        vk::net::CloseSocket(core_->listenFd);
        core_->listenFd = -1;
    }
    core_->stop.store(false);
    int fd = vk::net::CreateTcpSocket();
    if (fd < 0) {
        Fail(Format("Error socket %d\n", errno));
        return false;
    }
    vk::net::SetReuseAddress(fd);
    uint32_t address = 0;
    std::string listenAddress = GetListenAddress();
    if (!listenAddress.empty() && !vk::net::ParseDottedAddress(listenAddress, address)) {
        vk::net::CloseSocket(fd);
        Fail(Format("Error bind %d\n", EINVAL));
        return false;
    }
    if (!vk::net::BindIPv4(fd, address, port)) {
        int err = errno;
        vk::net::CloseSocket(fd);
        Fail(Format("Error bind %d\n", err));
        return false;
    }
    // Listening before Start returns, so a peer that connects right after is not refused.
    if (!vk::net::Listen(fd, kBacklog)) {
        int err = errno;
        vk::net::CloseSocket(fd);
        Fail(Format("Error listen %d\n", err));
        return false;
    }
    core_->listenFd = fd;
    core_->boundPort.store(vk::net::LocalPort(fd));
    core_->active.store(true);
    try {
        core_->listener = std::thread(Core::ListenerLoop, core_, fd);
    } catch (const std::system_error& e) {
        core_->active.store(false);
        core_->boundPort.store(-1);
        core_->listenFd = -1;
        vk::net::CloseSocket(fd);
        Fail(Format("Error listen %d\n", e.code().value()));
        return false;
    }
    return true;
}

bool TWinSockServer::Stop() {
    std::lock_guard guard(core_->startStop);
    core_->stop.store(true);
    if (core_->listenFd >= 0) vk::net::ShutdownSocket(core_->listenFd);  // a pending accept returns
    if (core_->listener.joinable()) core_->listener.join();
    size_t open = 0;
    {
        std::lock_guard lock(core_->mu);
        open = core_->conns.size();
        for (auto it = core_->conns.rbegin(); it != core_->conns.rend(); ++it) vk::net::ShutdownSocket(it->fd);
    }
    {
        // Each connection thread ends by itself once its socket is shut down.
        std::unique_lock lock(core_->mu);
        core_->cv.wait_for(lock, std::chrono::milliseconds(300 + 350 * open),
                           [this] { return core_->clientCount.load() == 0; });
    }
    vk::net::CloseSocket(core_->listenFd);
    core_->listenFd = -1;
    core_->boundPort.store(-1);
    core_->active.store(false);
    return true;
}

bool TWinSockServer::GetActive() const { return core_->active.load(); }

void TWinSockServer::SetActive(bool value) {
    if (value == GetActive()) return;
    if (value)
        Start(GetServerPortNum());
    else
        Stop();
}

int32_t TWinSockServer::GetClientCount() const { return core_->clientCount.load(); }

int32_t TWinSockServer::GetServerPortNum() const {
    std::lock_guard lock(core_->mu);
    return core_->serverPortNum;
}

void TWinSockServer::SetServerPortNum(int32_t value) {
    std::lock_guard lock(core_->mu);
    core_->serverPortNum = value;
}

std::string TWinSockServer::GetLastMessage() const {
    std::lock_guard lock(core_->mu);
    return core_->lastMessage;
}

void TWinSockServer::SetLastMessage(const std::string& value) {
    std::lock_guard lock(core_->mu);
    core_->lastMessage = value;
}

void TWinSockServer::SetOnError(TWinSockErrorEvent handler) {
    std::lock_guard lock(core_->mu);
    core_->onError = std::move(handler);
}

void TWinSockServer::SetOnQuery(TWinSockQueryEvent handler) {
    std::lock_guard lock(core_->mu);
    core_->onQuery = std::move(handler);
}

std::string TWinSockServer::GetListenAddress() const {
    std::lock_guard lock(core_->mu);
    return core_->listenAddress;
}

void TWinSockServer::SetListenAddress(const std::string& value) {
    std::lock_guard lock(core_->mu);
    core_->listenAddress = value;
}

int TWinSockServer::BoundPort() const { return core_->boundPort.load(); }

int TWinSockServer::GetIdleTimeoutMs() const { return core_->idleTimeoutMs.load(); }

void TWinSockServer::SetIdleTimeoutMs(int value) { core_->idleTimeoutMs.store(value); }

int TWinSockServer::GetRecentRequestMs() const { return core_->recentRequestMs.load(); }

void TWinSockServer::SetRecentRequestMs(int value) { core_->recentRequestMs.store(value); }
