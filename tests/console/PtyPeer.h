#pragma once
// A scripted peer on the master side of a pseudo-terminal: the console opens the slave path;
// each CR-ended line that arrives is handed to `respond`, whose result (if not empty) is sent
// back followed by CR.
#include <atomic>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/Pty.h"

class PtyPeer {
public:
    using Responder = std::function<std::string(const std::string& line)>;

    PtyPeer() = default;
    ~PtyPeer() { StopResponding(); }

    const std::string& SlavePath() const { return pty_.SlavePath(); }

    void Respond(Responder r) {
        responder_ = std::move(r);
        thread_ = std::thread([this] {
            std::string line;
            while (!stop_) {
                std::string got;
                if (!ReadLine(got, 50)) continue;
                {
                    std::lock_guard<std::mutex> g(mu_);
                    lines_.push_back(got);
                }
                const std::string answer = responder_(got);
                if (!answer.empty()) Write(answer + "\r");
            }
        });
    }
    void StopResponding() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> g(mu_);
        return lines_;
    }

    void Write(const std::string& bytes) { pty_.Write(bytes); }

    // One CR-ended line (without CR) within `waitMs`; false when none came.
    bool ReadLine(std::string& line, int waitMs) {
        for (int waited = 0; waited <= waitMs;) {
            const size_t cr = buffer_.find('\r');
            if (cr != std::string::npos) {
                line = buffer_.substr(0, cr);
                buffer_.erase(0, cr + 1);
                return true;
            }
            pollfd p{pty_.MasterFd(), POLLIN, 0};
            const int r = ::poll(&p, 1, 10);
            waited += 10;
            if (r > 0 && (p.revents & POLLIN)) {
                char buf[512];
                const ssize_t n = ::read(pty_.MasterFd(), buf, sizeof buf);
                if (n > 0) buffer_.append(buf, static_cast<size_t>(n));
            } else if (r > 0) {
                ::usleep(10000);  // no one on the other side yet
            }
        }
        return false;
    }

private:
    vktest::Pty pty_;
    std::string buffer_;
    Responder responder_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mu_;
    std::vector<std::string> lines_;
};
