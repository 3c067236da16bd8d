// The console link's cost per request: the dispatcher alone for "GetStateRec", the whole
// acceptance and framing path, and a full exchange of it over TCP loopback.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "console/ConsoleEngine.h"
#include "foundation/WinSockServer.h"

namespace {

// config is declared before engine, so it is built first and is ready when the engine's
// constructor receives it; swapping the two fields would pass an unbuilt config.
struct Engine {
    Engine() : engine(config) {
        engine.SetModeFlags(GroupReagent, 0, true, false);
        engine.UpdateStateRecord();
        engine.CalcWorks();
        engine.UpdateStateRecord();
    }
    TConfig config;
    TConsoleEngine engine;
};

void BM_DispatchGetStateRec(benchmark::State& state) {
    Engine e;
    for (auto _ : state) benchmark::DoNotOptimize(e.engine.DispatchCommand("GetStateRec", ""));
}
BENCHMARK(BM_DispatchGetStateRec);

void BM_HandleAndFrameGetStateRec(benchmark::State& state) {
    Engine e;
    // The framed request as the link receives it: a prefix, the command and a check code in angle
    // brackets. The TCP request below is the same text ending in a carriage return.
    std::string q = "PUF1:GetStateRec:<05CB>";
    for (auto _ : state) {
        std::string a;
        // No connection is passed; the framed answer is written into a.
        e.engine.WinSockServerQuery(nullptr, q, a);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_HandleAndFrameGetStateRec);

void BM_TcpExchangeGetStateRec(benchmark::State& state) {
    Engine e;
    // Port 0 lets the system choose a free port, which BoundPort reads back.
    if (!e.engine.StartLanServer(0)) {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    const int port = e.engine.WinSockServer->BoundPort();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        state.SkipWithError("cannot connect");
        ::close(fd);
        return;
    }
    char buf[4096];
    size_t greeting = 0;
    // The 23-byte greeting is read before timing starts, and each recv asks only for what remains
    // of it, so no answer bytes are taken here. If the connection closes early, the timed loop
    // reports it.
    while (greeting < 23) {
        const ssize_t n = ::recv(fd, buf, 23 - greeting, 0);
        if (n <= 0) break;
        greeting += static_cast<size_t>(n);
    }
    const std::string request = "PUF1:GetStateRec:<05CB>\r";
    for (auto _ : state) {
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        // The framed answer ends with its check code "<XXXX>".
        std::string got;
        // Reads until the text ends in six characters of the form "<XXXX>", since one answer can
        // arrive in several pieces.
        while (!(got.size() >= 6 && got.back() == '>' && got[got.size() - 6] == '<')) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                state.SkipWithError("connection lost");
                break;
            }
            got.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    // The server is stopped while the engine that owns it still exists.
    e.engine.WinSockServer->Stop();
}
// Real time is measured because most of an exchange is spent waiting on the socket, not on the
// CPU.
BENCHMARK(BM_TcpExchangeGetStateRec)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
