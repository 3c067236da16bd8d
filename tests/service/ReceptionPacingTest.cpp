// The reception loop's order of requests and pauses, on a clock the test moves itself: a pause
// moves it by its own length, an exchange by what the case says the console takes. A scripted
// console answers on a pseudo-terminal; the private test database stores what it sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Cp1251.h"
#include "service/ServiceEngine.h"
#include "support/Events.h"
#include "support/Pty.h"
#include "support/TestDb.h"

using vktest::AdminScalar;

namespace {

using Steps = std::vector<std::string>;

Steps operator+(Steps a, const Steps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the loop did, in order: the console commands it sent, by name, and its pauses
// ("pause 150"). Requests are noted by the console before it answers, and the loop waits for
// each answer, so the two threads' entries come in the loop's own order.
class Journal {
public:
    void Note(const std::string& step) {
        std::lock_guard<std::mutex> lock(mu_);
        steps_.push_back(step);
    }
    Steps Taken() const {
        std::lock_guard<std::mutex> lock(mu_);
        return steps_;
    }

private:
    mutable std::mutex mu_;
    Steps steps_;
};

// A console on the master side of a pseudo-terminal. It keeps a control log and unsaved minute
// records as the real one does, answers set commands with "OK", and takes a fixed answer for any
// command the case names. Each request moves the clock by `cost` ms before the answer leaves.
class ScriptedConsole {
public:
    std::deque<std::string> LogLines;  // "id<TAB>moment<TAB>text"
    std::deque<std::string> Minutes;   // state texts, oldest first
    std::map<std::string, std::string> Fixed;
    uint32_t Cost = 0;
    // Runs on the console's thread before each answer, with the command's name.
    std::function<void(const std::string&)> OnRequest;

    ScriptedConsole(vktest::Pty& pty, Journal& journal, std::atomic<uint32_t>& clock)
        : pty_(pty), journal_(journal), clock_(clock) {}
    ~ScriptedConsole() { Stop(); }
    void Start() {
        thread_ = std::thread([this] { Serve(); });
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    void Serve() {
        std::string pending;
        while (!stop_) {
            pending += pty_.ReadUntil('\r', 20);
            const size_t cr = pending.find('\r');
            if (cr == std::string::npos) continue;
            const std::string line = vk::Cp1251ToUtf8(pending.substr(0, cr));
            pending.erase(0, cr + 1);
            // "     PUF1:<command>:<data><check code>"
            const size_t start = line.find("PUF1:"), code = line.rfind('<');
            if (start == std::string::npos || code == std::string::npos || code < start) continue;
            const std::string body = line.substr(start + 5, code - start - 5);
            const size_t colon = body.find(':');
            const std::string command = body.substr(0, colon);
            const std::string data = colon == std::string::npos ? "" : body.substr(colon + 1);
            journal_.Note(command);
            if (OnRequest) OnRequest(command);
            clock_ += Cost;
            const std::string answer = Answer(command, data);
            if (answer.empty()) continue;
            const std::string framed = "PUF1:" + answer;
            pty_.Write(vk::Utf8ToCp1251(framed) + TServiceEngine::CommandChecksum(framed) + "\r");
        }
    }
    std::string Answer(const std::string& command, const std::string& data) {
        if (auto it = Fixed.find(command); it != Fixed.end()) return it->second;
        if (command == "GetLogRecCount") return "GetLogRecCount_OK:" + std::to_string(LogLines.size());
        if (command == "GetLogRec") return LogLines.empty() ? "" : "GetLogRec_OK:" + LogLines.front();
        if (command == "DeleteLogRec") {
            if (!LogLines.empty() && LogLines.front().rfind(data + "\t", 0) == 0) LogLines.pop_front();
            return "DeleteLogRec_OK:1";
        }
        if (command == "GetStateRec") return "GetStateRec_OK:RecMoment='2026-03-15 08:00:05',PLF1=1.5";
        if (command == "GetUnsavedCount") return "GetUnsavedCount_OK:" + std::to_string(Minutes.size());
        if (command == "GetUnsavedRecord") return Minutes.empty() ? "" : "GetUnsavedRecord_OK:" + Minutes.front();
        if (command == "SetSaveFlag") {
            if (!Minutes.empty()) Minutes.pop_front();
            return "SetSaveFlag_OK:";
        }
        if (command.rfind("Set", 0) == 0) return command.substr(0, command.size() - 1) + "_OK:";
        return ":)";
    }

    vktest::Pty& pty_;
    Journal& journal_;
    std::atomic<uint32_t>& clock_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class ReceptionPacing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vktest::TestDbConfigured());
        vktest::ResetTestDb();
        vktest::DrainEventTexts();
    }

    // The loop, its clock, its console and what they did.
    struct Run {
        Journal journal;
        std::atomic<uint32_t> clock{0};
        int pauses = 0;  // the loop's thread only
        vktest::Pty pty;
        TServiceEngine engine;
        ScriptedConsole console{pty, journal, clock};
    };
    // Runs the loop on this thread for `cycles` whole cycles: it is stopped when the console
    // sees the next cycle's log count (or, should the loop lose its way, after 300 pauses).
    // `frozen`: the clock does not move with the pauses.
    void Start(Run& run, uint32_t startTick, bool frozen, int cycles) {
        run.clock = startTick;
        TServiceSettings s;
        s.HostName = vktest::TestDbHostSetting();
        s.port_name = run.pty.SlavePath();
        s.port_speed = 38400;
        run.engine.SetSettings(s);
        run.engine.LoopTickCount = [&run] { return run.clock.load(); };
        run.engine.LoopSleep = [&run, frozen](uint32_t ms) {
            run.journal.Note("pause " + std::to_string(ms));
            if (!frozen) run.clock += ms;
            if (++run.pauses > 300) run.engine.StopRequested = true;
        };
        auto seen = std::make_shared<int>(0);
        run.console.OnRequest = [&run, seen, cycles](const std::string& command) {
            if (command == "GetLogRecCount" && ++*seen > cycles) run.engine.StopRequested = true;
        };
        run.console.Start();
        run.engine.ReceptionLoop();
        run.console.Stop();
    }
};

// The steps of one cycle of an idle console after the queue: log count, state (when due),
// unsaved count.
Steps Idle(bool state) {
    return state ? Steps{"pause 50", "GetLogRecCount", "pause 50", "GetStateRec", "pause 50", "GetUnsavedCount"}
                 : Steps{"pause 50", "GetLogRecCount", "pause 50", "pause 50", "GetUnsavedCount"};
}
// The rest of 980 ms after a cycle of 150 ms, in slices of at most 200 ms.
const Steps kRestOfTheSecond{"pause 200", "pause 200", "pause 200", "pause 200", "pause 30"};
// The loop is stopped during the next cycle's log count.
const Steps kEnd{"pause 50", "GetLogRecCount"};

TEST_F(ReceptionPacing, PausesFollowTheCycleItsLengthAndItsWork) {
    const std::string minute = "RecMoment='2026-03-15 08:00:00',PLF1=5";
    struct Case {
        const char* name;
        uint32_t startTick;
        bool frozen;
        uint32_t cost;
        int cycles;
        std::vector<std::string> queue, logLines, minutes;
        Steps expected;
        const char* rows;  // puf_data rows afterwards
    } cases[] = {
        // The state is copied when more than 990 ms passed since the last copy began: an idle
        // cycle lasts 980 ms, so the second cycle leaves it out and the third copies it.
        {"idle: until 980 ms after the cycle began", 1000, false, 0, 3, {}, {}, {},
         Idle(true) + kRestOfTheSecond + Idle(false) + kRestOfTheSecond + Idle(true) + kRestOfTheSecond + kEnd, "0"},
        {"idle across the tick count's wrap", 0xFFFFFF00u, false, 0, 2, {}, {}, {},
         Idle(true) + kRestOfTheSecond + Idle(false) + kRestOfTheSecond + kEnd, "0"},
        {"a minute record is work: 150 ms", 1000, false, 0, 2, {}, {}, {minute},
         Steps{"pause 50", "GetLogRecCount", "pause 50", "GetStateRec", "pause 50", "GetUnsavedCount",
               "GetUnsavedRecord", "SetSaveFlag", "pause 150"} +
             Idle(false) + kRestOfTheSecond + kEnd,
         "1"},
        {"a log line is work: 150 ms", 1000, false, 0, 2, {}, {"7\t2026-03-15 08:00:01\tПуск секции 1"}, {},
         Steps{"pause 50", "GetLogRecCount", "GetLogRec", "DeleteLogRec", "pause 50", "GetStateRec", "pause 50",
               "GetUnsavedCount", "pause 150"} +
             Idle(false) + kRestOfTheSecond + kEnd,
         "0"},
        {"a queued command is work: 150 ms", 1000, false, 0, 1, {"SetModeFL2:1"}, {}, {},
         Steps{"SetModeFL2"} + Idle(true) + Steps{"pause 150"} + kEnd, "0"},
        // 150 ms of pauses and three exchanges of 400 ms: late, so 200 ms; the state is due again.
        {"a slow console: past 980 ms, 200 ms", 1000, false, 400, 2, {}, {}, {},
         Idle(true) + Steps{"pause 200"} + Idle(true) + Steps{"pause 200"} + kEnd, "0"},
        {"a cycle under 100 ms: 150 ms", 1000, true, 0, 2, {}, {}, {},
         Idle(true) + Steps{"pause 150"} + Idle(false) + Steps{"pause 150"} + kEnd, "0"},
        // Neither stored nor confirmed, and the next cycle follows without a pause.
        {"an unsaved record without a comma", 1000, false, 0, 2, {}, {}, {"RecMoment='2026-03-15 08:00:00'"},
         Steps{"pause 50", "GetLogRecCount", "pause 50", "GetStateRec", "pause 50", "GetUnsavedCount",
               "GetUnsavedRecord", "pause 50", "GetLogRecCount", "pause 50", "pause 50", "GetUnsavedCount",
               "GetUnsavedRecord"} +
             kEnd,
         "0"},
        {"an unsaved record not keyed by its moment", 1000, false, 0, 1, {}, {},
         {"PLF1=5,RecMoment='2026-03-15 08:00:00'"},
         Steps{"pause 50", "GetLogRecCount", "pause 50", "GetStateRec", "pause 50", "GetUnsavedCount",
               "GetUnsavedRecord"} +
             kEnd,
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vktest::ResetTestDb();
        Run run;
        run.console.Cost = c.cost;
        run.console.LogLines.assign(c.logLines.begin(), c.logLines.end());
        run.console.Minutes.assign(c.minutes.begin(), c.minutes.end());
        for (const auto& item : c.queue) run.engine.CommandQueue.Add(item);
        Start(run, c.startTick, c.frozen, c.cycles);
        EXPECT_EQ(run.journal.Taken(), c.expected);
        EXPECT_EQ(AdminScalar("SELECT COUNT(*) FROM velskar.puf_data"), c.rows);
        EXPECT_EQ(run.engine.ErrorCount.load(), 0);
    }
    vktest::DrainEventTexts();
}

// A queued set command waits for the answer named after it without its section digit; "OK"
// (an answer without data) removes it, anything else leaves it for the next cycle, counts as a
// link error and is shown.
TEST_F(ReceptionPacing, AQueuedCommandIsDoneOnlyByAnAnswerWithoutData) {
    struct Case {
        const char* name;
        std::string answer;
        size_t left;
        const char* shown;  // the refused answer the window shows
        int errors;
    } cases[] = {
        {"no data", "SetModeFL_OK:", 0, "", 0},
        {"with data", "SetModeFL_OK:1", 1, "1", 3},
        {"another command's answer", "SetTRFL_OK:", 1, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run run;
        run.console.Fixed["SetModeFL2"] = c.answer;
        run.engine.CommandQueue.Add("SetModeFL2:1");
        Start(run, 1000, false, 2);
        const Steps steps = run.journal.Taken();
        // Sent again at the start of each of the two cycles that follow while it is kept.
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "SetModeFL2"), c.left == 0 ? 1 : 3);
        EXPECT_EQ(run.engine.CommandQueue.Count(), c.left);
        EXPECT_EQ(run.engine.LastMessage(), c.shown);
        EXPECT_EQ(run.engine.ErrorCount.load(), c.errors);
    }
    vktest::DrainEventTexts();
}

}  // namespace
