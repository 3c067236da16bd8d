/*
 * Tests the shared helpers: locale-independent number text, the sliced wait and its stop flag,
 * date text, an SQL time range, shift intervals, counting running copies of a program, and error
 * and power-off messages. Some tests change process-wide settings (the decimal separator,
 * ShiftDayOffset and ShiftStartHour, and the message box and shutdown hooks) and set the globals
 * and hooks back when they finish.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "foundation/Utils.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "platform/core/Process.h"
#include "platform/core/Tick.h"

using namespace vk;

// posix_spawn needs the environment passed explicitly; this is the process's own.
extern char** environ;

TEST(FloatToStrDot, PinnedTextWhateverTheLocale) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {12.5, "12.5"},
        {-0.25, "-0.25"},
        {1000000, "1000000"},
        {0, "0"},
        {100, "100"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {123.456000001, "123.456000001"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-0.0000123, "-1.23E-5"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {999999999999999.0, "999999999999999"},
        {static_cast<double>(static_cast<float>(12.1)), "12.1000003814697"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
        {-std::numeric_limits<double>::infinity(), "0"},
    };
    // Every case is checked under both separators, so FloatToStrDot must write '.' whichever is
    // set. Numbers of 1E15 and above or below 1E-4 use exponent form, and NaN or infinity is
    // written as "0".
    for (char sep : {',', '.'}) {
        SetDecimalSeparator(sep);
        for (const Case& c : cases) EXPECT_EQ(FloatToStrDot(c.v), c.text) << c.v << " with '" << sep << "'";
    }
}

TEST(WaitUntil, SlicesOfTheWait) {
    struct Case {
        uint32_t elapsed, period;
        std::vector<uint32_t> slices;
    } cases[] = {
        {1000, 980, {200}},                      // late
        {960, 980, {50}},                        // at least 50
        {0, 980, {200, 200, 200, 200, 180}},
        {980, 980, {200}},
        {500, 980, {200, 200, 80}},
        {0xFFFFFF00u, 980, {200}},               // a start tick "in the future" counts as late
    };
    // Slices of at most 200 ms fill what is left of the period. For example, 500 elapsed of 980
    // leaves 480 = 200 + 200 + 80, and 960 elapsed leaves 20, raised to the 50 minimum. When
    // elapsed reaches the period (a wrapped "future" start gives a huge unsigned value), one 200
    // ms slice is planned.
    for (const Case& c : cases) EXPECT_EQ(WaitSlices(c.elapsed, c.period), c.slices) << c.elapsed;
}

// Times one WaitUntil call in milliseconds of a clock of its own.
template <typename Call>
long long MsTaken(Call call) {
    // Measured on steady_clock, independent of the GetTickCount the wait itself reads.
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// The bounds are wide: they tell a wait that ended on the flag from one that slept its period.
TEST(WaitUntil, LeavesAtOnceWhenStopIsSet) {
    std::atomic<bool> stop{true};
    // With the flag set no slice is slept; without it this would sleep 8 s.
    EXPECT_LT(MsTaken([&] { WaitUntil(GetTickCount(), 8000, &stop); }), 500);
}

TEST(WaitUntil, LeavesWithinASliceWhenStopIsSetDuringTheWait) {
    std::atomic<bool> stop{false};
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    // The flag is set after 100 ms, so an 8 s wait must end within about one slice; 2000 leaves
    // room for a slow machine.
    const long long ms = MsTaken([&] { WaitUntil(GetTickCount(), 8000, &stop); });
    setter.join();
    EXPECT_GE(ms, 100);
    EXPECT_LT(ms, 2000);
}

// A late cycle sleeps its one slice of 200 ms (SlicesOfTheWait pins the plan), also without a flag.
TEST(WaitUntil, ALateCycleSleepsItsSlice) {
    const std::atomic<bool> go{false};
    // Runs once with a flag that stays false and once with no flag at all.
    for (const std::atomic<bool>* flag : {&go, static_cast<const std::atomic<bool>*>(nullptr)}) {
        SCOPED_TRACE(flag ? "with a flag" : "without a flag");
        // Starting 5000 ms back with a 980 ms period is late, so one 200 ms slice is expected; 199
        // allows for rounding.
        EXPECT_GE(MsTaken([&] { WaitUntil(GetTickCount() - 5000, 980, flag); }), 199);
    }
}

TEST(DateTimeText, EmptyBeforeTheFirstDay) {
    // Values below day 1 and NaN give empty text; 1.0 is 31.12.1899.
    EXPECT_EQ(DateTimeText(0), "");
    EXPECT_EQ(DateTimeText(0.5), "");
    EXPECT_EQ(DateTimeText(-3), "");
    EXPECT_EQ(DateTimeText(std::nan("")), "");
    EXPECT_EQ(DateTimeText(1.0), "31.12.1899 00:00:00");
    // Just under one second past 19:59:59 rounds up to the next whole second.
    EXPECT_EQ(DateTimeText(EncodeDateTime(2008, 3, 15, 19, 59, 59, 0) + 0.9999995 / 86400), "15.03.2008 20:00:00");
}

TEST(TimeRangeWhere, SqlClause) {
    EXPECT_EQ(TimeRangeWhere(EncodeDateTime(2008, 3, 15, 7, 0, 0, 0), EncodeDateTime(2008, 3, 16, 6, 59, 59, 0)),
              " where RecMoment >= '2008-03-15 07:00:00' and RecMoment <= '2008-03-16 06:59:59'");
}

TEST(ShiftInterval, ShiftsAndDays) {
    struct Case {
        int dayOffset, startHour;
        TDateTime date;
        int kind;
        const char* start;
        const char* end;
    } cases[] = {
        {0, 7, EncodeDateTime(2008, 3, 15, 3, 0, 0, 0), 1, "15.03.2008 07:00:00", "15.03.2008 18:59:59"},
        {0, 7, EncodeDate(2008, 3, 15), 2, "15.03.2008 19:00:00", "16.03.2008 06:59:59"},
        {0, 7, EncodeDateTime(2008, 3, 15, 23, 0, 0, 0), 3, "15.03.2008 07:00:00", "16.03.2008 06:59:59"},
        {0, 7, EncodeDate(2008, 3, 15), 0, "15.03.2008 07:00:00", "16.03.2008 06:59:59"},
        {0, 7, EncodeDate(2008, 3, 15), 9, "15.03.2008 07:00:00", "16.03.2008 06:59:59"},
        {1, 7, EncodeDate(2008, 3, 15), 1, "16.03.2008 07:00:00", "16.03.2008 18:59:59"},
        {-1, 8, EncodeDate(2008, 3, 1), 2, "29.02.2008 20:00:00", "01.03.2008 07:59:59"},
        {0, 0, EncodeDate(2008, 12, 31), 3, "31.12.2008 00:00:00", "31.12.2008 23:59:59"},
    };
    // Kind 1 is the day shift from the start hour for 12 hours, kind 2 is the following night
    // shift, and every other kind is the whole day. The offset moves the date, so -1 with hour 8
    // on 1 March 2008 starts on 29 February at 20:00.
    for (const Case& c : cases) {
        ShiftDayOffset = c.dayOffset;
        ShiftStartHour = static_cast<uint16_t>(c.startHour);
        TDateTime s = 0, e = 0;
        EXPECT_TRUE(ShiftInterval(c.date, c.kind, s, e));
        EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", s), std::string(c.start) + ".000") << c.kind;
        EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss.zzz", e), std::string(c.end) + ".000") << c.kind;
    }
    // Restores the globals that other tests rely on.
    ShiftDayOffset = 0;
    ShiftStartHour = 7;
}

TEST(CountProcesses, CountsRunningCopies) {
    const std::string self = ProgramPath();
    EXPECT_EQ(CountProcesses(self), 1);
    std::string upper = self.substr(self.rfind('/') + 1);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Matching uses the file name only and ignores case and directory, so an upper-cased name
    // under another folder still finds this process.
    EXPECT_EQ(CountProcesses("C:/elsewhere/" + upper), 1);
    EXPECT_EQ(CountProcesses("/no/such/velskar_program_x"), 0);

    // Two more copies of one program: each is counted.
    const std::string sleeper = "/bin/sleep";
    // Other sleep processes may already run, hence a baseline and a lower bound rather than an
    // exact count.
    const int before = CountProcesses(sleeper);
    pid_t pids[2];
    for (pid_t& pid : pids) {
        char arg0[] = "sleep", arg1[] = "30";
        char* argv[] = {arg0, arg1, nullptr};
        ASSERT_EQ(posix_spawn(&pid, sleeper.c_str(), nullptr, nullptr, argv, environ), 0);
    }
    // Resolved because /bin/sleep may be a link and running copies report the real file.
    const int during = CountProcesses(std::filesystem::canonical(sleeper).string());
    for (pid_t pid : pids) {
        // Each child is killed and reaped so none is left behind as a zombie.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    EXPECT_GE(during, before + 2);
}

TEST(ShowLastError, ShowsTheSystemTextInAnInformationBox) {
    std::string text, caption;
    unsigned flags = 0;
    // The hook captures what would be shown instead of opening a box, answering IDOK.
    SetMessageBoxHook([&](const std::string& t, const std::string& c, unsigned f) {
        text = t;
        caption = c;
        flags = f;
        return IDOK;
    });
    errno = ENOENT;
    ShowLastError();
    EXPECT_EQ(text, std::strerror(ENOENT));
    EXPECT_EQ(caption, "Ошибка");
    EXPECT_EQ(flags, MB_ICONINFORMATION);

    // A refused power-off is shown and nothing more.
    text.clear();
    // A shutdown command that fails must report itself by name; one that succeeds shows nothing.
    SetShutdownCommandForTests({"/bin/false"});
    ShutdownWindows();
    EXPECT_NE(text.find("/bin/false"), std::string::npos) << text;
    text.clear();
    SetShutdownCommandForTests({"/bin/true"});
    ShutdownWindows();
    EXPECT_EQ(text, "");
    SetShutdownCommandForTests({});
    SetMessageBoxHook(nullptr);
}
