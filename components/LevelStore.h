#pragma once
// TLevelStore: the sample store of the trend chart TLevelGraph. The time interval
// [StartTime, StopTime] is cut into slots of SecondStep seconds; each slot of each of the 16
// curves keeps the smallest and the largest sample that fell into it and an alarm mark.
// A curve's 3000 slots (about 72 KB) are allocated at its first sample and given back when it
// is reset, so a chart holds only the curves it draws (a window's sixteen-curve charts built at
// start cost nothing until fed). A curve without storage reads as empty slots. No index
// outside 16 curves x 3000 slots is ever read or written, whatever the interval says.
// A moment's slot is worked out from whole milliseconds, so a sample stamped on a whole minute
// lands in that minute's slot, never one early. Not thread-safe: the window thread only.
#include <cstdint>
#include <memory>

#include "platform/core/DateTime.h"

struct TLevelSlot {
    double Minimum = 0;  // smallest sample: the value shown for the slot
    double Maximum = 0;  // largest sample, valid when HasRange is set
    uint8_t HasValue = 0;
    uint8_t HasRange = 0;  // a sample different from the first one fell in
    uint8_t Alarm = 0;
};

class TLevelStore {
public:
    static constexpr int MaxGraphs = 16;
    static constexpr int MaxSlots = 3000;

    // The interval's ends are only stored: the slot count follows at CalcSlotCount.
    vk::TDateTime StartTime() const { return startTime_; }
    vk::TDateTime StopTime() const { return stopTime_; }
    void SetStartTime(vk::TDateTime t) { startTime_ = t; }
    void SetStopTime(vk::TDateTime t) { stopTime_ = t; }
    // Slot width in seconds; a value below 1 is stored as 1. DataStep follows.
    int SecondStep() const { return secondStep_; }
    void SetSecondStep(int seconds);
    // Slot width in days; SecondStep becomes its whole seconds, 0 for less than a second
    // (then the interval has no slots).
    vk::TDateTime DataStep() const { return dataStep_; }
    void SetDataStep(vk::TDateTime days);

    // Worked out by CalcSlotCount: the interval's whole seconds and its number of slots (which
    // may exceed MaxSlots; only the first MaxSlots exist).
    int IntervalSize() const { return intervalSize_; }
    int IntervalPointCount() const { return intervalPointCount_; }
    void CalcSlotCount();
    // The slots that exist and belong to the interval: min(IntervalPointCount, MaxSlots).
    int UsedSlots() const;

    // The fractional slot position of a moment: 0 before StartTime, MaxSlots after StopTime,
    // held within 0..MaxSlots.
    double TimeToIndex(vk::TDateTime moment) const;
    // trunc(TimeToIndex), in integer arithmetic.
    int SlotOf(vk::TDateTime moment) const;

    // Merges one sample into its slot; a curve outside 0..15, a slot at or past
    // IntervalPointCount or MaxSlots, or a value that is not finite is ignored. No repaint.
    void AddPoint(int curve, vk::TDateTime moment, double value, bool alarm);
    // Empties the slot of the moment.
    void DelPoint(int curve, vk::TDateTime moment);
    // The slot's minimum when it has a value, else its maximum when it has a range, else -1
    // (also for a curve or slot outside the store). -1 is also a real value: see HasValue.
    double GetPoint(int curve, vk::TDateTime moment) const;
    // Whether the slot of the moment holds a sample: tells a real -1 from "no value".
    bool HasValue(int curve, vk::TDateTime moment) const;
    // Empties a curve and gives its storage back.
    void ResetGraph(int curve);
    void ResetData();
    // How many curves hold storage: those fed since their last reset.
    int HeldCurves() const;

    // Slot `index` of `curve`; nullptr outside 16 x 3000.
    const TLevelSlot* Slot(int curve, int index) const;
    // The MaxSlots slots of a curve (empty ones while it holds no storage); nullptr outside 0..15.
    const TLevelSlot* Curve(int curve) const;

private:
    const TLevelSlot* SlotAt(int curve, vk::TDateTime moment) const;
    // The curve's slots for writing, allocated (empty) on first use; `curve` is within 0..15.
    TLevelSlot* WritableCurve(int curve);

    vk::TDateTime startTime_ = 0;
    vk::TDateTime stopTime_ = 0;
    int secondStep_ = 60;
    vk::TDateTime dataStep_ = 60.0 / 86400.0;
    int intervalSize_ = 0;
    int intervalPointCount_ = 0;
    std::unique_ptr<TLevelSlot[]> curves_[MaxGraphs];  // null: no sample since the last reset
};
