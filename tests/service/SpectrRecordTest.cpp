/*
 * Checks the behaviour expected of TSpectrRecord, a set of channel counts tied to an interval
 * whose times are fractions of a day. Plain adds join two intervals and sum the channels, while a
 * fly pushes another record into a moving window capped by MaxExpoTime and drops the share of old
 * counts that falls out. In trend mode the window is kept as one slot per second, fed by
 * AddOneSecSpectr or by flies, and a record with no slots refuses flies. Sizes, times and windows
 * that cannot hold are ignored, leaving the record as it was.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "service/SpectrRecord.h"

namespace {

// Times count in days, so one second is 1/86400 of a day.
constexpr double Second = 1.0 / 86400.0;
constexpr double Day = 45000.0;  // a moment far from the present

// A channel vector of size copies of v, for comparing against Channels() as a whole.
std::vector<double> Filled(int size, double v) {
    return std::vector<double>(static_cast<size_t>(size), v);
}

// A record of `size` channels, all `v`, covering [start, stop].
void Fill(TSpectrRecord& r, double v, double start, double stop) {
    r.SetStartTime(start);
    r.SetStopTime(stop);
    r.Channels() = Filled(r.GetSize(), v);
    // Later checks expect GetSpSum to equal the channel total, for example 3 * 512 after filling
    // with 3, so the sum follows the channels rather than this zero.
    r.SetSpSum(0);
}

}  // namespace

TEST(SpectrRecord, SizeOutsideTheRangeIsIgnored) {
    TSpectrRecord r;
    EXPECT_EQ(r.GetSize(), 512);
    EXPECT_EQ(r.Channels().size(), 512u);
    // Each of these sizes is refused and 512 is kept; 100 and 1024 are taken elsewhere.
    for (int bad : {50, 99, 4097, 5000, -1}) {
        SCOPED_TRACE(bad);
        r.SetSize(bad);
        EXPECT_EQ(r.GetSize(), 512);
    }
    Fill(r, 2, Day, Day + 10 * Second);
    // A size that is taken clears the channels and the sum and collapses the interval to its
    // start.
    r.SetSize(1024);
    EXPECT_EQ(r.GetSize(), 1024);
    EXPECT_EQ(r.Channels(), Filled(1024, 0));
    EXPECT_EQ(r.GetSpSum(), 0);
    EXPECT_EQ(r.GetExpoTime(), 0);
    EXPECT_EQ(r.GetStopTime(), r.GetStartTime());
}

TEST(SpectrRecord, IntervalAndSecondCount) {
    TSpectrRecord r;
    r.SetStartTime(Day);
    r.SetStopTime(Day + 90.4 * Second);
    // The second count rounds the span to the nearest second: 90.4 s gives 90, 90.6 s gives 91.
    EXPECT_EQ(r.GetExpoSecondCount(), 90);
    r.SetStopTime(Day + 90.6 * Second);
    EXPECT_EQ(r.GetExpoSecondCount(), 91);
    r.SetStopTime(Day - Second);  // earlier than the start: ignored
    EXPECT_DOUBLE_EQ(r.GetStopTime(), Day + 90.6 * Second);
    // SetExpoTime keeps the start and moves the stop to start plus the span.
    r.SetExpoTime(30 * Second);
    EXPECT_DOUBLE_EQ(r.GetStopTime(), Day + 30 * Second);
    EXPECT_EQ(r.GetExpoSecondCount(), 30);
    // The count follows the interval only; setting it directly changes nothing.
    r.SetExpoSecondCount(5);
    EXPECT_EQ(r.GetExpoSecondCount(), 30);
}

TEST(SpectrRecord, AddCoversBothIntervalsAndSumsChannels) {
    TSpectrRecord a, b;
    Fill(a, 1, Day + 10 * Second, Day + 20 * Second);
    Fill(b, 3, Day, Day + 15 * Second);
    // a spans 10..20 s with 1 per channel and b spans 0..15 s with 3, so the result spans 0..20 s,
    // 20 seconds, with 4 per channel and a sum of 2048.
    EXPECT_TRUE(a.AddSpectrRecord(&b));
    EXPECT_EQ(a.Channels(), Filled(512, 4));
    EXPECT_DOUBLE_EQ(a.GetSpSum(), 4 * 512);
    EXPECT_DOUBLE_EQ(a.GetStartTime(), Day);
    EXPECT_DOUBLE_EQ(a.GetStopTime(), Day + 20 * Second);
    EXPECT_EQ(a.GetExpoSecondCount(), 20);

    // An empty record takes the other's interval and channels.
    TSpectrRecord empty;
    empty.SetStartTime(Day + 100 * Second);
    // A zero span leaves no interval of its own, so the add takes b's start at Day instead of the
    // one set 100 s later.
    empty.SetExpoTime(0);
    EXPECT_TRUE(empty.AddSpectrRecord(&b));
    EXPECT_EQ(empty.Channels(), Filled(512, 3));
    EXPECT_DOUBLE_EQ(empty.GetStartTime(), Day);
    EXPECT_EQ(empty.GetExpoSecondCount(), 15);
}

TEST(SpectrRecord, AnotherSizeOrNoRecordIsRefused) {
    TSpectrRecord a, b;
    Fill(a, 1, Day, Day + 10 * Second);
    b.SetSize(1024);
    Fill(b, 5, Day, Day + 10 * Second);
    // a has 512 channels and b has 1024, so both the add and the fly are refused and a keeps its
    // counts.
    EXPECT_FALSE(a.AddSpectrRecord(&b));
    EXPECT_FALSE(a.FlySpectrRecord(&b));
    EXPECT_FALSE(a.AddSpectrRecord(nullptr));
    EXPECT_EQ(a.Channels(), Filled(512, 1));
    // One second of 100 values does not match 512 channels.
    EXPECT_FALSE(a.AddOneSecSpectr(Filled(100, 1)));
}

TEST(SpectrRecord, MovingWindowDropsTheShareThatFallsOut) {
    struct Case {
        const char* name;
        double ownSeconds, otherSeconds, maxSeconds;
        double expectChannel;  // own 10 per channel, other 1 per channel
        double expectSeconds;
    };
    // In case 2, own holds 30 s at 10 per channel in a 30 s window, and adding 10 s pushes 10/30
    // of it out, leaving 10 * 2/3 plus the other's 1, about 7.667, with the span still 30 s. When
    // the other's span alone reaches the window, nothing old remains.
    const Case cases[] = {
        {"inside the window: plain add", 20, 10, 60, 11, 30},
        {"window reached: a third of the old counts falls out", 30, 10, 30, 10 * (1 - 10.0 / 30) + 1, 30},
        {"the other alone fills the window", 30, 40, 30, 1, 30},
        {"no old span: nothing of it stays", 0, 40, 30, 1, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSpectrRecord own, other;
        own.SetMaxExpoTime(c.maxSeconds * Second);
        const double stop = Day + 100 * Second;
        Fill(own, 10, stop - c.ownSeconds * Second, stop);
        if (c.ownSeconds == 0) own.Channels() = Filled(512, 10);
        Fill(other, 1, stop, stop + c.otherSeconds * Second);
        EXPECT_TRUE(own.FlySpectrRecord(&other));
        EXPECT_NEAR(own.Channels()[7], c.expectChannel, 1e-6);  // moments carry ~1e-11 day of rounding
        EXPECT_EQ(own.GetExpoSecondCount(), c.expectSeconds);
        EXPECT_DOUBLE_EQ(own.GetStopTime(), stop + c.otherSeconds * Second);
    }
}

TEST(SpectrRecord, TrendSizeFollowsTheWindow) {
    struct Case {
        double windowSeconds;
        bool trendMode;
        int trendSize;
    };
    // The slot count is the window in seconds; 601 is still kept, while a 660 s window turns trend
    // mode off with no slots.
    const Case cases[] = {{600, true, 600}, {601, true, 601}, {660, false, 0}, {10, true, 10}};
    // Both orders must end the same: the window set before trend mode, or changed while a trend
    // window already holds seconds.
    for (const bool windowFirst : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(windowFirst ? "window, then trend mode: " : "trend mode, then window: ") +
                         std::to_string(c.windowSeconds));
            TSpectrRecord r;
            if (windowFirst) {
                r.SetMaxExpoTime(c.windowSeconds * Second);
                r.SetTrendMode(true);
            } else {
                // A running exact window of 20 s holding three seconds starts over at the new size.
                r.SetMaxExpoTime(20 * Second);
                r.SetTrendMode(true);
                for (int k = 0; k < 3; ++k) ASSERT_TRUE(r.AddOneSecSpectr(Filled(512, 5)));
                r.SetMaxExpoTime(c.windowSeconds * Second);
            }
            EXPECT_EQ(r.GetTrendMode(), c.trendMode);
            EXPECT_EQ(r.GetTrendSize(), c.trendSize);
            EXPECT_EQ(r.GetTrendCount(), 0);
            EXPECT_EQ(r.Channels(), Filled(512, 0));
            // The next second is the window's only one: nothing of the old seconds is left.
            EXPECT_EQ(r.AddOneSecSpectr(Filled(512, 2)), c.trendMode);
            if (c.trendMode) {
                EXPECT_EQ(r.Channels(), Filled(512, 2));
            }
        }
    }
}

// In trend mode without a window of a second or more there is no slot for a second: a fly is
// refused and leaves the interval and the counts as they were.
TEST(SpectrRecord, AFlyWithoutTrendSlotsChangesNothing) {
    struct Case {
        const char* name;
        double windowSeconds;  // 0: none set
    } cases[] = {{"no window", 0}, {"a window under half a second", 0.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSpectrRecord r, sec;
        if (c.windowSeconds > 0) r.SetMaxExpoTime(c.windowSeconds * Second);
        r.SetTrendMode(true);
        ASSERT_TRUE(r.GetTrendMode());
        ASSERT_EQ(r.GetTrendSize(), 0);
        Fill(r, 3, Day, Day + 60 * Second);
        Fill(sec, 1, Day + 100 * Second, Day + 101 * Second);
        // The record holds 60 s at 3 per channel, and the refused fly must not touch it.
        EXPECT_FALSE(r.FlySpectrRecord(&sec));
        EXPECT_DOUBLE_EQ(r.GetStartTime(), Day);
        EXPECT_DOUBLE_EQ(r.GetStopTime(), Day + 60 * Second);
        EXPECT_EQ(r.GetExpoSecondCount(), 60);
        EXPECT_EQ(r.Channels(), Filled(512, 3));
        EXPECT_DOUBLE_EQ(r.GetSpSum(), 3 * 512);
    }
}

TEST(SpectrRecord, ExactWindowHoldsTheLastSeconds) {
    TSpectrRecord r;
    r.SetSize(100);
    r.SetMaxExpoTime(10 * Second);
    r.SetTrendMode(true);
    ASSERT_EQ(r.GetTrendSize(), 10);
    // Eleven seconds into ten slots: the first one drops out, so seconds 2..11 remain.
    for (int k = 1; k <= 11; ++k) {
        std::vector<double> v(100);
        std::iota(v.begin(), v.end(), k * 1000.0);  // channel i: k * 1000 + i
        EXPECT_TRUE(r.AddOneSecSpectr(v));
    }
    EXPECT_EQ(r.GetTrendCount(), 10);
    // Seconds 2..11: channel i holds sum(k * 1000 + i) = 65000 + 10 i.
    for (int i : {0, 1, 50, 99}) EXPECT_DOUBLE_EQ(r.Channels()[i], 65000 + 10.0 * i) << i;
    // Summed over 100 channels, this is 100 * 65000 plus 10 times the sum of 0..99, which is 4950.
    EXPECT_DOUBLE_EQ(r.GetSpSum(), 100 * 65000 + 10.0 * 4950);
}

TEST(SpectrRecord, FlyInTrendModeGrowsTheWindowBySeconds) {
    TSpectrRecord r, sec;
    r.SetSize(100);
    sec.SetSize(100);
    r.SetMaxExpoTime(3 * Second);
    r.SetTrendMode(true);
    // Each fly adds one second of 1 per channel; the 3 s window fills after three flies and then
    // drops the oldest, so channel 0 stays equal to the second count.
    const int expectSeconds[] = {1, 2, 3, 3, 3};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        Fill(sec, 1, Day + k * Second, Day + (k + 1) * Second);
        EXPECT_TRUE(r.FlySpectrRecord(&sec));
        EXPECT_EQ(r.GetExpoSecondCount(), expectSeconds[k]);
        EXPECT_DOUBLE_EQ(r.GetStopTime(), Day + (k + 1) * Second);
        EXPECT_DOUBLE_EQ(r.Channels()[0], expectSeconds[k]);
    }
}

// A shorter window scales the counts to its share and leaves the interval as it is.
TEST(SpectrRecord, MaxExpoTimeKeepsTheInterval) {
    TSpectrRecord r;
    Fill(r, 10, Day, Day + 60 * Second);
    // 60 s of 10 per channel scaled to a 30 s share is 10 * 30 / 60 = 5, and 5 * 512 = 2560 in the
    // sum.
    r.SetMaxExpoTime(30 * Second);
    EXPECT_DOUBLE_EQ(r.GetMaxExpoTime(), 30 * Second);
    EXPECT_DOUBLE_EQ(r.GetStartTime(), Day);
    EXPECT_DOUBLE_EQ(r.GetStopTime(), Day + 60 * Second);
    EXPECT_EQ(r.GetExpoSecondCount(), 60);
    EXPECT_NEAR(r.Channels()[7], 5, 1e-6);  // moments carry ~1e-11 day of rounding
    EXPECT_NEAR(r.GetSpSum(), 5 * 512, 512e-6);

    // A window longer than the span changes neither the counts nor the interval.
    r.SetMaxExpoTime(90 * Second);
    EXPECT_NEAR(r.Channels()[7], 5, 1e-6);
    EXPECT_DOUBLE_EQ(r.GetStartTime(), Day);
    EXPECT_EQ(r.GetExpoSecondCount(), 60);
}

// What the record refuses leaves it as it was: adding or flying itself, a negative span, and
// times or windows that are no finite number.
TEST(SpectrRecord, RefusedValuesAndItselfLeaveTheRecordAsItWas) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<bool(TSpectrRecord&)> apply;  // the result of a call that has one, else true
        bool result;
    };
    const Case cases[] = {
        {"adding itself", [](TSpectrRecord& r) { return r.AddSpectrRecord(&r); }, false},
        {"flying itself", [](TSpectrRecord& r) { return r.FlySpectrRecord(&r); }, false},
        {"a negative ExpoTime", [](TSpectrRecord& r) { r.SetExpoTime(-5 * Second); return true; }, true},
        {"an ExpoTime that is no number", [](TSpectrRecord& r) { r.SetExpoTime(nan); return true; }, true},
        {"an infinite ExpoTime", [](TSpectrRecord& r) { r.SetExpoTime(inf); return true; }, true},
        {"a StartTime that is no number", [](TSpectrRecord& r) { r.SetStartTime(nan); return true; }, true},
        {"an infinite StartTime", [](TSpectrRecord& r) { r.SetStartTime(-inf); return true; }, true},
        {"a StopTime that is no number", [](TSpectrRecord& r) { r.SetStopTime(nan); return true; }, true},
        {"an infinite StopTime", [](TSpectrRecord& r) { r.SetStopTime(inf); return true; }, true},
        {"a MaxExpoTime that is no number", [](TSpectrRecord& r) { r.SetMaxExpoTime(nan); return true; }, true},
        {"an infinite MaxExpoTime", [](TSpectrRecord& r) { r.SetMaxExpoTime(inf); return true; }, true},
        {"a MaxExpoTime of 0", [](TSpectrRecord& r) { r.SetMaxExpoTime(0); return true; }, true},
        {"a negative MaxExpoTime", [](TSpectrRecord& r) { r.SetMaxExpoTime(-Second); return true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSpectrRecord r;
        // The 120 s window is longer than the 60 s span, so setting it does not scale the counts.
        r.SetMaxExpoTime(120 * Second);
        Fill(r, 3, Day, Day + 60 * Second);
        EXPECT_EQ(c.apply(r), c.result);
        EXPECT_DOUBLE_EQ(r.GetStartTime(), Day);
        EXPECT_DOUBLE_EQ(r.GetStopTime(), Day + 60 * Second);
        // ExpoTime must stay equal to stop minus start after every refused value.
        EXPECT_DOUBLE_EQ(r.GetExpoTime(), r.GetStopTime() - r.GetStartTime());
        EXPECT_EQ(r.GetExpoSecondCount(), 60);
        EXPECT_DOUBLE_EQ(r.GetMaxExpoTime(), 120 * Second);
        EXPECT_EQ(r.Channels(), Filled(512, 3));
        EXPECT_DOUBLE_EQ(r.GetSpSum(), 3 * 512);
    }
}
