// The console's workers raise their own priority where the system lets them: the input thread
// to highest, the output and serial link threads to above normal. Where the system refuses,
// each runs on at the process's priority and leaves one line for the daily log.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/ConsoleEngine.h"
#include "support/Events.h"
#include "support/Pty.h"
#include "support/ThreadPriority.h"
#include "support/Wait.h"

using namespace std::chrono_literals;

namespace {

TEST(ConsoleWorkerPriority, EachWorkerRaisesItselfOrLogsTheRefusal) {
    TConfig config;
    vktest::Pty line;
    config.ServerLinkPort = line.SlavePath();
    TConsoleEngine engine(config);
    engine.ApplyEmulation(true, "!02471111222233334444555566667777", "!02477777666655554444333322221111");
    const int base = vktest::ProcessNice();
    struct Case {
        const char* name;
        std::function<bool()> start, stop;  // each stop waits at most 1000 ms
        int below;  // how far below the process's nice value
        std::string refusal;
    } cases[] = {
        {"input", [&] { return engine.StartPolling(); }, [&] { return engine.StopPolling(); }, 10,
         "Поток приема: Не могу повысить приоритет потока."},
        {"output", [&] { return engine.StartDigOut(); }, [&] { return engine.StopDigOut(); }, 5,
         "Поток записи: Не могу повысить приоритет потока."},
        {"serial link", [&] { return engine.StartCSB_Link(); }, [&] { return engine.StopCSB_Link(); }, 5,
         "Поток связи: Не могу повысить приоритет потока."},
    };
    auto raisedThreads = [base] { return vktest::ThreadsBelowNice(base); };
    for (const Case& c : cases) {
        for (const bool allowed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (allowed ? "" : ", refused"));
            vktest::DrainEventTexts();
            ASSERT_EQ(raisedThreads(), 0);
            std::vector<std::string> events;
            auto logged = [&] {
                for (const std::string& e : vktest::DrainEventTexts()) events.push_back(e);
                return std::find(events.begin(), events.end(), c.refusal) != events.end();
            };
            if (allowed) {
                ASSERT_TRUE(c.start());
                EXPECT_TRUE(vktest::WaitFor([&] { return vktest::ThreadsAtNice(base - c.below) == 1; }));
                EXPECT_EQ(raisedThreads(), 1);
                EXPECT_FALSE(logged());
                c.stop();
            } else {
                vktest::WithoutTheRightToRaise noRight;
                bool started = false;
                noRight.Run([&] { started = c.start(); });
                ASSERT_TRUE(started);
                EXPECT_TRUE(vktest::WaitFor(logged));
                EXPECT_EQ(raisedThreads(), 0);
                c.stop();
                EXPECT_EQ(std::count(events.begin(), events.end(), c.refusal), 1) << "one line";
            }
            // A stop waits at most a second; the link thread may take its line's time-out longer.
            EXPECT_TRUE(vktest::WaitFor([&] { return raisedThreads() == 0; })) << "the raised thread has ended";
        }
    }
}

}  // namespace
