#pragma once
// A small scripted console for the service's tests: it answers the console link's requests
// from lists the test fills (state text, minute records, log lines), on a pseudo-terminal's
// master side (framed with CR) and on a loopback TCP port (with the console's greeting, answers
// without CR), and it remembers what it was asked.
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vktest {

class ConsolePeer {
public:
    struct Minute {
        std::string moment;  // "yyyy-mm-dd hh:nn:00", the SetSaveFlag key
        std::string text;    // the whole state text it answers
        bool saved = false;
    };

    explicit ConsolePeer(std::string prefix = "PUF1");
    ~ConsolePeer();

    // Serves the pseudo-terminal whose master side is masterFd (the caller keeps it open).
    void ServeSerial(int masterFd);
    // Listens on 127.0.0.1 on a free port; returns the port.
    int ServeTcp();
    void Stop();

    // Script.
    void SetState(const std::string& stateText);
    void AddLogLine(const std::string& id, const std::string& moment, const std::string& text);
    void AddMinute(const std::string& moment, const std::string& text);
    // Rewrites a minute (the console's current minute) and marks it unsaved again.
    void RewriteMinute(const std::string& moment, const std::string& text);
    void SetSilent(bool silent) { silent_ = silent; }

    // What happened.
    std::vector<Minute> Minutes() const;
    size_t LogCount() const;
    std::vector<std::string> SavedOrder() const;    // SetSaveFlag data, in arrival order
    std::vector<std::string> SetCommands() const;   // "SetTRRS1:12.5" as received
    std::vector<std::string> Commands() const;      // every accepted command name
    size_t CountCommand(const std::string& name) const;
    size_t TcpRequests() const { return tcpRequests_; }

    static std::string MinuteText(const std::string& moment, const std::string& items);

private:
    std::string Handle(const std::string& line);  // the answer frame without CR, or "" for none
    std::string Dispatch(const std::string& command, const std::string& data);
    void SerialLoop(int fd);
    void TcpLoop();

    const std::string prefix_;
    mutable std::mutex mu_;
    std::string state_;
    std::deque<Minute> minutes_;
    std::deque<std::pair<std::string, std::string>> log_;  // id, whole line
    std::vector<std::string> savedOrder_;
    std::vector<std::string> setCommands_;
    std::vector<std::string> commands_;

    std::atomic<bool> silent_{false};
    std::atomic<bool> stop_{false};
    std::atomic<size_t> tcpRequests_{0};
    int listenFd_ = -1;
    std::vector<std::thread> threads_;
};

}  // namespace vktest
