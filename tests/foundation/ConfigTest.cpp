/*
 * Tests TConfig's defaults, its round trip through an INI file via TIniFile, the calibration-table
 * save and load helpers, and InterpolateCalibration. The ConfigFile fixture points the program
 * path into a temporary folder, so Path() names the INI file the config code uses there. It also
 * switches the decimal separator to a comma and drains the global EventFIFO at setup, so each
 * test's Events() returns only events raised during that test. TearDown restores the empty program
 * path and the point separator for later tests. Table() builds calibration tables from literal
 * point lists for the save and interpolation cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sys/resource.h>

#include "foundation/Config.h"
#include "foundation/Eventlog.h"
#include "foundation/PasswordVault.h"
#include "foundation/Qvcrypt.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Process.h"
#include "support/TempDir.h"

using vk::TIniFile;
using vktest::ReadFileBytes;
using vktest::TempDir;
using vktest::WriteFileBytes;

namespace {

class ConfigFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Path() below is this same base name plus ".INI", so every ConfigFile test reads and
        // writes inside the temporary folder.
        vk::SetProgramPathForTests(dir_.file("Velskar_Local"));
        // Number text in the file follows this separator: the save test expects
        // "KVF_1=0,0166666666666667", with a comma.
        vk::SetDecimalSeparator(',');
        // Discards events left by earlier tests so later Events() calls see only this test's own.
        Events();
    }
    void TearDown() override {
        vk::SetProgramPathForTests("");
        vk::SetDecimalSeparator('.');
    }
    std::string Path() const { return dir_.file("Velskar_Local.INI"); }
    // Pops every queued record and keeps only flags and text, joined by a colon, e.g.
    // "68:Критическая ошибка ...". Popping empties the queue, so a second call returns only events
    // posted after the first.
    std::vector<std::string> Events() {
        std::vector<std::string> texts;
        std::string t;
        vk::TDateTime m;
        int s, f;
        while (EventFIFO.Pop(t, m, s, f)) texts.push_back(std::to_string(f) + ":" + t);
        return texts;
    }
    TempDir dir_;
};

// Points are stored in the order given, with Size set to their count; the shuffled and duplicate
// interpolation cases depend on that order being kept.
TCalibrateTable Table(std::initializer_list<std::pair<double, double>> points) {
    TCalibrateTable t;
    t.Size = static_cast<int32_t>(points.size());
    int i = 0;
    for (auto [a, f] : points) {
        t.AVal[i] = a;
        t.FVal[i] = f;
        ++i;
    }
    return t;
}

}  // namespace

// Eight ADC inputs sit on channels 0 to 3 in two sections of four, and six DAC outputs on channels
// 0 to 2 in two sections of three. For example, ADC index 5 is RVF_2 with Chanel 1 and Section 1.
// The entries after these are null. Each default table has two points, with FVal[1] = 100.
TEST(Config, DefaultsAndFixedSignalLists) {
    TConfig c;
    EXPECT_EQ(c.Host, "127.0.0.1");
    EXPECT_EQ(c.Login, "fnvr_llxcqk");
    EXPECT_DOUBLE_EQ(c.KVRRFL[1], 1.0 / 60);
    const char* inputs[] = {"PLF_1", "RVF_1", "URFK_1", "URFK12_1", "PLF_2", "RVF_2", "URFK_2", "URFK12_2"};
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(c.ADC_signals[i], nullptr);
        EXPECT_EQ(c.ADC_signals[i]->SignalName, inputs[i]);
        EXPECT_EQ(c.ADC_signals[i]->Chanel, i % 4);
        EXPECT_EQ(c.ADC_signals[i]->RecIndex, i % 4);
        EXPECT_EQ(c.ADC_signals[i]->Section, i / 4);
        EXPECT_EQ(c.ADC_signals[i]->CalibrateTable.Size, 2);
        EXPECT_EQ(c.ADC_signals[i]->CalibrateTable.FVal[1], 100);
    }
    const char* outputs[] = {"OARS_1", "OARP_1", "OAFL_1", "OARS_2", "OARP_2", "OAFL_2"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(c.DAC_signals[i]->SignalName, outputs[i]);
        EXPECT_EQ(c.DAC_signals[i]->Chanel, i % 3);
        EXPECT_EQ(c.DAC_signals[i]->Section, i / 3);
    }
    EXPECT_EQ(c.ADC_signals[8], nullptr);
    EXPECT_EQ(c.DAC_signals[6], nullptr);
}

// Checks that a fresh file holds its sections in save order: MySQL, System, COM, ICP, then each
// signal followed by its _CALIBR section, then CONST, the two colour sets and Emul.
TEST_F(ConfigFile, NewFileListsSectionsAndKeysInSaveOrder) {
    TConfig c;
    c.Password = "s3cret";
    TIniFile ini(Path());
    ASSERT_TRUE(c.SaveToIni(&ini));
    std::vector<std::string> sections = {"MySQL", "System", "COM", "ICP"};
    // The eight inputs come first, then the six outputs, the same order as ADC_signals and
    // DAC_signals.
    for (const char* s : {"PLF_1", "RVF_1", "URFK_1", "URFK12_1", "PLF_2", "RVF_2", "URFK_2", "URFK12_2", "OARS_1",
                          "OARP_1", "OAFL_1", "OARS_2", "OARP_2", "OAFL_2"}) {
        sections.push_back(s);
        sections.push_back(std::string(s) + "_CALIBR");
    }
    for (const char* s : {"CONST", "OnColors", "OffColors", "Emul"}) sections.push_back(s);
    EXPECT_EQ(ini.ReadSections(), sections);
    EXPECT_EQ(ini.ReadSection("MySQL"),
              (std::vector<std::string>{"Host", "Login", "Password", "Version", "SavePassword", "Disabled"}));
    EXPECT_EQ(ini.ReadSection("System"), (std::vector<std::string>{"ReplaceShell", "ShutdownOnExit", "SaveLogFlag",
                                                                    "AutoStartControl", "LanServer"}));
    EXPECT_EQ(ini.ReadSection("COM"),
              (std::vector<std::string>{"HardReadPort", "HardWritePort", "ServerLinkPort", "ServerLinkPrefix",
                                        "ReadPortSpeed", "WritePortSpeed", "LinkPortSpeed"}));
    for (const char* colours : {"OnColors", "OffColors"}) {
        SCOPED_TRACE(colours);
        EXPECT_EQ(ini.ReadSection(colours), (std::vector<std::string>{"Pulpa", "Reciver", "PenoGen", "FlotoConc",
                                                                       "FlotOut", "Flok"}));
    }
    EXPECT_EQ(ini.ReadSection("ICP"), (std::vector<std::string>{"I7017_1_addr", "I7017_2_addr", "I7024_1_addr",
                                                                 "I7024_2_addr", "ADC_signal_count", "DAC_signal_count"}));
    EXPECT_EQ(ini.ReadSection("PLF_1"), (std::vector<std::string>{"Chanel", "RecIndex", "InverseFlag", "AverageSize"}));
    // The default two-point table produces exactly the keys Size, AVal0, FVal0, AVal1 and FVal1.
    EXPECT_EQ(ini.ReadSection("PLF_1_CALIBR"), (std::vector<std::string>{"Size", "AVal0", "FVal0", "AVal1", "FVal1"}));
    EXPECT_EQ(ini.ReadSection("CONST")[0], "KVF_1");
    EXPECT_EQ(ini.ReadSection("CONST")[9], "KVRRFL_2");
    EXPECT_EQ(ini.ReadSection("CONST").back(), "MIN_RVF");
    EXPECT_EQ(ini.ReadSection("Emul"),
              (std::vector<std::string>{"emul_I7017_1_flag", "disable_dac_write_flag1", "emul_I7017_1_rez",
                                        "emul_I7017_2_flag", "disable_dac_write_flag2", "emul_I7017_2_rez"}));
    const std::string bytes = ReadFileBytes(Path());
    // Colours are written as 0x plus eight hex digits, and every line ends in CR LF.
    EXPECT_NE(bytes.find("[OffColors]\r\nPulpa=0x00C0C0C0\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("KVF_1=0,0166666666666667\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("SavePassword=1\r\n"), std::string::npos);
    // The password is stored only in protected form, which begins with '$'.
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos) << "never in clear text";
    EXPECT_EQ(ini.ReadString("MySQL", "Password", "")[0], '$');
}

// Sets at least one field in each section, and a non-ASCII password, then loads everything into a
// fresh TConfig.
TEST_F(ConfigFile, EverySettingSurvivesSaveAndLoad) {
    TConfig a;
    a.Host = "db.plant:3307";
    a.Login = "operator";
    a.Password = "Пароль";
    a.Version = 4;
    a.Disabled = true;
    a.HardReadPort = "/dev/pts/7";
    a.ServerLinkPrefix = "PUF2";
    a.LinkPortSpeed = 9600;
    a.I7024_2_addr = 0x1F;
    a.KGF[1] = 0.125;
    a.MAX_ZRRS = 1234.5;
    a.MIN_RVF = 35;
    a.OnColors[5] = 0x00123456;
    a.OffColors[0] = 0x00FFFFFF;
    a.emul_I7017_flag[1] = true;
    a.emul_I7017_rez[0] = "!02470000000000000000000000000000";
    a.disable_dac_write_flag[0] = true;
    a.SaveLogFlag = false;
    a.ShutdownOnExit = true;
    a.ADC_signals[3]->AverageSize = 15;
    a.ADC_signals[3]->InverseFlag = true;
    // The three points are given out of order and are expected back in the same order, so saving
    // does not sort them.
    a.DAC_signals[5]->CalibrateTable = Table({{0, 0}, {150, 4095}, {75, 2000}});
    TIniFile ini(Path());
    ASSERT_TRUE(a.SaveToIni(&ini));

    TConfig b;
    ASSERT_TRUE(b.LoadFromIni(&ini));
    EXPECT_EQ(b.Host, a.Host);
    EXPECT_EQ(b.Login, a.Login);
    EXPECT_EQ(b.Password, "Пароль");
    EXPECT_EQ(b.Version, 4);
    EXPECT_TRUE(b.Disabled);
    EXPECT_EQ(b.HardReadPort, "/dev/pts/7");
    EXPECT_EQ(b.ServerLinkPrefix, "PUF2");
    EXPECT_EQ(b.LinkPortSpeed, 9600);
    EXPECT_EQ(b.I7024_2_addr, 0x1F);
    EXPECT_EQ(b.KGF[1], 0.125);
    EXPECT_EQ(b.MAX_ZRRS, 1234.5);
    EXPECT_EQ(b.MIN_RVF, 35);
    EXPECT_NEAR(b.KVF[0], 1.0 / 60, 1e-16);  // the file keeps 15 significant digits
    EXPECT_EQ(b.OnColors[5], 0x00123456);
    EXPECT_EQ(b.OffColors[0], 0x00FFFFFF);
    EXPECT_TRUE(b.emul_I7017_flag[1]);
    EXPECT_EQ(b.emul_I7017_rez[0], a.emul_I7017_rez[0]);
    EXPECT_TRUE(b.disable_dac_write_flag[0]);
    EXPECT_FALSE(b.SaveLogFlag);
    EXPECT_TRUE(b.ShutdownOnExit);
    EXPECT_EQ(b.ADC_signals[3]->AverageSize, 15);
    EXPECT_TRUE(b.ADC_signals[3]->InverseFlag);
    const TCalibrateTable& t = b.DAC_signals[5]->CalibrateTable;
    ASSERT_EQ(t.Size, 3);
    EXPECT_EQ(t.AVal[2], 75);
    EXPECT_EQ(t.FVal[1], 4095);
    // A clean save and load raises no events.
    EXPECT_TRUE(Events().empty());
}

// Counts read as 3 and 99 come back as 8 and 6 and are written back into the file. A colour key
// that is not a number ends its set. The password follows SavePassword.
TEST_F(ConfigFile, LoadingMendsSignalCountsStopsColoursAtABadKeyAndFollowsSavePassword) {
    WriteFileBytes(Path(),
                   "[MySQL]\r\nSavePassword=1\r\n[ICP]\r\nADC_signal_count=3\r\nDAC_signal_count=99\r\n"
                   "[OffColors]\r\nFlok=0x000000FF\r\n[OnColors]\r\nPulpa=0x00000001\r\nReciver=xyz\r\nPenoGen=0x2\r\n");
    TIniFile ini(Path());
    TConfig c;
    // The file has SavePassword=1 but no Password key, so the stale value is replaced by an empty
    // one.
    c.Password = "stale";
    ASSERT_TRUE(c.LoadFromIni(&ini));
    EXPECT_EQ(c.Password, "");
    // OffColors has only Flok, so missing keys do not stop a set; only an unreadable one does.
    EXPECT_EQ(c.OffColors[5], 0x000000FF);
    EXPECT_EQ(c.OnColors[0], 1);            // before the bad key: new value
    EXPECT_EQ(c.OnColors[1], 0x00008000);   // the bad key keeps its value
    EXPECT_EQ(c.OnColors[2], 0x000000FF);   // and the set stops there
    EXPECT_EQ(c.ADC_signal_count, 8);
    // Loading writes the mended counts back into the ini, as these reads of the file show.
    EXPECT_EQ(ini.ReadInteger("ICP", "ADC_signal_count", 0), 8);
    EXPECT_EQ(ini.ReadInteger("ICP", "DAC_signal_count", 0), 6);
    for (int i = 0; i < 8; ++i) EXPECT_NE(c.ADC_signals[i], nullptr);

    // SavePassword=0: any stored password is ignored.
    ini.WriteString("MySQL", "SavePassword", "0");
    // A Scramble-encoded value is stored, but with SavePassword=0 it is still not loaded.
    ini.WriteString("MySQL", "Password", Scramble("hidden"));
    ASSERT_TRUE(c.LoadFromIni(&ini));
    EXPECT_EQ(c.Password, "");
    ini.WriteString("MySQL", "SavePassword", "5");  // any non-zero integer is true
    ASSERT_TRUE(c.LoadFromIni(&ini));
    // With a non-zero SavePassword, the scrambled value is decoded on load.
    EXPECT_EQ(c.Password, "hidden");
}

// A password in the older scrambled form loads as plain text. The next save stores it in protected
// form, and the old encoded text no longer appears anywhere in the file bytes.
TEST_F(ConfigFile, AnOldScrambledPasswordIsRewrittenProtected) {
    const std::string old = Scramble("legacy");
    WriteFileBytes(Path(), "[MySQL]\r\nPassword=" + old + "\r\nSavePassword=1\r\n");
    TIniFile ini(Path());
    TConfig c;
    ASSERT_TRUE(c.LoadFromIni(&ini));
    EXPECT_EQ(c.Password, "legacy");
    ASSERT_TRUE(c.SaveToIni(&ini));
    const std::string stored = ini.ReadString("MySQL", "Password", "");
    EXPECT_TRUE(IsProtectedPassword(stored));
    EXPECT_EQ(ReadFileBytes(Path()).find(old), std::string::npos);
    TConfig again;
    ASSERT_TRUE(again.LoadFromIni(&ini));
    EXPECT_EQ(again.Password, "legacy");

    // Turning SavePassword off removes the stored password.
    again.SavePassword = false;
    ASSERT_TRUE(again.SaveToIni(&ini));
    EXPECT_FALSE(ini.ValueExists("MySQL", "Password"));
}

// An unreadable password is loaded as empty with exactly one event, and the keys after it in the
// same and later sections still load.
TEST_F(ConfigFile, AnUndecodablePasswordReadsAsEmptyWithAnEvent) {
    WriteFileBytes(Path(), "[MySQL]\r\nPassword=ZZ-not-scrambled\r\nHost=db\r\n[COM]\r\nLinkPortSpeed=9600\r\n");
    TIniFile ini(Path());
    TConfig c;
    c.LoadFromIni(&ini);
    EXPECT_EQ(c.Password, "");
    EXPECT_EQ(c.Host, "db");
    EXPECT_EQ(c.LinkPortSpeed, 9600);
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find("пароль считается пустым"), std::string::npos);
}

// Loading mends ADC_signal_count=3 to 8 and would write that back. With writes blocked, the load
// must still read every section but report false.
TEST_F(ConfigFile, AFileThatCannotBeWrittenIsStillReadWhole) {
    WriteFileBytes(Path(),
                   "[MySQL]\r\nHost=db.plant\r\n[ICP]\r\nADC_signal_count=3\r\n[PLF_2_CALIBR]\r\nSize=3\r\n"
                   "AVal0=0\r\nFVal0=0\r\nAVal1=10\r\nFVal1=100\r\nAVal2=20\r\nFVal2=300\r\n"
                   "[CONST]\r\nMIN_RVF=55\r\n[OffColors]\r\nFlok=0x000000FF\r\n[Emul]\r\nemul_I7017_2_flag=1\r\n");
    TIniFile ini(Path());
    TConfig c;
    // No file may grow while loading: every write fails, for root as for anyone.
    struct rlimit old{};
    // With a soft RLIMIT_FSIZE of 0, any write that would grow a file fails. SIGXFSZ is ignored so
    // that such a write returns an error instead of ending the test process.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit none = old;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    const bool ok = c.LoadFromIni(&ini);
    // The limit and handler are restored right after the call, so the assertions below and later
    // tests can write files again.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok) << "the failed write is reported";
    EXPECT_EQ(c.Host, "db.plant");
    // PLF_2 is ADC index 4, so PLF_2_CALIBR fills that signal's table.
    EXPECT_EQ(c.ADC_signals[4]->CalibrateTable.Size, 3);
    EXPECT_EQ(c.ADC_signals[4]->CalibrateTable.FVal[2], 300);
    EXPECT_EQ(c.MIN_RVF, 55);
    EXPECT_EQ(c.OffColors[5], 0x000000FF);
    EXPECT_TRUE(c.emul_I7017_flag[1]);
    // The failed write-back leaves the original count in the file.
    EXPECT_NE(ReadFileBytes(Path()).find("ADC_signal_count=3"), std::string::npos) << "the file is untouched";
}

// Size=600 is cut to MaxCalibratePoints (512), so points 0 to 511 are read and FVal[511] = 2 * 511
// = 1022. A table whose Size is 512 then interpolates as empty.
TEST_F(ConfigFile, CalibrationSectionsWithBadSizesOrPoints) {
    std::string text = "[PLF_1_CALIBR]\r\nSize=600\r\n";
    for (int i = 0; i < 600; ++i)
        text += "AVal" + std::to_string(i) + "=" + std::to_string(i) + "\r\nFVal" + std::to_string(i) + "=" +
                std::to_string(2 * i) + "\r\n";
    // Size=3 with AVal1 not a number and AVal2/FVal2 missing: the size is kept, the bad or missing
    // values keep their previous ones (AVal[1] stays at the default 100), and one event lists the
    // keys affected.
    text += "[RVF_1_CALIBR]\r\nSize=3\r\nAVal0=0\r\nFVal0=0\r\nAVal1=abc\r\nFVal1=100\r\n";
    // A negative Size is stored as is and raises no event, as the count of two events below shows.
    // Interpolation on it gives 0.
    text += "[URFK_1_CALIBR]\r\nSize=-4\r\n";
    WriteFileBytes(Path(), text);
    TIniFile ini(Path());
    TConfig c;
    c.LoadFromIni(&ini);
    const TCalibrateTable& big = c.ADC_signals[0]->CalibrateTable;
    EXPECT_EQ(big.Size, MaxCalibratePoints);
    EXPECT_EQ(big.FVal[511], 1022);
    EXPECT_EQ(InterpolateCalibration(5, &big, false), 0) << "512 points read as an empty table";

    const TCalibrateTable& damaged = c.ADC_signals[1]->CalibrateTable;
    EXPECT_EQ(damaged.Size, 3);
    EXPECT_EQ(damaged.AVal[1], 100) << "a non-numeric point keeps its old value";
    EXPECT_EQ(damaged.FVal[1], 100);
    EXPECT_EQ(c.ADC_signals[2]->CalibrateTable.Size, -4);
    EXPECT_EQ(InterpolateCalibration(5, &c.ADC_signals[2]->CalibrateTable, false), 0);

    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "68:Критическая ошибка в LoadCalibrateTableFromIni(): \"Size=600 в разделе PLF_1_CALIBR больше 512\".");
    EXPECT_EQ(events[1], "68:Критическая ошибка в LoadCalibrateTableFromIni(): \"в разделе RVF_1_CALIBR нет или не число: AVal1, AVal2, FVal2\".");

    // Saving a bounded table writes only what it holds.
    TIniFile out(dir_.file("out.INI"));
    ASSERT_TRUE(SaveCalibrateTableToIni(&out, "T", &big));
    EXPECT_EQ(out.ReadInteger("T", "Size", 0), 512);
    EXPECT_TRUE(out.ValueExists("T", "FVal511"));
    EXPECT_FALSE(out.ValueExists("T", "AVal512"));
}

// A null ini, an empty section or a null table returns false with no event. Only the failed write
// to a folder that does not exist posts an event, which is why exactly one is expected.
TEST_F(ConfigFile, CalibrationRoutinesRefuseMissingArguments) {
    TIniFile ini(Path());
    TCalibrateTable t;
    EXPECT_FALSE(SaveCalibrateTableToIni(nullptr, "S", &t));
    EXPECT_FALSE(SaveCalibrateTableToIni(&ini, "", &t));
    EXPECT_FALSE(SaveCalibrateTableToIni(&ini, "S", nullptr));
    EXPECT_FALSE(LoadCalibrateTableFromIni(&ini, "S", nullptr));
    TIniFile nowhere(dir_.file("missing/folder/x.INI"));
    EXPECT_FALSE(SaveCalibrateTableToIni(&nowhere, "S", &t));
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].rfind("68:Критическая ошибка в SaveCalibrateTableToIni(): \"", 0), 0u) << events[0];
}

// Points need not be sorted: shuffled gives the same results as sorted. Values in range are
// linear, e.g. x=15 between (10,100) and (20,300) gives 200. Outside the range the end segment is
// extended: x=25 gives 300+5*20=400, and x=-5 gives -50. With clip, x below the table gives 0 for
// sorted and two, -10 for allBelow and -4 for one. Equal AVal values give the first point's FVal,
// 7 for twoEqual. A Size of 512 or 0, a null table or a NaN x gives 0.
TEST(Interpolate, TableOfCases) {
    const TCalibrateTable sorted = Table({{0, 0}, {10, 100}, {20, 300}});
    const TCalibrateTable shuffled = Table({{20, 300}, {0, 0}, {10, 100}});
    const TCalibrateTable twoEqual = Table({{5, 7}, {5, 9}});
    const TCalibrateTable two = Table({{0, 0}, {100, 50}});
    const TCalibrateTable one = Table({{3, -4}});
    const TCalibrateTable dupes = Table({{0, 0}, {10, 100}, {10, 999}, {20, 300}});
    const TCalibrateTable allBelow = Table({{0, -10}, {0, 5}, {0, 7}});
    TCalibrateTable tooBig = sorted;
    tooBig.Size = 512;
    TCalibrateTable empty = sorted;
    empty.Size = 0;
    struct Case {
        const TCalibrateTable* t;
        double x;
        bool clip;
        double expected;
    } cases[] = {
        {&sorted, 5, false, 50},      {&sorted, 25, false, 400},    {&sorted, -5, false, -50},
        {&sorted, -5, true, 0},       {&sorted, 10, false, 100},    {&sorted, 15, false, 200},
        {&shuffled, 5, false, 50},    {&shuffled, 25, false, 400},  {&shuffled, -5, false, -50},
        {&shuffled, 10, false, 100},  {&twoEqual, -100, false, 7},  {&twoEqual, 5, false, 7},
        {&twoEqual, 1e6, false, 7},   {&two, 150, false, 75},       {&two, -100, false, -50},
        {&two, -100, true, 0},        {&one, 99, true, -4},         {&dupes, 10, false, 100},
        {&dupes, 15, false, 200},     {&allBelow, 3, false, -10},   {&allBelow, -3, true, -10},
        {&tooBig, 5, false, 0},       {&empty, 5, false, 0},        {nullptr, 5, false, 0},
        {&sorted, std::nan(""), false, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(InterpolateCalibration(c.x, c.t, c.clip), c.expected) << "x=" << c.x << " clip=" << c.clip;
}
