#pragma once
// The items an operator's set point can change, named once for every place that names them:
// the network client's set-point dialog (its edit, or the three boxes of a mode) and the
// control_vector column its insert writes; the reception service, which forwards every such
// column of the newest row as the console link's command; the console, whose dispatcher
// answers that command and writes its LastSet slot or its mode flags. Every one of these walks
// this one table, so no program spells an item's name anywhere else and none can drift apart.
//
// Rows in the order the client writes them into its insert: per section (1, then 2) the
// collector and frother mode, the flocculant mode, then ZRRS, TRRS, ZRRP, TRRP, ZRFL, TRFL.
#include <cstdint>
#include <string>

#include "foundation/StateValues.h"
#include "platform/core/IniFile.h"

enum class TControlTarget {
    SetPoint,  // a live set point: LastSet[LastSetIndex(Kind, Section)]
    Mode,      // a doser mode: the automatic and manual flags of group Kind in Section
};

struct TControlItem {
    const char* Column;         // the control_vector column: "ModeR1", "ZRRS1" ...
    const char* Command;        // the console link command: "SetModeR1", "SetZRRS1" ...
    const char* Answer;         // its answer name, without the section digit: "SetModeR" (+ "_OK:",
                                // "_Error:no data", "_Error:bad data")
    const char* DialogControl;  // set point: the dialog's edit ("EditZRRS1"); mode: the name of
                                // its three boxes without their last letter ("CheckBoxControlF1",
                                // + "A" automatic, "R" manual, "Z" off)
    TControlTarget Target;
    int Kind;     // set point: TSetKind; mode: TModeGroup
    int Section;  // 0 for section 1, 1 for section 2

    bool IsMode() const { return Target == TControlTarget::Mode; }
};

constexpr int ControlItemCount = 16;
extern const TControlItem ControlItems[ControlItemCount];

// The item whose control_vector column is exactly `column`, or null.
const TControlItem* FindControlColumn(const std::string& column);
// The item whose link command is exactly `command`, or null.
const TControlItem* FindControlCommand(const std::string& command);
// The set point of `kind` (TSetKind) and the mode of `group` (TModeGroup) in `section`;
// std::out_of_range for a kind, group or section that has none.
const TControlItem& SetPointItem(int kind, int section);
const TControlItem& ModeItem(int group, int section);

// A set point travels and is kept as float32 (the console link's number, LastSet, the records):
// true when `value` is finite and stays finite as a float32. Each program refuses any other
// number its own way (the dialog's message, the service's event, the console's "_Error:bad data").
bool FitsFloat32(double value);

// A doser mode as a number, as the control_vector columns and the console link's mode commands
// carry it: 2 automatic, 1 manual, 0 off.
int32_t EncodeMode(TDoserMode mode);
// The flags a mode number sets: 2 automatic, 1 manual, any other number off (both clear).
void DecodeMode(int32_t number, uint8_t& automatic, uint8_t& manual);

// The live set points kept across restarts in the settings section [LastSet], keyed by the
// items' columns (TRRS1 .. ZRFL2, section 1 first). A missing key, or a value a float cannot
// hold, keeps the value in `values`.
void LoadLastSetSection(vk::TIniFile& ini, float values[LastSetCount]);
void SaveLastSetSection(vk::TIniFile& ini, const float values[LastSetCount]);
