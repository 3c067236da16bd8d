// The two lines of the service's console link against real peers: a pseudo-terminal and a
// loopback socket. The same table of requests and answers runs on both, so the reception loop
// can trust one meaning: a request leaves at SendLine, ReadLine hands up the answer's bytes as
// they came, and a silent console gives no answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/LoopbackPeer.h"
#include "foundation/LinkFrame.h"
#include "platform/core/Cp1251.h"
#include "service/PufTransport.h"
#include "support/Pty.h"

namespace {

// The console's end of one line: how a request arrives and how an answer leaves differ (on TCP
// the console sends its answers without a line end); what they carry does not.
class ConsoleEnd {
public:
    virtual ~ConsoleEnd() = default;
    virtual std::string ReadRequest(size_t bytesWithEnd) = 0;
    virtual void Answer(const std::string& bytes) = 0;
    virtual TPufTransport& Link() = 0;
};

class SerialEnd : public ConsoleEnd {
public:
    SerialEnd() {
        TServiceSettings s;
        s.port_name = pty_.SlavePath();
        s.port_speed = 38400;
        EXPECT_TRUE(link_.Open(s)) << icp_.GetStatus();
    }
    std::string ReadRequest(size_t) override { return pty_.ReadUntil('\r', 5000); }
    void Answer(const std::string& bytes) override { pty_.Write(bytes + "\r"); }
    TPufTransport& Link() override { return link_; }

private:
    vktest::Pty pty_;
    TICPLink icp_;
    TSerialPufLink link_{icp_};
};

class TcpEnd : public ConsoleEnd {
public:
    TcpEnd() {
        client_.SetLinkPort(listener_.port());
        TServiceSettings s;
        s.PUF_ip = "127.0.0.1";
        EXPECT_TRUE(link_.Open(s)) << client_.GetLastCmdRez();
        console_ = listener_.Accept();
    }
    std::string ReadRequest(size_t bytesWithEnd) override { return console_.Read(bytesWithEnd); }
    void Answer(const std::string& bytes) override { console_.Send(bytes); }
    TPufTransport& Link() override { return link_; }
    linktest::Socket& Console() { return console_; }
    TWinSockClient& Client() { return client_; }

private:
    linktest::Listener listener_;
    TWinSockClient client_;
    TTcpPufLink link_{client_};
    linktest::Socket console_;
};

// A line as the console link writes it (the transports never look at the check code).
std::string Framed(const std::string& bytes) { return bytes + CommandChecksum(bytes); }
std::string Request(const std::string& bytes) { return "     " + Framed(bytes); }

enum class Line { Serial, Tcp };

std::unique_ptr<ConsoleEnd> MakeEnd(Line line) {
    if (line == Line::Serial) return std::make_unique<SerialEnd>();
    return std::make_unique<TcpEnd>();
}

class PufTransport : public ::testing::TestWithParam<Line> {};

TEST_P(PufTransport, RequestsLeaveAndAnswersComeBackAsBytes) {
    auto end = MakeEnd(GetParam());
    ASSERT_TRUE(end->Link().IsOpen());
    struct Case {
        std::string request;
        std::string answer;  // empty: the console stays silent
    } cases[] = {
        {Request("PUF1:GetLogRecCount:"), Framed("PUF1:GetLogRecCount_OK:3")},
        // Bytes outside ASCII travel as they are, both ways: no text conversion on the line.
        {Request(vk::Utf8ToCp1251("PUF1:SetTRRS1:Я")),
         Framed(vk::Utf8ToCp1251("PUF1:GetLogRec_OK:1\t2024-01-01 10:00:00\tПуск"))},
        {Request("PUF1:X:\x98"), Framed("PUF1:\x98\xFF")},
        {Request("PUF1:GetStateRec:"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vk::Cp1251ToUtf8(c.request));
        ASSERT_TRUE(end->Link().SendLine(c.request));
        EXPECT_EQ(end->ReadRequest(c.request.size() + 1), c.request + "\r");
        if (!c.answer.empty()) end->Answer(c.answer);
        std::string got = "unchanged";
        EXPECT_EQ(end->Link().ReadLine("PUF1", got), !c.answer.empty());
        EXPECT_EQ(got, c.answer);
    }
}

TEST_P(PufTransport, AClosedLineTakesNoRequest) {
    auto end = MakeEnd(GetParam());
    end->Link().Close();
    EXPECT_FALSE(end->Link().IsOpen());
    EXPECT_FALSE(end->Link().SendLine(Request("PUF1:GetLogRecCount:")));
    std::string got;
    EXPECT_FALSE(end->Link().ReadLine("", got));
    EXPECT_EQ(got, "");
}

INSTANTIATE_TEST_SUITE_P(BothLines, PufTransport, ::testing::Values(Line::Serial, Line::Tcp),
                         [](const auto& info) { return info.param == Line::Serial ? "Serial" : "Tcp"; });

// A late answer to an earlier request waits on the socket when the next request goes out: it is
// dropped then, so the answer read belongs to the new request. (The serial line clears its
// receive buffer before each write.)
TEST(TcpPufLink, ALateAnswerIsDroppedBeforeTheNextRequest) {
    TcpEnd end;
    const std::string late = Framed("PUF1:GetUnsavedCount_OK:7");
    end.Console().Send(late);
    ASSERT_TRUE(linktest::Eventually([&] { return end.Client().BytesWaiting() >= static_cast<int>(late.size()); }));
    const std::string request = Request("PUF1:GetUnsavedCount:");
    ASSERT_TRUE(end.Link().SendLine(request));
    EXPECT_EQ(end.Console().Read(request.size() + 1), request + "\r");
    end.Console().Send(Framed("PUF1:GetUnsavedCount_OK:0"));
    std::string got;
    ASSERT_TRUE(end.Link().ReadLine("GetUnsavedCount", got));
    EXPECT_EQ(got, Framed("PUF1:GetUnsavedCount_OK:0"));
}

}  // namespace
