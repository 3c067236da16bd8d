// The session file behind "Заменять собой оболочку": what each kind of ~/.xsession becomes with
// the option on and off, in a temporary home.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/TempDir.h"
#include "windows/SessionShell.h"

using namespace vk::windows;

namespace {

const std::string kProgram = "/opt/velskar/Velskar";
const std::string kOurs = "exec '/opt/velskar/Velskar' # velskar session: Velskar";
const std::string kMadeBy = "# velskar session file: Velskar";

class SessionFile : public ::testing::Test {
protected:
    void SetUp() override {
        oldHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        ::setenv("HOME", home.path().c_str(), 1);
    }
    void TearDown() override { ::setenv("HOME", oldHome_.c_str(), 1); }
    std::string Path() const { return home.file(".xsession"); }
    // The file's text; nullopt when there is none.
    std::optional<std::string> Text(const std::string& path) const {
        if (!std::filesystem::exists(path)) return std::nullopt;
        return vktest::ReadFileBytes(path);
    }
    vktest::TempDir home;
    std::string oldHome_;
};

const std::string kRedirectSetupExec =
    "#!/bin/sh\n"
    "exec >\"$HOME/.xsession-errors\" 2>&1\n"
    "xrdb -merge ~/.Xresources\n"
    "setxkbmap us,ru -option grp:alt_shift_toggle\n"
    "exec startxfce4\n";
const std::string kExecInsideIf =
    "#!/bin/sh\n"
    "xset s off\n"
    "if [ -x /usr/bin/startxfce4 ]; then\n"
    "    exec startxfce4\n"
    "fi\n"
    "exec xterm\n";

TEST_F(SessionFile, EachKindOfFileOnAndOff) {
    struct Case {
        const char* name;
        std::optional<std::string> before;  // nullopt: no file
        std::optional<std::string> on;      // with the option on (nullopt: no file)
        bool told;                          // the operator is told the line went to the end
    } cases[] = {
        {"none", std::nullopt, "#!/bin/sh\n" + kMadeBy + "\n" + kOurs + "\n", false},
        {"empty", std::string(""), kOurs + "\n", false},
        {"blanks", std::string("\n  \n"), "\n  \n" + kOurs + "\n", false},
        {"only a shebang", std::string("#!/bin/sh\n"), "#!/bin/sh\n" + kOurs + "\n", false},
        {"redirect, set-up, exec", kRedirectSetupExec,
         "#!/bin/sh\nexec >\"$HOME/.xsession-errors\" 2>&1\nxrdb -merge ~/.Xresources\n"
         "setxkbmap us,ru -option grp:alt_shift_toggle\n" + kOurs + "\nexec startxfce4\n",
         false},
        {"exec on one line with a redirect and a condition",
         std::string("xset s off; exec 2>>/tmp/log\n[ -f ~/.profile ] && . ~/.profile\nexec dbus-launch xfce4-session\n"),
         "xset s off; exec 2>>/tmp/log\n[ -f ~/.profile ] && . ~/.profile\n" + kOurs +
             "\nexec dbus-launch xfce4-session\n",
         false},
        {"exec inside if", kExecInsideIf, kExecInsideIf + kOurs + "\n", true},
        {"no exec at all", std::string("setxkbmap us,ru\nxfce4-session\n"),
         "setxkbmap us,ru\nxfce4-session\n" + kOurs + "\n", true},
        {"a here-document", std::string("cat <<EOF >/tmp/x\nexec nothing\nEOF\nexec startxfce4\n"),
         "cat <<EOF >/tmp/x\nexec nothing\nEOF\nexec startxfce4\n" + kOurs + "\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Path());
        const auto put = [&] {
            std::filesystem::remove(Path());
            if (c.before) vktest::WriteFileBytes(Path(), *c.before);
        };
        std::string error, notice;
        // Off on the file as the user left it: nothing of it changes, nothing is removed.
        put();
        ASSERT_TRUE(ApplySessionShell(false, kProgram, error, notice)) << error;
        EXPECT_EQ(Text(Path()), c.before);
        EXPECT_EQ(notice, "");
        // On, twice: one line of ours.
        put();
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(ApplySessionShell(true, kProgram, error, notice)) << error;
            EXPECT_EQ(Text(Path()), c.on);
            EXPECT_EQ(!notice.empty(), c.told) << notice;
        }
        if (c.told) {
            EXPECT_NE(notice.find(Path()), std::string::npos) << notice;
        }
        // Off again: the file as it was (ours, never the user's, is removed).
        ASSERT_TRUE(ApplySessionShell(false, kProgram, error, notice)) << error;
        EXPECT_EQ(Text(Path()), c.before);
        EXPECT_EQ(notice, "");
    }
}

TEST_F(SessionFile, OursAdoptedByTheUserStays) {
    std::string error, notice;
    ASSERT_TRUE(ApplySessionShell(true, kProgram, error, notice));
    // The user adds a desktop to the file we made: it is theirs now.
    vktest::WriteFileBytes(Path(), *Text(Path()) + "exec startxfce4\n");
    ASSERT_TRUE(ApplySessionShell(false, kProgram, error, notice));
    EXPECT_EQ(Text(Path()), "#!/bin/sh\nexec startxfce4\n");
}

TEST_F(SessionFile, ALinkHasItsTargetChanged) {
    const std::string target = home.file("real-session");
    vktest::WriteFileBytes(target, kRedirectSetupExec);
    std::filesystem::create_symlink(target, Path());
    std::string error, notice;
    ASSERT_TRUE(ApplySessionShell(true, kProgram, error, notice)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(Path()));
    EXPECT_NE(Text(target)->find(kOurs + "\nexec startxfce4\n"), std::string::npos);
    ASSERT_TRUE(ApplySessionShell(false, kProgram, error, notice)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(Path()));
    EXPECT_EQ(Text(target), kRedirectSetupExec);
}

TEST_F(SessionFile, UnreadableIsAnErrorAndNothingChanges) {
    // A name that cannot be read whole even by root: a folder, and a link that loops.
    std::filesystem::create_directory(Path());
    vktest::WriteFileBytes(Path() + "/keep", "x");
    for (const bool replace : {true, false}) {
        std::string error, notice;
        EXPECT_FALSE(ApplySessionShell(replace, kProgram, error, notice));
        EXPECT_EQ(error.rfind("Не удалось изменить файл сеанса " + Path() + ": ", 0), 0u) << error;
        EXPECT_TRUE(std::filesystem::is_directory(Path()));
        EXPECT_EQ(Text(Path() + "/keep"), "x");
    }
    std::filesystem::remove_all(Path());
    std::filesystem::create_symlink(Path(), Path());
    for (const bool replace : {true, false}) {
        std::string error, notice;
        EXPECT_FALSE(ApplySessionShell(replace, kProgram, error, notice)) << replace;
        EXPECT_TRUE(std::filesystem::is_symlink(Path()));
    }
    if (::geteuid() != 0) {  // permissions stop only others than root
        std::filesystem::remove(Path());
        vktest::WriteFileBytes(Path(), kRedirectSetupExec);
        ::chmod(Path().c_str(), 0200);
        std::string error, notice;
        EXPECT_FALSE(ApplySessionShell(false, kProgram, error, notice));
        ::chmod(Path().c_str(), 0600);
        EXPECT_EQ(Text(Path()), kRedirectSetupExec);
    }
}

}  // namespace
