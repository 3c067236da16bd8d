// The client's receiving side without a window: the loop on a worker follows the state row of
// the database, and a refused connection ends it with its event.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Worker.h"
#include "support/Ports.h"
#include "support/SilentServer.h"
#include "support/Events.h"
#include "support/TestDb.h"
#include "support/ThreadPriority.h"
#include "support/Wait.h"
#include "windows/client/StateReceiver.h"

using namespace std::chrono_literals;
using vktest::WaitFor;

namespace {

class StateReceiverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vktest::TestDbConfigured());
        vktest::ResetTestDb();
        vktest::DrainEventTexts();
    }
    std::vector<std::string> Params(const std::string& host, const std::string& password = "") {
        vk::windows::TDbConnection c;
        vk::windows::SetConnectionParam("HostName", host, c);
        vk::windows::SetConnectionParam("User_Name", "fnvr_llxcqk", c);
        vk::windows::SetConnectionParam("Password", password, c);
        return c.Params();
    }
    bool Start(const std::string& host) {
        return worker.Start([this, params = Params(host)] { receiver.Run(params, stop, cycles); });
    }

    vk::client::TStateReceiver receiver;
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::atomic<int32_t> cycles{0};
    vk::TWorker worker{running, stop};
};

TEST_F(StateReceiverTest, FollowsTheStateRow) {
    ASSERT_TRUE(vktest::AdminExec("UPDATE velskar.puf_state SET RecMoment='2026-03-04 05:06:07', PLF2=33, F2AFL=1"));
    ASSERT_TRUE(Start(vktest::TestDbHostSetting()));
    ASSERT_TRUE(WaitFor([&] { return receiver.CurrentRecordMoment() != 0; }, 20s));
    EXPECT_EQ(receiver.CurrentRecordMoment(), vk::EncodeDateTime(2026, 3, 4, 5, 6, 7, 0));
    EXPECT_FLOAT_EQ(receiver.GetStateValues().PLF(1), 33.0f);
    EXPECT_EQ(receiver.GetCurrentRecord().Values.F2AFL, 1);
    ASSERT_TRUE(vktest::AdminExec("UPDATE velskar.puf_state SET PLF2=44"));
    EXPECT_TRUE(WaitFor([&] { return receiver.GetStateValues().PLF(1) == 44.0f; }, 20s));
    EXPECT_GE(cycles.load(), 2);
    EXPECT_TRUE(worker.Stop(2000ms));
    EXPECT_EQ(worker.Result(), 1);
    EXPECT_FALSE(receiver.Connection.Connected());
}

// A server that drops the connection (restarted, or cut off past the read time-out) does not
// leave the client on old values: the loop opens a new connection and follows the row again.
TEST_F(StateReceiverTest, AConnectionTheServerDroppedIsOpenedAgain) {
    vktest::TSilentServer server(vktest::TestDbPort());
    ASSERT_TRUE(vktest::AdminExec("UPDATE velskar.puf_state SET RecMoment='2026-03-04 05:06:07', PLF2=33"));
    ASSERT_TRUE(Start(server.HostSetting()));
    ASSERT_TRUE(WaitFor([&] { return receiver.GetStateValues().PLF(1) == 33.0f; }, 20s));
    server.DropConnections();
    ASSERT_TRUE(vktest::AdminExec("UPDATE velskar.puf_state SET PLF2=55"));
    EXPECT_TRUE(WaitFor([&] { return receiver.GetStateValues().PLF(1) == 55.0f; }, 30s));
    EXPECT_GE(server.Accepted(), 2);
    EXPECT_TRUE(running.load());  // the loop went on through the loss
    EXPECT_TRUE(worker.Stop(2000ms));
}

TEST_F(StateReceiverTest, RefusedConnectionEndsTheLoopWithItsEvent) {
    ASSERT_TRUE(Start(vktest::RefusingHost()));
    ASSERT_TRUE(WaitFor([&] { return !running; }, 20s));
    EXPECT_EQ(cycles.load(), 0);
    const auto events = vktest::DrainEventTexts();
    EXPECT_NE(std::find(events.begin(), events.end(), "Поток приема: Не могу подключиться к SQL серверу."), events.end());
}

// What a hand-over of parameters finds: no loop before any start and after a stop, the running
// loop while it runs, and a loop that ended by itself (its connection refused, an empty table).
TEST_F(StateReceiverTest, AHandOverTellsWhetherTheLoopUsesTheParameters) {
    using H = vk::client::TStateReceiver::THandOver;
    const auto good = Params(vktest::TestDbHostSetting());
    EXPECT_EQ(receiver.HandOverParams(good), H::NoLoop);
    struct Case {
        const char* name;
        std::string host;
        const char* stateTable;  // what puf_state holds
    } ended[] = {{"connection refused", vktest::RefusingHost(), ""},
                 {"empty table", vktest::TestDbHostSetting(), "DELETE FROM velskar.puf_state"}};
    for (const Case& c : ended) {
        SCOPED_TRACE(c.name);
        if (*c.stateTable != 0) {
            ASSERT_TRUE(vktest::AdminExec(c.stateTable));
        }
        ASSERT_TRUE(Start(c.host));
        ASSERT_TRUE(WaitFor([&] { return !running; }, 20s));
        EXPECT_EQ(receiver.HandOverParams(good), H::LoopEnded);
        EXPECT_TRUE(worker.Stop(2000ms));
        EXPECT_EQ(receiver.HandOverParams(good), H::LoopEnded);  // ended by itself, not stopped
        vktest::ResetTestDb();
    }
    cycles = 0;
    ASSERT_TRUE(Start(vktest::TestDbHostSetting()));
    ASSERT_TRUE(WaitFor([&] { return cycles.load() >= 1; }, 20s));
    EXPECT_EQ(receiver.HandOverParams(good), H::Taken);
    EXPECT_TRUE(worker.Stop(2000ms));
    EXPECT_EQ(receiver.HandOverParams(good), H::NoLoop);
}

// The server dropped the loop's connection and now takes only a new password: the loop's own
// tries with the parameters it began with are refused, and the parameters handed over once the
// main window connected with the mended password bring the row back.
TEST_F(StateReceiverTest, HandedParametersOpenALostConnectionAgain) {
    vktest::TSilentServer server(vktest::TestDbPort());
    ASSERT_TRUE(vktest::AdminExec("UPDATE velskar.puf_state SET RecMoment='2026-03-04 05:06:07', PLF2=33"));
    ASSERT_TRUE(Start(server.HostSetting()));
    ASSERT_TRUE(WaitFor([&] { return receiver.GetStateValues().PLF(1) == 33.0f; }, 20s));
    ASSERT_TRUE(vktest::AdminExec("ALTER USER 'fnvr_llxcqk'@'127.0.0.1' IDENTIFIED BY 'right'; "
                                  "UPDATE velskar.puf_state SET PLF2=55"));
    server.DropConnections();
    ASSERT_TRUE(WaitFor([&] { return server.Accepted() >= 2; }, 30s));  // its own try, refused
    EXPECT_EQ(receiver.HandOverParams(Params(server.HostSetting(), "right")),
              vk::client::TStateReceiver::THandOver::Taken);
    EXPECT_TRUE(WaitFor([&] { return receiver.GetStateValues().PLF(1) == 55.0f; }, 30s));
    EXPECT_TRUE(running.load());
    EXPECT_EQ(receiver.Connection.ParamValue("Password"), "right");
    EXPECT_TRUE(worker.Stop(2000ms));
}

// The loop's first connection is still being tried (the server says nothing) when the main
// window connects: once that try fails, the loop tries the parameters handed over instead of
// ending, and follows the row.
TEST_F(StateReceiverTest, AFirstConnectionThatFailsWhileParametersComeIsTriedWithThem) {
    vktest::TSilentServer silent;  // accepts and never answers
    ASSERT_TRUE(vktest::AdminExec("UPDATE velskar.puf_state SET RecMoment='2026-03-04 05:06:07', PLF2=33"));
    ASSERT_TRUE(Start(silent.HostSetting()));
    ASSERT_TRUE(WaitFor([&] { return silent.Accepted() >= 1; }, 20s));
    EXPECT_EQ(receiver.HandOverParams(Params(vktest::TestDbHostSetting())),
              vk::client::TStateReceiver::THandOver::Taken);
    EXPECT_TRUE(WaitFor([&] { return receiver.GetStateValues().PLF(1) == 33.0f; }, 60s));
    EXPECT_TRUE(running.load());
    const auto events = vktest::DrainEventTexts();
    EXPECT_EQ(std::find(events.begin(), events.end(), "Поток приема: Не могу подключиться к SQL серверу."), events.end());
    EXPECT_TRUE(worker.Stop(2000ms));
}

// The receiving thread raises itself above normal where the system lets it; refused, it runs on
// at the process's priority and leaves one line for the daily log.
TEST_F(StateReceiverTest, TheThreadRaisesItselfAboveNormalOrLogsTheRefusal) {
    const int base = vktest::ProcessNice();
    const std::string refusal = "Поток приема: Не могу повысить приоритет потока.";
    auto raisedThreads = [base] { return vktest::ThreadsBelowNice(base); };
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "allowed" : "refused");
        vktest::DrainEventTexts();
        ASSERT_EQ(raisedThreads(), 0);
        cycles = 0;
        std::unique_ptr<vktest::WithoutTheRightToRaise> noRight;
        bool started = false;
        if (allowed) {
            started = Start(vktest::TestDbHostSetting());
        } else {
            noRight = std::make_unique<vktest::WithoutTheRightToRaise>();
            noRight->Run([&] { started = Start(vktest::TestDbHostSetting()); });
        }
        ASSERT_TRUE(started);
        ASSERT_TRUE(WaitFor([&] { return cycles.load() >= 1; }, 20s));
        EXPECT_EQ(vktest::ThreadsAtNice(base - 5), allowed ? 1 : 0);
        EXPECT_EQ(raisedThreads(), allowed ? 1 : 0);
        const std::vector<std::string> events = vktest::DrainEventTexts();
        EXPECT_EQ(std::count(events.begin(), events.end(), refusal), allowed ? 0 : 1);
        EXPECT_TRUE(worker.Stop(2000ms));
        EXPECT_TRUE(WaitFor([&] { return raisedThreads() == 0; }));
    }
}

}  // namespace

