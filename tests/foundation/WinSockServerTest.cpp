// The TCP line server against plain loopback peers: greeting, request lines, answers,
// Quit/Exit, overlong lines, several peers, a flood, start failures and stopping.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackPeer.h"
#include "foundation/WinSockServer.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Hooks.h"

namespace {

using linktest::Eventually;
using linktest::Socket;

const std::string kGreeting("Quorvant query server\r\0", 23);

class WinSockServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetListenAddress("127.0.0.1");
        ASSERT_TRUE(server.Start(0)) << server.GetLastMessage();
        port = server.BoundPort();
        ASSERT_GT(port, 0);
    }
    // A peer that has connected and taken the greeting.
    Socket Greeted() {
        Socket s;
        EXPECT_TRUE(s.Connect(port));
        EXPECT_EQ(s.Read(kGreeting.size()), kGreeting);
        return s;
    }

    TWinSockServer server;
    int port = 0;
};

TEST_F(WinSockServerTest, GreetsEveryConnectionWith23Bytes) {
    EXPECT_TRUE(server.GetActive());
    Socket a = Greeted();
    Socket b = Greeted();
    EXPECT_TRUE(Eventually([&] { return server.GetClientCount() == 2; }));
}

TEST_F(WinSockServerTest, DefaultAnswersEchoTheTrimmedRequest) {
    struct Case {
        std::string sent;
        std::string answer;
    } cases[] = {
        {"abc\r", "Command recive: abc\r"},
        {"   abc \t\r", "Command recive: abc\r"},
        {"\r", "Command recive: \r"},
        {"\nline after CR LF\r", "Command recive: line after CR LF\r"},
        {"one\rtwo\r", "Command recive: one\rCommand recive: two\r"},  // one segment, two answers in order
        {"quit\r", "Command recive: quit\r"},                          // case matters
        {"Quit please\r", "Command recive: Quit please\r"},
    };
    Socket s = Greeted();
    for (const auto& c : cases) {
        ASSERT_TRUE(s.Send(c.sent));
        EXPECT_EQ(s.Read(c.answer.size()), c.answer) << c.sent;
    }
    EXPECT_EQ(s.ReadFor(50), "");
}

TEST_F(WinSockServerTest, QuitAndExitSayGoodByeAndClose) {
    for (std::string word : {"  Quit  \r", "Exit\r", "\t\nExit \r"}) {
        Socket s = Greeted();
        ASSERT_TRUE(s.Send(word + "after\r"));
        EXPECT_EQ(s.Read(10), "Good bye!\r") << word;
        EXPECT_TRUE(s.WaitClosed()) << word;  // the request after it is never served
    }
    EXPECT_TRUE(Eventually([&] { return server.GetClientCount() == 0; }));
}

TEST_F(WinSockServerTest, OnQueryBuildsTheAnswerOnTheWireAsItIs) {
    std::mutex mu;
    std::vector<std::string> seen;
    server.SetOnQuery([&](TWinSockServer* sender, std::string& query, std::string& answer) {
        EXPECT_EQ(sender, &server);
        EXPECT_EQ(answer, "");
        {
            std::lock_guard lock(mu);
            seen.push_back(query);
        }
        if (query == "silent") return;          // empty answer: nothing is sent
        if (query == "leave") query = "Quit";  // the handler may rewrite the request
        answer = "PUF1:" + query + "_OK:<0000>";
    });
    Socket s = Greeted();
    ASSERT_TRUE(s.Send("silent\rGetStateRec\r"));
    EXPECT_EQ(s.Read(26), "PUF1:GetStateRec_OK:<0000>");
    // The handler gets the bytes as they travel (cp1251) and its answer goes out as it is.
    ASSERT_TRUE(s.Send(vk::Utf8ToCp1251("Задание") + "\r"));
    const std::string expected = vk::Utf8ToCp1251("PUF1:Задание_OK:<0000>");
    EXPECT_EQ(s.Read(expected.size()), expected);
    ASSERT_TRUE(s.Send("leave\r"));
    EXPECT_EQ(s.Read(10), "Good bye!\r");
    EXPECT_TRUE(s.WaitClosed());
    std::lock_guard lock(mu);
    EXPECT_EQ(seen, (std::vector<std::string>{"silent", "GetStateRec", vk::Utf8ToCp1251("Задание"), "leave"}));
}

TEST_F(WinSockServerTest, AFailingHandlerAnswersNothingAndTheConnectionGoesOn) {
    unsigned long beeps = vk::BeepCount();
    server.SetOnQuery([](TWinSockServer*, std::string& query, std::string& answer) {
        if (query == "boom") throw std::runtime_error("handler failure");
        answer = "fine\r";
    });
    Socket s = Greeted();
    ASSERT_TRUE(s.Send("boom\rnext\r"));
    EXPECT_EQ(s.Read(5), "fine\r");
    EXPECT_GT(vk::BeepCount(), beeps);
}

TEST_F(WinSockServerTest, LongLinesAreServedWholeOrDroppedWhole) {
    std::atomic<int> calls{0};
    server.SetOnQuery([&](TWinSockServer*, std::string& query, std::string& answer) {
        ++calls;
        answer = std::to_string(query.size()) + "\r";
    });
    Socket s = Greeted();
    ASSERT_TRUE(s.Send(std::string(1001, 'a') + "\r"));
    EXPECT_EQ(s.Read(5), "1001\r");
    // One character more: dropped whole, never served cut short; the next line is served.
    ASSERT_TRUE(s.Send(std::string(1002, 'b') + "\rok\r"));
    EXPECT_EQ(s.Read(2), "2\r");
    ASSERT_TRUE(s.Send(std::string(50000, 'c') + "\rend\r"));
    EXPECT_EQ(s.Read(2), "3\r");
    EXPECT_EQ(calls.load(), 3);
}

TEST_F(WinSockServerTest, ClientCountFollowsPeersThatComeAndGo) {
    Socket a = Greeted();
    ASSERT_TRUE(Eventually([&] { return server.GetClientCount() == 1; }));
    {
        Socket silent;
        ASSERT_TRUE(silent.Connect(port));  // closes without sending anything
        ASSERT_TRUE(Eventually([&] { return server.GetClientCount() == 2; }));
    }
    EXPECT_TRUE(Eventually([&] { return server.GetClientCount() == 1; }));
    server.SetClientCount(99);  // read-only in effect
    EXPECT_EQ(server.GetClientCount(), 1);
    a.Close();
    EXPECT_TRUE(Eventually([&] { return server.GetClientCount() == 0; }));
}

TEST_F(WinSockServerTest, TwoPeersAreServedAtOnce) {
    std::atomic<int> inside{0}, most{0};
    server.SetOnQuery([&](TWinSockServer*, std::string& query, std::string& answer) {
        int now = ++inside;
        int m = most.load();
        while (now > m && !most.compare_exchange_weak(m, now)) {
        }
        // Wait (boundedly) for the other peer's request to be inside the handler too.
        Eventually([&] { return most.load() >= 2; }, 2000);
        answer = "answer to " + query + "\r";
        --inside;
    });
    Socket a = Greeted();
    Socket b = Greeted();
    std::string ra, rb;
    std::thread ta([&] {
        for (int i = 0; i < 20; ++i) {
            a.Send("A" + std::to_string(i) + "\r");
            std::string want = "answer to A" + std::to_string(i) + "\r";
            ra += a.Read(want.size()) == want ? "" : "x";
        }
    });
    std::thread tb([&] {
        for (int i = 0; i < 20; ++i) {
            b.Send("B" + std::to_string(i) + "\r");
            std::string want = "answer to B" + std::to_string(i) + "\r";
            rb += b.Read(want.size()) == want ? "" : "x";
        }
    });
    ta.join();
    tb.join();
    EXPECT_EQ(ra, "");
    EXPECT_EQ(rb, "");
    EXPECT_EQ(most.load(), 2);
}

TEST_F(WinSockServerTest, AFloodOfConnectionsIsCappedAndTheServerLivesOn) {
    // The reception service has just asked; then a flood of silent peers arrives, far faster
    // than the service asks (about once a second), so that it is the peer silent longest once
    // the cap is reached.
    EXPECT_EQ(server.GetRecentRequestMs(), 10 * 1000);
    Socket service = Greeted();
    ASSERT_TRUE(service.Send("GetStateRec\r"));
    ASSERT_EQ(service.Read(28), "Command recive: GetStateRec\r");
    std::vector<Socket> peers(TWinSockServer::kMaxClients + 40);
    for (size_t i = 0; i < peers.size(); ++i) {
        ASSERT_TRUE(peers[i].Connect(port));
        ASSERT_EQ(peers[i].Read(kGreeting.size(), 3000), kGreeting) << i;  // every newcomer is served
    }
    // The silent longest gave way, one per newcomer: the 41 oldest silent peers (room for the
    // service), never the service, which asked within the last 10 s.
    for (size_t i = 0; i < 41; ++i) EXPECT_TRUE(peers[i].WaitClosed(3000)) << i;
    ASSERT_TRUE(service.Send("still here\r"));
    EXPECT_EQ(service.Read(27), "Command recive: still here\r");
    for (size_t i = 41; i < peers.size(); ++i) {
        ASSERT_TRUE(peers[i].Send("x\r")) << i;
        EXPECT_EQ(peers[i].Read(18), "Command recive: x\r") << i;
    }
    ASSERT_TRUE(Eventually([&] { return server.GetClientCount() == TWinSockServer::kMaxClients; }));
    peers.clear();
    ASSERT_TRUE(Eventually([&] { return server.GetClientCount() == 1; }));
    Socket after = Greeted();
    ASSERT_TRUE(after.Send("still here\r"));
    EXPECT_EQ(after.Read(27), "Command recive: still here\r");
}

TEST_F(WinSockServerTest, AtTheCapPeersThatAskKeepTheirPlacesAndTheNewcomerGoes) {
    std::vector<Socket> peers(TWinSockServer::kMaxClients);
    for (size_t i = 0; i < peers.size(); ++i) {
        peers[i] = Greeted();
        ASSERT_TRUE(peers[i].Send("x\r")) << i;
        ASSERT_EQ(peers[i].Read(18), "Command recive: x\r") << i;
    }
    // Every place is held by a peer that asked lately: the newcomer is closed without a greeting.
    Socket newcomer;
    ASSERT_TRUE(newcomer.Connect(port));
    EXPECT_EQ(newcomer.Read(kGreeting.size(), 3000), "");
    EXPECT_TRUE(newcomer.WaitClosed(3000));
    EXPECT_EQ(server.GetClientCount(), TWinSockServer::kMaxClients);
    for (size_t i = 0; i < peers.size(); ++i) {
        ASSERT_TRUE(peers[i].Send("y\r")) << i;
        EXPECT_EQ(peers[i].Read(18), "Command recive: y\r") << i;
    }
    // Once their requests are old, the one silent longest (the first) gives way again.
    server.SetRecentRequestMs(0);
    Socket late = Greeted();
    EXPECT_TRUE(peers[0].WaitClosed(3000));
    ASSERT_TRUE(late.Send("z\r"));
    EXPECT_EQ(late.Read(18), "Command recive: z\r");
    ASSERT_TRUE(peers[1].Send("y\r"));
    EXPECT_EQ(peers[1].Read(18), "Command recive: y\r");
}

TEST_F(WinSockServerTest, ASilentConnectionIsClosedAfterTheIdleTime) {
    EXPECT_EQ(server.GetIdleTimeoutMs(), 5 * 60 * 1000);
    server.SetIdleTimeoutMs(600);
    Socket silent = Greeted();
    Socket talking = Greeted();
    for (int i = 0; i < 12; ++i) {  // 1.2 s: twice the idle time, a request every 100 ms
        ASSERT_TRUE(talking.Send("ping\r"));
        ASSERT_EQ(talking.Read(21), "Command recive: ping\r");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(silent.WaitClosed(2000));
    ASSERT_TRUE(talking.Send("ping\r"));
    EXPECT_EQ(talking.Read(21), "Command recive: ping\r");
    ASSERT_TRUE(Eventually([&] { return server.GetClientCount() == 1; }));
    // Fallen silent, the talking peer goes as well.
    EXPECT_TRUE(talking.WaitClosed(3000));
    ASSERT_TRUE(Eventually([&] { return server.GetClientCount() == 0; }));
}

TEST_F(WinSockServerTest, StopClosesEveryConnectionAndReleasesThePort) {
    Socket a = Greeted();
    Socket b = Greeted();
    ASSERT_TRUE(Eventually([&] { return server.GetClientCount() == 2; }));
    EXPECT_TRUE(server.Stop());
    EXPECT_FALSE(server.GetActive());
    EXPECT_EQ(server.GetClientCount(), 0);
    EXPECT_TRUE(a.WaitClosed());
    EXPECT_TRUE(b.WaitClosed());
    Socket late;
    EXPECT_FALSE(late.Connect(port));
    // The port is free again, for this server or another.
    TWinSockServer other;
    other.SetListenAddress("127.0.0.1");
    EXPECT_TRUE(other.Start(port)) << other.GetLastMessage();
    other.Stop();
    EXPECT_TRUE(server.Start(port));
    Socket again = Greeted();
}

TEST(WinSockServer, ActiveStartsOnServerPortNumAndStops) {
    int port;
    {
        linktest::Listener probe;  // a free port, released at once
        port = probe.port();
    }
    TWinSockServer server;
    EXPECT_EQ(server.GetServerPortNum(), 7777);
    server.SetListenAddress("127.0.0.1");
    server.SetServerPortNum(port);
    server.SetActive(true);
    ASSERT_TRUE(server.GetActive()) << server.GetLastMessage();
    EXPECT_EQ(server.BoundPort(), port);
    Socket s;
    EXPECT_TRUE(s.Connect(port));
    EXPECT_EQ(s.Read(23), kGreeting);
    server.SetActive(false);
    EXPECT_FALSE(server.GetActive());
    EXPECT_TRUE(s.WaitClosed());
}

TEST(WinSockServer, APortInUseFailsWithErrorBind) {
    linktest::Listener holder;
    TWinSockServer server;
    server.SetListenAddress("127.0.0.1");
    int errors = 0;
    server.SetOnError([&](TWinSockServer* sender) {
        EXPECT_EQ(sender, &server);
        ++errors;
    });
    EXPECT_FALSE(server.Start(holder.port()));
    EXPECT_EQ(server.GetLastMessage().rfind("Error bind ", 0), 0u) << server.GetLastMessage();
    EXPECT_EQ(server.GetLastMessage().back(), '\n');
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(server.GetActive());
}

TEST(WinSockServer, DestroyedWhileServingPeers) {
    std::vector<Socket> peers(5);
    {
        TWinSockServer server;
        server.SetListenAddress("127.0.0.1");
        server.SetOnQuery([](TWinSockServer*, std::string&, std::string& answer) { answer = "x\r"; });
        ASSERT_TRUE(server.Start(0));
        for (auto& p : peers) {
            ASSERT_TRUE(p.Connect(server.BoundPort()));
            p.Send("q\rq\r");
        }
        ASSERT_TRUE(Eventually([&] { return server.GetClientCount() == 5; }));
    }
    for (auto& p : peers) EXPECT_TRUE(p.WaitClosed());
}

}  // namespace
