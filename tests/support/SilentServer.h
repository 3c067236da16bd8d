#pragma once
// A database server that stops answering, on loopback: a listener on 127.0.0.1 port 0 that
// accepts every connection. Without a target it never answers anything (a server that hangs);
// with the test database's port as target it forwards both ways until SetSilent(true), then
// holds every byte (connections stay open, nothing answers) until SetSilent(false) lets the
// held bytes through again. DropConnections closes what it holds, as a restarted server would.
// FallSilentAt makes it fall silent at one chosen request of a client, so a test can break a
// conversation exactly between two statements, or between a statement and its answer;
// CutClients breaks the line under the connections so far without the server seeing it.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vktest {

class TSilentServer {
public:
    explicit TSilentServer(unsigned targetPort = 0, bool silent = false);
    ~TSilentServer();
    TSilentServer(const TSilentServer&) = delete;
    TSilentServer& operator=(const TSilentServer&) = delete;

    unsigned Port() const { return port_; }
    // "127.0.0.1:<port>", what a HostName setting holds to reach it.
    std::string HostSetting() const;
    void SetSilent(bool silent);
    bool Silent() const { return silent_.load(); }
    // Falls silent at the first request of a client whose bytes hold `text` (a statement's SQL
    // text, as sent when it is run as text or prepared). With passIt false that request is held
    // with the rest (it has not reached the server); with passIt true it goes through and the
    // server's answer is held (the server did it, the client does not hear so).
    void FallSilentAt(const std::string& text, bool passIt);
    // Closes every connection accepted so far, as a server restart does; new ones are accepted.
    void DropConnections();
    // Every connection accepted so far: its client sees the line end (no more bytes come), and
    // nothing passes on it either way, so the server's session lives on unanswered; what the
    // client sent before is kept. New connections pass as usual.
    void CutClients();
    // The cut connections pass again what they kept: bytes a client sent before the cut reach
    // the server late, as over a line that delivers them after all.
    void ReleaseCut();
    // Counts the requests of clients that pass holding `text` (from now on, from 0).
    void Watch(const std::string& text);
    int Watched() const { return watched_.load(); }
    // Connections accepted so far.
    int Accepted() const { return accepted_.load(); }

private:
    void Loop();
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    unsigned port_ = 0;
    unsigned target_ = 0;
    std::atomic<bool> silent_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> drop_{false};
    std::atomic<bool> cut_{false};
    std::atomic<bool> release_{false};
    std::atomic<int> watched_{0};
    std::atomic<int> accepted_{0};
    std::mutex triggerMu_;
    std::string trigger_;  // empty: none
    bool triggerPasses_ = false;
    std::string watch_;
    // Whether the client's waiting bytes hold the trigger; clears it when they do.
    bool Triggered(int client, bool& passes);
    // Sets `flag` and waits until the loop has acted on it.
    void Ask(std::atomic<bool>& flag);
    std::thread thread_;
};

// The test database's port (from VELSKAR_TEST_DB_HOST); 0 when none is configured.
unsigned TestDbPort();

}  // namespace vktest
