// The per-second archives on real files: the stored layout byte for byte, the write discipline,
// the day ring, the cache and the refusals of damaged files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include "foundation/ArcManager.h"
#include "foundation/HimArcMan.h"
#include "platform/core/DateTime.h"
#include "platform/core/Hooks.h"
#include "support/TempDir.h"

namespace {

// Bytes in one day block of the eight-byte archive: 86400 seconds times 8 bytes, the record size
// the layout test reads back for TArcManager.
constexpr int64_t kBlock = 691200;
// The same for THimArcManager: 86400 seconds times its 18-byte record.
constexpr int64_t kHimBlock = 1555200;
const double kDay = vk::EncodeDate(2026, 3, 10);  // a Tuesday, midnight

// Moments are day numbers with the time of day as a fraction, so At(kDay, 12, 0, 0) is kDay plus
// one half.
double At(double day, int h, int m, int s, int ms = 0) { return day + vk::EncodeTime(h, m, s, ms); }

// One message box raised by the code under test: its text, its caption and the flags that choose
// its icon.
struct Box {
    std::string text, caption;
    unsigned flags;
};

// For as long as it lives, every message box becomes a record and is answered with IDOK at once,
// so no call waits for an operator; tests compare the texts in the order they were raised.
struct BoxCatcher {
    std::vector<Box> boxes;
    BoxCatcher() {
        vk::SetMessageBoxHook([this](const std::string& t, const std::string& c, unsigned f) {
            boxes.push_back({t, c, f});
            return vk::IDOK;
        });
    }
    // The hook is cleared when the catcher goes away, so boxes raised after the test are not
    // recorded into a dead object.
    ~BoxCatcher() { vk::SetMessageBoxHook(nullptr); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const Box& b : boxes) t.push_back(b.text);
        return t;
    }
};

// Reads an unsigned little-endian 16-bit value at byte offset at; bytes 45 23 give 0x2345.
uint16_t U16(const std::string& b, int64_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

// Records one second the way a caller does: cursor, channels, Writed.
void Record(TArcStore& arc, double t, int32_t c0, int32_t c1, int32_t c2) {
    // The cursor chooses the day and the second; SetWrited(true) comes last because it is what
    // commits the channels set before it.
    arc.SetWriteCursor(t);
    arc.SetWrCh0(static_cast<uint16_t>(c0));
    // c1 and c2 go in as int32 and only their low 16 bits are stored, so 0x12345 is kept as
    // 0x2345.
    arc.SetWrCh1(c1);
    arc.SetWrCh2(c2);
    arc.SetWrited(true);
}

// Writes at or past `bytes` into any file fail (EFBIG) while it lives, as they would on a full
// disk: the archive's header stays writable, its day blocks do not.
class FileSizeLimit {
public:
    // The current limit and the SIGXFSZ handler are saved first. Ignoring the signal turns an
    // oversize write into a failed call instead of a killed test process. The hard limit stays as
    // it was.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, saved_.rlim_max};
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    // Restores both the limit and the handler, so file writes work again once the object is gone;
    // the cases below lift the limit by destroying it.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }
    // A copy would restore the saved limit a second time.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*handler_)(int) = SIG_DFL;
};

class ArcTest : public ::testing::Test {
protected:
    // Name and size are set before activating, because both setters refuse while the archive is
    // open. An empty return means success, so a failed ASSERT_EQ prints "not active". When the
    // file already exists, its own day count is used instead.
    std::string Open(TArcStore& arc, int days) {
        arc.SetFileName(file);
        arc.SetArcSize(days);
        arc.SetActive(true);
        return arc.GetActive() ? "" : "not active";
    }
    // Each test gets a fresh folder, so no archive carries over between tests.
    vktest::TempDir dir;
    std::string file = dir.file("arc.bin");
    BoxCatcher boxes;
};

}  // namespace

// A new file is its 6416-byte header plus one zeroed block per day: 6416 + 3 × 691200 = 2080016
// bytes for TArcManager, and 6416 + 7 × 1555200 = 10892816 for THimArcManager.
TEST_F(ArcTest, CreatedFileHasTheStoredLayout) {
    struct Case {
        bool him;
        int days;
        int64_t block;
        uint8_t recordSize;
    };
    for (const Case& c : {Case{false, 3, kBlock, 8}, Case{true, 7, kHimBlock, 18}}) {
        SCOPED_TRACE(c.him ? "THimArcManager" : "TArcManager");
        // Removing the file makes activation create it instead of opening the previous case's
        // file.
        std::remove(file.c_str());
        {
            TArcManager arc;
            THimArcManager him;
            // The cast gives both branches of the conditional the same base type.
            TArcStore& a = c.him ? static_cast<TArcStore&>(him) : arc;
            ASSERT_EQ(Open(a, c.days), "");
            EXPECT_EQ(a.GetTotalUsed(), 0);
            EXPECT_EQ(a.GetTotalFree(), c.days);
        }
        const std::string b = vktest::ReadFileBytes(file);
        ASSERT_EQ(static_cast<int64_t>(b.size()), 6416 + c.days * c.block);
        // Six letters and a zero byte, then bytes 7 and 8, the record size at 9, then the day
        // count at 10 and the data offset at 12, both little-endian 16-bit.
        EXPECT_EQ(b.substr(0, 7), std::string("QV_ARC\0", 7));
        EXPECT_EQ(b[7], 1);
        EXPECT_EQ(b[8], 10);
        EXPECT_EQ(static_cast<uint8_t>(b[9]), c.recordSize);
        EXPECT_EQ(U16(b, 10), c.days);
        EXPECT_EQ(U16(b, 12), 6416);
        // An empty day table and all-zero day blocks: no day is claimed yet.
        EXPECT_EQ(b.find_first_not_of('\0', 14), std::string::npos) << "all else zero";
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ArcTest, RecordsReachTheFileAndReadBackAfterReopening) {
    {
        TArcManager arc;
        ASSERT_EQ(Open(arc, 3), "");
        Record(arc, At(kDay, 10, 0, 0), 1, 2, 3);
        Record(arc, At(kDay, 10, 0, 1), 0xFFFF, 0x12345, -1);  // the low 16 bits are recorded
        EXPECT_TRUE(arc.GetWrited());
        // Both records are still cached and one day block is claimed. The first day is the moment
        // that claimed the block, 10:00:00, not midnight.
        EXPECT_EQ(arc.GetWriteCounter(), 2);
        EXPECT_EQ(arc.GetTotalUsed(), 1);
        EXPECT_DOUBLE_EQ(arc.GetFirstDay(), At(kDay, 10, 0, 0));
    }  // closing writes the pending records
    const std::string b = vktest::ReadFileBytes(file);
    // Day table entry 0: the moment that claimed the block, used flag 1.
    double moment;
    // Entry 0 keeps its moment as an 8-byte double at byte 16 and its used flag at byte 24.
    std::memcpy(&moment, b.data() + 16, 8);
    EXPECT_DOUBLE_EQ(moment, At(kDay, 10, 0, 0));
    EXPECT_EQ(b[24], 1);
    // 10:00:01 is second 36001 of the day, and entry 0's block starts right at the data offset
    // 6416.
    const int64_t rec = 6416 + 36001 * 8;
    // Little-endian: ch0 0xFFFF, ch1 0x2345 stored as 45 23, ch2 from -1 as FF FF, then the status
    // word 1.
    EXPECT_EQ(b.substr(rec, 8), std::string("\xFF\xFF\x45\x23\xFF\xFF\x01\x00", 8));

    // SetArcSize is not called on reopening; the day count, 3, comes from the file.
    TArcManager arc;
    arc.SetFileName(file);
    arc.SetActive(true);
    ASSERT_TRUE(arc.GetActive());
    EXPECT_EQ(arc.GetArcSize(), 3);
    struct Case {
        const char* name;
        double t;
        bool ok;
        uint16_t c0, c1, c2;
        uint8_t status;
    };
    const Case cases[] = {
        {"first second", At(kDay, 10, 0, 0), true, 1, 2, 3, 1},
        {"second second", At(kDay, 10, 0, 1), true, 0xFFFF, 0x2345, 0xFFFF, 1},
        {"an unwritten second of a stored day", At(kDay, 10, 0, 2), true, 0, 0, 0, 0},
        {"a day not in the file", At(kDay + 1, 10, 0, 0), false, 0, 0, 0, 0},
        {"no moment at all", std::numeric_limits<double>::quiet_NaN(), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TArcRecord r;
        // GetData must overwrite this value: the failing cases expect zeros, so a failed read
        // still clears the record.
        r.Ch[0] = 77;
        EXPECT_EQ(arc.GetData(c.t, &r), c.ok);
        EXPECT_EQ(r.Ch[0], c.c0);
        EXPECT_EQ(r.Ch[1], c.c1);
        EXPECT_EQ(r.Ch[2], c.c2);
        EXPECT_EQ(r.Status, c.status);
    }
    // The read cursor's accessors give the same stored record as GetData.
    arc.SetReadCursor(At(kDay, 10, 0, 1));
    EXPECT_EQ(arc.GetRdCh0(), 0xFFFF);
    EXPECT_EQ(arc.GetRdCh2(), 0xFFFF);  // zero-extended
    EXPECT_TRUE(arc.GetRdStatus());
    EXPECT_TRUE(boxes.boxes.empty());
}

// SecondIndex rounds to the nearest second and clamps at 86399. 23:59:59.600 would round to 86400
// and stays 86399; 00:00:00.400 gives 0 and 00:00:00.600 gives 1.
TEST(ArcSecondIndex, RoundsAndClamps) {
    struct Case {
        double t;
        int second;
    };
    const Case cases[] = {
        {At(kDay, 23, 59, 59, 600), 86399}, {At(kDay, 0, 0, 0, 400), 0},      {At(kDay, 0, 0, 0, 600), 1},
        {At(kDay, 12, 0, 0), 43200},        {At(kDay, 23, 59, 59, 400), 86399}, {kDay, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(TArcStore::SecondIndex(c.t), c.second);
    }
}

// With a flush interval of 1800, the 1801 records from 08:00:00 on stay cached. The 1802nd record
// writes those 1801 and starts a new run, so the counter drops to 1.
TEST_F(ArcTest, TheRecordAfterTheFlushIntervalWritesTheRunBeforeIt) {
    TArcManager arc;
    ASSERT_EQ(Open(arc, 2), "");
    ASSERT_EQ(arc.GetFlushInterval(), 1800);
    const double start = At(kDay, 8, 0, 0);
    // One second as a fraction of a day; the rounding in SecondIndex absorbs the float error of
    // these sums.
    const double sec = 1.0 / 86400;
    // 08:00:00 is second 28800 of the first day block; each 8-byte record has its status byte at
    // offset 6.
    const int64_t firstRec = 6416 + 28800 * 8;
    for (int i = 0; i < 1801; ++i) Record(arc, start + i * sec, i, 0, 0);
    EXPECT_EQ(arc.GetWriteCounter(), 1801);
    std::string b = vktest::ReadFileBytes(file);
    EXPECT_EQ(b[firstRec + 6], 0) << "nothing written before the 1802nd record";
    Record(arc, start + 1801 * sec, 1801, 0, 0);
    EXPECT_EQ(arc.GetWriteCounter(), 1);
    b = vktest::ReadFileBytes(file);
    EXPECT_EQ(b[firstRec + 6], 1);
    // Second 1800 of the run, the last one written.
    EXPECT_EQ(U16(b, firstRec + 1800 * 8), 1800);
    EXPECT_EQ(b[firstRec + 1800 * 8 + 6], 1);
    EXPECT_EQ(b[firstRec + 1801 * 8 + 6], 0) << "the 1802nd stays in the cache";
}

// Each record is placed by its second rather than appended, so moments that go back in time still
// land at 36000 + s.
TEST_F(ArcTest, MomentsGoingBackwardsWithinADayAreAllWritten) {
    {
        TArcManager arc;
        ASSERT_EQ(Open(arc, 2), "");
        Record(arc, At(kDay, 10, 0, 10), 10, 0, 0);
        Record(arc, At(kDay, 10, 0, 5), 5, 0, 0);
        Record(arc, At(kDay, 10, 0, 7), 7, 0, 0);
    }
    const std::string b = vktest::ReadFileBytes(file);
    for (int s : {5, 7, 10}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(U16(b, 6416 + (36000 + s) * 8), s);
    }
}

// A two-day file: the first two days fill it and a third reuses the oldest block, in memory and
// again after reopening.
TEST_F(ArcTest, WritesAcrossMidnightAndTheDayRing) {
    {
        TArcManager arc;
        ASSERT_EQ(Open(arc, 2), "");
        Record(arc, At(kDay, 23, 59, 59), 1, 0, 0);
        Record(arc, At(kDay + 1, 0, 0, 0), 2, 0, 0);  // a new day: the first day's run is written
        // Each day claimed one block, so none is free.
        EXPECT_EQ(arc.GetTotalUsed(), 2);
        EXPECT_EQ(arc.GetTotalFree(), 0);
        Record(arc, At(kDay + 1, 12, 0, 0), 3, 0, 0);
        // A third day in a two-day file takes the oldest day's block.
        Record(arc, At(kDay + 2, 6, 0, 0), 4, 0, 0);
        EXPECT_EQ(arc.GetTotalUsed(), 2);
        // The first day is now the moment that claimed the remaining older block, kDay+1 at 00:00.
        EXPECT_DOUBLE_EQ(arc.GetFirstDay(), At(kDay + 1, 0, 0, 0));
        EXPECT_DOUBLE_EQ(arc.GetLastDay(), At(kDay + 2, 6, 0, 0));
        TArcRecord r;
        // kDay's block now belongs to kDay+2, so kDay's seconds are gone.
        EXPECT_FALSE(arc.GetData(At(kDay, 23, 59, 59), &r));
        EXPECT_TRUE(arc.GetData(At(kDay + 2, 6, 0, 0), &r));
        EXPECT_EQ(r.Ch[0], 4);
        // The claimed block was cleared: the old day's second reads as unwritten.
        EXPECT_TRUE(arc.GetData(At(kDay + 2, 23, 59, 59), &r));
        EXPECT_EQ(r.Status, 0);
    }
    // Reopening proves that the reused block and its day-table entry reached the file.
    TArcManager arc;
    arc.SetFileName(file);
    arc.SetActive(true);
    ASSERT_TRUE(arc.GetActive());
    TArcRecord r;
    EXPECT_TRUE(arc.GetData(At(kDay + 1, 0, 0, 0), &r));
    EXPECT_EQ(r.Ch[0], 2);
    EXPECT_TRUE(arc.GetData(At(kDay + 1, 12, 0, 0), &r));
    EXPECT_EQ(r.Ch[0], 3);
    EXPECT_TRUE(arc.GetData(At(kDay + 2, 6, 0, 0), &r));
    EXPECT_EQ(r.Ch[0], 4);
    EXPECT_FALSE(arc.GetData(At(kDay, 23, 59, 59), &r));
    EXPECT_TRUE(boxes.boxes.empty());
}

// Four days fill entries 0 to 3 of a six-day file, and kDay then takes entry 4 with two pending
// records. The write cursor moves on without writing them. Reading the four days back reuses the
// cache slot that holds them, and that slot must be written out first.
TEST_F(ArcTest, ACacheSlotReusedForAnotherDayIsWrittenBackFirst) {
    {
        TArcManager arc;
        ASSERT_EQ(Open(arc, 6), "");
        for (int d = 1; d <= 4; ++d) Record(arc, At(kDay + d, 1, 0, 0), d, 0, 0);
        Record(arc, At(kDay, 9, 0, 0), 100, 0, 0);  // pending in its cache slot
        Record(arc, At(kDay, 9, 0, 1), 101, 0, 0);
        ASSERT_EQ(arc.GetWriteCounter(), 2);
        arc.SetWriteCursor(At(kDay + 5, 0, 0, 0));  // the writer moves on without writing
        // Reading four other days needs every cache slot, the pending day's one too.
        for (int d = 1; d <= 4; ++d) {
            TArcRecord r;
            EXPECT_TRUE(arc.GetData(At(kDay + d, 1, 0, 0), &r));
            EXPECT_EQ(r.Ch[0], d);
        }
        EXPECT_EQ(arc.GetWriteCounter(), 0) << "the pending run was written when its slot was taken";
        TArcRecord r;
        // The pending day now reads back from the file.
        EXPECT_TRUE(arc.GetData(At(kDay, 9, 0, 1), &r));
        EXPECT_EQ(r.Ch[0], 101);
    }
    const std::string b = vktest::ReadFileBytes(file);
    // The day took the fifth block (entry 4).
    EXPECT_EQ(U16(b, 6416 + 4 * kBlock + 32400 * 8), 100);
    // 09:00:00 is second 32400 and 09:00:01 is second 32401 of the fifth block, which begins at
    // 6416 + 4 × 691200.
    EXPECT_EQ(U16(b, 6416 + 4 * kBlock + 32401 * 8), 101);
    EXPECT_TRUE(boxes.boxes.empty());
}

// SetData accepts only a moment in the write cursor's day. Each refusal below raises one box, in
// the order of the expected list.
TEST_F(ArcTest, WritesOutsideTheWriteCursorsDayAreRefused) {
    TArcManager arc;
    ASSERT_EQ(Open(arc, 2), "");
    TArcRecord r;
    r.Ch[0] = 5;
    r.Status = 1;
    arc.SetWriteCursor(At(kDay, 10, 0, 0));
    // Box 1: another day.
    EXPECT_FALSE(arc.SetData(At(kDay + 1, 10, 0, 0), r));
    // Box 2: infinity lies in no day.
    EXPECT_FALSE(arc.SetData(std::numeric_limits<double>::infinity(), r));
    // With the cursor unset a moment of a real day is on another day all the same; a moment of
    // the unset cursor's own day 0 claims no day block either.
    arc.SetWriteCursor(0);
    // Box 3 is another day; the next line gives box 4, cursor not set.
    EXPECT_FALSE(arc.SetData(At(kDay, 10, 0, 0), r));
    EXPECT_FALSE(arc.SetData(0.5, r));
    EXPECT_EQ(arc.GetTotalUsed(), 0);
    EXPECT_EQ(arc.GetWriteCounter(), 0);
    // Box 5: SetWrited also refuses while the cursor is unset, so Writed stays false.
    arc.SetWrited(true);
    EXPECT_FALSE(arc.GetWrited());
    // After closing, SetWrited raises box 6 and SetData raises box 7, each with its own wording.
    arc.SetActive(false);
    arc.SetWriteCursor(At(kDay, 10, 0, 0));
    arc.SetWrited(true);
    EXPECT_FALSE(arc.SetData(At(kDay, 10, 0, 0), r));
    const std::vector<std::string> expected = {"Нельзя записывать в сутки, отличные от WriteCursor!",
                                               "Нельзя записывать в сутки, отличные от WriteCursor!",
                                               "Нельзя записывать в сутки, отличные от WriteCursor!",
                                               "WrCursor не установлен.",
                                               "WrCursor не установлен.",
                                               "Не могу записать при закрытом архиве.",
                                               "Не могу записать - архив не открыт."};
    EXPECT_EQ(boxes.Texts(), expected);
    // These refusals are error boxes captioned with the method's name.
    EXPECT_EQ(boxes.boxes[0].caption, "SetData - Ошибка");
    EXPECT_EQ(boxes.boxes[0].flags, vk::MB_ICONERROR);
}

// ArcSize takes 2 to 366 days for TArcManager and 7 to 366 for THimArcManager; a refused value
// leaves the default of 366. While open, neither the size nor the name can change. All of these
// boxes are warnings.
TEST_F(ArcTest, SettersRefuseWhileOpenOrOutOfRange) {
    TArcManager arc;
    THimArcManager him;
    arc.SetArcSize(367);
    arc.SetArcSize(1);
    EXPECT_EQ(arc.GetArcSize(), 366);
    him.SetArcSize(6);
    EXPECT_EQ(him.GetArcSize(), 366);
    ASSERT_EQ(Open(arc, 2), "");
    arc.SetArcSize(5);
    arc.SetFileName(dir.file("other.bin"));
    EXPECT_EQ(arc.GetArcSize(), 2);
    EXPECT_EQ(arc.GetFileName(), file);
    const std::vector<std::string> expected = {
        "Допустимый диапазон от 2 до 366 дней.", "Допустимый диапазон от 2 до 366 дней.",
        "Допустимый диапазон от 7 до 366 дней.", "Нельзя менять размер архива, когда он открыт.",
        "Нельзя менять имя архива, когда он открыт."};
    EXPECT_EQ(boxes.Texts(), expected);
    for (const Box& b : boxes.boxes) EXPECT_EQ(b.flags, vk::MB_ICONWARNING);
}

// Each case replaces a sound two-day file holding one record with damaged bytes. Activation must
// fail with exactly one box and leave the file unchanged byte for byte.
TEST_F(ArcTest, DamagedOrForeignFilesAreRefusedAndLeftAsTheyAre) {
    {
        TArcManager arc;
        ASSERT_EQ(Open(arc, 2), "");
        Record(arc, At(kDay, 10, 0, 0), 1, 2, 3);
    }
    const std::string good = vktest::ReadFileBytes(file);
    // A copy of the sound file with bytes overwritten at the given offset.
    const auto patched = [&](int64_t at, const std::string& bytes) {
        std::string b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN's bytes as a stored moment: entry 0 is used, so it needs a real moment.
    std::string nanBytes(8, '\0');
    std::memcpy(nanBytes.data(), &nan, 8);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The sound file is exactly 6416 + 2 × 691200 bytes, so every other length fails, as does a
    // day count of 3 with no third block. Bytes 00 19 give offset 0x1900 = 6400 instead of 6416,
    // and 0x12 is 18.
    const Case cases[] = {
        {"truncated inside the header", good.substr(0, 100)},
        {"the header alone", good.substr(0, 6416)},
        {"cut inside a day block", good.substr(0, good.size() - 1)},
        {"one byte too many", good + std::string(1, '\0')},
        {"a day count past the file's end", patched(10, std::string("\x03\x00", 2))},
        {"a day count of 0", patched(10, std::string("\x00\x00", 2))},
        {"foreign magic", patched(0, "QV_ARX")},
        {"no terminator", patched(6, "X")},
        {"another format code", patched(7, "\x02")},
        {"the other archive's record size", patched(9, "\x12")},
        {"another data offset", patched(12, std::string("\x00\x19", 2))},
        {"a used day without a moment", patched(16, nanBytes)},
        {"a used flag that is neither 0 nor 1", patched(24, "\x07")},
        {"an empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vktest::WriteFileBytes(file, c.bytes);
        boxes.boxes.clear();
        TArcManager arc;
        arc.SetFileName(file);
        arc.SetActive(true);
        EXPECT_FALSE(arc.GetActive());
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Неправильный файл архива!"});
        // Closing an archive that never opened must leave the file untouched as well.
        arc.SetActive(false);
        EXPECT_EQ(vktest::ReadFileBytes(file), c.bytes) << "the file is left as it was";
    }
    // An 8-byte archive is foreign to THimArcManager.
    vktest::WriteFileBytes(file, good);
    boxes.boxes.clear();
    // The record-size byte alone makes THimArcManager refuse this sound TArcManager file.
    THimArcManager him;
    him.SetFileName(file);
    him.SetActive(true);
    EXPECT_FALSE(him.GetActive());
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Неправильный файл архива!"});
}

TEST_F(ArcTest, CreationNeedsTheMinimumAndAFolder) {
    // ArcSize's setter keeps the minimum, but opening a file takes its day count as it stands: a
    // one-day file opened, closed and deleted leaves ArcSize 1 for the next activation, which
    // would create a new file of that size.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TArcStore>()> make;
        int recordSize;
        int64_t block;
        const char* refusal;
    } cases[] = {
        {"TArcManager", [] { return std::make_unique<TArcManager>(); }, 8, kBlock,
         "Не допускается создание архива менее чем на 2 дня."},
        {"THimArcManager", [] { return std::make_unique<THimArcManager>(); }, 18, kHimBlock,
         "Не допускается создание архива менее чем на 7 дней."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        // A header built by hand with the layout test's fields but a day count of 1, followed by
        // one zeroed block: below either manager's minimum.
        std::string header(6416, '\0');
        header.replace(0, 6, "QV_ARC");
        header[7] = 1;
        header[8] = 10;
        header[9] = static_cast<char>(c.recordSize);
        header[10] = 1;  // one day
        // 6416 is 0x1910, stored low byte 0x10 first, then 0x19.
        header[12] = static_cast<char>(6416 & 0xFF);
        header[13] = static_cast<char>(6416 >> 8);
        vktest::WriteFileBytes(file, header + std::string(c.block, '\0'));
        std::unique_ptr<TArcStore> arc = c.make();
        arc->SetFileName(file);
        arc->SetActive(true);
        ASSERT_TRUE(arc->GetActive());
        EXPECT_EQ(arc->GetArcSize(), 1);
        // Closing, deleting and activating again means creating a file with ArcSize 1. The manager
        // refuses with the minimum box, then raises the creation box, and no file appears.
        arc->SetActive(false);
        std::filesystem::remove(file);
        arc->SetActive(true);
        EXPECT_FALSE(arc->GetActive());
        EXPECT_FALSE(std::filesystem::exists(file));
        const std::vector<std::string> expected = {c.refusal, "Не могу создать архив - проверте имя файла."};
        EXPECT_EQ(boxes.Texts(), expected);
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[0].caption, "Ошибка");
        EXPECT_EQ(boxes.boxes[0].flags, vk::MB_ICONWARNING);
    }

    // A folder that does not exist.
    boxes.boxes.clear();
    THimArcManager him;
    him.SetFileName(dir.file("missing/arc.bin"));
    him.SetArcSize(7);
    // Opening fails first and then creation; the first box's caption carries the class name.
    him.SetActive(true);
    EXPECT_FALSE(him.GetActive());
    const std::vector<std::string> expected = {"Не могу открыть указанный Вами файл!",
                                               "Не могу создать архив - проверте имя файла."};
    EXPECT_EQ(boxes.Texts(), expected);
    EXPECT_EQ(boxes.boxes[0].caption, "THimArcManager : Ошибка");
}

TEST_F(ArcTest, ACreationKilledHalfWayLeavesNothingThatBlocksTheNextActivation) {
    // A creation killed while it lays out the day blocks: a file-size limit below the archive's
    // size makes the kernel kill the creating process (SIGXFSZ) right at that point.
    const pid_t pid = ::fork();
    // A failed fork ends the test.
    ASSERT_GE(pid, 0);
    // The child only: 1 << 20 = 1048576 bytes is less than the archive's 6416 + 2 × 691200 =
    // 1388816, and the default SIGXFSZ action kills the process at the first write past the limit.
    if (pid == 0) {
        const rlimit limit{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        TArcManager arc;
        arc.SetFileName(file);
        arc.SetArcSize(2);
        // _exit skips the child's destructors and the test framework's teardown if creation ever
        // returns.
        arc.SetActive(true);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The test goes on only if the child died of that signal, so the creation was really cut
    // short.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the creation was not cut short";
    // Creation therefore has to write under another name and take the archive's name only once it
    // is complete.
    EXPECT_FALSE(std::filesystem::exists(file)) << "no half-made archive under the archive's name";

    // The next activation creates the archive, and what the killed creation left is gone.
    TArcManager arc;
    ASSERT_EQ(Open(arc, 2), "");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.Texts()[0];
    Record(arc, At(kDay, 10, 0, 0), 1, 2, 3);
    arc.SetActive(false);
    std::vector<std::string> names;
    // Only the archive is left; whatever the killed creation left in the folder was removed.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"arc.bin"});
    TArcManager again;
    // The record survives closing and reopening.
    ASSERT_EQ(Open(again, 2), "");
    TArcRecord r;
    EXPECT_TRUE(again.GetData(At(kDay, 10, 0, 0), &r));
    EXPECT_EQ(r.Ch[2], 3);
}

// Calibrated values are K times the raw count plus C: 0.5 × 100 + 10 = 60 and -2 × 3 + 1 = -5,
// while channel 1, with its coefficients untouched, keeps 7.
TEST_F(ArcTest, CalibratedRecords) {
    TArcManager arc;
    ASSERT_EQ(Open(arc, 2), "");
    arc.SetrK1(0.5);
    arc.SetrC1(10);
    arc.SetrK3(-2);
    arc.SetrC3(1);
    Record(arc, At(kDay, 10, 0, 0), 100, 7, 3);
    struct Case {
        const char* name;
        double t;
        bool ok;
        double v0, v1, v2;
        uint8_t status;
    };
    const Case cases[] = {
        {"recorded", At(kDay, 10, 0, 0), true, 60, 7, -5, 1},
        {"unwritten second: zeros", At(kDay, 10, 0, 1), true, 0, 0, 0, 0},
        {"missing day", At(kDay + 1, 10, 0, 0), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCalcedArcRecord r;
        // GetCalcedData must overwrite this value even when the read fails.
        r.Val[0] = 99;
        EXPECT_EQ(arc.GetCalcedData(c.t, &r), c.ok);
        EXPECT_DOUBLE_EQ(r.Val[0], c.v0);
        EXPECT_DOUBLE_EQ(r.Val[1], c.v1);
        EXPECT_DOUBLE_EQ(r.Val[2], c.v2);
        EXPECT_EQ(r.Status, c.status);
    }
    // A null record pointer gives false.
    EXPECT_FALSE(arc.GetCalcedData(At(kDay, 10, 0, 0), nullptr));
}

// THimArcManager keeps signed 16-bit values: 0xFFFB reads -5, and 0x18000 keeps its low 0x8000,
// which reads -32768.
TEST_F(ArcTest, HimRecordsAreSignedAndEighteenBytes) {
    {
        THimArcManager him;
        ASSERT_EQ(Open(him, 7), "");
        Record(him, At(kDay, 0, 0, 1), 0xFFFB, -2, 0x18000);  // -5, -2, low bits 0x8000
        THimArcRecord r;
        // All eight values go through SetData directly, because Record fills only channels 0 to 2.
        for (int i = 0; i < 8; ++i) r.Val[i] = static_cast<int16_t>(-100 * i);
        r.Status = 1;
        EXPECT_TRUE(him.SetData(At(kDay, 0, 0, 2), r));
        him.SetReadCursor(At(kDay, 0, 0, 1));
        EXPECT_EQ(him.GetRdCh0(), -5);
        EXPECT_EQ(him.GetRdCh1(), -2);
        EXPECT_EQ(him.GetRdCh2(), -32768);
    }
    const std::string b = vktest::ReadFileBytes(file);
    // Second 1's record at 6416 + 18: three channels FB FF, FE FF and 00 80, five zero values,
    // then status 1, 18 bytes in all.
    const std::string expected = std::string("\xFB\xFF\xFE\xFF\x00\x80", 6) + std::string(10, '\0') + std::string("\x01\x00", 2);
    EXPECT_EQ(b.substr(6416 + 18, 18), expected);
    // After reopening, the SetData record of second 2 keeps its last value, -100 × 7 = -700.
    THimArcManager him;
    him.SetFileName(file);
    him.SetActive(true);
    ASSERT_TRUE(him.GetActive());
    THimArcRecord r;
    EXPECT_TRUE(him.GetData(At(kDay, 0, 0, 2), &r));
    EXPECT_EQ(r.Val[7], -700);
    EXPECT_EQ(r.Status, 1);
}

// A second that did not reach the archive leaves Writed false, with the box that says why, so
// the caller knows to record it again; once the file takes writes again, it does.
TEST_F(ArcTest, WritedStaysFalseUntilTheRecordIsTaken) {
    // The full length of the three-day file, used to restore it after truncation.
    const int64_t fullSize = 6416 + 3 * kBlock;
    std::unique_ptr<FileSizeLimit> limit;
    // A limit at HeaderSize keeps header writes working while every day-block write fails.
    const auto limitWrites = [&] { limit = std::make_unique<FileSizeLimit>(TArcStore::HeaderSize); };
    const auto liftLimit = [&] { limit.reset(); };
    struct Case {
        const char* name;
        std::function<void(TArcManager&)> before;  // on a sound file
        std::function<void()> breakFile, mendFile;
        std::string box;
    };
    // Each case breaks a different step the commit needs: clearing a new day's block, writing out
    // the previous day's pending run when a new day starts, and loading a stored day that is not
    // cached.
    const Case cases[] = {
        {"a new day whose block cannot be cleared", [](TArcManager&) {}, limitWrites, liftLimit,
         "Не могу добавить день в архив!\n\rСообщите разработчику."},
        {"the day before whose run cannot be written",
         [](TArcManager& a) { Record(a, At(kDay - 1, 23, 0, 0), 9, 9, 9); }, limitWrites, liftLimit,
         "Не могу записать в файл архива!"},
        {"a stored day whose block cannot be read",
         [](TArcManager& a) {
             Record(a, At(kDay, 9, 0, 0), 9, 9, 9);
             a.SetActive(false);
             a.SetActive(true);  // the day is in the file, not in the cache
         },
         [&] { ASSERT_EQ(::truncate(file.c_str(), TArcStore::HeaderSize), 0); },
         [&] { ASSERT_EQ(::truncate(file.c_str(), fullSize), 0); },
         "Не могу загрузить в КЭШ!\n\rСообщите разработчику."},
    };
    // 10:00:05 of kDay, the second each case records, fails to store, and then records again.
    const double t = At(kDay, 10, 0, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(file.c_str());
        boxes.boxes.clear();
        {
            TArcManager arc;
            ASSERT_EQ(Open(arc, 3), "");
            c.before(arc);
            ASSERT_TRUE(arc.GetActive());
            c.breakFile();
            // Fails in every case with that case's own error box.
            Record(arc, t, 1, 2, 3);
            EXPECT_FALSE(arc.GetWrited());
            ASSERT_EQ(boxes.Texts(), std::vector<std::string>{c.box});
            EXPECT_EQ(boxes.boxes[0].caption, "Ошибка");
            EXPECT_EQ(boxes.boxes[0].flags, vk::MB_ICONERROR);
            c.mendFile();
            arc.SetWrited(true);  // the caller records the second again
            EXPECT_TRUE(arc.GetWrited());
        }
        // Mending the file raised no further box.
        EXPECT_EQ(boxes.boxes.size(), 1u);
        TArcManager arc;
        arc.SetFileName(file);
        arc.SetActive(true);
        ASSERT_TRUE(arc.GetActive());
        TArcRecord r;
        // Reopening shows that the retried record reached the file.
        EXPECT_TRUE(arc.GetData(t, &r));
        EXPECT_EQ(r.Ch[0], 1);
        EXPECT_EQ(r.Ch[2], 3);
        EXPECT_EQ(r.Status, 1);
    }
}

// Closing with one pending record while day blocks cannot be written still closes the archive, and
// reports the lost write with an error box.
TEST_F(ArcTest, ClosingWithARunThatCannotBeWrittenSaysSo) {
    TArcManager arc;
    ASSERT_EQ(Open(arc, 2), "");
    Record(arc, At(kDay, 10, 0, 0), 1, 2, 3);
    ASSERT_EQ(arc.GetWriteCounter(), 1);
    {
        // The limit is lifted at the end of this scope, before the checks run.
        FileSizeLimit limit(TArcStore::HeaderSize);
        arc.SetActive(false);
    }
    EXPECT_FALSE(arc.GetActive());
    ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"Не могу записать в файл архива!"});
    EXPECT_EQ(boxes.boxes[0].flags, vk::MB_ICONERROR);
}
