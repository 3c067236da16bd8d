#pragma once
// TSpectrRecord: a spectrum of Size channel counts together with the time interval it covers.
// It can add another record to itself, keep a moving window of MaxExpoTime, or (TrendMode) keep
// the exact sum of the last TrendSize one-second spectra. Failures never throw: a refused
// operation returns false and changes nothing. Not thread-safe: one thread owns an instance.
// No program uses this unit; it is kept as a part of the library.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/DateTime.h"

class TSpectrRecord {
public:
    static constexpr int32_t MinSize = 100;
    static constexpr int32_t MaxSize = 4096;
    static constexpr int32_t MaxTrendSlots = 601;  // one-second slots of the exact window

    // The owner is accepted for the component's usual construction and not used.
    explicit TSpectrRecord(void* owner = nullptr);

    int32_t GetSize() const { return Size; }
    // Outside MinSize..MaxSize or unchanged: ignored; else reallocates and clears everything.
    void SetSize(int32_t n);
    vk::TDateTime GetStartTime() const { return StartTime; }
    void SetStartTime(vk::TDateTime t);  // stores only
    vk::TDateTime GetStopTime() const { return StopTime; }
    void SetStopTime(vk::TDateTime t);  // ignored when earlier than StartTime
    vk::TDateTime GetExpoTime() const { return ExpoTime; }
    void SetExpoTime(vk::TDateTime span);  // moves StopTime to StartTime + span
    int32_t GetExpoSecondCount() const { return ExpoSecondCount; }
    void SetExpoSecondCount(int32_t) {}  // read-only
    double GetSpSum() const { return SpSum; }
    void SetSpSum(double);  // any value: recomputed from the channels
    vk::TDateTime GetMaxExpoTime() const { return MaxExpoTime; }
    // 0 or less, or no number: ignored. Shorter than ExpoTime: the channels are scaled by
    // MaxExpoTime / ExpoTime and the interval stays. In TrendMode the exact window starts over.
    void SetMaxExpoTime(vk::TDateTime span);
    bool GetTrendMode() const { return TrendMode; }
    void SetTrendMode(bool on);
    int32_t GetTrendSize() const { return TrendSize; }
    int32_t GetTrendCount() const { return TrendCount; }

    // The Size channel counts.
    const std::vector<double>& Channels() const { return channels_; }
    std::vector<double>& Channels() { return channels_; }

    void InitSpectr();
    void ResetSpectr();
    void CheckInterval();
    // Adds other's channels and widens the interval to cover both. A missing record or one
    // of another Size is refused (false).
    bool AddSpectrRecord(const TSpectrRecord* other);
    // Moves the window on by other: the exact window in TrendMode, else the MaxExpoTime window
    // (when set), else a plain AddSpectrRecord.
    bool FlySpectrRecord(const TSpectrRecord* other);
    void InitSpTrend();
    // One second's spectrum into the exact window; anything but Size values is refused.
    bool AddOneSecSpectr(std::span<const double> values);

private:
    void RecalcSum();
    // The exact window has a slot for the next second.
    bool SlotReady() const { return writePos_ >= 0 && writePos_ < TrendSize; }

    int32_t Size = 0;
    vk::TDateTime StartTime = 0;
    vk::TDateTime StopTime = 0;
    vk::TDateTime ExpoTime = 0;
    int32_t ExpoSecondCount = 0;
    double SpSum = 0;
    vk::TDateTime MaxExpoTime = 0;
    bool TrendMode = false;
    int32_t TrendSize = 0;
    int32_t TrendCount = 0;

    std::vector<double> channels_;
    std::vector<double> slots_;  // TrendSize slots of Size values each, only in trend mode
    int32_t writePos_ = 0;
};
