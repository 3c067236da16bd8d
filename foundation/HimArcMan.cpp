/*
 * Converts between THimArcRecord and the 18-byte raw record that TArcStore stores. GetData and
 * SetData are the typed faces of GetRecord and SetRecord.
 */
#include "foundation/HimArcMan.h"

namespace {

void Encode(const THimArcRecord& r, uint8_t* b) {
    for (int i = 0; i < 8; ++i) TArcStore::PutWord(b, i, static_cast<uint16_t>(r.Val[i]));
    b[16] = r.Status;
    b[17] = 0;
}

THimArcRecord Decode(const uint8_t* b) {
    THimArcRecord r;
    // Each word is read back through int16_t, so a stored 0xFFFF comes back as -1.
    for (int i = 0; i < 8; ++i) r.Val[i] = static_cast<int16_t>(TArcStore::GetWord(b, i));
    r.Status = b[16];
    return r;
}

}  // namespace

const TArcFormat THimArcManager::HimFormat = {
    "THimArcManager", RecordSize, 16, 7,
    "Допустимый диапазон от 7 до 366 дней.",
    "Не допускается создание архива менее чем на 7 дней.",
    true, true,
};

THimArcManager::THimArcManager(void* /*owner*/) : TArcStore(HimFormat) {}

bool THimArcManager::GetData(vk::TDateTime t, THimArcRecord* record) {
    uint8_t raw[RecordSize];
    const bool ok = GetRecord(t, raw);
    if (record) *record = Decode(raw);
    return ok;
}

bool THimArcManager::SetData(vk::TDateTime t, const THimArcRecord& record) {
    uint8_t raw[RecordSize];
    Encode(record, raw);
    return SetRecord(t, raw);
}
