// The worker helper the console, the service and the main windows run their threads with.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

#include "platform/core/Worker.h"
#include "support/ThreadPriority.h"
#include "support/Wait.h"

using namespace std::chrono_literals;
using vktest::WaitFor;

namespace {

struct WorkerTest : ::testing::Test {
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    vk::TWorker worker{running, stop};

    // A body that runs until the stop flag is set.
    void Loop() {
        while (!stop) std::this_thread::sleep_for(1ms);
    }
};

TEST_F(WorkerTest, RunsUntilStoppedAndRefusesASecondStart) {
    ASSERT_TRUE(worker.Start([this] { Loop(); }));
    EXPECT_TRUE(running);  // raised before Start returns
    EXPECT_FALSE(stop);
    EXPECT_FALSE(worker.Start([] {}));
    EXPECT_TRUE(worker.Stop(1000ms));
    EXPECT_FALSE(running);
    EXPECT_EQ(worker.Result(), 1);
    // A stopped worker starts again, with its stop flag cleared.
    ASSERT_TRUE(worker.Start([this] { Loop(); }));
    EXPECT_FALSE(stop);
    EXPECT_TRUE(worker.Stop(1000ms));
}

TEST_F(WorkerTest, ExceptionEndsTheThreadWithResultZero) {
    struct Case {
        const char* name;
        std::function<void()> body;
        int result;
    };
    const Case cases[] = {
        {"normal end", [] {}, 1},
        {"standard exception", [] { throw std::runtime_error("x"); }, 0},
        {"any other exception", [] { throw 42; }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(worker.Start(c.body));
        ASSERT_TRUE(WaitFor([this] { return !running; }));
        EXPECT_TRUE(worker.Stop(1000ms));
        EXPECT_EQ(worker.Result(), c.result);
    }
}

TEST_F(WorkerTest, PrepareRunsAfterTheChecksAndCanRefuse) {
    int prepared = 0;
    EXPECT_FALSE(worker.Start([] {}, [&] {
        ++prepared;
        return false;
    }));
    EXPECT_EQ(prepared, 1);
    EXPECT_FALSE(running);
    ASSERT_TRUE(worker.Start([this] { Loop(); }, [&] { return ++prepared > 0; }));
    // Refused while running: prepare is not asked.
    EXPECT_FALSE(worker.Start([] {}, [&] { return ++prepared > 0; }));
    EXPECT_EQ(prepared, 2);
    EXPECT_TRUE(worker.Stop(1000ms));
}

TEST_F(WorkerTest, TimedStopLeavesASlowThreadToEndAndCollectsItLater) {
    std::atomic<bool> release{false};
    ASSERT_TRUE(worker.Start([&] {
        while (!release) std::this_thread::sleep_for(1ms);
    }));
    EXPECT_FALSE(worker.Stop(50ms));  // the body ignores the stop flag
    EXPECT_TRUE(stop);
    EXPECT_FALSE(worker.Start([] {}));  // the old thread still runs
    release = true;
    ASSERT_TRUE(WaitFor([this] { return !running; }));
    // The ended thread is joined by the next start.
    ASSERT_TRUE(worker.Start([this] { Loop(); }));
    EXPECT_TRUE(worker.Stop(1000ms));
}

TEST(WorkerEnd, DestructorStopsAndWaits) {
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    {
        vk::TWorker worker{running, stop};
        ASSERT_TRUE(worker.Start([&] {
            while (!stop) std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(20ms);
            ended = true;
        }));
    }
    EXPECT_TRUE(ended);
    EXPECT_FALSE(running);
}

// A raised priority is a lower nice value for the calling thread alone, by how much the
// priority asks; without the right to raise it the call says so and the thread runs on as it was.
TEST(ThreadPriority, RaisesTheCallingThreadOnlyOrSaysItWasRefused) {
    auto ownNice = [] {
        errno = 0;
        return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    };
    const int base = vktest::ProcessNice();
    struct Case {
        const char* name;
        vk::TThreadPriority priority;
        bool allowed;
        int want;
    } cases[] = {
        {"above normal", vk::TThreadPriority::AboveNormal, true, base - 5},
        {"highest", vk::TThreadPriority::Highest, true, base - 10},
        {"above normal, refused", vk::TThreadPriority::AboveNormal, false, base},
        {"highest, refused", vk::TThreadPriority::Highest, false, base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool raised = !c.allowed;
        std::string error;
        int nice = 99, twice = 99;
        auto body = [&] {
            raised = vk::RaiseThreadPriority(c.priority, &error);
            nice = ownNice();
            // Asked again, a thread already there stays there.
            EXPECT_EQ(vk::RaiseThreadPriority(c.priority), c.allowed);
            twice = ownNice();
        };
        if (c.allowed) {
            std::thread(body).join();
        } else {
            vktest::WithoutTheRightToRaise().Run(body);
        }
        EXPECT_EQ(raised, c.allowed);
        EXPECT_EQ(error.empty(), c.allowed) << error;
        EXPECT_EQ(nice, c.want);
        EXPECT_EQ(twice, c.want);
        EXPECT_EQ(vktest::ProcessNice(), base) << "the process and its other threads keep theirs";
        EXPECT_EQ(vktest::ThreadsAtNice(c.want == base ? base - 5 : c.want), 0) << "the thread ended with its nice";
    }
}

}  // namespace

