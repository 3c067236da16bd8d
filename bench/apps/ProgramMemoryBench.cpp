// Resident memory of the three programs, offscreen, beside a bare maximised Qt window's:
//   rss_start_MB / anon_start_MB       some seconds after the start, nobody having touched it
//   rss_windows_MB / anon_windows_MB   the same time after every window was opened once (each
//                                      action of the main window run, each page of every page
//                                      control shown, each modal window closed again)
// Resident is VmRSS (code of the libraries included); anonymous is the process's own heap,
// stacks and pictures. Each program runs from a copy of this benchmark named as the program, in
// a temporary folder of its own with settings that reach the database (VELSKAR_TEST_DB_HOST, or
// a private instance started here), so its settings file, logs and single-instance test are the
// real program's. The console gets module lines that do not exist and no TCP server; the
// service no console line. Nothing else named as one of the programs may run meanwhile (a local
// run, tests of another build): the copy would be a second copy, and gives no readings then.
//
//   VELSKAR_MEMORY_SETTLE_S   seconds to wait before each reading (default 20; the operators'
//                             figure is taken a minute after the start: 60)
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTabWidget>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console/ui/FormMain.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Form.h"
#include "platform/ui/Program.h"
#include "service/ui/FormMain.h"
#include "support/PrivateDb.h"
#include "windows/client/FormMain.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* RoleVariable = "VELSKAR_MEMORY_ROLE";
constexpr const char* ReportVariable = "VELSKAR_MEMORY_REPORT_FD";
constexpr const char* BareWindow = "bare_qt_window";

int SettleMs() {
    const char* s = std::getenv("VELSKAR_MEMORY_SETTLE_S");
    const int seconds = s != nullptr ? std::atoi(s) : 20;
    return (seconds > 0 ? seconds : 20) * 1000;
}

// ---- inside the measured process ---------------------------------------------------------

// "Rss" and "Anonymous" of /proc/self/smaps_rollup, in kB.
std::pair<long, long> ResidentKb() {
    std::ifstream in("/proc/self/smaps_rollup");
    long rss = 0, anon = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string key;
        long value = 0;
        if (!(fields >> key >> value)) continue;  // the first line names the range
        if (key == "Rss:") rss = value;
        if (key == "Anonymous:") anon = value;
    }
    return {rss, anon};
}

void Report(const char* moment) {
    const char* fd = std::getenv(ReportVariable);
    if (fd == nullptr) return;
    const auto [rss, anon] = ResidentKb();
    const std::string line = std::string(moment) + " " + std::to_string(rss) + " " + std::to_string(anon) + "\n";
    if (write(std::atoi(fd), line.data(), line.size()) < 0) std::perror("report");
}

// Lets the program run (paint, read, tick) for `ms`.
void RunFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Shows each page of every page control of the windows on screen once, then the first again.
void ShowEveryPage() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        for (QTabWidget* tabs : top->findChildren<QTabWidget*>()) {
            if (!tabs->isVisible()) continue;
            const int current = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                RunFor(100);
            }
            tabs->setCurrentIndex(current);
        }
    }
}

// Runs every action of the main window but the exit, one after the other; a modal window an
// action puts up is shown a moment, its pages too, and closed (as Escape would).
void OpenEveryWindow(QWidget* main) {
    QTimer closer;
    closer.setInterval(400);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ShowEveryPage();
            modal->close();
        }
    });
    closer.start();
    for (QAction* action : main->actions()) {
        if (action->objectName() == "ActionExit") continue;
        action->trigger();
        RunFor(300);
        ShowEveryPage();
    }
}

// The measured process: the program `role` (or the bare window) with its readings.
int RunRole(int argc, char** argv, const std::string& role) {
    const int settle = SettleMs();
    const auto measure = [settle](QWidget* main) {
        QTimer::singleShot(settle, [settle, main] {
            Report("start");
            OpenEveryWindow(main);
            QTimer::singleShot(settle, [] {
                Report("windows");
                QCoreApplication::exit(0);
            });
        });
    };
    if (role == BareWindow) {
        QApplication app(argc, argv);
        QMainWindow window;
        window.showMaximized();
        measure(&window);
        return app.exec();
    }
    std::map<std::string, vk::ui::TProgramStart (*)()> programs = {
        {"Velskar_Local", vk::console::ProgramStart},
        {"Velskar", vk::client::ProgramStart},
        {"Velskar_service", vk::service::ProgramStart},
    };
    const auto found = programs.find(role);
    if (found == programs.end()) return 2;
    vk::ui::TProgramStart start = found->second();
    // A copy of the program running elsewhere on the machine (a local run, another build's
    // tests) would stop this one at its warning box: it ends without readings instead.
    const auto anotherCopyRuns = start.AnotherCopyRuns;
    start.AnotherCopyRuns = [anotherCopyRuns, role] {
        if (anotherCopyRuns && anotherCopyRuns()) {
            std::fprintf(stderr, "another copy of %s runs on this machine\n", role.c_str());
            std::_Exit(3);
        }
        return false;
    };
    const auto create = start.CreateWindows;
    start.CreateWindows = [create, measure] {
        create();
        measure(TForm::MainForm());
    };
    return vk::ui::RunProgram(argc, argv, start);
}

// ---- the benchmark -------------------------------------------------------------------------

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

// Runs `role` from a copy of this program in a folder of its own; its readings by moment.
std::map<std::string, std::pair<long, long>> Measure(const std::string& role) {
    static vktest::PrivateDb db(VELSKAR_SOURCE_DIR, "velskar-bench-memory-db", "auto");
    const fs::path dir = fs::temp_directory_path() / ("velskar-bench-memory-" + role);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path exe = dir / role;
    fs::copy_file(fs::read_symlink("/proc/self/exe"), exe);
    fs::copy(fs::path(VELSKAR_SOURCE_DIR) / "Template", dir / "Template", fs::copy_options::recursive);
    if (role != BareWindow) WriteSettings(dir, role);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        setenv(RoleVariable, role.c_str(), 1);
        setenv(ReportVariable, std::to_string(pipeFds[1]).c_str(), 1);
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
    if (const char* role = std::getenv(RoleVariable)) return RunRole(argc, argv, role);
    for (const char* role : {BareWindow, "Velskar_Local", "Velskar", "Velskar_service"})
        benchmark::RegisterBenchmark(role, BM_ProgramMemory, std::string(role))
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
