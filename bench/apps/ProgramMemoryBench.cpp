// Resident memory of the three programs, offscreen, beside a bare maximised Qt window's:
//   rss_start_MB / anon_start_MB       some seconds after the start, nobody having touched it
//   rss_windows_MB / anon_windows_MB   the same time after every window was opened once (each
//                                      action of the main window run, each page of every page
//                                      control shown, each modal window closed again)
// Resident is VmRSS (code of the libraries included); anonymous is the process's own heap,
// stacks and pictures. Each program is measured in a runner of its own (bench_memory_run_*:
// the program's start and libraries, nothing of this benchmark), copied under the program's
// name into a temporary folder of its own with settings that reach the database
// (VELSKAR_TEST_DB_HOST, or a private instance started here), so its settings file, logs and
// single-instance test are the real program's. The console gets module lines that do not exist
// and no TCP server; the service no console line. Nothing else named as one of the programs may
// run meanwhile (a local run, tests of another build): the copy would be a second copy, and
// gives no readings then.
//
//   VELSKAR_MEMORY_SETTLE_S   seconds to wait before each reading (default 20; the operators'
//                             figure is taken a minute after the start: 60)
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "platform/core/IniFile.h"
#include "support/PrivateDb.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* BareWindow = "bare_qt_window";

// The runner that measures each program (beside this benchmark in the build's folder).
const std::map<std::string, std::string> Runners = {
    {BareWindow, "bench_memory_run_bare"},
    {"Velskar_Local", "bench_memory_run_console"},
    {"Velskar", "bench_memory_run_client"},
    {"Velskar_service", "bench_memory_run_service"},
};

// The settings that reach the database and keep the program off the machine's ports.
void WriteSettings(const fs::path& dir, const std::string& program) {
    const char* host = std::getenv("VELSKAR_TEST_DB_HOST");
    vk::TIniFile ini((dir / (program + ".INI")).string());
    ini.BeginUpdate();
    if (program == "Velskar_service") {
        ini.WriteString("main", "AutoStart", "1");
        ini.WriteString("main", "AutoHide", "0");
        ini.WriteString("MySQL", "HostName", host);
        ini.WriteString("MySQL", "Login", "root");
        ini.WriteString("PUF", "port_name", (dir / "no_console_line").string());
    } else {
        ini.WriteString("MySQL", "Host", host);
        ini.WriteString("System", "AutoStartControl", "1");
        ini.WriteString("System", "ShutdownOnExit", "0");
        ini.WriteString("System", "ReplaceShell", "0");
    }
    if (program == "Velskar_Local") {
        ini.WriteString("COM", "HardReadPort", (dir / "no_modules_in").string());
        ini.WriteString("COM", "HardWritePort", (dir / "no_modules_out").string());
        ini.WriteString("COM", "ServerLinkPort", (dir / "no_service_line").string());
        ini.WriteString("System", "LanServer", "0");
    }
    ini.EndUpdate();
}

// Runs `role` from a copy of its runner in a folder of its own; its readings by moment.
std::map<std::string, std::pair<long, long>> Measure(const std::string& role) {
    static vktest::PrivateDb db(VELSKAR_SOURCE_DIR, "velskar-bench-memory-db", "auto");
    const fs::path dir = fs::temp_directory_path() / ("velskar-bench-memory-" + role);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path exe = dir / role;
    fs::copy_file(fs::read_symlink("/proc/self/exe").parent_path() / Runners.at(role), exe);
    fs::copy(fs::path(VELSKAR_SOURCE_DIR) / "Template", dir / "Template", fs::copy_options::recursive);
    if (role != BareWindow) WriteSettings(dir, role);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        setenv("VELSKAR_MEMORY_REPORT_FD", std::to_string(pipeFds[1]).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (std::freopen((dir / "output.log").c_str(), "w", stdout) == nullptr ||
            std::freopen((dir / "output.log").c_str(), "a", stderr) == nullptr)
            _exit(127);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    std::map<std::string, std::pair<long, long>> readings;
    std::istringstream lines(text);
    std::string moment;
    long rss = 0, anon = 0;
    while (lines >> moment >> rss >> anon) readings[moment] = {rss, anon};
    return readings;
}

void BM_ProgramMemory(benchmark::State& state, const std::string& role) {
    std::map<std::string, std::pair<long, long>> readings;
    for (auto _ : state) readings = Measure(role);
    if (readings.count("start") == 0 || readings.count("windows") == 0) {
        state.SkipWithError(("no readings from " + role + "; see its output.log").c_str());
        return;
    }
    const auto mb = [](long kb) { return kb / 1024.0; };
    state.counters["rss_start_MB"] = mb(readings["start"].first);
    state.counters["anon_start_MB"] = mb(readings["start"].second);
    state.counters["rss_windows_MB"] = mb(readings["windows"].first);
    state.counters["anon_windows_MB"] = mb(readings["windows"].second);
}

}  // namespace

int main(int argc, char** argv) {
    for (const char* role : {BareWindow, "Velskar_Local", "Velskar", "Velskar_service"})
        benchmark::RegisterBenchmark(role, BM_ProgramMemory, std::string(role))
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
