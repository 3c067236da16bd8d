// The reader that keeps database waits off the owner's thread, against a server that stops
// answering (a loopback peer in front of the test database).
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/core/DbReader.h"
#include "support/SilentServer.h"
#include "support/TestDb.h"
#include "support/Wait.h"

namespace {

// The owner's thread of the test: completions queue here and run when the test pumps them.
struct TOwnerQueue {
    std::mutex mu;
    std::deque<std::function<void()>> calls;
    vk::TDbReader::TPost Post() {
        return [this](std::function<void()> c) {
            std::lock_guard<std::mutex> lock(mu);
            calls.push_back(std::move(c));
        };
    }
    void Pump() {
        std::deque<std::function<void()>> now;
        {
            std::lock_guard<std::mutex> lock(mu);
            now.swap(calls);
        }
        for (auto& c : now) c();
    }
};

vk::TSqlConnectParams Through(const vktest::TSilentServer& peer) {
    vk::TSqlConnectParams p = vktest::TestDbParams();
    p.host = "127.0.0.1";
    p.port = peer.Port();
    p.connectTimeoutSec = 2;
    p.readTimeoutSec = 2;
    return p;
}

bool ReadOne(vk::TSqlConnection& c, std::string& error) {
    vk::TSqlResult r;
    if (!c.Query("select 1 as one", {}, r) || r.Empty()) {
        error = c.LastError().Describe();
        return false;
    }
    return r.Cell(0, "one").AsInt() == 1;
}

TEST(DbReader, ASilentServerNeverHoldsTheOwnerAndTheReaderRecoversByItself) {
    vktest::TSilentServer peer(vktest::TestDbPort());
    TOwnerQueue owner;
    vk::TDbReader reader(owner.Post());
    int done = 0;
    bool lastOk = false;
    auto finish = [&](bool ok, const std::string&) {
        ++done;
        lastOk = ok;
    };

    ASSERT_TRUE(reader.Read(Through(peer), ReadOne, finish));
    ASSERT_TRUE(vktest::WaitFor([&] { return done == 1; }, std::chrono::seconds(30), std::chrono::milliseconds(5),
                                [&] { owner.Pump(); }));
    EXPECT_TRUE(lastOk);

    // Silent: the start returns at once and the owner keeps running while the worker waits.
    peer.SetSilent(true);
    ASSERT_TRUE(reader.Read(Through(peer), ReadOne, finish));
    EXPECT_TRUE(reader.Busy());
    int ownerTurns = 0;
    for (; ownerTurns < 3; ++ownerTurns) owner.Pump();  // the owner's loop goes on
    EXPECT_EQ(ownerTurns, 3);
    EXPECT_EQ(done, 1);  // the read is known to be in flight
    // No nesting: a second start is refused while the first runs.
    EXPECT_FALSE(reader.Read(Through(peer), ReadOne, finish));
    ASSERT_TRUE(vktest::WaitFor([&] { return done == 2; }, std::chrono::seconds(60), std::chrono::milliseconds(5),
                                [&] { owner.Pump(); }));
    EXPECT_FALSE(lastOk);
    EXPECT_EQ(reader.LastErrorKind(), vk::TSqlErrorKind::Connection);
    EXPECT_FALSE(reader.Busy());

    // The server answers again: the next read opens a new connection and the rows come.
    peer.SetSilent(false);
    ASSERT_TRUE(reader.Read(Through(peer), ReadOne, finish));
    ASSERT_TRUE(vktest::WaitFor([&] { return done == 3; }, std::chrono::seconds(30), std::chrono::milliseconds(5),
                                [&] { owner.Pump(); }));
    EXPECT_TRUE(lastOk);
    EXPECT_EQ(reader.LastErrorKind(), vk::TSqlErrorKind::None);
}

TEST(DbReader, AServerThatNeverGreetsFailsTheConnectOnTheWorker) {
    vktest::TSilentServer peer;  // accepts, never answers
    TOwnerQueue owner;
    vk::TDbReader reader(owner.Post());
    bool ran = false, finished = false, ok = true;
    ASSERT_TRUE(reader.Read(
        Through(peer), [&](vk::TSqlConnection&, std::string&) { return ran = true; },
        [&](bool o, const std::string&) {
            finished = true;
            ok = o;
        }));
    ASSERT_TRUE(vktest::WaitFor([&] { return finished; }, std::chrono::seconds(60), std::chrono::milliseconds(5),
                                [&] { owner.Pump(); }));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(ran);  // the read never runs on a connection that did not open
    EXPECT_EQ(peer.Accepted(), 1);
}

TEST(DbReader, ACompletionAfterTheReaderIsGoneIsDropped) {
    TOwnerQueue owner;
    bool called = false;
    {
        vk::TDbReader reader(owner.Post());
        ASSERT_TRUE(reader.Run([] {}, [&] { called = true; }));
    }  // joins the worker; its completion stays queued
    owner.Pump();
    EXPECT_FALSE(called);
}

TEST(DbReader, AJobThatThrowsEndsAsAFailedRead) {
    vktest::TSilentServer peer(vktest::TestDbPort());
    TOwnerQueue owner;
    vk::TDbReader reader(owner.Post());
    std::string error;
    bool finished = false, ok = true;
    ASSERT_TRUE(reader.Read(
        Through(peer), [](vk::TSqlConnection&, std::string&) -> bool { throw std::runtime_error("bad cell"); },
        [&](bool o, const std::string& e) {
            finished = true;
            ok = o;
            error = e;
        }));
    ASSERT_TRUE(vktest::WaitFor([&] { return finished; }, std::chrono::seconds(30), std::chrono::milliseconds(5),
                                [&] { owner.Pump(); }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "bad cell");
}

}  // namespace
