/*
 * Maps the generic ways of addressing a state onto the named fields of TStateValues: by flag group
 * and section, by set-point kind, and by StateColumns entry. It also derives doser modes,
 * whole-minute numbers and the default set points. Each const accessor forwards to its non-const
 * twin through const_cast and only reads the reference it gets back.
 */
#include "foundation/StateValues.h"

#include <cmath>

uint8_t& TStateValues::AutoFlag(int group, int j) {
    // Any group other than GroupReagent counts as flocculant, and any j other than 0 counts as
    // section 2.
    if (group == GroupReagent) return j == 0 ? F1AR : F2AR;
    return j == 0 ? F1AFL : F2AFL;
}

uint8_t& TStateValues::ManualFlag(int group, int j) {
    if (group == GroupReagent) return j == 0 ? F1RR : F2RR;
    return j == 0 ? F1RFL : F2RFL;
}

uint8_t TStateValues::AutoFlag(int group, int j) const {
    return const_cast<TStateValues*>(this)->AutoFlag(group, j);
}

uint8_t TStateValues::ManualFlag(int group, int j) const {
    return const_cast<TStateValues*>(this)->ManualFlag(group, j);
}

// kind is not range-checked, so a value outside 0..5 falls to ZRFL. j indexes the arrays unchecked
// and must be 0 or 1.
float& TStateValues::Pair(int kind, int j) {
    switch (kind) {
    case KindTRRS: return TRRS[j];
    case KindTRRP: return TRRP[j];
    case KindTRFL: return TRFL[j];
    case KindZRRS: return ZRRS[j];
    case KindZRRP: return ZRRP[j];
    default: return ZRFL[j];
    }
}

float TStateValues::Pair(int kind, int j) const {
    return const_cast<TStateValues*>(this)->Pair(kind, j);
}

float& StateColumnValue(TStateValues& v, const TStateColumn& c) {
    switch (c.Group) {
    case TStateColumnGroup::Input: return v.In[c.Section][c.Index];
    case TStateColumnGroup::Output: return v.Out[c.Section][c.Index];
    case TStateColumnGroup::Load: return v.RGF[c.Section];
    // Set-point columns keep the kind in Index and the section in Section, so the two are swapped
    // here into Pair's (kind, section) order.
    default: return v.Pair(c.Index, c.Section);
    }
}

float StateColumnValue(const TStateValues& v, const TStateColumn& c) {
    return StateColumnValue(const_cast<TStateValues&>(v), c);
}

uint8_t& StateColumnFlag(TStateValues& v, const TStateColumn& c) {
    // Index 0..3 gives groups 0, 0, 1, 1, and even or odd picks automatic or manual. For example,
    // F1RFL with Index 3 is group 1, manual, which returns F1RFL itself.
    const int group = c.Index / 2;  // collector and frother, then flocculant
    return c.Index % 2 == 0 ? v.AutoFlag(group, c.Section) : v.ManualFlag(group, c.Section);
}

uint8_t StateColumnFlag(const TStateValues& v, const TStateColumn& c) {
    return StateColumnFlag(const_cast<TStateValues&>(v), c);
}

TDoserMode ModeOf(uint8_t autoFlag, uint8_t manualFlag) {
    if (autoFlag) return TDoserMode::Automatic;
    if (manualFlag) return TDoserMode::Manual;
    return TDoserMode::Off;
}

TDoserMode GroupMode(const TStateValues& v, int group, int j) {
    return ModeOf(v.AutoFlag(group, j), v.ManualFlag(group, j));
}

int64_t WholeMinute(vk::TDateTime t) {
    int64_t ms = vk::DateTimeToMs(t);
    int64_t m = ms / 60000;
    // Integer division truncates toward zero, so -1 ms would give minute 0. Stepping down makes it
    // -1, the floor, so every moment within one minute gets the same number.
    if (ms < 0 && ms % 60000 != 0) --m;  // floor, also before 1899
    return m;
}

void DefaultLastSet(float values[LastSetCount]) {
    // The defaults are indexed by TSetKind, from TRRS to ZRFL, and both sections get the same
    // default.
    static const float defaults[6] = {30, 70, 10, 40, 90, 10};
    for (int kind = 0; kind < 6; ++kind)
        for (int j = 0; j < SectionCount; ++j) values[LastSetIndex(kind, j)] = defaults[kind];
}
