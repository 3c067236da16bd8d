#pragma once
// The console's process state of one moment: measured inputs, output flows, mode flags and the
// dosing pairs, all float32 as the records travel; plus the stamped records built from it.
#include <cstdint>
#include <string>

#include "foundation/StateColumns.h"
#include "platform/core/DateTime.h"

constexpr int SectionCount = 2;   // flotation sections 1 and 2 (index 0 and 1)
constexpr int InputSlots = 4;     // PLF, RVF, URFK, URFK12_ per section
constexpr int OutputSlots = 3;    // OARS, OARP, OAFL per section
constexpr int ModuleChannels = 8; // channels of an input module answer

// Places within an input row (the signals' RecIndex).
enum : int { SlotPLF = 0, SlotRVF = 1, SlotURFK = 2, SlotURFK12 = 3 };
// Places within an output row.
enum : int { SlotOARS = 0, SlotOARP = 1, SlotOAFL = 2 };

// Kinds of live set point; index into LastSet is kind * 2 + section.
enum TSetKind : int { KindTRRS = 0, KindTRRP = 1, KindTRFL = 2, KindZRRS = 3, KindZRRP = 4, KindZRFL = 5 };
constexpr int LastSetCount = 12;
constexpr int LastSetIndex(int kind, int section) { return kind * 2 + section; }

// The live set points kept across restarts in the settings section [LastSet] (read and written
// by LoadLastSetSection and SaveLastSetSection, beside the items' names in ControlItems.h). The
// defaults: TRRS 30, TRRP 70, TRFL 10, ZRRS 40, ZRRP 90, ZRFL 10.
void DefaultLastSet(float values[LastSetCount]);

// The two doser groups of a section that have a mode each.
enum TModeGroup : int { GroupReagent = 0, GroupFlocculant = 1 };
enum class TDoserMode { Off, Manual, Automatic };

struct TStateValues {
    float In[SectionCount][InputSlots] = {};    // section row, RecIndex
    float Out[SectionCount][OutputSlots] = {};  // section row, RecIndex
    uint8_t F1AR = 0, F2AR = 0;    // collector and frother automatic
    uint8_t F1RR = 0, F2RR = 0;    // collector and frother manual
    uint8_t F1AFL = 0, F2AFL = 0;  // flocculant automatic
    uint8_t F1RFL = 0, F2RFL = 0;  // flocculant manual
    float RGF[SectionCount] = {};   // solids load, t/h
    float TRRS[SectionCount] = {};  // collector flow, l/h
    float TRRP[SectionCount] = {};  // frother flow, l/h
    float TRFL[SectionCount] = {};  // flocculant flow, l/h
    float ZRRS[SectionCount] = {};  // specific consumptions, ml/t
    float ZRRP[SectionCount] = {};
    float ZRFL[SectionCount] = {};

    float& PLF(int j) { return In[j][SlotPLF]; }
    float& RVF(int j) { return In[j][SlotRVF]; }
    float PLF(int j) const { return In[j][SlotPLF]; }
    float RVF(int j) const { return In[j][SlotRVF]; }

    // The automatic and manual flag of a group of section j (0 or 1).
    uint8_t& AutoFlag(int group, int j);
    uint8_t& ManualFlag(int group, int j);
    uint8_t AutoFlag(int group, int j) const;
    uint8_t ManualFlag(int group, int j) const;
    // The set point pairs by kind (TRRS .. ZRFL).
    float& Pair(int kind, int j);
    float Pair(int kind, int j) const;
};

// The value of a state column that is not a flag, and the byte of one that is.
float& StateColumnValue(TStateValues& v, const TStateColumn& c);
float StateColumnValue(const TStateValues& v, const TStateColumn& c);
uint8_t& StateColumnFlag(TStateValues& v, const TStateColumn& c);
uint8_t StateColumnFlag(const TStateValues& v, const TStateColumn& c);

// Automatic when the automatic flag is set, whatever the manual one; manual when only the
// manual flag is set; off otherwise.
TDoserMode ModeOf(uint8_t autoFlag, uint8_t manualFlag);
TDoserMode GroupMode(const TStateValues& v, int group, int j);

struct TStateRecord {
    vk::TDateTime RecMoment = 0;
    TStateValues Values;
};

struct TMinuteRecord : TStateRecord {
    uint8_t Saved = 0;  // 1 once the reception service confirmed it
};

// The state text that carries a record (MakeStateText) is foundation/StateText.h.

// Whole minutes since 1899-12-30 (date, hour and minute together).
int64_t WholeMinute(vk::TDateTime t);
