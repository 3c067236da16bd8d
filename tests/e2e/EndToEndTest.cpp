// The system end to end without windows: the simulated input and output modules on
// pseudo-terminals, the console engine with its three workers, the console link to the
// reception service engine (a serial line of two bridged pseudo-terminals, or the console's TCP
// server on loopback when the service has no serial port), and the private MariaDB.
// A measured value travels from the modules to puf_state and puf_data; a control_vector row,
// inserted with the client's login and statement form, travels back to the console and ends as
// a new flow on the right channel of the right output module.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>

#include "console/ConsoleEngine.h"
#include "foundation/WinSockServer.h"
#include "platform/core/Socket.h"
#include "platform/core/Sql.h"
#include "service/ServiceEngine.h"
#include "support/Events.h"
#include "support/TestDb.h"
#include "support/Wait.h"
#include "tools/ModuleLine.h"
#include "tools/ptybridge/PtyBridge.h"

using vktest::AdminQuery;
using vktest::AdminScalar;
using vktest::WaitFor;
using namespace std::chrono_literals;

namespace {

double Number(const std::string& text) {
    if (text.empty()) return NAN;
    try {
        return std::stod(text);
    } catch (...) {
        return NAN;
    }
}

enum class TLine { Serial, Tcp };

class EndToEnd : public ::testing::TestWithParam<TLine> {
protected:
    EndToEnd() : readLine(model, addresses), writeLine(model, addresses), console(config) {}

    void SetUp() override {
        ASSERT_TRUE(vktest::TestDbConfigured());
        vktest::ResetTestDb();
        vktest::DrainEventTexts();

        std::string readPath, writePath, consoleEnd, serviceEnd, err;
        ASSERT_TRUE(readLine.CreatePty(readPath, err)) << err;
        ASSERT_TRUE(writeLine.CreatePty(writePath, err)) << err;
        ASSERT_TRUE(bridge.Create(consoleEnd, serviceEnd, err)) << err;
        readLine.Start();
        writeLine.Start();
        bridge.Start();

        // The console as its settings file would make it, on the simulator's and the bridge's
        // devices; every other setting is the default.
        config.HardReadPort = readPath;
        config.HardWritePort = writePath;
        config.ServerLinkPort = consoleEnd;
        config.LinkPortSpeed = 57600;
        ASSERT_TRUE(console.CreateFlyAverages());

        TServiceSettings s;
        s.HostName = vktest::TestDbHostSetting();
        s.Login = "root";
        s.port_name = serviceEnd;
        s.port_speed = 57600;
        s.link_prefix = config.ServerLinkPrefix;
        if (GetParam() == TLine::Tcp) {
            // No serial line: the service gives up on its port and turns to the console's TCP
            // server, on a free loopback port instead of 7777.
            s.port_name = "/nonexistent/velskar-port";
            s.enable_ip_link = true;
            s.PUF_ip = "127.0.0.1";
            ASSERT_TRUE(console.StartLanServer(0));
            service.WinSockClient().SetLinkPort(console.WinSockServer->BoundPort());
        }
        service.SetSettings(s);
    }

    void TearDown() override {
        service.StopRequested = true;
        WaitFor([&] { return service.StopReception(); }, 30s, 50ms);
        console.StopCSB_Link();
        console.StopDigOut();
        console.StopPolling();
        bridge.Stop();
        readLine.Stop();
        writeLine.Stop();
    }

    // The row an operator's set-point dialog in the network client writes: its own login, the
    // server's moment and user, only the changed columns, numbers written with '.'.
    void InsertAsClient(const std::string& columns, const std::string& values) {
        vk::TSqlConnection client;
        ASSERT_TRUE(client.Open(vktest::TestDbParams("fnvr_llxcqk"))) << client.LastError().Describe();
        const std::string sql = "insert into control_vector (RecMoment, UserName, " + columns +
                                ") values ( NOW(), USER(), " + values + ")";
        ASSERT_TRUE(client.ExecuteText(sql)) << client.LastError().Describe() << "\n" << sql;
    }

    // The service's set-point timer, played by the test thread (the service window's thread).
    bool ForwardedTo(const std::function<bool()>& arrived) {
        return WaitFor([&] {
            service.CheckNewSetPoints();
            return arrived();
        }, 90s, 50ms);
    }

    modsim::TPlantModel model;
    modsim::TModuleAddresses addresses;
    modsim::TModuleLine readLine, writeLine;
    ptybridge::TPtyBridge bridge;
    TConfig config;
    TConsoleEngine console;
    TServiceEngine service;
};

TEST_P(EndToEnd, MeasuredValuesReachTheDatabaseAndSetPointsReachTheModules) {
    model.SetDensity(0, 250);  // g/l: the default calibration passes counts through
    model.SetPulpFlow(0, 400);  // m3/h
    model.SetLevel1(1, 63);

    ASSERT_TRUE(console.StartPolling());
    ASSERT_TRUE(console.StartDigOut());
    ASSERT_TRUE(console.StartCSB_Link());
    ASSERT_TRUE(service.StartReception());
    if (GetParam() == TLine::Tcp) {
        ASSERT_TRUE(WaitFor([&] { return service.UseTcpLink.load(); }, 90s, 50ms)) << "the service never turned to TCP";
    }

    // Modules -> console -> serial line -> service -> puf_state and puf_data.
    ASSERT_TRUE(WaitFor([] {
        vktest::Rows r = AdminQuery("select PLF1, RVF1, URFK2, RGF1 from velskar.puf_state");
        return r.rows.size() == 1 && Number(r.At(0, "PLF1")) == 250 && Number(r.At(0, "RVF1")) == 400 &&
               Number(r.At(0, "URFK2")) == 63 && Number(r.At(0, "RGF1")) == 100;
    }, 90s, 50ms)) << "puf_state never showed the simulated plant";
    ASSERT_TRUE(WaitFor([] {
        return Number(AdminScalar("select count(*) from velskar.puf_data where PLF1 = 250 and RVF1 = 400")) >= 1;
    }, 90s, 50ms)) << "no minute record reached puf_data";
    // At start every doser is off: the modules are driven with zero.
    ASSERT_TRUE(WaitFor([&] {
        double v = -1;
        return model.LastOutput(0, 0, v) && v == 0;
    }, 90s, 50ms));

    // Set points by the database, one row at a time, each on the output channel of its doser.
    struct Case {
        const char* columns;
        const char* values;
        int section;  // 0 or 1
        int channel;  // collector 0, frother 1, flocculant 2
        double flow;
        const char* logText;
    } cases[] = {
        {"ModeR1, TRRS1", "1, 12.5", 0, 0, 12.5, "Новое задание c ЦСБ: текущий расход собирателя"},
        {"ModeFL2, TRFL2", "1, 7.25", 1, 2, 7.25, "Новое задание c ЦСБ: текущий расход флокулянта"},
        // Automatic: 100 t/h of solids times 30 ml/t gives 3 l/h of frother.
        {"ModeR1, ZRRP1", "2, 30", 0, 1, 3, "Новое задание c ЦСБ: удельный расход пенообразователя"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        // control_vector moments are whole seconds of the server's clock and the service takes
        // only a row later than the last one it forwarded: let the clock move on first.
        const std::string before = AdminScalar("select NOW()");
        ASSERT_TRUE(WaitFor([&] { return AdminScalar("select NOW()") != before; }, 90s, 50ms));
        InsertAsClient(c.columns, c.values);
        ASSERT_TRUE(ForwardedTo([&] {
            double v = -1;
            return model.LastOutput(c.section, c.channel, v) && v == c.flow;
        })) << "the modules never received " << c.flow;
        // The console logged the remote set point, and the log line reached puf_log.
        ASSERT_TRUE(WaitFor([&] {
            return Number(AdminScalar(std::string("select count(*) from velskar.puf_log where Message like '") +
                                      c.logText + "%'")) >= 1;
        }, 90s, 50ms)) << c.logText;
    }

    // The collector shares its mode with the frother: automatic too, by the load times its
    // default 40 ml/t; section 2's collector was never switched on.
    double v = -1;
    EXPECT_TRUE(model.LastOutput(0, 0, v) && v == 4) << v;
    EXPECT_TRUE(model.LastOutput(1, 0, v) && v == 0) << v;
    // The state the client reads shows the modes and set points that were applied.
    ASSERT_TRUE(WaitFor([] {
        vktest::Rows r = AdminQuery("select F1AR, F1RR, F2RFL, TRFL2, ZRRP1 from velskar.puf_state");
        return r.rows.size() == 1 && r.At(0, "F1AR") == "1" && r.At(0, "F2RFL") == "1" &&
               Number(r.At(0, "TRFL2")) == 7.25 && Number(r.At(0, "ZRRP1")) == 30;
    }, 90s, 50ms));
}

// The service on the console's TCP server, beside other peers and across a restart of it.
class TcpLink : public EndToEnd {
protected:
    // Runs the whole road until the service copies the state over TCP, and counts the service's
    // connects from then on.
    void StartOnTcp() {
        ASSERT_TRUE(console.StartPolling());
        ASSERT_TRUE(console.StartCSB_Link());
        ASSERT_TRUE(service.StartReception());
        ASSERT_TRUE(WaitFor([&] { return service.UseTcpLink.load(); }, 90s, 50ms)) << "the service never turned to TCP";
        ASSERT_TRUE(StateCopied(90s));
        service.WinSockClient().SetOnConnectStatus([this](TWinSockClient*, bool connected) {
            if (connected) ++connects;
        });
    }
    // The service stored the console's state again after this call.
    bool StateCopied(std::chrono::seconds within) {
        const vk::TDateTime before = service.LastStateMoment.load();
        return WaitFor([&] { return service.LastStateMoment.load() != before; }, within, 20ms);
    }

    std::atomic<int> connects{0};
};

TEST_P(TcpLink, AFloodOfSilentPeersNeverTakesTheServicesConnection) {
    StartOnTcp();
    // Far more peers than the server serves at once, opened far faster than the service asks.
    const int port = console.WinSockServer->BoundPort();
    uint32_t loopback = 0;
    ASSERT_TRUE(vk::net::ParseDottedAddress("127.0.0.1", loopback));
    std::vector<int> flood;
    for (int i = 0; i < TWinSockServer::kMaxClients + 40; ++i) {
        const int fd = vk::net::CreateTcpSocket();
        ASSERT_GE(fd, 0);
        flood.push_back(fd);
        ASSERT_TRUE(vk::net::ConnectIPv4(fd, loopback, port)) << i;
    }
    ASSERT_TRUE(WaitFor([&] { return console.LanClientCount() == TWinSockServer::kMaxClients; }, 30s, 20ms));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(StateCopied(30s)) << i;
    EXPECT_EQ(connects.load(), 0) << "the service lost its connection";
    EXPECT_TRUE(service.UseTcpLink.load());
    for (int fd : flood) vk::net::CloseSocket(fd);
}

TEST_P(TcpLink, TheServiceConnectsAgainAtOnceWhenTheConsoleClosesItsConnection) {
    StartOnTcp();
    const int errors = service.ErrorCount.load();
    const int port = console.WinSockServer->BoundPort();
    console.StopLanServer();  // every connection is shut down
    ASSERT_TRUE(console.StartLanServer(port));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(StateCopied(30s)) << i;
    EXPECT_GE(connects.load(), 1);
    // No dead socket failing exchange after exchange until the link switches (11 failures).
    EXPECT_LT(service.ErrorCount.load() - errors, 11);
    EXPECT_TRUE(service.UseTcpLink.load());
}

INSTANTIATE_TEST_SUITE_P(Console, TcpLink, ::testing::Values(TLine::Tcp),
                         [](const ::testing::TestParamInfo<TLine>&) { return std::string("Tcp"); });

INSTANTIATE_TEST_SUITE_P(Lines, EndToEnd, ::testing::Values(TLine::Serial, TLine::Tcp),
                         [](const ::testing::TestParamInfo<TLine>& i) {
                             return i.param == TLine::Serial ? std::string("SerialLine") : std::string("Tcp");
                         });

}  // namespace
