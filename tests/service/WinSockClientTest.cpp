// The TCP query client against loopback peers: a real TWinSockServer and scripted peers
// that stay silent, answer late, answer in pieces or hang up.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/LoopbackPeer.h"
#include "foundation/WinSockServer.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Hooks.h"
#include "platform/core/Socket.h"
#include "service/WinSockClient.h"

namespace {

using linktest::Eventually;
using linktest::Socket;

const std::string kGreeting("Quorvant query server\r\0", 23);

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int CountEntries(const char* dir) {
    int n = 0;
    if (DIR* d = ::opendir(dir)) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

// A peer on a free loopback port that accepts one connection and plays a script on it.
class ScriptedPeer {
public:
    explicit ScriptedPeer(std::function<void(Socket&)> script)
        : thread_([this, script] {
              Socket s = listener_.Accept(10000);
              if (s.fd() >= 0) script(s);
              // Keep the connection until the test is done with it.
              while (!done_.load()) Pause(2);
          }) {}
    ~ScriptedPeer() {
        done_.store(true);
        thread_.join();
    }
    int port() const { return listener_.port(); }

private:
    linktest::Listener listener_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

void ConnectTo(TWinSockClient& client, int port) {
    client.SetLinkAddress("127.0.0.1");
    client.SetLinkPort(port);
    ASSERT_TRUE(client.Connect()) << client.GetLastCmdRez();
}

TEST(WinSockClient, Defaults) {
    TWinSockClient c;
    EXPECT_EQ(c.GetLinkAddress(), "127.0.0.1");
    EXPECT_EQ(c.GetLinkPort(), 7777);
    EXPECT_FALSE(c.GetConnected());
    EXPECT_EQ(c.GetLastCmdRez(), "OK");
    EXPECT_EQ(c.GetTryCount(), 3);
    EXPECT_FALSE(c.GetDoubleThreadMode());
    std::string text;
    EXPECT_FALSE(c.SendString("x"));
    EXPECT_FALSE(c.ReciveString(text, false));
    EXPECT_EQ(c.BytesWaiting(), -1);
}

TEST(WinSockClient, ConnectReportsEachOutcome) {
    linktest::Listener up;
    int downPort;
    {
        linktest::Listener gone;
        downPort = gone.port();
    }
    struct Case {
        std::string address;
        int port;
        bool ok;
        std::string rez;  // exact, or a prefix when it ends in a blank
    } cases[] = {
        {"127.0.0.1", up.port(), true, "Соединение с 127.0.0.1 успешно установлено."},
        {"localhost", up.port(), true, "Соединение с localhost успешно установлено."},
        {"no-such-host.invalid", up.port(), false, "Invalid address no-such-host.invalid\n"},
        {"", up.port(), false, "Invalid address \n"},
        {"127.0.0.1", downPort, false, "Connect error "},
    };
    for (const auto& c : cases) {
        TWinSockClient client;
        std::vector<bool> events;
        client.SetOnConnectStatus([&](TWinSockClient* sender, bool connected) {
            EXPECT_EQ(sender, &client);
            events.push_back(connected);
        });
        client.SetLinkAddress(c.address);
        client.SetLinkPort(c.port);
        client.SetConnected(true);
        EXPECT_EQ(client.GetConnected(), c.ok) << c.address;
        if (c.rez.back() == ' ')
            EXPECT_EQ(client.GetLastCmdRez().rfind(c.rez, 0), 0u) << client.GetLastCmdRez();
        else
            EXPECT_EQ(client.GetLastCmdRez(), c.rez);
        EXPECT_EQ(events, c.ok ? std::vector<bool>{true} : std::vector<bool>{}) << c.address;
        if (c.ok) {
            Socket accepted = up.Accept();
            client.SetConnected(false);
            EXPECT_FALSE(client.GetConnected());
            EXPECT_EQ(events, (std::vector<bool>{true, false}));
            EXPECT_TRUE(accepted.WaitClosed());
        }
    }
}

// A host that never answers a connect (here: a loopback listener whose queue is full, so the
// kernel drops further handshakes) makes the connect give up instead of holding its caller for
// the kernel's whole retry time.
TEST(WinSockClient, ConnectGivesUpOnAPeerThatNeverAnswers) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    ASSERT_TRUE(vk::net::BindIPv4(listener, htonl(INADDR_LOOPBACK), 0));
    ASSERT_EQ(::listen(listener, 0), 0);
    const int port = vk::net::LocalPort(listener);
    std::vector<int> fds;
    bool gaveUp = false;
    for (int i = 0; i < 8 && !gaveUp; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
        if (!vk::net::ConnectIPv4(fd, htonl(INADDR_LOOPBACK), port, 300)) {
            EXPECT_EQ(errno, ETIMEDOUT);
            gaveUp = true;
        }
    }
    EXPECT_TRUE(gaveUp);
    for (int fd : fds) ::close(fd);
    ::close(listener);
}

// Both modes against the real server: the greeting is drained, the answer is the reply.
TEST(WinSockClient, QueriesTheServerInBothModes) {
    TWinSockServer server;
    server.SetListenAddress("127.0.0.1");
    // The server's handler sees and answers the bytes that travel (cp1251).
    server.SetOnQuery([](TWinSockServer*, std::string& q, std::string& a) {
        const bool task = q.find(vk::Utf8ToCp1251("Задание")) != std::string::npos;
        a = "PUF1:" + q + "_OK:" + (task ? vk::Utf8ToCp1251("принято") : "3") + "<0000>";
    });
    ASSERT_TRUE(server.Start(0));
    for (bool threaded : {false, true}) {
        TWinSockClient client;
        client.SetDoubleThreadMode(threaded);
        ConnectTo(client, server.BoundPort());
        ASSERT_TRUE(Eventually([&] { return client.BytesWaiting() == 23; }));  // the greeting waits
        client.SetQueryCmd("GetLogRecCount");
        client.SetWantedAnswer("GetLogRecCount");
        EXPECT_TRUE(client.ExecuteQuery(5000, false));
        EXPECT_EQ(client.GetQueryRez(), "PUF1:GetLogRecCount_OK:3<0000>");
        client.SetQueryCmd("Задание");
        client.SetWantedAnswer("");
        EXPECT_TRUE(client.ExecuteQuery(5000, false));
        EXPECT_EQ(client.GetQueryRez(), "PUF1:Задание_OK:принято<0000>");
    }
}

TEST(WinSockClient, ReplyTextStopsAtAZeroByteUnlessRaw) {
    ScriptedPeer peer([](Socket& s) {
        s.Send(kGreeting);
        s.Read(1);  // wait for the client's go
        s.Send(kGreeting);
    });
    TWinSockClient client;
    ConnectTo(client, peer.port());
    std::string text;
    EXPECT_TRUE(client.ReciveString(text, false));
    EXPECT_EQ(text, "Quorvant query server\r");
    EXPECT_TRUE(client.SendString("g"));
    EXPECT_TRUE(client.ReciveString(text, true));
    EXPECT_EQ(text, kGreeting);
}

// A reply that lacks the wanted text does not complete the query: the greeting sent in
// answer is passed over, the real answer after it ends the query.
TEST(WinSockClient, WantedAnswerDecidesWhenTheReplyIsComplete) {
    for (bool threaded : {false, true}) {
        ScriptedPeer peer([](Socket& s) {
            s.Read(21);  // "GetLogRecCount" framed
            s.Send(kGreeting);
            Pause(150);
            s.Send("PUF1:GetLogRecCount_OK:0<0000>");
        });
        TWinSockClient client;
        client.SetDoubleThreadMode(threaded);
        ConnectTo(client, peer.port());
        client.SetQueryCmd("PUF1:GetLogRecCount:");
        client.SetWantedAnswer("GetLogRecCount");
        EXPECT_TRUE(client.ExecuteQuery(5000, false)) << threaded;
        EXPECT_EQ(client.GetQueryRez(), "PUF1:GetLogRecCount_OK:0<0000>") << threaded;
    }
}

TEST(WinSockClient, ThreadedQueryEndsAfterTryCountPieces) {
    ScriptedPeer peer([](Socket& s) {
        s.Read(6);
        for (const char* piece : {"one", "two", "three", "four"}) {
            s.Send(piece);
            Pause(150);
        }
    });
    TWinSockClient client;
    client.SetDoubleThreadMode(true);
    client.SetWantedAnswer("GetStateRec");
    ConnectTo(client, peer.port());
    client.SetQueryCmd("query");
    EXPECT_TRUE(client.ExecuteQuery(5000, false));
    EXPECT_EQ(client.GetQueryRez(), "three");
}

// A silent server: the threaded query gives up at its time-out, leaves no thread, socket or
// pending state behind, never writes into the client afterwards, and the next query runs
// normally on the same connection, with the late answer drained first.
TEST(WinSockClient, AbandonedThreadedQueryLeavesNothingBehind) {
    std::atomic<bool> firstGivenUp{false};
    ScriptedPeer peer([&](Socket& s) {
        EXPECT_EQ(s.Read(5), "warm\r");
        s.Send("warmed");
        EXPECT_EQ(s.Read(6), "first\r");
        while (!firstGivenUp.load()) Pause(2);
        s.Send("late answer to first");
        EXPECT_EQ(s.Read(7), "second\r");
        s.Send("answer to second");
    });
    TWinSockClient client;
    client.SetDoubleThreadMode(true);
    ConnectTo(client, peer.port());
    client.SetQueryCmd("warm");  // the peer has its connection, the client has run a query thread
    ASSERT_TRUE(client.ExecuteQuery(5000, false));
    ASSERT_EQ(client.GetQueryRez(), "warmed");
    const int threads = CountEntries("/proc/self/task");
    const int fds = CountEntries("/proc/self/fd");

    client.SetQueryCmd("first");
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.ExecuteQuery(600, false));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(600));
    EXPECT_EQ(CountEntries("/proc/self/task"), threads);
    EXPECT_EQ(CountEntries("/proc/self/fd"), fds);
    client.SetQueryRez("untouched");
    firstGivenUp.store(true);
    ASSERT_TRUE(Eventually([&] { return client.BytesWaiting() > 0; }));
    EXPECT_EQ(client.GetQueryRez(), "untouched");
    EXPECT_TRUE(client.GetConnected());

    client.SetQueryCmd("second");
    EXPECT_TRUE(client.ExecuteQuery(5000, false));
    EXPECT_EQ(client.GetQueryRez(), "answer to second");
}

TEST(WinSockClient, SingleThreadQueryOnASilentServerTimesOutEmpty) {
    ScriptedPeer peer([](Socket& s) { s.Read(4); });
    TWinSockClient client;
    ConnectTo(client, peer.port());
    client.SetQueryCmd("abc");
    EXPECT_FALSE(client.ExecuteQuery(300, false));
    EXPECT_EQ(client.GetQueryRez(), "");
}

// The peer hangs up: the query ends at once with an empty reply, PeerClosed tells the owner,
// and the client stays connected until its owner disconnects.
TEST(WinSockClient, PeerThatDisconnects) {
    for (bool threaded : {false, true}) {
        SCOPED_TRACE(threaded);
        ScriptedPeer peer([](Socket& s) {
            s.Read(4);
            s.Close();
        });
        TWinSockClient client;
        client.SetDoubleThreadMode(threaded);
        ConnectTo(client, peer.port());
        EXPECT_FALSE(client.PeerClosed());
        client.SetQueryCmd("abc");
        const auto start = std::chrono::steady_clock::now();
        bool ok = client.ExecuteQuery(5000, false);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
        EXPECT_EQ(client.GetQueryRez(), "");
        EXPECT_EQ(ok, threaded);  // threaded: ended in time, the caller judges the empty reply
        EXPECT_TRUE(client.PeerClosed());
        EXPECT_TRUE(client.GetConnected());
        EXPECT_TRUE(client.Disconnect());
        EXPECT_FALSE(client.GetConnected());
        EXPECT_FALSE(client.PeerClosed());
    }
}

// A server that closes an idle connection is seen before the next request goes out; a new
// connection starts clean.
TEST(WinSockClient, PeerClosedSeesAHangUpBetweenQueries) {
    TWinSockServer server;
    server.SetListenAddress("127.0.0.1");
    ASSERT_TRUE(server.Start(0)) << server.GetLastMessage();
    TWinSockClient client;
    ConnectTo(client, server.BoundPort());
    ASSERT_TRUE(Eventually([&] { return client.BytesWaiting() == 23; }));
    EXPECT_FALSE(client.PeerClosed());  // the greeting waits, the stream goes on
    client.DiscardWaitingBytes();
    EXPECT_FALSE(client.PeerClosed());
    server.Stop();
    ASSERT_TRUE(Eventually([&] { return client.PeerClosed(); }));
    ASSERT_TRUE(server.Start(0)) << server.GetLastMessage();
    client.SetLinkPort(server.BoundPort());
    ASSERT_TRUE(client.Connect()) << client.GetLastCmdRez();
    EXPECT_FALSE(client.PeerClosed());
    ASSERT_TRUE(Eventually([&] { return client.BytesWaiting() == 23; }));
    client.DiscardWaitingBytes();  // the greeting, as the service takes it
    client.SetQueryCmd("abc");
    client.SetWantedAnswer("abc");
    ASSERT_TRUE(client.ExecuteQuery(3000, false));
    EXPECT_EQ(client.GetQueryRez(), "Command recive: abc\r");
}

TEST(WinSockClient, AQueryWhileAnotherRunsIsRefusedWithAMessage) {
    std::string boxText, boxCaption;
    unsigned boxFlags = 0;
    vk::SetMessageBoxHook([&](const std::string& text, const std::string& caption, unsigned flags) {
        boxText = text;
        boxCaption = caption;
        boxFlags = flags;
        return vk::IDOK;
    });
    ScriptedPeer peer([](Socket& s) { s.Read(6); });
    TWinSockClient client;
    client.SetDoubleThreadMode(true);
    ConnectTo(client, peer.port());
    client.SetQueryCmd("slow");
    std::thread first([&] { EXPECT_FALSE(client.ExecuteQuery(1500, false)); });
    ASSERT_TRUE(Eventually([&] { return client.GetLastCmdRez().empty(); }));
    Pause(100);  // the first query is waiting for its reply
    EXPECT_FALSE(client.ExecuteQuery(100, false));
    first.join();
    vk::SetMessageBoxHook(nullptr);
    EXPECT_EQ(boxText, "Выполнение предыдущего запроса не завершено.");
    EXPECT_EQ(boxCaption, "Ошибка");
    EXPECT_EQ(boxFlags & vk::MB_ICONERROR, vk::MB_ICONERROR);
    // Afterwards the client is idle again.
    client.SetDoubleThreadMode(false);
    EXPECT_FALSE(client.ExecuteQuery(100, false));
    EXPECT_EQ(boxText, "Выполнение предыдущего запроса не завершено.");
}

TEST(WinSockClient, DisconnectDuringAThreadedQueryEndsItAtOnce) {
    ScriptedPeer peer([](Socket& s) { s.Read(6); });
    TWinSockClient client;
    client.SetDoubleThreadMode(true);
    ConnectTo(client, peer.port());
    client.SetQueryCmd("hang");
    std::atomic<bool> returned{false};
    std::thread q([&] {
        client.ExecuteQuery(60000, false);
        returned.store(true);
    });
    Pause(100);
    EXPECT_TRUE(client.Disconnect());
    EXPECT_TRUE(Eventually([&] { return returned.load(); }, 10000));
    q.join();
}

}  // namespace
