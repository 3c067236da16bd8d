// The console link: check codes, frame acceptance, every command and its counters.
#include <gtest/gtest.h>

#include "console/ConsoleEngine.h"
#include "foundation/StateText.h"
#include "platform/core/Cp1251.h"
#include "platform/core/DateTime.h"
#include "platform/core/FloatFormat.h"

namespace {

// Appends the check code computed over exactly the bytes of body, so Frame("PUF1:GetStateRec:")
// yields "PUF1:GetStateRec:<05CB>", the form the console accepts.
std::string Frame(const std::string& body) { return body + CommandChecksum(body); }

class LinkTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so config exists before the engine takes it. The
    // lambdas capture this, so each test can change now and tick later and the engine reads the
    // new values on its next call.
    LinkTest() : engine(config) {
        engine.NowSource = [this] { return now; };
        engine.TickSource = [this] { return tick; };
    }

    TConfig config;
    // A fixed clock makes log lines and time answers exact, for example "15.03.2024 10:20:30" for
    // GetTimeA.
    vk::TDateTime now = vk::EncodeDateTime(2024, 3, 15, 10, 20, 30, 0);
    // This tick becomes the first tab-separated field of every log line written while it is
    // unchanged, as in "5000\t2024-03-15 10:20:30\t...".
    uint32_t tick = 5000;
    TConsoleEngine engine;
};

// The first two codes differ by 0x05CB - 0x0591 = 0x3A = 58, which is the byte of the trailing ':'
// alone.
TEST(CommandChecksum, SumsTheBytesInto16Bits) {
    EXPECT_EQ(CommandChecksum("PUF1:GetStateRec:"), "<05CB>");
    EXPECT_EQ(CommandChecksum(""), "<0000>");
    EXPECT_EQ(CommandChecksum("PUF1:GetStateRec"), "<0591>");
    EXPECT_EQ(CommandChecksum("PUF1:SetTRRS1:abc"), "<055E>");
    // Bytes count as 0..255 and the sum wraps at 65536: 258 bytes of 0xFF = 0xFF * 258.
    EXPECT_EQ(CommandChecksum(std::string(258, '\xFF')), "<00FE>");
    // If bytes were summed as signed char, 0xC0 would count as -64; the expected "<00C0>" shows it
    // counts as 192.
    EXPECT_EQ(CommandChecksum("\xC0"), "<00C0>");  // a cp1251 letter counts as its byte value
}

// Every case runs under both global separators, so '.' and ',' must both parse whatever the locale
// setting is, while hex, inf, nan, overflow and trailing junk are refused.
TEST(ParseNumberTest, AcceptsBothSeparatorsAndOnlyFiniteNumbers) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12.5", true, 12.5},   {"12,5", true, 12.5},  {"  -3 ", true, -3},    {"1e3", true, 1000},
        {"0", true, 0},         {"", false, 0},        {"   ", false, 0},     {"abc", false, 0},
        {"inf", false, 0},      {"-INF", false, 0},    {"nan", false, 0},    {"NaN", false, 0},
        {"0x1p3", false, 0},    {"0x10", false, 0},    {"1e999", false, 0},  {"1.2.3", false, 0},
        {"1,234.5", false, 0},  {"12.5abc", false, 0}, {"infinity", false, 0},
    };
    for (char sep : {'.', ','}) {
        vk::SetDecimalSeparator(sep);
        for (const auto& c : cases) {
            // The sentinel shows whether ParseNumber wrote v; the value is compared only for
            // accepted texts.
            double v = -777;
            EXPECT_EQ(ParseNumber(c.text, v), c.ok) << "'" << c.text << "' with separator " << sep;
            if (c.ok) {
                EXPECT_DOUBLE_EQ(v, c.value) << c.text;
            }
        }
    }
    // The separator is process-wide state, so it is reset to keep later tests unaffected.
    vk::SetDecimalSeparator('.');
}

// TruncateMode drops the fraction first (2.9 becomes 2, 1.5 becomes 1). 4294967298 is 2^32 + 2,
// and it must not wrap round to 2 and read as automatic.
TEST(DecodeModeTest, TwoIsAutomaticOneManualAnythingElseOff) {
    struct Case {
        double data;
        uint8_t automatic, manual;
    } cases[] = {{2, 1, 0}, {2.9, 1, 0}, {1, 0, 1}, {1.5, 0, 1}, {0, 0, 0}, {3, 0, 0}, {-1, 0, 0},
                 {-2, 0, 0}, {4294967298.0, 0, 0}, {1e300, 0, 0}};
    for (const auto& c : cases) {
        // Both outputs start at 9 so the test proves DecodeMode writes each of them in every case,
        // including the off case.
        uint8_t a = 9, m = 9;
        DecodeMode(TruncateMode(c.data), a, m);
        EXPECT_EQ(a, c.automatic) << c.data;
        EXPECT_EQ(m, c.manual) << c.data;
    }
}

// Hostile and ordinary request lines on both transports: exactly the answer (or silence) the
// protocol gives, the counters where it says, and nothing else changed.
TEST_F(LinkTest, RequestLinesGetExactlyTheirAnswer) {
    const std::string crcBad = "Error:BAD CRC";  // framed on the serial line, bare on TCP
    const std::string cmdBad = "Error:Cmd";
    struct Case {
        std::string line;
        std::string serial;  // framed answer text on the serial line, "-" for silence
        std::string tcp;     // bytes sent on TCP, "" for nothing
        // These are the expected counter deltas for one pass of the line; on TCP the check doubles
        // them, as noted below.
        int servedSerial, servedTcp, errors;
    } cases[] = {
        {"", "-", "", 0, 0, 0},
        {"   \t ", "-", "", 0, 0, 0},
        {"GetTimeA", "-", "15.03.2024 10:20:30\r\n", 0, 1, 0},
        {"PUF1:Ge<0000>", "-", "", 0, 1, 0},                        // too short
        {"PUF1:GetStateRec:xxxxxxx", "-", "", 0, 1, 0},             // no check code
        {"PUF1<0000>:GetStateRec:", "-", "", 0, 1, 0},              // "<" too early
        {"PUF1:GetStateRec:<05CB", "-", "", 0, 1, 0},               // cut short
        {"PUF1:GetStateRec:<05CBX", "-", "", 0, 1, 0},              // no ">"
        {"PUF2:GetStateRec:<05CC>", "-", "", 0, 1, 0},              // another console
        {"XPUF1:GetStateRec:" + CommandChecksum("XPUF1:GetStateRec:"), "-", "", 0, 1, 0},
        {"PUF:GetStateRec:" + CommandChecksum("PUF:GetStateRec:"), "-", "", 0, 1, 0},
        {"PUF1:GetStateRec:<05cb>", crcBad, "Error:BAD CRC", 1, 1, 1},   // lower-case digits
        {"PUF1:GetStateRec:<05CA>", crcBad, "Error:BAD CRC", 1, 1, 1},
        {"PUF1:GetStateRec<0591>", cmdBad, "Error:Cmd", 0, 1, 1},        // no second ":"
        // The second ":" is looked for in the whole rest of the line: behind the check code it
        // makes "GetStateRec<0591>" the command, which is unknown.
        {"PUF1:GetStateRec<0591>:", ":)\r\n", Frame("PUF1::)\r\n"), 1, 1, 0},
        {Frame("PUF1:Get:"), cmdBad, "Error:Cmd", 0, 1, 1},             // command under 4
        {Frame("PUF1::GetStateRec"), cmdBad, "Error:Cmd", 0, 1, 1},
        {Frame("PUF1:Hello:"), ":)\r\n", Frame("PUF1::)\r\n"), 1, 1, 0},
        {Frame("PUF1:getstaterec:"), ":)\r\n", Frame("PUF1::)\r\n"), 1, 1, 0},
        {Frame("PUF1:SetTRRS3:5"), ":)\r\n", Frame("PUF1::)\r\n"), 1, 1, 0},
        {Frame("PUF1:SetTRRS1:"), "SetTRRS_Error:no data", Frame("PUF1:SetTRRS_Error:no data"), 1, 1, 1},
        {Frame("PUF1:SetTRRS1:   "), "SetTRRS_Error:no data", Frame("PUF1:SetTRRS_Error:no data"), 1, 1, 1},
        {"PUF1:SetTRRS1:abc<055E>", "SetTRRS_Error:bad data", Frame("PUF1:SetTRRS_Error:bad data"), 1, 1, 1},
        {Frame("PUF1:SetZRFL2:inf"), "SetZRFL_Error:bad data", Frame("PUF1:SetZRFL_Error:bad data"), 1, 1, 1},
        {Frame("PUF1:SetTRRP1:nan"), "SetTRRP_Error:bad data", Frame("PUF1:SetTRRP_Error:bad data"), 1, 1, 1},
        {Frame("PUF1:SetZRRS1:0x1p3"), "SetZRRS_Error:bad data", Frame("PUF1:SetZRRS_Error:bad data"), 1, 1, 1},
        {Frame("PUF1:SetTRFL1:1e39"), "SetTRFL_Error:bad data", Frame("PUF1:SetTRFL_Error:bad data"), 1, 1, 1},
        // The byte 0x98 (unassigned in the code page) still counts as itself in the check code.
        // (the line as it arrives: the peer's bytes; the check code summed over those bytes)
        {"PUF1:SetTRFL1:\x98" + CommandChecksum("PUF1:SetTRFL1:\x98"),
         "SetTRFL_Error:bad data", Frame("PUF1:SetTRFL_Error:bad data"), 1, 1, 1},
        {Frame("PUF1:SetModeR1:"), "SetModeR_Error:no data", Frame("PUF1:SetModeR_Error:no data"), 1, 1, 1},
        {Frame("PUF1:SetModeFL2:two"), "SetModeFL_Error:bad data", Frame("PUF1:SetModeFL_Error:bad data"), 1, 1,
         1},
        {Frame("PUF1:GetLogRec:"), "", "", 1, 1, 0},  // empty log: empty answer, nothing on TCP
        {Frame("PUF1:GetUnsavedRecord:"), "Error:no records", Frame("PUF1:Error:no records"), 1, 1, 0},
        {Frame("PUF1:SetSaveFlag:2024-03-15 10:20:00"), "Error:record not found",
         Frame("PUF1:Error:record not found"), 1, 1, 0},
        {Frame("PUF1:DeleteLogRec:"), "DeleteLogRec_OK:0", Frame("PUF1:DeleteLogRec_OK:0"), 1, 1, 0},
        {Frame("PUF1:GetUnsavedCount:"), "GetUnsavedCount_OK:0", Frame("PUF1:GetUnsavedCount_OK:0"), 1, 1, 0},
    };
    for (TLinkTransport t : {TLinkTransport::Serial, TLinkTransport::Tcp}) {
        for (const auto& c : cases) {
            const bool tcp = t == TLinkTransport::Tcp;
            // Counters are cumulative over the whole loop, so each case is judged by its delta
            // from this snapshot.
            const int served0 = engine.ServedRequests, errors0 = engine.LinkErrors;
            // The "\r" stands for the line terminator a peer sends. HandleRequestLine also runs on
            // TCP, which is why the counters advance twice there.
            const TLinkReply r = engine.HandleRequestLine(c.line + "\r", t);
            std::string got;
            if (tcp) {
                // On TCP the trimmed query goes through WinSockServerQuery, and its output bytes
                // (prefix and check code included) are what get compared.
                std::string q = TrimLinkLine(c.line), a;
                engine.WinSockServerQuery(nullptr, q, a);
                got = a;
                EXPECT_EQ(got, c.tcp) << "TCP: " << c.line;
            } else {
                // A None reply means the serial side stays silent, shown as "-". A Framed reply's
                // text carries neither the "PUF1:" prefix nor the check code.
                got = r.kind == TLinkReply::None ? "-" : r.text;
                EXPECT_NE(r.kind, TLinkReply::Bare) << c.line;
                EXPECT_EQ(got, c.serial) << "serial: " << c.line;
            }
            // WinSockServerQuery counted once more on TCP.
            const int servedNow = engine.ServedRequests - served0;
            const int errorsNow = engine.LinkErrors - errors0;
            // For example, "GetTimeA" has servedTcp 1, so the TCP pass must add 2 to
            // ServedRequests, while serial adds 0.
            EXPECT_EQ(servedNow, tcp ? 2 * c.servedTcp : c.servedSerial) << c.line;
            EXPECT_EQ(errorsNow, tcp ? 2 * c.errors : c.errors) << c.line;
        }
    }
    // None of them changed a set point, a mode or the log.
    for (int i = 0; i < LastSetCount; ++i) {
        // There are two set points per kind, so i / 2 picks the default: LastSet[3] must still
        // hold 70 and LastSet[10] must hold 10.
        const float defaults[6] = {30, 70, 10, 40, 90, 10};
        EXPECT_EQ(engine.LastSet[i].load(), defaults[i / 2]) << i;
    }
    const TStateValues v = engine.GetStateValues();
    // All eight mode flags start at zero, so a zero sum proves no request above turned any mode
    // on.
    EXPECT_EQ(v.F1AR + v.F2AR + v.F1RR + v.F2RR + v.F1AFL + v.F2AFL + v.F1RFL + v.F2RFL, 0);
    EXPECT_TRUE(engine.GetLogList().empty());
}

TEST_F(LinkTest, LeadingBlanksAreIgnoredAndTheStateIsFramed) {
    // A current state record must exist before GetStateRec can answer with it.
    ASSERT_TRUE(engine.UpdateStateRecord());
    const std::string state = "GetStateRec_OK:" + MakeStateText(engine.GetCurrentRecord(), false);
    // The second line has leading blanks, and it must give the same answer as the first on both
    // paths.
    for (const std::string line : {"PUF1:GetStateRec:<05CB>", "     PUF1:GetStateRec:<05CB>"}) {
        const TLinkReply r = engine.HandleRequestLine(line, TLinkTransport::Serial);
        ASSERT_EQ(r.kind, TLinkReply::Framed);
        EXPECT_EQ(r.text, state);
        std::string q = TrimLinkLine(line), a;
        engine.WinSockServerQuery(nullptr, q, a);
        // On TCP the answer is "PUF1:" plus the text, followed by a check code over that whole
        // body.
        EXPECT_EQ(a, "PUF1:" + state + CommandChecksum("PUF1:" + state));
    }
}

TEST_F(LinkTest, SetPointsAreStoredAndLoggedWithTheLocaleSeparator) {
    // The ',' separator affects only how logged values are written; requests with "12.5" and
    // "7,25" both parse.
    vk::SetDecimalSeparator(',');
    struct Case {
        const char* command;
        const char* data;
        int index;
        float value;
        const char* answer;
        const char* log;
    } cases[] = {
        {"SetTRRS1", "12.5", LastSetIndex(KindTRRS, 0), 12.5f, "SetTRRS_OK:",
         "Новое задание c ЦСБ: текущий расход собирателя 1 = 12,5"},
        {"SetTRRP2", "7,25", LastSetIndex(KindTRRP, 1), 7.25f, "SetTRRP_OK:",
         "Новое задание c ЦСБ: текущий расход пенообразователя 2 = 7,25"},
        {"SetTRFL1", "-5", LastSetIndex(KindTRFL, 0), -5.0f, "SetTRFL_OK:",
         "Новое задание c ЦСБ: текущий расход флокулянта 1 = -5"},
        {"SetZRRS2", "2000", LastSetIndex(KindZRRS, 1), 2000.0f, "SetZRRS_OK:",
         "Новое задание c ЦСБ: удельный расход собирателя 2 = 2000"},
        {"SetZRRP1", "0.1", LastSetIndex(KindZRRP, 0), 0.1f, "SetZRRP_OK:",
         "Новое задание c ЦСБ: удельный расход пенообразователя 1 = 0,100000001490116"},
        {"SetZRFL2", " 15 ", LastSetIndex(KindZRFL, 1), 15.0f, "SetZRFL_OK:",
         "Новое задание c ЦСБ: удельный расход флокулянта 2 = 15"},
    };
    for (const auto& c : cases) {
        // The data is trimmed the way a request line would be, so " 15 " reaches the command as
        // "15".
        EXPECT_EQ(engine.DispatchCommand(c.command, TrimLinkLine(c.data)), c.answer) << c.command;
        EXPECT_EQ(engine.LastSet[c.index].load(), c.value) << c.command;
        const auto log = engine.GetLogList();
        ASSERT_FALSE(log.empty());
        // 0.1f is logged at the width of a double, so the float's rounding error shows:
        // "0,100000001490116".
        EXPECT_EQ(log.back(), "5000\t2024-03-15 10:20:30\t" + std::string(c.log));
    }
    vk::SetDecimalSeparator('.');
}

TEST_F(LinkTest, ModesSetTheFlagsOfTheirSectionAndGroupOnly) {
    struct Case {
        const char* command;
        const char* data;
        int group, section;
        uint8_t automatic, manual;
        const char* log;
    } cases[] = {
        {"SetModeR2", "2.9", GroupReagent, 1, 1, 0,
         "Новое задание c ЦСБ: режим управления дозатором реагента секции №2 = 2"},
        {"SetModeR2", "1", GroupReagent, 1, 0, 1,
         "Новое задание c ЦСБ: режим управления дозатором реагента секции №2 = 1"},
        {"SetModeR2", "3", GroupReagent, 1, 0, 0,
         "Новое задание c ЦСБ: режим управления дозатором реагента секции №2 = 3"},
        {"SetModeFL1", "2", GroupFlocculant, 0, 1, 0,
         "Новое задание c ЦСБ: режим управления дозатором флокулянта секции №1 = 2"},
        {"SetModeFL1", "-1.7", GroupFlocculant, 0, 0, 0,
         "Новое задание c ЦСБ: режим управления дозатором флокулянта секции №1 = -1"},
    };
    for (const auto& c : cases) {
        const TStateValues before = engine.GetStateValues();
        // The expected answer drops the trailing section digit, so "SetModeR2" becomes
        // "SetModeR_OK:".
        EXPECT_EQ(engine.DispatchCommand(c.command, c.data),
                  std::string(c.command).substr(0, std::string(c.command).size() - 1) + "_OK:");
        const TStateValues after = engine.GetStateValues();
        EXPECT_EQ(after.AutoFlag(c.group, c.section), c.automatic) << c.command << " " << c.data;
        EXPECT_EQ(after.ManualFlag(c.group, c.section), c.manual) << c.command << " " << c.data;
        // The other three group and section pairs are compared with their values from before the
        // command, so a mode must touch only its own flags.
        for (int g = 0; g < 2; ++g)
            for (int j = 0; j < 2; ++j)
                if (g != c.group || j != c.section) {
                    EXPECT_EQ(after.AutoFlag(g, j), before.AutoFlag(g, j));
                    EXPECT_EQ(after.ManualFlag(g, j), before.ManualFlag(g, j));
                }
        // The log records the truncated mode, so "2.9" is logged as 2 and "-1.7" as -1.
        EXPECT_EQ(engine.GetLogList().back(), "5000\t2024-03-15 10:20:30\t" + std::string(c.log));
    }
}

TEST_F(LinkTest, LogLinesGoOutOldestFirstAndAreDeletedByTheirTick) {
    // Each line gets its own tick so DeleteLogRec can target lines by their leading digits.
    tick = 1234;
    engine.AddLogLine("first");
    tick = 123;
    engine.AddLogLine("second");
    tick = 99;
    engine.AddLogLine("ФЛОТАЦИЯ СЕКЦИИ 1 ВКЛЮЧЕНА");
    EXPECT_EQ(engine.DispatchCommand("GetLogRecCount", ""), "GetLogRecCount_OK:3");
    EXPECT_EQ(engine.DispatchCommand("GetLogRec", ""), "GetLogRec_OK:1234\t2024-03-15 10:20:30\tfirst");
    // "123" names the first line that begins with it: here the line of tick 1234.
    EXPECT_EQ(engine.DispatchCommand("DeleteLogRec", "123"), "DeleteLogRec_OK:1");
    EXPECT_EQ(engine.DispatchCommand("GetLogRec", ""), "GetLogRec_OK:123\t2024-03-15 10:20:30\tsecond");
    EXPECT_EQ(engine.DispatchCommand("DeleteLogRec", "777"), "DeleteLogRec_OK:0");
    // With the 1234 line gone, "123" now prefixes the line of tick 123, so that line is deleted.
    EXPECT_EQ(engine.DispatchCommand("DeleteLogRec", "123"), "DeleteLogRec_OK:1");
    // The Cyrillic line goes on the line in cp1251, its check code counted on those bytes.
    const TLinkReply r = engine.HandleRequestLine(Frame("PUF1:GetLogRec:"), TLinkTransport::Serial);
    ASSERT_EQ(r.kind, TLinkReply::Framed);
    // FrameLinkAnswer adds "PUF1:", converts the text to cp1251 and appends the check code over
    // the converted bytes.
    const std::string framed = engine.FrameLinkAnswer(r.text);
    const std::string body = vk::Utf8ToCp1251("PUF1:GetLogRec_OK:99\t2024-03-15 10:20:30\tФЛОТАЦИЯ СЕКЦИИ 1 ВКЛЮЧЕНА");
    EXPECT_EQ(framed, body + CommandChecksum(body));
    EXPECT_EQ(engine.DispatchCommand("DeleteLogRec", "99"), "DeleteLogRec_OK:1");
    // Once the last line is deleted, GetLogRec answers with an empty string.
    EXPECT_EQ(engine.DispatchCommand("GetLogRec", ""), "");
}

// Every line begins with the empty text, so a request without a tick would take the oldest line
// with it; a peer's malformed request loses no record: it deletes none, on either transport.
TEST_F(LinkTest, DeleteLogRecWithoutATickDeletesNoLine) {
    // Both lines carry tick 5000, so only their order tells them apart.
    engine.AddLogLine("first");
    engine.AddLogLine("second");
    const std::string oldest = engine.DispatchCommand("GetLogRec", "");
    EXPECT_EQ(engine.DispatchCommand("DeleteLogRec", ""), "DeleteLogRec_OK:0");
    for (TLinkTransport t : {TLinkTransport::Serial, TLinkTransport::Tcp}) {
        for (const char* body : {"PUF1:DeleteLogRec:", "PUF1:DeleteLogRec:   "}) {
            SCOPED_TRACE(body);
            // Each body is sent framed on both transports; neither the empty tick nor the
            // all-blank tick may delete a line.
            const TLinkReply r = engine.HandleRequestLine(Frame(body) + "\r", t);
            EXPECT_EQ(r.text, "DeleteLogRec_OK:0");
        }
    }
    EXPECT_EQ(engine.DispatchCommand("GetLogRecCount", ""), "GetLogRecCount_OK:2");
    // The oldest line must still be first, which proves nothing was removed.
    EXPECT_EQ(engine.DispatchCommand("GetLogRec", ""), oldest);
}

TEST_F(LinkTest, UnsavedRecordsComeOldestFirstUntilConfirmed) {
    for (int m : {1, 2, 3}) {
        // Seconds are 30 on every pass, but each record's moment is cut to its minute, for example
        // 10:01:00.
        now = vk::EncodeDateTime(2024, 3, 15, 10, m, 30, 0);
        ASSERT_TRUE(engine.UpdateStateRecord());
    }
    EXPECT_EQ(engine.DispatchCommand("GetUnsavedCount", ""), "GetUnsavedCount_OK:3");
    const std::string first = engine.DispatchCommand("GetUnsavedRecord", "");
    // 52 characters cover "GetUnsavedRecord_OK:" (20) plus "RecMoment='2024-03-15 10:01:00',"
    // (32).
    EXPECT_EQ(first.substr(0, 52), "GetUnsavedRecord_OK:RecMoment='2024-03-15 10:01:00',");
    // The moment must match the record's minute exactly; 10:01:30 finds nothing.
    EXPECT_EQ(engine.DispatchCommand("SetSaveFlag", "2024-03-15 10:01:30"), "Error:record not found");
    EXPECT_EQ(engine.DispatchCommand("SetSaveFlag", "2024-03-15 10:01:00"), "SetSaveFlag_OK:");
    EXPECT_EQ(engine.DispatchCommand("GetUnsavedCount", ""), "GetUnsavedCount_OK:2");
    EXPECT_EQ(engine.DispatchCommand("GetUnsavedRecord", "").substr(0, 52),
              "GetUnsavedRecord_OK:RecMoment='2024-03-15 10:02:00',");
    // Confirming lowers only the unsaved count; all three minute records stay stored.
    EXPECT_EQ(engine.MinuteCount(), 3u);
}

}  // namespace
