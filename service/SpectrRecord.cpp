/*
 * Implements TSpectrRecord's arithmetic on channel counts over spans measured in days
 * (vk::TDateTime). The setters validate their input and then pass through CheckInterval, which
 * derives ExpoTime and ExpoSecondCount from StartTime and StopTime and clears the counts when the
 * span is zero. AddSpectrRecord merges records and FlySpectrRecord slides a window. In trend mode,
 * InitSpTrend sizes a ring of one-second slots from MaxExpoTime, and AddOneSecSpectr fills it,
 * subtracting the oldest second once the ring is full.
 */
#include "service/SpectrRecord.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

namespace {

constexpr double SecondsPerDay = 86400.0;

// A span in whole seconds, rounded; spans far beyond any window saturate instead of overflowing.
int32_t WholeSeconds(vk::TDateTime span) {
    // One second is 1/86400 of a day, so it gives 1.5, truncated to 1; half a day gives 43200.5,
    // truncated to 43200. NaN fails s > 0 and returns 0.
    const double s = span * SecondsPerDay + 0.5;
    if (!(s > 0)) return 0;
    if (s >= 2147483647.0) return 2147483647;
    return static_cast<int32_t>(s);
}

}  // namespace

TSpectrRecord::TSpectrRecord(void* /*owner*/) {
    SetSize(512);
}

void TSpectrRecord::SetSize(int32_t n) {
    if (n == Size || n < MinSize || n > MaxSize) return;
    Size = n;
    InitSpectr();
    InitSpTrend();
}

void TSpectrRecord::SetStartTime(vk::TDateTime t) {
    if (std::isfinite(t)) StartTime = t;
}

void TSpectrRecord::SetStopTime(vk::TDateTime t) {
    if (t == StopTime || !std::isfinite(t) || t < StartTime) return;
    StopTime = t;
    CheckInterval();
}

void TSpectrRecord::SetExpoTime(vk::TDateTime span) {
    if (span == ExpoTime || !std::isfinite(span) || span < 0) return;
    ExpoTime = span;
    SetStopTime(StartTime + ExpoTime);
}

void TSpectrRecord::SetSpSum(double) {
    RecalcSum();
}

void TSpectrRecord::RecalcSum() {
    SpSum = std::accumulate(channels_.begin(), channels_.end(), 0.0);
}

void TSpectrRecord::SetMaxExpoTime(vk::TDateTime span) {
    if (span == MaxExpoTime || !std::isfinite(span) || span <= 0) return;
    MaxExpoTime = span;
    if (MaxExpoTime < ExpoTime) {
        // The counts shrink to the shorter window's share; the interval they cover stays.
        const double factor = MaxExpoTime / ExpoTime;
        for (double& c : channels_) c *= factor;
        RecalcSum();
    }
    if (TrendMode) InitSpTrend();
}

void TSpectrRecord::SetTrendMode(bool on) {
    if (on == TrendMode) return;
    TrendMode = on;
    InitSpTrend();
}

void TSpectrRecord::InitSpectr() {
    channels_.assign(static_cast<size_t>(Size), 0.0);
    StartTime = vk::Now();
    StopTime = StartTime;
    ExpoTime = 0;
    ExpoSecondCount = 0;
    SpSum = 0;
    ResetSpectr();
}

void TSpectrRecord::ResetSpectr() {
    std::fill(channels_.begin(), channels_.end(), 0.0);
    SpSum = 0;
    InitSpTrend();
}

void TSpectrRecord::CheckInterval() {
    ExpoTime = StopTime - StartTime;
    if (ExpoTime >= 0) {
        ExpoSecondCount = WholeSeconds(ExpoTime);
    } else {
        ExpoTime = 0;
        StopTime = StartTime;
        ExpoSecondCount = 0;
    }
    if (ExpoTime == 0) ResetSpectr();
}

bool TSpectrRecord::AddSpectrRecord(const TSpectrRecord* other) {
    if (!other || other == this || other->Size != Size) return false;
    if (ExpoTime != 0) {
        // Channels are summed first. The widened interval is at least as long as the old non-zero
        // one, so the CheckInterval that follows never clears them.
        for (size_t i = 0; i < channels_.size(); ++i) channels_[i] += other->channels_[i];
        RecalcSum();
        StartTime = std::min(StartTime, other->StartTime);
        StopTime = std::max(StopTime, other->StopTime);
        CheckInterval();
    } else {
        StartTime = other->StartTime;
        StopTime = other->StopTime;
        // CheckInterval runs before the copy because on a zero-length interval it clears the
        // channels; copying first would lose other's counts.
        CheckInterval();
        channels_ = other->channels_;
        RecalcSum();
    }
    return true;
}

bool TSpectrRecord::FlySpectrRecord(const TSpectrRecord* other) {
    if (!other || other == this || other->Size != Size) return false;
    const double second = 1.0 / SecondsPerDay;
    if (TrendMode) {
        // No slot for the second (no window of a second or more was set): refused before the
        // interval moves.
        if (!SlotReady()) return false;
        StopTime = other->StopTime;
        // The window grows by one second per call until TrendCount reaches TrendSize, then stays
        // at TrendSize seconds. With 60 slots, the 60th call reaches 60 s, and the 61st keeps 60 s
        // and only slides StartTime forward.
        if (ExpoTime == 0)
            ExpoTime = second;
        else if (TrendCount < TrendSize)
            ExpoTime = ExpoTime + second;
        else
            ExpoTime = TrendSize * second;
        StartTime = StopTime - ExpoTime;
        CheckInterval();
        return AddOneSecSpectr(other->channels_);
    }
    if (MaxExpoTime != 0) {
        const double s = ExpoTime + other->ExpoTime;
        if (!(s > 0)) return false;
        if (s >= MaxExpoTime) {
            // The share of the old counts that stays inside the window. With no span of its
            // own, or when the other alone fills the window, nothing of the old counts stays
            // (the ratio would divide by zero or turn the counts negative).
            double keep = ExpoTime > 0 ? 1.0 - (s - MaxExpoTime) / ExpoTime : 0.0;
            if (!(keep > 0)) keep = 0;
            double sum = 0;
            for (size_t i = 0; i < channels_.size(); ++i) {
                channels_[i] = channels_[i] * keep + other->channels_[i];
                sum += channels_[i];
            }
            SpSum = std::trunc(sum);
            StopTime = std::max(StopTime, other->StopTime);
            StartTime = StopTime - MaxExpoTime;
            CheckInterval();
            return true;
        }
    }
    return AddSpectrRecord(other);
}

void TSpectrRecord::InitSpTrend() {
    slots_.clear();
    slots_.shrink_to_fit();
    TrendSize = 0;
    if (TrendMode) {
        // One slot per whole second of MaxExpoTime. Below half a second this rounds to 0 slots,
        // SlotReady stays false and every one-second add is refused.
        const int32_t n = WholeSeconds(MaxExpoTime);
        if (n > MaxTrendSlots) {
            TrendMode = false;
            // Too many slots, or no memory for them, turns trend mode off; the recursive call then
            // takes the non-trend path and resets the counters.
            InitSpTrend();
            return;
        }
        try {
            slots_.assign(static_cast<size_t>(n) * static_cast<size_t>(Size), 0.0);
            TrendSize = n;
        } catch (const std::bad_alloc&) {
            TrendMode = false;
            InitSpTrend();
            return;
        }
    }
    TrendCount = 0;
    writePos_ = 0;
    // Every path reaches this line, so any rebuild of the ring also zeroes the channels.
    std::fill(channels_.begin(), channels_.end(), 0.0);
}

bool TSpectrRecord::AddOneSecSpectr(std::span<const double> values) {
    if (values.size() != channels_.size() || !SlotReady()) return false;
    double* slot = slots_.data() + static_cast<size_t>(writePos_) * channels_.size();
    // When the ring is full, writePos_ points at the oldest second still summed into channels_,
    // and its values are subtracted before the slot is overwritten. With 3 slots, the fourth
    // second lands in slot 0 and removes the first second's counts.
    const bool full = TrendCount == TrendSize;
    for (size_t i = 0; i < channels_.size(); ++i) {
        if (full) channels_[i] -= slot[i];
        slot[i] = values[i];
        channels_[i] += values[i];
    }
    RecalcSum();
    if (++writePos_ >= TrendSize) writePos_ = 0;
    if (TrendCount < TrendSize) ++TrendCount;
    return true;
}
