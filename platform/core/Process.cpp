/*
 * Gives the program's own path and directory, the executables of all running processes, setting
 * the system clock and shutting the system down, for the Linux procfs and POSIX calls. Three test
 * hooks can replace the program path, the clock setter and the shutdown command; one mutex guards
 * all three, and each call copies its hook under the lock before using it. Failing operations
 * return false with a readable text in the error argument and clear it on success.
 */
#include "platform/core/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// posix_spawn is handed this process's environment, so the shutdown command runs with the same
// variables.
extern char** environ;

namespace vk {
namespace {

std::mutex& PathMutex() {
    static std::mutex m;
    return m;
}
std::string& PathOverride() {
    static std::string path;
    return path;
}
std::vector<std::string>& ShutdownOverride() {
    static std::vector<std::string> argv;
    return argv;
}

// readlink writes no terminating NUL, so one byte is held back and the size is set from its count;
// an error or an empty result gives an empty path.
std::string ReadLink(const std::string& link) {
    std::string buf(4096, '\0');
    const ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    buf.resize(static_cast<size_t>(n));
    // A program replaced on disk while it runs still counts as itself.
    static const char kDeleted[] = " (deleted)";
    const size_t dl = sizeof kDeleted - 1;
    if (buf.size() > dl && buf.compare(buf.size() - dl, dl, kDeleted) == 0) buf.resize(buf.size() - dl);
    return buf;
}

}  // namespace

std::string ProgramPath() {
    {
        std::lock_guard<std::mutex> lock(PathMutex());
        if (!PathOverride().empty()) return PathOverride();
    }
    // Each call reads the link anew; the override, once set, wins.
    return ReadLink("/proc/self/exe");
}

std::string ProgramDir() {
    const std::string path = ProgramPath();
    const size_t slash = path.rfind('/');
    // "/usr/bin/app" gives "/usr/bin", "/app" gives "/", and a bare name gives ".".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool SetCurrentDirToProgramDir() {
    return ::chdir(ProgramDir().c_str()) == 0;
}

void SetProgramPathForTests(const std::string& path) {
    std::lock_guard<std::mutex> lock(PathMutex());
    PathOverride() = path;
}

namespace {
// The first word of a process's command line (the program as it was started); empty for kernel
// threads and on any failure.
std::string FirstCommandWord(const std::string& cmdlinePath) {
    std::FILE* f = std::fopen(cmdlinePath.c_str(), "rb");
    if (!f) return {};
    char buf[4096];
    // One byte is left for the NUL; the arguments in cmdline are NUL-separated, so the string ends
    // after the first word, and an empty cmdline gives n = 0 and an empty result.
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    return std::string(buf);  // up to the first NUL
}
}  // namespace

std::vector<std::string> RunningExecutables() {
    std::vector<std::string> result;
    DIR* dir = ::opendir("/proc");
    if (!dir) return result;
    while (dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        // Only all-digit entries of /proc are processes; "self" and the other files are skipped.
        bool numeric = *name != '\0';
        for (const char* p = name; *p; ++p)
            if (*p < '0' || *p > '9') numeric = false;
        if (!numeric) continue;
        std::string exe = ReadLink(std::string("/proc/") + name + "/exe");
        // Another user's program (its link is closed to us): the name it was started by, which
        // anyone may read, so a copy started under another login still counts.
        if (exe.empty()) exe = FirstCommandWord(std::string("/proc/") + name + "/cmdline");
        if (!exe.empty()) result.push_back(std::move(exe));
    }
    ::closedir(dir);
    return result;
}

namespace {
std::function<bool(TDateTime, std::string&)>& ClockStandIn() {
    static std::function<bool(TDateTime, std::string&)> f;
    return f;
}
}  // namespace

void SetSystemClockForTests(std::function<bool(TDateTime localMoment, std::string& error)> standIn) {
    std::lock_guard<std::mutex> lock(PathMutex());
    ClockStandIn() = std::move(standIn);
}

bool SetSystemClock(TDateTime localMoment, std::string& error) {
    std::function<bool(TDateTime, std::string&)> standIn;
    {
        std::lock_guard<std::mutex> lock(PathMutex());
        standIn = ClockStandIn();
    }
    if (standIn) return standIn(localMoment, error);
    // The milliseconds split into seconds and nanoseconds: 1500 ms is 1 s and 500000000 ns.
    const int64_t ms = DateTimeToUnixMs(localMoment);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
    // The kernel refuses without the right to set the clock, and the error text says so.
    if (::clock_settime(CLOCK_REALTIME, &ts) != 0) {
        error = std::string("cannot set the system clock: ") + std::strerror(errno);
        return false;
    }
    error.clear();
    return true;
}

void SetShutdownCommandForTests(const std::vector<std::string>& argv) {
    std::lock_guard<std::mutex> lock(PathMutex());
    ShutdownOverride() = argv;
}

std::vector<std::string> DefaultShutdownCommand() {
    // The halt form: the system shuts down and stays powered, nothing is forced.
    struct stat st{};
    if (::stat("/usr/bin/systemctl", &st) == 0) return {"/usr/bin/systemctl", "halt"};
    return {"/sbin/halt"};
}

bool ShutdownSystem(std::string& error) {
    std::vector<std::string> args;
    {
        std::lock_guard<std::mutex> lock(PathMutex());
        args = ShutdownOverride();
    }
    if (args.empty()) args = DefaultShutdownCommand();
    std::vector<char*> argv;
    // The pointers point into args, which outlives the spawn; the list ends with the null
    // posix_spawn requires.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn takes the first word as a path and does not search PATH, so the command must
    // name its program fully.
    const int rc = ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        error = "cannot run " + args[0] + ": " + std::strerror(rc);
        return false;
    }
    int status = 0;
    // A wait cut short by a signal is retried; any other failure leaves the child's outcome
    // unknown.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = "cannot wait for " + args[0] + ": " + std::strerror(errno);
            return false;
        }
    }
    // A command killed by a signal has no exit code and is reported as status -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = args[0] + " refused to shut down (exit status " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        return false;
    }
    error.clear();
    return true;
}

std::string LastSystemErrorText() {
    // errno is saved first, since the calls that follow may change it.
    const int code = errno;
    char buf[256];
    // The GNU form returns a pointer that may or may not be buf.
    const char* text = ::strerror_r(code, buf, sizeof buf);
    return text ? std::string(text) : std::string("error ") + std::to_string(code);
}

}  // namespace vk
