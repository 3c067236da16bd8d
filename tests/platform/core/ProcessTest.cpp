/*
 * Tests the process helpers: the program path and running executables as the system reports them,
 * the shutdown and clock commands with their failure texts, the beep and message-box hooks, and
 * the millisecond tick. Two tests fork a child that gives up its identity or a capability and
 * reports through a pipe byte or its exit status, so the test process keeps its own rights. Test
 * setters replace the program path and the shutdown command; each test passes an empty value at
 * its end to restore the default.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Hooks.h"
#include "platform/core/Process.h"
#include "platform/core/Tick.h"

TEST(Process, ProgramPathIsThisExecutable) {
    const std::string path = vk::ProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "platform_core_process_test");
    EXPECT_EQ(vk::ProgramDir(), path.substr(0, path.rfind('/')));
    const auto running = vk::RunningExecutables();
    EXPECT_NE(std::find(running.begin(), running.end(), path), running.end());

    // SetProgramPathForTests overrides what ProgramPath and ProgramDir return; an empty string
    // restores the real path.
    vk::SetProgramPathForTests("/opt/plant/Velskar_Local");
    EXPECT_EQ(vk::ProgramDir(), "/opt/plant");
    vk::SetProgramPathForTests("");
    EXPECT_EQ(vk::ProgramPath(), path);
}

// A copy started under another login still counts: a process of another user (here this test,
// seen from a child that gave up root) is listed by the name it was started with.
TEST(Process, AnotherUsersProgramIsStillListed) {
    // Changing user needs root, so the test is skipped otherwise.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to take on another user";
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        // Two copies run: this child and the test itself, which stays root's.
        char seen = 'n';
        // The group changes first, because after setuid gives up root, setgid would no longer be
        // allowed.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            int copies = 0;
            for (const std::string& exe : vk::RunningExecutables())
                if (exe.size() >= 26 && exe.compare(exe.size() - 26, 26, "platform_core_process_test") == 0) ++copies;
            // seen is 'y' when both copies are listed, 'n' when fewer are, and 'e' when the
            // identity change failed; the parent expects 'y'.
            if (copies >= 2) seen = 'y';
        } else {
            seen = 'e';
        }
        // _exit ends the child without running the exit handlers and destructors copied from the
        // parent.
        ssize_t w = ::write(pipeFds[1], &seen, 1);
        (void)w;
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char seen = 0;
    ASSERT_EQ(::read(pipeFds[0], &seen, 1), 1);
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(seen, 'y');
}

// The default command must start with an absolute path and, argument by argument, carry no
// power-off or force option.
TEST(Process, ShutdownHaltsWithoutPowerOffOrForce) {
    const std::vector<std::string> cmd = vk::DefaultShutdownCommand();
    ASSERT_FALSE(cmd.empty());
    EXPECT_EQ(cmd[0].front(), '/');  // a fixed program, no search path
    EXPECT_TRUE(cmd.back() == "halt" || cmd[0] == "/sbin/halt") << cmd.back();
    for (const std::string& a : cmd) {
        EXPECT_EQ(a.find("poweroff"), std::string::npos) << a;
        EXPECT_EQ(a.find("-p"), std::string::npos) << a;
        EXPECT_EQ(a.find("force"), std::string::npos) << a;
        EXPECT_NE(a, "-f") << a;
    }
}

// ShutdownSystem returns false and fills error, naming the program, when it exits nonzero or
// cannot start. With /usr/bin/test, a;b = a;b succeeds only if the semicolons arrive literally,
// with no shell to split them.
TEST(Process, ShutdownRunsItsCommandAndReportsARefusal) {
    std::string error;
    vk::SetShutdownCommandForTests({"/bin/false"});
    EXPECT_FALSE(vk::ShutdownSystem(error));
    EXPECT_NE(error.find("/bin/false"), std::string::npos) << error;
    vk::SetShutdownCommandForTests({"/no/such/program"});
    EXPECT_FALSE(vk::ShutdownSystem(error));
    EXPECT_FALSE(error.empty());
    // The arguments reach the program as given, with no shell between.
    vk::SetShutdownCommandForTests({"/usr/bin/test", "a;b", "=", "a;b"});
    EXPECT_TRUE(vk::ShutdownSystem(error)) << error;
    EXPECT_TRUE(error.empty());
    // An empty list restores the default command.
    vk::SetShutdownCommandForTests({});
}

// The child exits 3 if dropping the capability fails, 1 on the wrong outcome, and 0 when
// SetSystemClock fails with a message instead of ending the process.
TEST(Process, ARefusedClockChangeIsReportedNotFatal) {
    // In a child without the right to set the clock (dropped even for root).
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        __user_cap_header_struct hdr{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        syscall(SYS_capget, &hdr, data);
        // Capability bits come in 32-bit words: CAP_SYS_TIME / 32 picks the word and % 32 the bit,
        // cleared in both the effective and permitted sets.
        data[CAP_SYS_TIME / 32].effective &= ~(1u << (CAP_SYS_TIME % 32));
        data[CAP_SYS_TIME / 32].permitted &= ~(1u << (CAP_SYS_TIME % 32));
        if (syscall(SYS_capset, &hdr, data) != 0) _exit(3);
        std::string error;
        const bool ok = vk::SetSystemClock(vk::Now(), error);
        _exit(!ok && !error.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Hooks, BeepsAndMessageBoxesGoThroughTheHooks) {
    // BeepCount rises on every beep whether or not a hook is set, hence before + 2 after one
    // hooked beep and one unhooked beep.
    const unsigned long before = vk::BeepCount();
    unsigned lastType = 0;
    vk::SetBeepHook([&](unsigned type) { lastType = type; });
    vk::MessageBeep();
    EXPECT_EQ(lastType, 0xFFFFFFFFu);
    vk::SetBeepHook(nullptr);
    vk::MessageBeep(0);
    EXPECT_EQ(vk::BeepCount(), before + 2);

    std::string seen;
    vk::SetMessageBoxHook([&](const std::string& text, const std::string& caption, unsigned flags) {
        seen = caption + "|" + text + "|" + std::to_string(flags);
        return vk::IDYES;
    });
    EXPECT_EQ(vk::MessageBox("Текст", "Ошибка", vk::MB_ICONERROR), vk::IDYES);
    // The hook gets caption, text and flags, and MB_ICONERROR arrives as 16.
    EXPECT_EQ(seen, "Ошибка|Текст|16");
    vk::SetMessageBoxHook(nullptr);
    // Without a window layer the cautious answer comes back.
    EXPECT_EQ(vk::MessageBox("q", "c", vk::MB_YESNO), vk::IDNO);
    EXPECT_EQ(vk::MessageBox("q", "c", vk::MB_OK), vk::IDOK);
}

TEST(Tick, CountsMillisecondsForward) {
    const uint32_t a = vk::GetTickCount();
    vk::Sleep(20);
    const uint32_t b = vk::GetTickCount();
    // The unsigned subtraction keeps the difference correct even if the counter wraps between the
    // two reads.
    EXPECT_GE(static_cast<uint32_t>(b - a), 20u);
}
