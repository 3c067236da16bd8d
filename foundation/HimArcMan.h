#pragma once
// THimArcManager: the per-second archive of eight signed 16-bit values and a status byte
// (18-byte records), without calibration. The file, its ring of days, the cache and the write
// discipline are TArcStore's; WrCh0..WrCh2 are recorded as values 0-2 (3-7 as 0) and RdCh0..RdCh2
// read values 0-2 sign-extended.
// No program uses this unit; it is kept as a part of the library.
#include <cstdint>

#include "foundation/ArcStore.h"

// One second as stored: eight values at offsets 0-15, the status at 16, a reserved byte at 17.
struct THimArcRecord {
    int16_t Val[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    uint8_t Status = 0;
};

class THimArcManager : public TArcStore {
public:
    static constexpr int32_t RecordSize = 18;
    static const TArcFormat HimFormat;

    // The owner is accepted for the component's usual construction and not used.
    explicit THimArcManager(void* owner = nullptr);

    bool GetData(vk::TDateTime t, THimArcRecord* record);
    bool SetData(vk::TDateTime t, const THimArcRecord& record);
};
