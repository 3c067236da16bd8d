/*
 * Tests the event queue TEventFIFO and its global instance EventFIFO, DrainEvents, and the daily
 * log helpers. Events go in with a text and a flags value and come out with the text, a date-time
 * moment, a seconds count and the flags. The tests cover capacity, order, refusal when full, and
 * concurrent pushes. DrainEvents takes up to ten records per call, passes some to a display
 * callback by their flags, and appends each one to a daily log file under the program folder's LOG
 * directory. ProgramFolder redirects the program path into a temporary folder and, on destruction,
 * restores the path and year-first naming.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "foundation/Eventlog.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Hooks.h"
#include "platform/core/Process.h"
#include "platform/core/Tick.h"
#include "support/TempDir.h"

using vktest::ReadFileBytes;
using vktest::TempDir;

namespace {

// Runs the test's program code from a temporary program folder.
class ProgramFolder {
public:
    ProgramFolder() { vk::SetProgramPathForTests(dir_.file("Velskar_Local")); }
    ~ProgramFolder() {
        vk::SetProgramPathForTests("");
        SetDailyLogNaming(TLogNaming::YearFirst);
    }
    std::string LogFolder() const { return dir_.file("LOG"); }

private:
    TempDir dir_;
};

// Pops until the queue is empty, so a test using the global EventFIFO starts with it empty.
void DrainAll(TEventFIFO& ring) {
    std::string t;
    vk::TDateTime m;
    int s, f;
    while (ring.Pop(t, m, s, f)) {
    }
}

}  // namespace

// A requested capacity below ten is raised to ten, so the eleventh push fails. The global queue
// holds 400.
TEST(EventFIFO, CapacityIsAtLeastTen) {
    TEventFIFO small(3);
    EXPECT_EQ(small.Capacity(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(small.Push("e", 0));
    EXPECT_FALSE(small.Push("e", 0));
    EXPECT_EQ(EventFIFO.Capacity(), 400);
}

// Posts 400 events into the emptied global queue. The 401st is refused with one beep, and pops
// return the texts and flags in posting order. The seconds value comes from the tick counter in
// milliseconds divided by 1000, so it cannot exceed the value taken after posting.
TEST(EventFIFO, FullRingRefusesWithABeepAndKeepsTheOrder) {
    DrainAll(EventFIFO);
    const unsigned long beeps = vk::BeepCount();
    for (int i = 0; i < 400; ++i) ASSERT_TRUE(EventPost("event " + std::to_string(i), i));
    EXPECT_FALSE(EventPost("event 400", 0));
    EXPECT_EQ(vk::BeepCount(), beeps + 1);
    EXPECT_EQ(EventFIFO.Count(), 400);
    const int32_t secondsNow = static_cast<int32_t>(vk::GetTickCount() / 1000);
    for (int i = 0; i < 400; ++i) {
        std::string text;
        vk::TDateTime moment = 0;
        int seconds = -1, flags = -1;
        ASSERT_TRUE(EventFIFO.Pop(text, moment, seconds, flags));
        EXPECT_EQ(text, "event " + std::to_string(i));
        EXPECT_EQ(flags, i);
        EXPECT_GT(moment, 39000);
        EXPECT_LE(seconds, secondsNow);
    }
    std::string text;
    vk::TDateTime moment;
    int seconds, flags;
    EXPECT_FALSE(EventFIFO.Pop(text, moment, seconds, flags));
    // A ring that wrapped keeps working.
    EXPECT_TRUE(EventPost("after", 0));
    EXPECT_TRUE(EventFIFO.Pop(text, moment, seconds, flags));
    EXPECT_EQ(text, "after");
}

// Unlike a full queue, a null text is refused without a beep and without changing the count.
TEST(EventFIFO, NullTextIsRefusedSilently) {
    const unsigned long beeps = vk::BeepCount();
    const int before = EventFIFO.Count();
    EXPECT_FALSE(EventPost(static_cast<const char*>(nullptr), 1));
    EXPECT_EQ(vk::BeepCount(), beeps);
    EXPECT_EQ(EventFIFO.Count(), before);
}

// Many posters and one reader at once: every event arrives exactly once, whole, and in each
// poster's order.
TEST(EventFIFO, ManyPostersOneReader) {
    TEventFIFO ring(64);
    // With a 64-slot ring against 16000 events, posters keep meeting a full ring and the ring
    // wraps many times. Each refused push is retried.
    constexpr int kThreads = 8, kPerThread = 2000;
    std::atomic<int> refused{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const std::string text = "thread " + std::to_string(t) + " event " + std::to_string(i) +
                                         std::string(static_cast<size_t>(i % 50), 'x');
                // The flags value encodes thread and index so the reader can recover both: thread
                // 3, event 17 is 300017, giving t=3 and i=17. This needs fewer than 100000 events
                // per thread.
                while (!ring.Push(text.c_str(), t * 100000 + i)) {
                    refused.fetch_add(1);
                    std::this_thread::yield();
                }
            }
        });
    }
    std::map<int, int> nextOf;
    int received = 0;
    while (received < kThreads * kPerThread) {
        std::string text;
        vk::TDateTime moment;
        int seconds, flags;
        if (!ring.Pop(text, moment, seconds, flags)) {
            std::this_thread::yield();
            continue;
        }
        const int t = flags / 100000, i = flags % 100000;
        // Texts vary in length by i % 50, so a torn or mixed record would fail this comparison.
        ASSERT_EQ(text, "thread " + std::to_string(t) + " event " + std::to_string(i) +
                            std::string(static_cast<size_t>(i % 50), 'x'));
        ASSERT_EQ(i, nextOf[t]) << "out of order in thread " << t;
        nextOf[t] = i + 1;
        ++received;
    }
    // The threads are joined only after every event has been received, so the final count must be
    // zero.
    for (auto& p : posters) p.join();
    EXPECT_EQ(ring.Count(), 0);
}

// Posts racing into a ring nobody drains: exactly its capacity is taken, no slot twice.
TEST(EventFIFO, RacingPostsIntoAFullRingNeverOverwrite) {
    // Eight threads each try 50 pushes, 400 in all, into 100 slots that nobody pops. Exactly 100
    // must succeed, and each flags value may appear only once.
    TEventFIFO ring(100);
    std::atomic<int> accepted{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < 8; ++t) {
        posters.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < 50; ++i)
                if (ring.Push(("p" + std::to_string(t * 1000 + i)).c_str(), t * 1000 + i)) accepted.fetch_add(1);
        });
    }
    // Releases all threads together so their pushes overlap as much as possible.
    go.store(true);
    for (auto& p : posters) p.join();
    EXPECT_EQ(accepted.load(), 100);
    EXPECT_EQ(ring.Count(), 100);
    std::set<int> seen;
    std::string text;
    vk::TDateTime moment;
    int seconds, flags;
    while (ring.Pop(text, moment, seconds, flags)) {
        EXPECT_EQ(text, "p" + std::to_string(flags));
        EXPECT_TRUE(seen.insert(flags).second);
    }
    EXPECT_EQ(seen.size(), 100u);
}

// Eleven events go in, but one drain handles ten, leaving one queued and ten log lines. In this
// set, flags 1, 129 and 257 reach the callback, while 0 and 68 are only logged. The second drain
// handles the remaining event with flags 1.
TEST(Drain, TenEventsPerTickShownByTheirFlagsAndLogged) {
    ProgramFolder folder;
    TEventFIFO ring(50);
    const int flags[11] = {0, 1, 68, 129, 257, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 11; ++i) ring.Push(("Событие " + std::to_string(i)).c_str(), flags[i]);
    std::vector<int> shown;
    DrainEvents(ring, true, [&](const TEventFIFO_Rec& rec) { shown.push_back(rec.flags); });
    EXPECT_EQ(shown, (std::vector<int>{1, 129, 257}));
    EXPECT_EQ(ring.Count(), 1);

    // The log file is named from the current date.
    const std::string file = DailyLogFileName(vk::Now());
    const std::string bytes = ReadFileBytes(file);
    size_t lines = 0;
    for (size_t p = bytes.find("\r\n"); p != std::string::npos; p = bytes.find("\r\n", p + 2)) ++lines;
    EXPECT_EQ(lines, 10u);
    EXPECT_NE(bytes.find(vk::Utf8ToCp1251("Событие 9") + "\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find(vk::Utf8ToCp1251("Событие 10")), std::string::npos);

    DrainEvents(ring, true, [&](const TEventFIFO_Rec& rec) { shown.push_back(rec.flags); });
    EXPECT_EQ(ring.Count(), 0);
    EXPECT_EQ(shown.back(), 1);
    EXPECT_NE(ReadFileBytes(file).find(vk::Utf8ToCp1251("Событие 10") + "\r\n"), std::string::npos);
}

// With logging off the callback still runs, and the LOG folder is never created.
TEST(Drain, LogSwitchOffStillShows) {
    ProgramFolder folder;
    TEventFIFO ring(10);
    ring.Push("shown", 1);
    int shown = 0;
    DrainEvents(ring, false, [&](const TEventFIFO_Rec&) { ++shown; });
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.LogFolder()));
}

// An exception from the callback is contained for each record: both records are still popped and
// logged.
TEST(Drain, AFailingWindowDoesNotStopTheDrain) {
    ProgramFolder folder;
    TEventFIFO ring(10);
    ring.Push("a", 1);
    ring.Push("b", 1);
    int calls = 0;
    DrainEvents(ring, true, [&](const TEventFIFO_Rec&) {
        ++calls;
        throw std::runtime_error("paint failed");
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ring.Count(), 0);
    const std::string bytes = ReadFileBytes(DailyLogFileName(vk::Now()));
    EXPECT_NE(bytes.find(" | a\r\n"), std::string::npos);
    EXPECT_NE(bytes.find(" | b\r\n"), std::string::npos);
}

// The line format is seconds, date, time and text, separated by " | ". Milliseconds are dropped,
// so 23:59:59.600 prints as 23:59:59.
TEST(DailyLog, LineFormat) {
    TEventFIFO_Rec rec;
    rec.text = "Ошибка в TFormSvodTable::Reload()";
    rec.moment = vk::EncodeDateTime(2008, 3, 7, 23, 59, 59, 600);
    rec.seconds = 123456;
    EXPECT_EQ(EventLogLine(rec), "123456 | 07.03.2008 | 23:59:59 | Ошибка в TFormSvodTable::Reload()");
}

// Year-first naming gives 2008_03_07.log, and day-first gives 07_03_2008.log. ProgramFolder's
// destructor restores year-first naming for other tests.
TEST(DailyLog, FileNamesAndFolder) {
    ProgramFolder folder;
    const vk::TDateTime day = vk::EncodeDate(2008, 3, 7);
    EXPECT_EQ(DailyLogFileName(day), folder.LogFolder() + "/2008_03_07.log");
    SetDailyLogNaming(TLogNaming::DayFirst);
    EXPECT_EQ(DailyLogFileName(day), folder.LogFolder() + "/07_03_2008.log");

    // The folder is made on the first write; lines are appended as cp1251 with CR LF.
    EXPECT_FALSE(std::filesystem::exists(folder.LogFolder()));
    // The first append creates the LOG folder.
    EXPECT_TRUE(AppendDailyLog("первая"));
    EXPECT_TRUE(AppendDailyLog("second"));
    EXPECT_EQ(ReadFileBytes(DailyLogFileName(vk::Now())), vk::Utf8ToCp1251("первая") + "\r\nsecond\r\n");
}

// The file is chosen by today's date, but the line carries the event's own date, here yesterday.
TEST(DailyLog, AnEventFromYesterdayGoesToTodaysFileWithItsOwnDate) {
    ProgramFolder folder;
    TEventFIFO_Rec rec;
    rec.text = "late";
    rec.moment = vk::Date() - 1 + vk::EncodeTime(23, 59, 59, 0);
    ASSERT_TRUE(AppendDailyLog(EventLogLine(rec)));
    const std::string yesterday = vk::FormatDateTime("dd.mm.yyyy", vk::Date() - 1);
    EXPECT_NE(ReadFileBytes(DailyLogFileName(vk::Now())).find(" | " + yesterday + " | 23:59:59 | late\r\n"),
              std::string::npos);
}

// A plain file named LOG blocks the folder from being made, so the append returns false.
TEST(DailyLog, AFolderThatCannotBeMadeGivesFalse) {
    TempDir dir;
    vktest::WriteFileBytes(dir.file("LOG"), "a file where the folder should be");
    vk::SetProgramPathForTests(dir.file("Velskar"));
    EXPECT_FALSE(AppendDailyLog("lost"));
    vk::SetProgramPathForTests("");
}
