// The trend chart's store: slots of moments, merging samples, the limits of the store.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "components/LevelStore.h"

using vk::EncodeDate;
using vk::EncodeTime;
using vk::TDateTime;

namespace {

// The fixture gives each test a fresh store and a fixed day, and sets the interval and step
// through SetInterval before any feeding.
class LevelStoreTest : public ::testing::Test {
protected:
    // On the heap, as the chart lives there.
    std::unique_ptr<TLevelStore> store = std::make_unique<TLevelStore>();
    TDateTime day = EncodeDate(2026, 12, 14);

    // The order matters: CalcSlotCount works from the start, stop and step already set, and a
    // store whose slot count was never worked out refuses every sample. The default step of 60
    // seconds gives one slot per minute.
    void SetInterval(TDateTime start, TDateTime stop, int secondStep = 60) {
        store->SetStartTime(start);
        store->SetStopTime(stop);
        store->SetSecondStep(secondStep);
        store->CalcSlotCount();
    }
    // Slot returns nullptr for a curve or index outside the store, so callers pass only a curve in
    // 0 .. 15 and an index below the used slot count.
    const TLevelSlot& SlotAtIndex(int curve, int index) { return *store->Slot(curve, index); }
};

TEST_F(LevelStoreTest, SlotsOfTheFirstSixHours) {
    SetInterval(day, day + EncodeTime(6, 0, 0, 0));
    // Six hours are 21600 seconds; at 60 seconds a slot that makes 360 slots.
    EXPECT_EQ(store->IntervalSize(), 21600);
    EXPECT_EQ(store->IntervalPointCount(), 360);
    // Each case checks that SlotOf and TimeToIndex agree, and whether a sample at that moment is
    // kept. For example, 00:01:30 is 90 seconds, and 90 / 60 truncates to slot 1.
    struct Case {
        const char* name;
        TDateTime moment;
        int slot;        // SlotOf
        bool stored;     // AddPoint keeps it
    } cases[] = {
        {"00:00:00", day, 0, true},
        {"00:00:30", day + EncodeTime(0, 0, 30, 0), 0, true},
        {"00:01:30", day + EncodeTime(0, 1, 30, 0), 1, true},
        {"05:59:30", day + EncodeTime(5, 59, 30, 0), 359, true},
        {"06:00 exactly", day + EncodeTime(6, 0, 0, 0), 360, false},
        {"a minute before midnight", day - EncodeTime(0, 1, 0, 0), 0, true},
        {"after 06:00", day + EncodeTime(6, 0, 1, 0), 3000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The data is cleared each round so a value kept by an earlier case cannot answer for this
        // one.
        store->ResetData();
        EXPECT_EQ(store->SlotOf(c.moment), c.slot);
        EXPECT_EQ(int(store->TimeToIndex(c.moment)), c.slot);
        store->AddPoint(0, c.moment, 42, false);
        EXPECT_EQ(store->HasValue(0, c.moment), c.stored);
        // GetPoint reports -1 for a slot without a value, so a refused sample reads back as -1.
        EXPECT_EQ(store->GetPoint(0, c.moment), c.stored ? 42 : -1);
    }
}

TEST_F(LevelStoreTest, WholeMinutesLandInTheirOwnSlot) {
    // Moments built the way the windows build them (a day plus a fraction), over a whole day
    // and over a night shift across midnight: never one slot early.
    struct Interval {
        const char* name;
        TDateTime start;
        int minutes;
    } intervals[] = {
        {"production day", day, 1440},
        {"night shift over midnight", day + EncodeTime(19, 30, 0, 0), 720},
    };
    for (const Interval& iv : intervals) {
        SCOPED_TRACE(iv.name);
        // Moments are day fractions, one minute being 1 / 1440. A start plus m / 1440.0 can land a
        // hair below the exact minute, and the store must still put it in slot m.
        SetInterval(iv.start, iv.start + iv.minutes / 1440.0);
        ASSERT_EQ(store->IntervalPointCount(), iv.minutes);
        store->ResetData();
        for (int m = 0; m < iv.minutes; ++m) {
            const TDateTime moment = iv.start + m / 1440.0;
            ASSERT_EQ(store->SlotOf(moment), m) << "minute " << m;
            ASSERT_EQ(int(store->TimeToIndex(moment)), m) << "minute " << m;
            store->AddPoint(0, moment, m, false);
        }
        for (int m = 0; m < iv.minutes; ++m) {
            const TLevelSlot& s = SlotAtIndex(0, m);
            ASSERT_TRUE(s.HasValue) << "minute " << m;
            ASSERT_FALSE(s.HasRange) << "minute " << m;
            ASSERT_EQ(s.Minimum, m);
        }
    }
}

TEST_F(LevelStoreTest, ThreeDaysKeepOnlyTheSlotsTheStoreHas) {
    // Three days at one minute a slot would need 4320 slots, but only 3000 are used. Samples at
    // slot 3000 or later are dropped, and Slot gives nullptr there, and for curves outside 0 ..
    // 15.
    SetInterval(day, day + 3);
    EXPECT_EQ(store->IntervalPointCount(), 4320);
    EXPECT_EQ(store->UsedSlots(), 3000);
    store->AddPoint(1, day + 2999 / 1440.0, 5, false);
    store->AddPoint(1, day + 3000 / 1440.0, 6, false);
    store->AddPoint(1, day + 4319 / 1440.0, 7, false);
    EXPECT_EQ(store->GetPoint(1, day + 2999 / 1440.0), 5);
    EXPECT_EQ(store->GetPoint(1, day + 3000 / 1440.0), -1);
    EXPECT_EQ(store->GetPoint(1, day + 4319 / 1440.0), -1);
    EXPECT_EQ(store->Slot(1, 3000), nullptr);
    EXPECT_EQ(store->Slot(16, 0), nullptr);
    EXPECT_EQ(store->Slot(-1, 0), nullptr);
}

TEST_F(LevelStoreTest, StepsBelowOneSecond) {
    // A second step of 0 is raised to 1 second. A data step of half a second truncates to a second
    // step of 0, and then CalcSlotCount yields no slots.
    store->SetSecondStep(0);
    EXPECT_EQ(store->SecondStep(), 1);
    EXPECT_DOUBLE_EQ(store->DataStep(), 1 / 86400.0);
    store->SetDataStep(0.5 / 86400);
    EXPECT_EQ(store->SecondStep(), 0);
    store->SetStartTime(day);
    store->SetStopTime(day + EncodeTime(6, 0, 0, 0));
    store->CalcSlotCount();
    EXPECT_EQ(store->IntervalSize(), 21600);
    EXPECT_EQ(store->IntervalPointCount(), 0);
    // Without a step a position counts whole seconds; nothing can be stored.
    EXPECT_DOUBLE_EQ(store->TimeToIndex(day + EncodeTime(0, 0, 30, 0)), 30);
    store->AddPoint(0, day, 1, false);
    EXPECT_EQ(store->GetPoint(0, day), -1);
}

TEST_F(LevelStoreTest, SamplesMergeIntoMinimumAndMaximum) {
    SetInterval(day, day + 1);
    struct Case {
        const char* name;
        std::vector<double> values;
        double minimum, maximum;
        bool hasRange;
    } cases[] = {
        {"5, 3, 7", {5, 3, 7}, 3, 7, true},
        {"5, 5", {5, 5}, 5, 0, false},
        {"5, 8", {5, 8}, 5, 8, true},
        {"5, 3", {5, 3}, 3, 5, true},
        {"4, 9, 1, 6", {4, 9, 1, 6}, 1, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only curve 2 is cleared between cases; the interval set above stays.
        store->ResetGraph(2);
        // 10:00:15 is 36015 seconds, and 36015 / 60 truncates to slot 600. The read at 10:00:00
        // falls in the same slot and returns its Minimum.
        for (double v : c.values) store->AddPoint(2, day + EncodeTime(10, 0, 15, 0), v, false);
        const TLevelSlot& s = SlotAtIndex(2, 600);
        EXPECT_TRUE(s.HasValue);
        EXPECT_EQ(bool(s.HasRange), c.hasRange);
        EXPECT_EQ(s.Minimum, c.minimum);
        if (c.hasRange) {
            EXPECT_EQ(s.Maximum, c.maximum);
        }
        EXPECT_EQ(store->GetPoint(2, day + EncodeTime(10, 0, 0, 0)), c.minimum);
    }
}

TEST_F(LevelStoreTest, AlarmMarksTheSlotForGood) {
    SetInterval(day, day + 1);
    const TDateTime t = day + EncodeTime(1, 0, 0, 0);
    // An alarmed sample marks slot 60 (01:00). The later sample without an alarm leaves the mark,
    // and only DelPoint clears the value, the range and the alarm together.
    store->AddPoint(0, t, 1, true);
    store->AddPoint(0, t, 2, false);
    EXPECT_TRUE(SlotAtIndex(0, 60).Alarm);
    store->DelPoint(0, t);
    const TLevelSlot& s = SlotAtIndex(0, 60);
    EXPECT_FALSE(s.HasValue || s.HasRange || s.Alarm);
}

TEST_F(LevelStoreTest, MinusOneIsAValueToo) {
    SetInterval(day, day + 1);
    const TDateTime t = day + EncodeTime(2, 0, 0, 0);
    EXPECT_EQ(store->GetPoint(0, t), -1);
    EXPECT_FALSE(store->HasValue(0, t));
    // -1 is stored like any value, so GetPoint alone cannot tell an empty slot from a stored -1;
    // HasValue can.
    store->AddPoint(0, t, -1, false);
    EXPECT_EQ(store->GetPoint(0, t), -1);
    EXPECT_TRUE(store->HasValue(0, t));
}

TEST_F(LevelStoreTest, CurvesOutsideTheStoreAreIgnored) {
    SetInterval(day, day + 1);
    // Curve numbers below 0 or from 16 up are ignored by every call, with reads giving -1 and no
    // value.
    for (int curve : {-1, 16, 1000}) {
        SCOPED_TRACE(curve);
        store->AddPoint(curve, day, 1, true);
        store->DelPoint(curve, day);
        store->ResetGraph(curve);
        EXPECT_EQ(store->GetPoint(curve, day), -1);
        EXPECT_FALSE(store->HasValue(curve, day));
    }
}

TEST_F(LevelStoreTest, NewIntervalNeedsItsSlotCountBeforeFeeding) {
    // A store whose slot count was never worked out has no slots.
    store->SetStartTime(day);
    store->SetStopTime(day + 1);
    // Before CalcSlotCount the sample is dropped; after it, the same call stores.
    store->AddPoint(0, day, 1, false);
    EXPECT_EQ(store->GetPoint(0, day), -1);
    store->CalcSlotCount();
    store->AddPoint(0, day, 1, false);
    EXPECT_EQ(store->GetPoint(0, day), 1);
}

TEST_F(LevelStoreTest, OnlyFedCurvesHoldStorage) {
    SetInterval(day, day + 1);
    // HeldCurves counts the curves that have storage, and storage appears only when a sample is
    // actually kept.
    EXPECT_EQ(store->HeldCurves(), 0);
    // Nothing that stores no sample takes storage: reads, deletes, refused samples.
    struct Case {
        const char* name;
        std::function<void()> step;
    } idle[] = {
        {"reads", [&] { (void)store->GetPoint(2, day); (void)store->HasValue(2, day); (void)store->Curve(2); }},
        {"delete", [&] { store->DelPoint(2, day); }},
        {"not a number", [&] { store->AddPoint(2, day, std::nan(""), false); }},
        {"past the interval", [&] { store->AddPoint(2, day + 2, 1, false); }},
        {"reset", [&] { store->ResetData(); }},
    };
    for (const Case& c : idle) {
        SCOPED_TRACE(c.name);
        c.step();
        EXPECT_EQ(store->HeldCurves(), 0);
    }
    // A curve without storage reads as empty slots.
    for (int i = 0; i < TLevelStore::MaxSlots; ++i) {
        const TLevelSlot& s = SlotAtIndex(7, i);
        ASSERT_TRUE(s.Minimum == 0 && s.Maximum == 0 && !s.HasValue && !s.HasRange && !s.Alarm) << i;
    }

    store->AddPoint(2, day, 5, true);
    store->AddPoint(9, day, 6, false);
    EXPECT_EQ(store->HeldCurves(), 2);
    EXPECT_EQ(store->GetPoint(2, day), 5);
    EXPECT_TRUE(SlotAtIndex(2, 0).Alarm);

    // A reset gives the storage back; the curve starts empty when fed again.
    store->ResetGraph(2);
    EXPECT_EQ(store->HeldCurves(), 1);
    EXPECT_FALSE(store->HasValue(2, day));
    // Feeding slot 1 creates fresh storage, and slot 0 comes back without its old value or alarm.
    store->AddPoint(2, day + 1.0 / 1440, 7, false);
    EXPECT_FALSE(store->HasValue(2, day));
    EXPECT_FALSE(SlotAtIndex(2, 0).Alarm);
    EXPECT_EQ(store->GetPoint(2, day + 1.0 / 1440), 7);
    // ResetData gives back the storage of every curve.
    store->ResetData();
    EXPECT_EQ(store->HeldCurves(), 0);
}

}  // namespace
