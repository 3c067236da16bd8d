// Per-cycle state records, the minute list and the control log.
#include <gtest/gtest.h>

#include <thread>

#include "console/ConsoleEngine.h"
#include "foundation/StateText.h"
#include "support/TempDir.h"
#include "platform/core/DateTime.h"
#include "platform/core/IniFile.h"

namespace {

// Fixed clock that the fixture's engine reads through NowSource and TickSource, so each test sets
// the moment and the millisecond tick itself instead of waiting on real time.
struct Clock {
    vk::TDateTime now = vk::EncodeDateTime(2024, 3, 15, 10, 20, 30, 0);
    uint32_t tick = 1000;
};

class RecordsTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so config exists before engine takes it; the lambdas
    // read clock at each call, so later changes to clock.now and clock.tick reach the engine.
    RecordsTest() : engine(config) {
        engine.NowSource = [this] { return clock.now; };
        engine.TickSource = [this] { return clock.tick; };
    }
    // Milliseconds are always zero, so moments set here fall on whole seconds.
    void At(int y, int mo, int d, int h, int mi, int s) { clock.now = vk::EncodeDateTime(y, mo, d, h, mi, s, 0); }

    TConfig config;
    Clock clock;
    TConsoleEngine engine;
};

TEST_F(RecordsTest, CyclesWithinAMinuteOverwriteTheRecordAndMarkItUnsaved) {
    At(2024, 3, 15, 10, 20, 1);
    engine.SetModeFlags(GroupReagent, 0, true, false);
    ASSERT_TRUE(engine.UpdateStateRecord());
    ASSERT_EQ(engine.MinuteCount(), 1u);
    // The save flag is addressed by the minute with its seconds cut off, so "10:20:00" names the
    // record the 10:20:01 cycle made.
    EXPECT_EQ(engine.DispatchCommand("SetSaveFlag", "2024-03-15 10:20:00"), "SetSaveFlag_OK:");
    EXPECT_EQ(engine.GetMinuteList()[0].Saved, 1);

    At(2024, 3, 15, 10, 20, 59);
    // A second cycle in the same minute; the flags given here must replace the first cycle's,
    // which the record shows as F1RR=1 and F1AR=0.
    engine.SetModeFlags(GroupReagent, 0, false, true);
    ASSERT_TRUE(engine.UpdateStateRecord());
    const auto list = engine.GetMinuteList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Saved, 0);
    EXPECT_EQ(list[0].Values.F1RR, 1);
    EXPECT_EQ(list[0].Values.F1AR, 0);
    // The overwritten record takes the later cycle's full moment (10:20:59), not the start of its
    // minute, and the current record agrees with it.
    EXPECT_DOUBLE_EQ(list[0].RecMoment, clock.now);
    EXPECT_DOUBLE_EQ(engine.GetCurrentRecord().RecMoment, clock.now);
}

// Each case feeds two cycles to a fresh engine and counts records; since nothing is saved, the
// unsaved count must equal the record count.
TEST_F(RecordsTest, WhichCyclesStartANewMinuteRecord) {
    struct Case {
        const char* name;
        int first[6];
        int second[6];
        size_t records;
    } cases[] = {
        {"same minute", {2024, 3, 15, 10, 20, 0}, {2024, 3, 15, 10, 20, 59}, 1},
        {"next minute", {2024, 3, 15, 10, 20, 59}, {2024, 3, 15, 10, 21, 0}, 2},
        // The minute of the hour alone would call these the same minute and overwrite an
        // unsaved record.
        {"one hour later", {2024, 3, 15, 10, 20, 5}, {2024, 3, 15, 11, 20, 5}, 2},
        {"one day later", {2024, 3, 15, 10, 20, 5}, {2024, 3, 16, 10, 20, 5}, 2},
        {"across midnight", {2024, 3, 15, 23, 59, 30}, {2024, 3, 16, 0, 0, 1}, 2},
    };
    for (const auto& c : cases) {
        TConfig cfg;
        TConsoleEngine e(cfg);
        // This engine reads the local now by reference, so assigning now before each
        // UpdateStateRecord sets that cycle's moment; the fixture's engine is not touched.
        vk::TDateTime now = 0;
        e.NowSource = [&now] { return now; };
        now = vk::EncodeDateTime(c.first[0], c.first[1], c.first[2], c.first[3], c.first[4], c.first[5], 0);
        ASSERT_TRUE(e.UpdateStateRecord());
        now = vk::EncodeDateTime(c.second[0], c.second[1], c.second[2], c.second[3], c.second[4], c.second[5], 0);
        ASSERT_TRUE(e.UpdateStateRecord());
        EXPECT_EQ(e.MinuteCount(), c.records) << c.name;
        EXPECT_EQ(e.DispatchCommand("GetUnsavedCount", ""), "GetUnsavedCount_OK:" + std::to_string(c.records))
            << c.name;
    }
}

// TDateTime counts days, so i / 1440.0 is i minutes; 4321 records are three days (3 × 1440) plus
// one minute, reaching exactly the list's limit.
TEST_F(RecordsTest, AFullListDropsTheOldestAndKeeps4321) {
    const vk::TDateTime start = vk::EncodeDateTime(2024, 3, 1, 0, 0, 0, 0);
    for (int i = 0; i < 4321; ++i) {
        clock.now = start + i / 1440.0;
        ASSERT_TRUE(engine.UpdateStateRecord());
    }
    ASSERT_EQ(engine.MinuteCount(), 4321u);
    // The 4322nd record, at 2024-03-04 00:01, pushes out the 00:00 record, so the front becomes
    // 2024-03-01 00:01.
    clock.now = start + 4321 / 1440.0;
    ASSERT_TRUE(engine.UpdateStateRecord());
    const auto list = engine.GetMinuteList();
    ASSERT_EQ(list.size(), 4321u);
    EXPECT_EQ(MinuteMomentText(list.front().RecMoment), "2024-03-01 00:01:00");
    EXPECT_EQ(MinuteMomentText(list.back().RecMoment), "2024-03-04 00:01:00");
    // 52 characters cover the 20-character reply prefix, "RecMoment='", the 19-character moment
    // and "',", so the oldest unsaved record must be reported first.
    EXPECT_EQ(engine.DispatchCommand("GetUnsavedRecord", "").substr(0, 52),
              "GetUnsavedRecord_OK:RecMoment='2024-03-01 00:01:00',");
}

TEST_F(RecordsTest, StateTextListsEveryColumnInOrder) {
    TStateRecord r;
    r.RecMoment = vk::EncodeDateTime(2024, 3, 15, 10, 20, 30, 0);
    TStateValues& v = r.Values;
    v.In[0][SlotPLF] = 500;
    v.In[0][SlotRVF] = 400;
    v.In[0][SlotURFK] = 0.1f;
    v.In[1][SlotURFK12] = -0.25f;
    v.RGF[0] = 200;
    v.TRRS[0] = 8;
    v.ZRFL[1] = 12.5f;
    v.F1AR = 1;
    v.F2RFL = 1;
    // Section 1's fourteen columns come first, then section 2's, then the eight mode flags; 0.1f
    // is printed as its double value to 15 significant digits, so its float rounding shows.
    EXPECT_EQ(MakeStateText(r, false),
              "RecMoment='2024-03-15 10:20:30',"
              "PLF1=500,RVF1=400,URFK1=0.100000001490116,URFK12_1=0,OARS1=0,OARP1=0,OAFL1=0,"
              "RGF1=200,TRRS1=8,TRRP1=0,TRFL1=0,ZRRS1=0,ZRRP1=0,ZRFL1=0,"
              "PLF2=0,RVF2=0,URFK2=0,URFK12_2=-0.25,OARS2=0,OARP2=0,OAFL2=0,"
              "RGF2=0,TRRS2=0,TRRP2=0,TRFL2=0,ZRRS2=0,ZRRP2=0,ZRFL2=12.5,"
              "F1AR=1,F2AR=0,F1RR=0,F2RR=0,F1AFL=0,F2AFL=0,F1RFL=0,F2RFL=1");
    // With true the moment is cut to its minute: 10:20:30 prints as 10:20:00.
    EXPECT_EQ(MakeStateText(r, true).substr(0, 32), "RecMoment='2024-03-15 10:20:00',");
}

// Every column of the shared table reaches a field of its own: setting one column changes
// that column's item in the text and no other.
TEST_F(RecordsTest, EachStateColumnHasAFieldOfItsOwn) {
    // The all-zero record's text is the reference that every single-column change must return to.
    TStateRecord zero;
    const std::string blank = MakeStateText(zero, false);
    for (const TStateColumn& c : StateColumns) {
        SCOPED_TRACE(c.Name);
        TStateRecord r;
        if (c.IsFlag())
            StateColumnFlag(r.Values, c) = 1;
        else
            StateColumnValue(r.Values, c) = 7.5f;
        // The leading comma anchors the match at a column boundary, so a name that ends another
        // column's name cannot match inside it.
        const std::string item = std::string(",") + c.Name + "=" + (c.IsFlag() ? "1" : "7.5");
        std::string text = MakeStateText(r, false);
        const size_t at = text.find(item);
        ASSERT_NE(at, std::string::npos);
        // Putting "=0" back must rebuild the blank text exactly, which shows that no other column
        // changed with this one.
        text.replace(at, item.size(), std::string(",") + c.Name + "=0");
        EXPECT_EQ(text, blank);
    }
}

TEST_F(RecordsTest, LogLinesCarryTickMomentAndText) {
    clock.tick = 123456;
    At(2024, 3, 15, 10, 20, 30);
    engine.AddLogLine("Автозапуск контроля аппаратуры.");
    // The tick is written as a signed 32-bit number: 0x80000005 is 2147483653, which reads as
    // 2147483653 − 2^32 = −2147483643.
    clock.tick = 0x80000005u;  // past 2^31 ms the tick reads negative
    engine.AddLogLine("x");
    const auto log = engine.GetLogList();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "123456\t2024-03-15 10:20:30\tАвтозапуск контроля аппаратуры.");
    EXPECT_EQ(log[1], "-2147483643\t2024-03-15 10:20:30\tx");
}

TEST_F(RecordsTest, TheLogKeepsTheNewest500Lines) {
    // Ticks 1 to 501 mark each line; checking the size after every add shows the cap of 500 is
    // never exceeded, even for a moment.
    for (int i = 1; i <= 501; ++i) {
        clock.tick = static_cast<uint32_t>(i);
        engine.AddLogLine("line " + std::to_string(i));
        ASSERT_LE(engine.GetLogList().size(), 500u);
    }
    const auto log = engine.GetLogList();
    ASSERT_EQ(log.size(), 500u);
    // After the 501st line the line with tick 1 has gone, so the oldest remaining line starts with
    // tick 2.
    EXPECT_EQ(log.front().substr(0, 2), "2\t");
    EXPECT_EQ(engine.DispatchCommand("GetLogRecCount", ""), "GetLogRecCount_OK:500");
}

// Writers and readers on several threads at once; under ThreadSanitizer this shows that no
// reader sees a record or line while it is written or freed.
TEST(RecordsConcurrency, WritersAndLinkReadersRunTogether) {
    TConfig config;
    // A small cap makes the 1000 minutes below drop old records again and again while readers are
    // looking at them.
    config.MaxMinuteRecords = 50;
    TConsoleEngine engine(config);
    std::atomic<int64_t> minute{0};
    const vk::TDateTime start = vk::EncodeDateTime(2024, 3, 1, 0, 0, 0, 0);
    engine.NowSource = [&] { return start + static_cast<double>(minute.load()) / 1440.0; };
    std::atomic<bool> done{false};
    std::thread input([&] {
        for (int i = 0; i < 3000; ++i) {
            // Every third cycle moves to a new minute, so cycles mix the overwrite path (same
            // minute) with the append-and-drop path.
            if (i % 3 == 0) ++minute;
            engine.UpdateStateRecord();
            engine.AddLogLine("cycle " + std::to_string(i));
        }
        done = true;
    });
    auto reader = [&] {
        while (!done) {
            const std::string rec = engine.DispatchCommand("GetUnsavedRecord", "");
            if (rec.rfind("GetUnsavedRecord_OK:RecMoment='", 0) == 0) {
                // The moment starts after the 31-character prefix checked above and is 19
                // characters long ("YYYY-MM-DD hh:mm:ss").
                const std::string moment = rec.substr(31, 19);
                engine.DispatchCommand("SetSaveFlag", moment);
            }
            engine.DispatchCommand("GetStateRec", "");
            const std::string line = engine.DispatchCommand("GetLogRec", "");
            // Skips the reply's first 13 characters and hands the text up to the first tab, the
            // line's tick, to DeleteLogRec.
            if (!line.empty()) engine.DispatchCommand("DeleteLogRec", line.substr(13, line.find('\t') - 13));
            engine.DispatchCommand("SetModeR1", "2");
            engine.DispatchCommand("SetTRRS2", "5");
            (void)engine.GetMinuteList();
        }
    };
    std::thread r1(reader), r2(reader);
    input.join();
    r1.join();
    r2.join();
    // The bound allows one record above MaxMinuteRecords.
    EXPECT_LE(engine.MinuteCount(), 51u);
    EXPECT_LE(engine.GetLogList().size(), 500u);
}

}  // namespace

namespace {

TEST(LastSetSection, DefaultsWithoutTheSectionAndWrittenBack) {
    vktest::TempDir dir;
    const std::string file = dir.file("Velskar_Local.INI");
    vktest::WriteFileBytes(file, "[LastSet]\r\nTRRS2=12.5\r\nZRFL1=inf\r\n");
    TConfig config;
    TConsoleEngine engine(config);
    vk::TIniFile ini(file);
    engine.LoadLastSet(ini);
    // Each kind's two sections sit side by side, so TRRS2 from the file lands at index 1, while
    // ZRFL1=inf is rejected and keeps its default of 10.
    const float expect[LastSetCount] = {30, 12.5f, 70, 70, 10, 10, 40, 40, 90, 90, 10, 10};
    for (int i = 0; i < LastSetCount; ++i) EXPECT_EQ(engine.LastSet[i].load(), expect[i]) << i;
    engine.LastSet[LastSetIndex(KindZRRP, 1)] = 91.5f;
    engine.SaveLastSet(ini);
    TConsoleEngine again(config);
    again.LoadLastSet(ini);
    EXPECT_EQ(again.LastSet[LastSetIndex(KindZRRP, 1)].load(), 91.5f);
    EXPECT_EQ(again.LastSet[LastSetIndex(KindTRRS, 1)].load(), 12.5f);
    // Saving writes all twelve keys, not just the two the file held before.
    EXPECT_EQ(ini.ReadSection("LastSet").size(), 12u);
}

}  // namespace
