/*
 * Keeps, for up to MaxGraphs curves, one slot per time step of an interval. The setters store the
 * interval ends and the step, and CalcSlotCount turns them into intervalPointCount_. SlotOf maps a
 * moment to a slot using integer milliseconds. AddPoint merges samples into curve arrays that
 * WritableCurve allocates on first write. Readers go through Curve and Slot, which fall back to
 * the shared zeroed EmptyCurve for a curve without storage. CalcSlotCount must run after the
 * interval or step changes, because AddPoint refuses every slot at or past intervalPointCount_,
 * which is 0 until then.
 */
#include "components/LevelStore.h"

#include <algorithm>
#include <climits>
#include <cmath>

using vk::TDateTime;

namespace {

// What a curve without storage reads as; zero-initialised, so it costs no memory of its own.
constinit const TLevelSlot EmptyCurve[TLevelStore::MaxSlots] = {};

}  // namespace

void TLevelStore::SetSecondStep(int seconds) {
    // The floor of 1 keeps every later division by the step positive; dataStep_ follows, e.g. 60 s
    // gives 60/86400 ≈ 0.000694 days.
    secondStep_ = std::max(seconds, 1);
    dataStep_ = secondStep_ / 86400.0;
}

void TLevelStore::SetDataStep(TDateTime days) {
    dataStep_ = days;
    // For example, half a second (0.5/86400 days) truncates to 0 seconds, so CalcSlotCount then
    // yields no slots; a NaN or infinite step also gives 0.
    const double s = days * 86400.0;
    // No stored setting may overflow the cut into whole seconds.
    secondStep_ = std::isfinite(s) ? static_cast<int>(std::clamp(std::trunc(s), double(INT_MIN), double(INT_MAX))) : 0;
}

void TLevelStore::CalcSlotCount() {
    // Integer division truncates toward zero, so a 90.5 s interval counts as 90 s; the clamp keeps
    // very long intervals inside int.
    const int64_t seconds = (vk::DateTimeToMs(stopTime_) - vk::DateTimeToMs(startTime_)) / 1000;
    intervalSize_ = static_cast<int>(std::clamp<int64_t>(seconds, INT_MIN, INT_MAX));
    // For example, 3600 s with a 60 s step gives 60 slots; a stop at or before the start sets both
    // size and count to 0.
    if (intervalSize_ > 0)
        intervalPointCount_ = secondStep_ <= 0 ? 0 : intervalSize_ / secondStep_;
    else
        intervalSize_ = intervalPointCount_ = 0;
}

int TLevelStore::UsedSlots() const { return std::clamp(intervalPointCount_, 0, MaxSlots); }

double TLevelStore::TimeToIndex(TDateTime moment) const {
    const int64_t m = vk::DateTimeToMs(moment), start = vk::DateTimeToMs(startTime_);
    // A moment past the stop maps to MaxSlots, which is one past the last slot, so callers treat
    // it as outside the store.
    if (m > vk::DateTimeToMs(stopTime_)) return MaxSlots;
    if (m < start) return 0;
    // Whole milliseconds over the slot's milliseconds: both exact, so a moment on a slot
    // border gives the whole slot number and never a hair below it.
    const double p = double(m - start) / (secondStep_ > 0 ? 1000.0 * secondStep_ : 1000.0);
    return std::clamp(p, 0.0, double(MaxSlots));
}

int TLevelStore::SlotOf(TDateTime moment) const {
    const int64_t m = vk::DateTimeToMs(moment), start = vk::DateTimeToMs(startTime_);
    if (m > vk::DateTimeToMs(stopTime_)) return MaxSlots;
    if (m < start) return 0;
    // For example, with a 60 s step, a moment 125 s after the start gives 125000 / 60000 = 2; a
    // step of 0 or below falls back to 1 s.
    const int64_t slot = (m - start) / (secondStep_ > 0 ? 1000 * int64_t(secondStep_) : 1000);
    // MaxSlots itself is the out-of-range result: AddPoint drops it and Slot returns nullptr for
    // it.
    return static_cast<int>(std::min<int64_t>(slot, MaxSlots));
}

const TLevelSlot* TLevelStore::SlotAt(int curve, TDateTime moment) const {
    return curve < 0 || curve >= MaxGraphs ? nullptr : Slot(curve, SlotOf(moment));
}

const TLevelSlot* TLevelStore::Curve(int curve) const {
    if (curve < 0 || curve >= MaxGraphs) return nullptr;
    // Unfed curves share the constant zeroed array, so reading never allocates.
    return curves_[curve] ? curves_[curve].get() : EmptyCurve;
}

const TLevelSlot* TLevelStore::Slot(int curve, int index) const {
    if (curve < 0 || curve >= MaxGraphs || index < 0 || index >= MaxSlots) return nullptr;
    // Curve cannot return nullptr here, because the curve number was checked above.
    return &Curve(curve)[index];
}

TLevelSlot* TLevelStore::WritableCurve(int curve) {
    // The array form of make_unique value-initialises, so a new curve starts with every slot
    // empty.
    if (!curves_[curve]) curves_[curve] = std::make_unique<TLevelSlot[]>(MaxSlots);
    return curves_[curve].get();
}

void TLevelStore::AddPoint(int curve, TDateTime moment, double value, bool alarm) {
    // A sample that is no number (NaN, an infinity) is no value: the slot stays as it was.
    if (curve < 0 || curve >= MaxGraphs || !std::isfinite(value)) return;
    const int s = SlotOf(moment);
    // This drops moments outside the interval, and every sample while CalcSlotCount has not yet
    // produced a count.
    if (s >= intervalPointCount_ || s >= MaxSlots) return;
    TLevelSlot& slot = WritableCurve(curve)[s];
    slot.Alarm = slot.Alarm || alarm;
    // The first sample fills Minimum only; Maximum stays 0 and is not valid until HasRange is set.
    if (!slot.HasValue) {
        slot.HasValue = 1;
        slot.Minimum = value;
        return;
    }
    if (slot.HasRange) {
        if (value < slot.Minimum) slot.Minimum = value;
        if (value > slot.Maximum) slot.Maximum = value;
        return;
    }
    // Trace with Minimum 5 and no range: a 3 moves 5 into Maximum, becomes Minimum and sets the
    // range. A later 7 becomes Maximum. A repeated 5 leaves the slot as it is.
    if (value < slot.Minimum) {
        slot.Maximum = slot.Minimum;
        slot.Minimum = value;
        slot.HasRange = 1;
    }
    if (value != slot.Minimum) {
        slot.Maximum = value;
        slot.HasRange = 1;
    }
}

void TLevelStore::DelPoint(int curve, TDateTime moment) {
    if (curve < 0 || curve >= MaxGraphs) return;
    // Unlike AddPoint, only MaxSlots bounds the slot here, not the interval's count; the slot
    // loses its value, range and alarm, but the curve keeps its storage.
    const int s = SlotOf(moment);
    // A curve without storage has nothing to empty.
    if (s < MaxSlots && curves_[curve]) curves_[curve][s] = TLevelSlot{};
}

double TLevelStore::GetPoint(int curve, TDateTime moment) const {
    const TLevelSlot* slot = SlotAt(curve, moment);
    if (!slot) return -1;
    if (slot->HasValue) return slot->Minimum;
    if (slot->HasRange) return slot->Maximum;
    return -1;
}

bool TLevelStore::HasValue(int curve, TDateTime moment) const {
    const TLevelSlot* slot = SlotAt(curve, moment);
    return slot && (slot->HasValue || slot->HasRange);
}

void TLevelStore::ResetGraph(int curve) {
    if (curve < 0 || curve >= MaxGraphs) return;
    // After the reset, reads of this curve see EmptyCurve until the next AddPoint allocates again.
    curves_[curve].reset();
}

int TLevelStore::HeldCurves() const {
    return static_cast<int>(std::count_if(std::begin(curves_), std::end(curves_), [](const auto& c) { return c != nullptr; }));
}

void TLevelStore::ResetData() {
    // This frees every curve but leaves the interval, the step and the slot count as they are.
    for (int i = 0; i < MaxGraphs; ++i) ResetGraph(i);
}
