// TCP query round trips on loopback: TWinSockClient against TWinSockServer in both client
// modes, beside a minimal raw-socket exchange of the same line; the ratios are printed last.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "foundation/WinSockServer.h"
#include "service/WinSockClient.h"

namespace {

const std::string kRequest = "     PUF1:GetLogRecCount:<0000>";
const std::string kAnswer = "PUF1:GetLogRecCount_OK:0<0000>\r";

int Loopback(int port, bool listen) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (listen) {
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(fd, 4);
    } else {
        ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    return fd;
}

int PortOf(int fd) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
}

// Reads up to and including CR.
bool ReadLine(int fd, std::string& line) {
    line.clear();
    char buf[256];
    for (;;) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        line.append(buf, static_cast<size_t>(n));
        if (line.back() == '\r') return true;
    }
}

// The baseline: one send and one receive a side, nothing else.
void BM_RawSocketExchange(benchmark::State& state) {
    int lfd = Loopback(0, true);
    int port = PortOf(lfd);
    std::thread server([lfd] {
        int c = ::accept(lfd, nullptr, nullptr);
        int on = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::string line;
        while (ReadLine(c, line)) ::send(c, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
        ::close(c);
    });
    int fd = Loopback(port, false);
    const std::string req = kRequest + "\r";
    std::string line;
    for (auto _ : state) {
        ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
        if (!ReadLine(fd, line)) state.SkipWithError("exchange failed");
    }
    ::close(fd);
    server.join();
    ::close(lfd);
}
BENCHMARK(BM_RawSocketExchange)->UseRealTime();

void BM_WinSockClientQuery(benchmark::State& state) {
    const bool threaded = state.range(0) != 0;
    TWinSockServer server;
    server.SetListenAddress("127.0.0.1");
    server.SetOnQuery([](TWinSockServer*, std::string&, std::string& answer) { answer = kAnswer; });
    if (!server.Start(0)) {
        state.SkipWithError("server did not start");
        return;
    }
    TWinSockClient client;
    client.SetDoubleThreadMode(threaded);
    client.SetLinkAddress("127.0.0.1");
    client.SetLinkPort(server.BoundPort());
    if (!client.Connect()) {
        state.SkipWithError("no connection");
        return;
    }
    // As the service does, query once the greeting is in: a greeting still on its way would
    // reach the client in one piece with the first answer and hide it behind its zero byte.
    while (client.BytesWaiting() < 23) std::this_thread::yield();
    client.SetQueryCmd(kRequest);
    client.SetWantedAnswer("GetLogRecCount");
    for (auto _ : state) {
        if (!client.ExecuteQuery(600, false) || client.GetQueryRez().empty()) {
            state.SkipWithError("query failed");
            break;
        }
    }
    client.Disconnect();
    server.Stop();
}
// Single-thread mode polls every 50 ms by design, so a few rounds tell its cost.
BENCHMARK(BM_WinSockClientQuery)->Arg(1)->UseRealTime()->ArgName("threaded");
BENCHMARK(BM_WinSockClientQuery)->Arg(0)->UseRealTime()->ArgName("threaded")->Iterations(20);

// Prints as usual, and keeps the times to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto base = reporter.times.find("BM_RawSocketExchange/real_time");
    if (base != reporter.times.end() && base->second > 0) {
        std::printf("\nRound trip relative to the raw socket exchange:\n");
        for (const auto& [name, t] : reporter.times)
            if (name != base->first) std::printf("  %-50s %10.1f x\n", name.c_str(), t / base->second);
    }
    benchmark::Shutdown();
    return 0;
}
