/*
 * Exercises TIniFile against real files in a TempDir scratch folder and compares exact bytes
 * through ReadFileBytes. Lines end in CRLF, section and key names match without regard to case,
 * and a write rewrites the file through a temporary beside it. That rewrite keeps the file mode,
 * the lines not changed, and values written meanwhile by another object on the same path.
 * BeginUpdate and EndUpdate nest and hold writes in memory until the outermost end, where a failed
 * save surfaces as EIniFileException.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/FloatFormat.h"
#include "platform/core/IniFile.h"
#include "support/TempDir.h"

using vk::TIniFile;
using vktest::ReadFileBytes;
using vktest::TempDir;
using vktest::WriteFileBytes;

// Reading a missing file gives the default and creates nothing. The first write creates the file,
// and sections appear in order of first write. A section's keys stay together: Login lands under
// MySQL even though System was added before it.
TEST(IniFile, FileIsCreatedOnFirstWriteInCrLfAndCp1251) {
    TempDir dir;
    const std::string path = dir.file("Velskar_Local.INI");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("MySQL", "Host", "def"), "def");
    EXPECT_FALSE(std::filesystem::exists(path));
    ini.WriteString("MySQL", "Host", "127.0.0.1");
    ini.WriteString("System", "Caption", "Пульт");
    ini.WriteString("MySQL", "Login", "user");
    EXPECT_EQ(ReadFileBytes(path),
              "[MySQL]\r\nHost=127.0.0.1\r\nLogin=user\r\n[System]\r\nCaption=\xCF\xF3\xEB\xFC\xF2\r\n");
    // The Caption bytes on disk are single-byte text rather than the UTF-8 passed in, and reading
    // converts them back to the same string.
    EXPECT_EQ(ini.ReadString("System", "Caption", ""), "Пульт");
}

// Blanks around names and values are trimmed, and a line without '=' holds no key. A number read
// falls back to the default when the text is not wholly a number (12abc), but it accepts hex (0x10
// gives 16) and either decimal mark (1,5 and 2.5).
TEST(IniFile, WindowsSemanticsOnAnExistingFile) {
    TempDir dir;
    const std::string path = dir.file("a.ini");
    WriteFileBytes(path,
                   "; comment kept\r\n[MySQL]\r\n  Host =  db.plant  \r\nLogin=\"quoted\"\r\nbare line\r\n\r\n"
                   "[COM]\r\nReadPortSpeed=0x10\r\nWritePortSpeed=12abc\r\nFlag=7\r\nX=1,5\r\nY=2.5\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("mysql", "HOST", ""), "db.plant");
    EXPECT_EQ(ini.ReadString("MySQL", "Login", ""), "quoted");  // one pair of quotes dropped
    EXPECT_EQ(ini.ReadInteger("COM", "ReadPortSpeed", 1), 16);
    EXPECT_EQ(ini.ReadInteger("COM", "WritePortSpeed", 38400), 38400);
    // The value 7, a nonzero number, reads as true.
    EXPECT_TRUE(ini.ReadBool("COM", "Flag", false));
    EXPECT_EQ(ini.ReadFloat("COM", "X", 0), 1.5);
    EXPECT_EQ(ini.ReadFloat("COM", "Y", 0), 2.5);
    // COM has no Host key, so the default 9 comes back.
    EXPECT_EQ(ini.ReadFloat("COM", "Host", 9), 9);
    EXPECT_EQ(ini.ReadSection("MySQL"), (std::vector<std::string>{"Host", "Login"}));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"MySQL", "COM"}));

    // A new key goes to the end of its section (before the blank line); a changed value keeps
    // its place and the name as the file spells it.
    ini.WriteString("MYSQL", "Password", "x");
    ini.WriteInteger("com", "readportspeed", 9600);
    // Host was never written, yet it comes back trimmed to Host=db.plant. Login keeps its quotes,
    // and the comment and the bare line stay byte for byte.
    EXPECT_EQ(ReadFileBytes(path),
              "; comment kept\r\n[MySQL]\r\nHost=db.plant\r\nLogin=\"quoted\"\r\nbare line\r\nPassword=x\r\n\r\n"
              "[COM]\r\nReadPortSpeed=9600\r\nWritePortSpeed=12abc\r\nFlag=7\r\nX=1,5\r\nY=2.5\r\n");
    ini.DeleteKey("COM", "Flag");
    // The section is found case-insensitively and removed with all its keys.
    ini.EraseSection("mysql");
    EXPECT_FALSE(ini.SectionExists("MySQL"));
    EXPECT_FALSE(ini.ValueExists("COM", "Flag"));
    EXPECT_TRUE(ini.ValueExists("COM", "X"));
}

// Two objects share one path. Each read sees the other's last write, and a write merges into the
// file as it stands now, so first's M=4 lands after second's L=3 instead of replacing them with
// first's older view.
TEST(IniFile, ChangesByAnotherWriterAreSeen) {
    TempDir dir;
    const std::string path = dir.file("a.ini");
    TIniFile first(path), second(path);
    first.WriteInteger("S", "K", 1);
    EXPECT_EQ(second.ReadInteger("S", "K", 0), 1);
    second.WriteInteger("S", "K", 2);
    second.WriteInteger("S", "L", 3);
    EXPECT_EQ(first.ReadInteger("S", "K", 0), 2);
    first.WriteInteger("S", "M", 4);  // must not drop what the other wrote
    EXPECT_EQ(ReadFileBytes(path), "[S]\r\nK=2\r\nL=3\r\nM=4\r\n");
}

// Each CR and LF in a value becomes a blank, so the text reads back with two spaces at each break
// and adds no key. A ']' in a section name or an '=' in a key name is refused with
// EIniFileException.
TEST(IniFile, AValueCannotAddLinesOrKeys) {
    TempDir dir;
    const std::string path = dir.file("a.ini");
    TIniFile ini(path);
    ini.WriteString("MySQL", "Host", "evil\r\n[MySQL]\r\nLogin=root");
    EXPECT_EQ(ini.ReadSection("MySQL"), (std::vector<std::string>{"Host"}));
    EXPECT_EQ(ini.ReadString("MySQL", "Host", ""), "evil  [MySQL]  Login=root");
    EXPECT_THROW(ini.WriteString("A]B", "K", "v"), vk::EIniFileException);
    EXPECT_THROW(ini.WriteString("S", "K=1", "v"), vk::EIniFileException);
}

// Writing NaN or infinity does not throw and does not replace the stored 2.5.
TEST(IniFile, NonFiniteFloatsAreNotWritten) {
    TempDir dir;
    TIniFile ini(dir.file("a.ini"));
    vk::SetDecimalSeparator('.');
    ini.WriteFloat("C", "K", 2.5);
    ini.WriteFloat("C", "K", std::nan(""));
    ini.WriteFloat("C", "K", INFINITY);
    EXPECT_EQ(ini.ReadFloat("C", "K", 0), 2.5);
}

TEST(IniFile, OnePairOfMatchingQuotesAroundAValueIsDropped) {
    TempDir dir;
    const std::string path = dir.file("a.ini");
    WriteFileBytes(path,
                   "[S]\r\nA=\"10.0.0.5\"\r\nB='PUF1'\r\nC=  \"x\"  \r\nD=\"x'\r\nE='\r\nF=\"\"\r\n"
                   "G=''a''\r\nH=\"a\" \"b\"\r\nI=a\"b\"\r\nJ=\"38400\"\r\nK='1'\r\nL=\"1,5\"\r\n");
    TIniFile ini(path);
    const std::pair<const char*, const char*> cases[] = {
        {"A", "10.0.0.5"}, {"B", "PUF1"}, {"C", "x"},     {"D", "\"x'"}, {"E", "'"},
        {"F", ""},         {"G", "'a'"},  {"H", "a\" \"b"}, {"I", "a\"b\""},
    };
    for (const auto& [key, value] : cases) EXPECT_EQ(ini.ReadString("S", key, "def"), value) << key;
    // Typed reads unquote first, so "38400" gives 38400, '1' reads true and "1,5" gives 1.5.
    EXPECT_EQ(ini.ReadInteger("S", "J", 0), 38400);
    EXPECT_TRUE(ini.ReadBool("S", "K", false));
    EXPECT_EQ(ini.ReadFloat("S", "L", 0), 1.5);
    // Writing keeps the file's other lines as they stand.
    ini.WriteString("S", "Z", "1");
    EXPECT_NE(ReadFileBytes(path).find("B='PUF1'\r\n"), std::string::npos);
}

// A save removes temporaries named <path>.tmp<pid>_<n> only when that pid runs no process. Files
// of a live pid, with text before the pid, of another file, or without the _<n> part are kept.
TEST(IniFile, StaleTemporaryFilesOfAKilledSaveAreRemovedAtTheNextSave) {
    TempDir dir;
    const std::string path = dir.file("Velskar_Local.INI");
    WriteFileBytes(path, "[S]\r\nK=1\r\n");
    // A pid that runs no process: the leftovers of a save that was killed.
    pid_t gone = 0;
    // Scans downward in steps of 7 for a pid on which kill(p, 0) fails with ESRCH, which means no
    // process has that pid.
    for (pid_t p = 4000000; p > 3000000 && gone == 0; p -= 7)
        if (::kill(p, 0) != 0 && errno == ESRCH) gone = p;
    ASSERT_NE(gone, 0);
    const std::string g = std::to_string(gone);
    // The test's parent process is running, so its pid stands for a live writer.
    const std::string live = std::to_string(::getppid());  // a running writer's file stays
    for (const std::string& name : {".tmp" + g + "_0", ".tmp" + g + "_17"})
        WriteFileBytes(path + name, "[S]\r\nK=half");
    const std::vector<std::string> kept = {path + ".tmp" + live + "_3", path + ".tmpx" + g + "_1",
                                           dir.file("Other.INI.tmp") + g + "_0", path + ".tmp" + g};
    for (const std::string& k : kept) WriteFileBytes(k, "other");
    TIniFile ini(path);
    ini.WriteInteger("S", "K", 2);
    for (const std::string& name : {".tmp" + g + "_0", ".tmp" + g + "_17"})
        EXPECT_FALSE(std::filesystem::exists(path + name)) << name;
    for (const std::string& k : kept) EXPECT_TRUE(std::filesystem::exists(k)) << k;
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 2);
}

TEST(IniFile, WriteFailuresThrowAndNeverLoseTheFile) {
    TempDir dir;
    // A missing folder: the write cannot reach the disk.
    TIniFile missing(dir.file("no/such/folder/a.ini"));
    EXPECT_THROW(missing.WriteString("S", "K", "v"), vk::EIniFileException);
    // The failed write is not kept in memory: the read still gives the default.
    EXPECT_EQ(missing.ReadString("S", "K", "def"), "def");

    // A path that exists but cannot be read as a file is never overwritten.
    const std::string odd = dir.file("odd.ini");
    std::filesystem::create_directory(odd);
    TIniFile unreadable(odd);
    EXPECT_EQ(unreadable.ReadString("S", "K", "def"), "def");
    // A directory at the path reads as absent, and writing to it throws without replacing it.
    EXPECT_THROW(unreadable.WriteString("S", "K", "v"), vk::EIniFileException);
    EXPECT_TRUE(std::filesystem::is_directory(odd));
}

TEST(IniFile, RewriteKeepsTheFileMode) {
    TempDir dir;
    const std::string path = dir.file("a.ini");
    WriteFileBytes(path, "[S]\r\nK=1\r\n");
    ::chmod(path.c_str(), 0640);
    TIniFile ini(path);
    ini.WriteInteger("S", "K", 2);
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mode set before the write, 0640, survives the rewrite.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left beside it.
    int files = 0;
    // Counts every entry in the folder; only the file itself should remain, so the save's
    // temporary is gone.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
    EXPECT_EQ(files, 1);
}

// Only the second EndUpdate writes to disk. For a missing folder, the failure surfaces from
// EndUpdate, not from the write inside the update.
TEST(IniFile, AnUpdateWritesTheFileOnceAtItsEnd) {
    TempDir dir;
    const std::string path = dir.file("a.ini");
    TIniFile ini(path);
    ini.BeginUpdate();
    ini.WriteInteger("S", "A", 1);
    ini.BeginUpdate();
    ini.WriteInteger("S", "B", 2);
    ini.EndUpdate();
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing on the disk before the outermost end";
    EXPECT_EQ(ini.ReadInteger("S", "B", 0), 2) << "the object reads its own pending writes";
    ini.EndUpdate();
    EXPECT_EQ(ReadFileBytes(path), "[S]\r\nA=1\r\nB=2\r\n");

    TIniFile nowhere(dir.file("missing/a.ini"));
    nowhere.BeginUpdate();
    nowhere.WriteInteger("S", "A", 1);
    EXPECT_THROW(nowhere.EndUpdate(), vk::EIniFileException);
}
