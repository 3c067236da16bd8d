/*
 * Plays the console's side of a line protocol for tests: each request line
 * "PREFIX:Command:data<XXXX>" is trimmed, checked against a 16-bit byte-sum checksum, split into
 * command and data, and answered by Dispatch from state the test scripts through the setters.
 * SerialLoop reads a pseudo-terminal master and TcpLoop serves loopback clients. Both run on
 * threads kept in threads_, both cut input at CR, and both pass each line to Handle. mu_ guards
 * all scripted and recorded state, because the serving threads and the test thread touch it at the
 * same time. The destructor calls Stop, which ends and joins those threads.
 */
#include "support/ConsolePeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/core/Cp1251.h"

namespace vktest {

namespace {

// Sums the bytes modulo 65536 and prints them as "<", four upper-case hex digits and ">", always
// six characters, which Handle relies on. For example, "PUF1:" sums 0x50+0x55+0x46+0x31+0x3A =
// 0x156, giving "<0156>".
std::string Checksum(const std::string& cp1251) {
    uint16_t sum = 0;
    for (unsigned char c : cp1251) sum = uint16_t(sum + c);
    char buf[8];
    std::snprintf(buf, sizeof buf, "<%04X>", unsigned(sum));
    return buf;
}

// Drops every byte at or below space (control bytes, CR, LF, blanks) from both ends; an all-blank
// string becomes empty.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// Writes until every byte is out or a hard error occurs, and returns false only for that error.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL keeps a closed TCP peer from raising SIGPIPE. A pseudo-terminal master is
        // not a socket, so send fails there with ENOTSOCK and the plain write takes over.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A full buffer or an interrupted call is retried after 1 ms instead of counting as a
            // failure.
            if (errno == EAGAIN || errno == EINTR) {
                ::usleep(1000);
                continue;
            }
            return false;
        }
        done += size_t(n);
    }
    return true;
}

}  // namespace

ConsolePeer::ConsolePeer(std::string prefix) : prefix_(std::move(prefix)) {}

ConsolePeer::~ConsolePeer() { Stop(); }

// Each loop polls with a 50 ms limit and checks stop_ between polls, so each join waits about one
// poll at most. The listening socket is closed only after the joins, so TcpLoop never polls a
// closed descriptor. A second call finds no threads and listenFd_ at -1, and does nothing.
void ConsolePeer::Stop() {
    stop_ = true;
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
}

std::string ConsolePeer::MinuteText(const std::string& moment, const std::string& items) {
    return "RecMoment='" + moment + "'," + items;
}

void ConsolePeer::SetState(const std::string& stateText) {
    std::lock_guard<std::mutex> lock(mu_);
    state_ = stateText;
}

void ConsolePeer::AddLogLine(const std::string& id, const std::string& moment, const std::string& text) {
    std::lock_guard<std::mutex> lock(mu_);
    // The stored line is id, moment and text joined by tabs, so DeleteLogRec can match it by its
    // leading id.
    log_.emplace_back(id, id + "\t" + moment + "\t" + text);
}

void ConsolePeer::AddMinute(const std::string& moment, const std::string& text) {
    std::lock_guard<std::mutex> lock(mu_);
    minutes_.push_back({moment, text, false});
}

void ConsolePeer::RewriteMinute(const std::string& moment, const std::string& text) {
    std::lock_guard<std::mutex> lock(mu_);
    // Every minute with this moment is changed, not just the first one.
    for (Minute& m : minutes_)
        if (m.moment == moment) {
            m.text = text;
            m.saved = false;
        }
}

std::vector<ConsolePeer::Minute> ConsolePeer::Minutes() const {
    std::lock_guard<std::mutex> lock(mu_);
    return {minutes_.begin(), minutes_.end()};
}

size_t ConsolePeer::LogCount() const {
    std::lock_guard<std::mutex> lock(mu_);
    return log_.size();
}

std::vector<std::string> ConsolePeer::SavedOrder() const {
    std::lock_guard<std::mutex> lock(mu_);
    return savedOrder_;
}

std::vector<std::string> ConsolePeer::SetCommands() const {
    std::lock_guard<std::mutex> lock(mu_);
    return setCommands_;
}

std::vector<std::string> ConsolePeer::Commands() const {
    std::lock_guard<std::mutex> lock(mu_);
    return commands_;
}

size_t ConsolePeer::CountCommand(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mu_);
    size_t n = 0;
    for (const auto& c : commands_) n += c == name;
    return n;
}

// Every command that passes Handle's framing checks is recorded first, known or not. Unknown
// commands get ":)\r\n", which Handle frames like any other answer.
std::string ConsolePeer::Dispatch(const std::string& command, const std::string& data) {
    std::lock_guard<std::mutex> lock(mu_);
    commands_.push_back(command);
    if (command == "GetStateRec") return "GetStateRec_OK:" + state_;
    if (command == "GetUnsavedCount") {
        int n = 0;
        for (const Minute& m : minutes_) n += !m.saved;
        return "GetUnsavedCount_OK:" + std::to_string(n);
    }
    if (command == "GetUnsavedRecord") {
        // Answers the first unsaved minute in the order AddMinute gave them, so a client keeps
        // seeing the oldest one until it is flagged.
        for (const Minute& m : minutes_)
            if (!m.saved) return "GetUnsavedRecord_OK:" + m.text;
        return "Error:no records";
    }
    if (command == "SetSaveFlag") {
        // The data is recorded before the lookup, so SavedOrder also lists moments that match no
        // minute.
        savedOrder_.push_back(data);
        for (Minute& m : minutes_)
            if (m.moment == data) {
                m.saved = true;
                return "SetSaveFlag_OK:";
            }
        return "Error:record not found";
    }
    if (command == "GetLogRecCount") return "GetLogRecCount_OK:" + std::to_string(log_.size());
    // The front line is answered but not removed; only DeleteLogRec removes lines. An empty log
    // gives an empty answer, which Handle still frames as the bare prefix and colon with its
    // checksum.
    if (command == "GetLogRec") return log_.empty() ? std::string() : "GetLogRec_OK:" + log_.front().second;
    if (command == "DeleteLogRec") {
        for (auto it = log_.begin(); it != log_.end(); ++it)
            if (it->second.compare(0, data.size(), data) == 0) {
                log_.erase(it);
                return "DeleteLogRec_OK:1";
            }
        return "DeleteLogRec_OK:0";
    }
    // Only names not handled above reach this branch, so SetSaveFlag never lands here. The answer
    // name drops the last character: "SetTRRS1" with "12.5" gives "SetTRRS_OK:".
    if (command.size() > 4 && command.compare(0, 3, "Set") == 0) {
        setCommands_.push_back(command + ":" + data);
        // As the console: no data, or data that is no number within a 32-bit float, is refused.
        const std::string name = command.substr(0, command.size() - 1);
        if (data.empty()) return name + "_Error:no data";
        char* end = nullptr;
        const double v = std::strtod(data.c_str(), &end);
        // strtod must consume all of data, so "12.5x" is refused. "1e40" parses as a finite double
        // but becomes infinity as a float, so it is refused too.
        if (*end != '\0' || !std::isfinite(static_cast<float>(v))) return name + "_Error:bad data";
        return name + "_OK:";
    }
    return ":)\r\n";
}

// Returns "" (no answer at all) for a blank line, while silent, for another prefix, or when a line
// has no room for a six-character checksum after its first '<'. For example,
// "PUF1:GetStateRec:<XXXX>" with the right sum gives rest "GetStateRec:", command "GetStateRec"
// and empty data.
std::string ConsolePeer::Handle(const std::string& raw) {
    const std::string line = Trim(raw);
    if (line.empty() || silent_) return "";
    const size_t p = line.find('<');
    if (p == std::string::npos || line.size() < p + 6) return "";
    if (line.compare(0, prefix_.size() + 1, prefix_ + ":") != 0) return "";
    // The checksum covers everything before '<', prefix included. A checksum mismatch and a
    // malformed command both get an unframed error answer.
    if (line.substr(p, 6) != Checksum(line.substr(0, p))) return "Error:BAD CRC";
    const std::string rest = line.substr(prefix_.size() + 1, p - prefix_.size() - 1);
    const size_t colon = rest.find(':');
    // A colon before position 4 means a command name shorter than four characters.
    if (colon == std::string::npos || colon < 4) return "Error:Cmd";
    const std::string command = vk::Cp1251ToUtf8(rest.substr(0, colon));
    const std::string data = Trim(vk::Cp1251ToUtf8(rest.substr(colon + 1)));
    // Request text goes from CP1251 to UTF-8 for Dispatch, and the answer goes back to CP1251
    // before the checksum, so the sum covers the bytes actually sent.
    const std::string answer = vk::Utf8ToCp1251(Dispatch(command, data));
    const std::string framed = prefix_ + ":" + answer;
    return framed + Checksum(framed);
}

void ConsolePeer::ServeSerial(int masterFd) {
    threads_.emplace_back([this, masterFd] { SerialLoop(masterFd); });
}

// Bytes are kept in pending across reads, so a line split over several reads is answered once its
// CR arrives. A trailing LF lands at the start of the next line, where Trim removes it.
void ConsolePeer::SerialLoop(int fd) {
    std::string pending;
    while (!stop_) {
        pollfd pfd{fd, POLLIN, 0};
        // The 50 ms poll limit lets the loop notice stop_ promptly.
        if (::poll(&pfd, 1, 50) <= 0) continue;
        char buf[512];
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A failed read or end of file (for example, no slave side open) backs off 20 ms instead
        // of spinning.
        if (n <= 0) {
            ::usleep(20000);
            continue;
        }
        pending.append(buf, size_t(n));
        size_t cr;
        while ((cr = pending.find('\r')) != std::string::npos) {
            std::string line = pending.substr(0, cr);
            pending.erase(0, cr + 1);
            std::string answer = Handle(line);
            if (answer.empty()) continue;
            // A real line needs a few milliseconds before the answer can come back.
            ::usleep(3000);
            // Serial answers end with CR; TCP answers do not.
            WriteAll(fd, answer + "\r");
        }
    }
}

// Binds port 0 so the kernel picks a free loopback port, which getsockname reads back. Throws when
// the socket cannot be made, bound or set to listen. The serving thread starts only after
// listenFd_ is ready.
int ConsolePeer::ServeTcp() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("socket");
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 4) != 0)
        throw std::runtime_error("bind/listen");
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    threads_.emplace_back([this] { TcpLoop(); });
    return ntohs(a.sin_port);
}

void ConsolePeer::TcpLoop() {
    std::vector<std::pair<int, std::string>> clients;  // fd, pending bytes
    while (!stop_) {
        // fds[0] is the listener and fds[i] belongs to clients[i-1]. A client accepted in this
        // round is polled only from the next round, which keeps the indices aligned.
        std::vector<pollfd> fds{{listenFd_, POLLIN, 0}};
        for (auto& c : clients) fds.push_back({c.first, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                // Each new client gets a 23-byte greeting ending in CR and a NUL before any
                // request.
                WriteAll(fd, std::string("Quorvant query server\r\0", 23));
                clients.emplace_back(fd, std::string());
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            auto& c = clients[i - 1];
            char buf[512];
            ssize_t n = ::recv(c.first, buf, sizeof buf, 0);
            // A closed or failed client is marked -1 instead of being erased, so indices stay
            // valid for the rest of this pass; erase_if drops it afterwards.
            if (n <= 0) {
                ::close(c.first);
                c.first = -1;
                continue;
            }
            c.second.append(buf, size_t(n));
            size_t cr;
            while ((cr = c.second.find('\r')) != std::string::npos) {
                std::string line = c.second.substr(0, cr);
                c.second.erase(0, cr + 1);
                // Counts every CR-ended line, including lines Handle ignores.
                ++tcpRequests_;
                std::string answer = Handle(line);
                if (!answer.empty()) WriteAll(c.first, answer);
            }
        }
        std::erase_if(clients, [](const auto& c) { return c.first < 0; });
    }
    for (auto& c : clients) ::close(c.first);
}

}  // namespace vktest
