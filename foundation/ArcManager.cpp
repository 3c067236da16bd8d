/*
 * Converts TArcRecord to and from the store's 8-byte records and applies a linear calibration per
 * channel. GetData and SetData pass a RecordSize buffer through TArcStore's GetRecord and
 * SetRecord; GetCalcedData reads a record with GetData and then runs ReCalcData on it.
 */
#include "foundation/ArcManager.h"

namespace {

void Encode(const TArcRecord& r, uint8_t* b) {
    // Each channel goes in as a little-endian word at byte 2·i, and the reserved byte 7 is always
    // written as zero.
    for (int i = 0; i < 3; ++i) TArcStore::PutWord(b, i, r.Ch[i]);
    b[6] = r.Status;
    b[7] = 0;
}

TArcRecord Decode(const uint8_t* b) {
    TArcRecord r;
    for (int i = 0; i < 3; ++i) r.Ch[i] = TArcStore::GetWord(b, i);
    r.Status = b[6];
    return r;
}

}  // namespace

const TArcFormat TArcManager::ArcFormat = {
    "TArcManager", RecordSize, 6, 2,
    "Допустимый диапазон от 2 до 366 дней.",
    "Не допускается создание архива менее чем на 2 дня.",
    false, false,
};

TArcManager::TArcManager(void* /*owner*/) : TArcStore(ArcFormat) {}

bool TArcManager::GetData(vk::TDateTime t, TArcRecord* record) {
    uint8_t raw[RecordSize];
    const bool ok = GetRecord(t, raw);
    // GetRecord zeroes the buffer before any check, so a failed read still hands the caller an
    // all-zero record with Status 0.
    if (record) *record = Decode(raw);
    return ok;
}

bool TArcManager::SetData(vk::TDateTime t, const TArcRecord& record) {
    uint8_t raw[RecordSize];
    Encode(record, raw);
    return SetRecord(t, raw);
}

bool TArcManager::GetCalcedData(vk::TDateTime t, TCalcedArcRecord* record) {
    if (!record) return false;
    TArcRecord raw;
    const bool ok = GetData(t, &raw);
    TCalcedArcRecord calced;
    // When the read fails, the default record (all values zero, Status 0) is returned.
    if (ok) ReCalcData(calced, raw);
    *record = calced;
    return ok;
}

void TArcManager::ReCalcData(TCalcedArcRecord& calced, const TArcRecord& raw) const {
    const double k[3] = {rK1, rK2, rK3};
    const double c[3] = {rC1, rC2, rC3};
    // A second with Status 0 gives 0.0, not the offset c. For example, Ch 1000 with rK1 0.5 and
    // rC1 2 gives 502.
    for (int i = 0; i < 3; ++i) calced.Val[i] = raw.Status != 0 ? raw.Ch[i] * k[i] + c[i] : 0.0;
    calced.Status = raw.Status;
}
