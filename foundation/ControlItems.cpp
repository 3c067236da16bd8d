/*
 * Defines the constant table of sixteen operator control items and the lookups every program uses
 * on it: by link command, by control_vector column, or by target, kind and section. It also turns
 * doser modes into numbers and back, checks that a set point fits a float32, and reads and writes
 * the live set points in the [LastSet] section under each item's column name. Each lookup is a
 * linear scan that returns the first matching row, so a duplicate column, command or kind and
 * section pair would hide the later row.
 */
#include "foundation/ControlItems.h"

#include <cmath>
#include <stdexcept>

namespace {
using T = TControlTarget;

// Matches target, kind and section together; null when no row has all three.
const TControlItem* FindItem(T target, int kind, int section) {
    for (const TControlItem& item : ControlItems)
        if (item.Target == target && item.Kind == kind && item.Section == section) return &item;
    return nullptr;
}
}  // namespace

// The eight rows of section 2 mirror those of section 1, differing only in the digit and the
// Section field.
constexpr TControlItem ControlItems[ControlItemCount] = {
    {"ModeR1", "SetModeR1", "SetModeR", "CheckBoxControlF1", T::Mode, GroupReagent, 0},
    {"ModeFL1", "SetModeFL1", "SetModeFL", "CheckBoxControlFL1", T::Mode, GroupFlocculant, 0},
    {"ZRRS1", "SetZRRS1", "SetZRRS", "EditZRRS1", T::SetPoint, KindZRRS, 0},
    {"TRRS1", "SetTRRS1", "SetTRRS", "EditTRRS1", T::SetPoint, KindTRRS, 0},
    {"ZRRP1", "SetZRRP1", "SetZRRP", "EditZRRP1", T::SetPoint, KindZRRP, 0},
    {"TRRP1", "SetTRRP1", "SetTRRP", "EditTRRP1", T::SetPoint, KindTRRP, 0},
    {"ZRFL1", "SetZRFL1", "SetZRFL", "EditZRFL1", T::SetPoint, KindZRFL, 0},
    {"TRFL1", "SetTRFL1", "SetTRFL", "EditTRFL1", T::SetPoint, KindTRFL, 0},
    {"ModeR2", "SetModeR2", "SetModeR", "CheckBoxControlF2", T::Mode, GroupReagent, 1},
    {"ModeFL2", "SetModeFL2", "SetModeFL", "CheckBoxControlFL2", T::Mode, GroupFlocculant, 1},
    {"ZRRS2", "SetZRRS2", "SetZRRS", "EditZRRS2", T::SetPoint, KindZRRS, 1},
    {"TRRS2", "SetTRRS2", "SetTRRS", "EditTRRS2", T::SetPoint, KindTRRS, 1},
    {"ZRRP2", "SetZRRP2", "SetZRRP", "EditZRRP2", T::SetPoint, KindZRRP, 1},
    {"TRRP2", "SetTRRP2", "SetTRRP", "EditTRRP2", T::SetPoint, KindTRRP, 1},
    {"ZRFL2", "SetZRFL2", "SetZRFL", "EditZRFL2", T::SetPoint, KindZRFL, 1},
    {"TRFL2", "SetTRFL2", "SetTRFL", "EditTRFL2", T::SetPoint, KindTRFL, 1},
};

const TControlItem* FindControlColumn(const std::string& column) {
    for (const TControlItem& item : ControlItems)
        if (column == item.Column) return &item;
    return nullptr;
}

const TControlItem* FindControlCommand(const std::string& command) {
    for (const TControlItem& item : ControlItems)
        if (command == item.Command) return &item;
    return nullptr;
}

// Throws std::out_of_range naming the kind and section when no set-point row matches, for example
// any section other than 0 or 1.
const TControlItem& SetPointItem(int kind, int section) {
    if (const TControlItem* item = FindItem(T::SetPoint, kind, section)) return *item;
    throw std::out_of_range("no set point of kind " + std::to_string(kind) + " in section " + std::to_string(section));
}

const TControlItem& ModeItem(int group, int section) {
    if (const TControlItem* item = FindItem(T::Mode, group, section)) return *item;
    throw std::out_of_range("no mode of group " + std::to_string(group) + " in section " + std::to_string(section));
}

bool FitsFloat32(double value) {
    // Halfway between the largest float32 and 2^128: a double from there on rounds to infinity
    // as a float32 (the tie goes to the even neighbour, 2^128), one below it to at most the
    // largest float32. A comparison, as converting a double out of float32's range is undefined;
    // NaN and the infinities fail it too.
    constexpr double roundsToInfinity = 0x1.ffffffp127;
    return std::fabs(value) < roundsToInfinity;
}

// Off, and any value outside the three named modes, gives 0.
int32_t EncodeMode(TDoserMode mode) {
    switch (mode) {
    case TDoserMode::Automatic: return 2;
    case TDoserMode::Manual: return 1;
    case TDoserMode::Off: break;
    }
    return 0;
}

// Compares against EncodeMode so the two stay in step: 2 gives automatic 1 and manual 0, 1 gives 0
// and 1, and 0 or 7 both give 0 and 0.
void DecodeMode(int32_t number, uint8_t& automatic, uint8_t& manual) {
    automatic = number == EncodeMode(TDoserMode::Automatic) ? 1 : 0;
    manual = number == EncodeMode(TDoserMode::Manual) ? 1 : 0;
}

namespace {
// The INI key is the item's column, so KindZRRS in section 0 uses key ZRRS1; it throws when no
// set-point row has that kind and section.
std::string LastSetKey(int kind, int section) { return SetPointItem(kind, section).Column; }
}  // namespace

void LoadLastSetSection(vk::TIniFile& ini, float values[LastSetCount]) {
    for (int j = 0; j < SectionCount; ++j)
        for (int kind = 0; kind < 6; ++kind) {
            float& slot = values[LastSetIndex(kind, j)];
            // The slot's current value is the default, so a missing key keeps it; the double read
            // is narrowed to float.
            const float f = static_cast<float>(ini.ReadFloat("LastSet", LastSetKey(kind, j), slot));
            // A NaN or infinite result leaves the slot as it was.
            if (std::isfinite(f)) slot = f;
        }
}

// Writes the same SectionCount by 6 slots under the same keys LoadLastSetSection reads.
void SaveLastSetSection(vk::TIniFile& ini, const float values[LastSetCount]) {
    for (int j = 0; j < SectionCount; ++j)
        for (int kind = 0; kind < 6; ++kind)
            ini.WriteFloat("LastSet", LastSetKey(kind, j), static_cast<double>(values[LastSetIndex(kind, j)]));
}
