#pragma once
// TArcManager: the per-second archive of three unsigned 16-bit channels and a status byte
// (8-byte records), with a linear calibration per channel (value = channel * rK + rC). The file,
// its ring of days, the cache and the write discipline are TArcStore's.
//
// Recording one second: set WriteCursor, set WrCh0..WrCh2, set Writed to true. Reading: set
// ReadCursor and read RdCh0..RdCh2 and RdStatus, or call GetData / GetCalcedData.
// No program uses this unit; it is kept as a part of the library.
#include <cstdint>

#include "foundation/ArcStore.h"

// One second as stored: channels 0-2 at offsets 0, 2, 4, the status at 6 (0 nothing
// recorded, 1 recorded), a reserved byte at 7.
struct TArcRecord {
    uint16_t Ch[3] = {0, 0, 0};
    uint8_t Status = 0;
};

// One second calibrated (memory only).
struct TCalcedArcRecord {
    double Val[3] = {0, 0, 0};
    uint8_t Status = 0;
};

class TArcManager : public TArcStore {
public:
    static constexpr int32_t RecordSize = 8;
    static const TArcFormat ArcFormat;

    // The owner is accepted for the component's usual construction and not used.
    explicit TArcManager(void* owner = nullptr);

    bool GetData(vk::TDateTime t, TArcRecord* record);
    bool SetData(vk::TDateTime t, const TArcRecord& record);
    bool GetCalcedData(vk::TDateTime t, TCalcedArcRecord* record);
    void ReCalcData(TCalcedArcRecord& calced, const TArcRecord& raw) const;

    double GetrK1() const { return rK1; }
    void SetrK1(double v) { rK1 = v; }
    double GetrK2() const { return rK2; }
    void SetrK2(double v) { rK2 = v; }
    double GetrK3() const { return rK3; }
    void SetrK3(double v) { rK3 = v; }
    double GetrC1() const { return rC1; }
    void SetrC1(double v) { rC1 = v; }
    double GetrC2() const { return rC2; }
    void SetrC2(double v) { rC2 = v; }
    double GetrC3() const { return rC3; }
    void SetrC3(double v) { rC3 = v; }

private:
    double rK1 = 1.0, rK2 = 1.0, rK3 = 1.0;
    double rC1 = 0.0, rC2 = 0.0, rC3 = 0.0;
};
