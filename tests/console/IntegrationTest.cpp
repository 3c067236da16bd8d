// The whole console engine against the simulated plant modules on pseudo-terminals, with the
// reception service's side played on a serial pseudo-terminal and on a TCP loopback socket.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "PtyPeer.h"
#include "console/ConsoleEngine.h"
#include "foundation/ICPLink.h"
#include "foundation/WinSockServer.h"
#include "platform/core/Cp1251.h"
#include "platform/core/DateTime.h"
#include "support/Wait.h"
#include "tools/ModuleLine.h"

using vktest::WaitFor;

namespace {

std::string Frame(const std::string& body) { return body + CommandChecksum(vk::Utf8ToCp1251(body)); }

// A TCP peer of the console link on loopback.
class TcpPeer {
public:
    explicit TcpPeer(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (connected_) connected_ = ReadBytes(23) == std::string("Quorvant query server\r\0", 23);
    }
    ~TcpPeer() { ::close(fd_); }
    bool Connected() const { return connected_; }

    bool Send(const std::string& request) {
        const std::string line = request + "\r";
        return ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
    }

    // Sends one request and reads one framed answer (it ends with its check code); cp1251.
    std::string Ask(const std::string& request) {
        if (!Send(request)) return "";
        std::string got;
        while (!(got.size() >= 6 && got.back() == '>' && got[got.size() - 6] == '<')) {
            const std::string more = ReadBytes(1);
            if (more.empty()) break;
            got += more;
        }
        return got;
    }

    std::string ReadBytes(size_t n, int waitMs = 20000) {
        std::string out;
        while (out.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, waitMs) <= 0) break;
            char buf[1];
            if (::recv(fd_, buf, 1, 0) != 1) break;
            out += buf[0];
        }
        return out;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

std::string Body(const std::string& framed) {
    // "PUF1:" + answer + "<XXXX>" -> answer, after checking the code.
    if (framed.size() < 11) return "<short>";
    const std::string text = framed.substr(0, framed.size() - 6);
    if (CommandChecksum(text) != framed.substr(framed.size() - 6)) return "<bad check code>";
    if (text.compare(0, 5, "PUF1:") != 0) return "<bad prefix>";
    return vk::Cp1251ToUtf8(text.substr(5));
}

class ConsoleIntegration : public ::testing::Test {
protected:
    ConsoleIntegration() : readLine(model, addresses), writeLine(model, addresses), engine(config) {
        std::string readPath, writePath, err;
        EXPECT_TRUE(readLine.CreatePty(readPath, err)) << err;
        EXPECT_TRUE(writeLine.CreatePty(writePath, err)) << err;
        readLine.Start();
        writeLine.Start();
        config.HardReadPort = readPath;
        config.HardWritePort = writePath;
        config.ServerLinkPort = service.SlavePath();
        config.ReadPortSpeed = config.WritePortSpeed = 38400;
        config.LinkPortSpeed = 57600;
        // Density comes as a count of half grams per litre, and is averaged over 3 cycles.
        TCalibrateTable& t = config.ADC_signals[0]->CalibrateTable;
        t.Size = 2;
        t.AVal[0] = 0, t.FVal[0] = 0, t.AVal[1] = 1000, t.FVal[1] = 2000;
        config.ADC_signals[0]->AverageSize = 3;
        engine.CreateFlyAverages();
        engine.NowSource = [this] { return minuteBase + static_cast<double>(minute.load()) / 1440.0; };
        engine.TickSource = [this] { return tick.fetch_add(1) + 1; };
    }
    ~ConsoleIntegration() override {
        engine.StopCSB_Link();
        engine.StopDigOut();
        engine.StopPolling();
    }

    // One request on the serial line, its one framed answer back (checked), as UTF-8 text.
    std::string AskSerial(const std::string& command, const std::string& data = "") {
        service.Write("     " + Frame("PUF1:" + command + ":" + data) + "\r");
        std::string line;
        if (!service.ReadLine(line, 20000)) return "<no answer>";
        return Body(line);
    }

    modsim::TPlantModel model;
    modsim::TModuleAddresses addresses;
    modsim::TModuleLine readLine, writeLine;
    PtyPeer service;
    TConfig config;
    const vk::TDateTime minuteBase = vk::EncodeDateTime(2024, 3, 15, 8, 0, 10, 0);
    std::atomic<int> minute{0};
    std::atomic<uint32_t> tick{100000};
    TConsoleEngine engine;
};

TEST_F(ConsoleIntegration, MeasuredValuesSetPointsRecordsAndLogTravelBothLinks) {
    model.SetDensity(0, 250);    // 500 g/l after calibration
    model.SetPulpFlow(0, 400);   // m3/h
    model.SetLevel1(1, 63);
    ASSERT_TRUE(engine.StartPolling());
    ASSERT_TRUE(engine.StartDigOut());
    ASSERT_TRUE(engine.StartCSB_Link());
    ASSERT_TRUE(engine.StartLanServer(0));
    const int port = engine.WinSockServer->BoundPort();
    ASSERT_GT(port, 0);
    TcpPeer tcp(port);
    ASSERT_TRUE(tcp.Connected());

    // A measured value comes back calibrated and averaged in the current state.
    std::string state;
    ASSERT_TRUE(WaitFor([&] {
        state = Body(tcp.Ask(Frame("PUF1:GetStateRec:")));
        return state.find("PLF1=500,RVF1=400,") != std::string::npos &&
               state.find("URFK2=63,") != std::string::npos && state.find(",RGF1=200,") != std::string::npos;
    })) << state;
    EXPECT_EQ(state.rfind("GetStateRec_OK:RecMoment='2024-03-15 08:00:10',", 0), 0u) << state;
    EXPECT_TRUE(engine.ICPLinkRead->GetActive());

    // Off at start: every output is 0.
    ASSERT_TRUE(WaitFor([&] {
        double v = -1;
        return model.LastOutput(0, 0, v) && v == 0;
    }));

    // Set points by the serial line: the simulator receives the new flow.
    EXPECT_EQ(AskSerial("SetModeR1", "1"), "SetModeR_OK:");
    EXPECT_EQ(AskSerial("SetTRRS1", "12.5"), "SetTRRS_OK:");
    EXPECT_EQ(AskSerial("SetTRRS1", "inf"), "SetTRRS_Error:bad data");
    ASSERT_TRUE(WaitFor([&] {
        double v = 0;
        return model.LastOutput(0, 0, v) && v == 12.5;
    }));
    // ... and automatic mode by TCP doses by the load: 200 t/h * 40 ml/t = 8 l/h.
    EXPECT_EQ(Body(tcp.Ask(Frame("PUF1:SetModeR1:2"))), "SetModeR_OK:");
    ASSERT_TRUE(WaitFor([&] {
        double v = 0;
        return model.LastOutput(0, 0, v) && v == 8;
    }));
    // The console's clock, bare.
    EXPECT_TRUE(tcp.Send("GetTimeA"));
    EXPECT_EQ(tcp.ReadBytes(21), "15.03.2024 08:00:10\r\n");

    // Minute records: close three minutes, then fetch them oldest first.
    for (int m = 1; m <= 3; ++m) {
        const size_t before = engine.MinuteCount();
        minute = m;
        ASSERT_TRUE(WaitFor([&] { return engine.MinuteCount() == before + 1; }));
    }
    for (int m = 0; m < 3; ++m) {
        const std::string rec = AskSerial("GetUnsavedRecord");
        const std::string moment = "2024-03-15 08:0" + std::to_string(m) + ":00";
        ASSERT_EQ(rec.rfind("GetUnsavedRecord_OK:RecMoment='" + moment + "',", 0), 0u) << rec;
        EXPECT_NE(rec.find("PLF1=500,"), std::string::npos);
        EXPECT_EQ(Body(tcp.Ask(Frame("PUF1:SetSaveFlag:" + moment))), "SetSaveFlag_OK:");
    }
    // Only the running minute is left unsaved.
    EXPECT_EQ(AskSerial("GetUnsavedCount"), "GetUnsavedCount_OK:1");

    // Log lines, oldest first, gone once deleted by their tick.
    const char* expected[] = {
        "Новое задание c ЦСБ: режим управления дозатором реагента секции №1 = 1",
        "Новое задание c ЦСБ: текущий расход собирателя 1 = 12.5",
        "Новое задание c ЦСБ: режим управления дозатором реагента секции №1 = 2",
    };
    EXPECT_EQ(Body(tcp.Ask(Frame("PUF1:GetLogRecCount:"))), "GetLogRecCount_OK:3");
    for (const char* text : expected) {
        const std::string line = AskSerial("GetLogRec");
        ASSERT_EQ(line.rfind("GetLogRec_OK:", 0), 0u) << line;
        const std::string body = line.substr(13);
        const std::string tickText = body.substr(0, body.find('\t'));
        EXPECT_EQ(body.substr(body.rfind('\t') + 1), text);
        EXPECT_EQ(Body(tcp.Ask(Frame("PUF1:DeleteLogRec:" + tickText))), "DeleteLogRec_OK:1");
    }
    EXPECT_EQ(AskSerial("GetLogRec"), "");  // an empty answer still comes framed on the line
    EXPECT_EQ(AskSerial("GetLogRecCount"), "GetLogRecCount_OK:0");

    // Stopping the link worker closes its port only.
    engine.StopCSB_Link();
    ASSERT_TRUE(WaitFor([&] { return !engine.CSB_LinkRunning; }));
    EXPECT_FALSE(engine.ICPLinkServer->GetActive());
    EXPECT_TRUE(engine.ICPLinkRead->GetActive());
    EXPECT_GT(engine.ServedRequests.load(), 0);
}

TEST_F(ConsoleIntegration, TwoTcpPeersAskingAtOnceEachGetWholeAnswers) {
    model.SetDensity(0, 250);
    ASSERT_TRUE(engine.StartPolling());
    ASSERT_TRUE(engine.StartLanServer(0));
    const int port = engine.WinSockServer->BoundPort();
    ASSERT_TRUE(WaitFor([&] { return engine.MinuteCount() > 0; }));
    std::atomic<int> good{0};
    auto peer = [&] {
        TcpPeer tcp(port);
        if (!tcp.Connected()) return;
        for (int i = 0; i < 25; ++i) {
            const std::string a = Body(tcp.Ask(Frame("PUF1:GetStateRec:")));
            if (a.rfind("GetStateRec_OK:RecMoment=", 0) == 0 && a.find(",F2RFL=0") == a.size() - 8) ++good;
        }
    };
    std::thread a(peer), b(peer);
    a.join();
    b.join();
    EXPECT_EQ(good.load(), 50);
}

}  // namespace
