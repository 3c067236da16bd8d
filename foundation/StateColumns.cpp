/*
 * Defines the one ordered table of 36 state columns and a lookup by exact name. Writers and
 * readers of a state record walk this array in its order, so the order of these entries is the
 * order of the state text.
 */
#include "foundation/StateColumns.h"

namespace {
using G = TStateColumnGroup;
}  // namespace

// Section 1's fourteen columns come first, then section 2's fourteen, then the eight flags
// alternating by section. A flag's Index holds both group and mode as StateColumnFlag reads it:
// Index / 2 is the group and an even Index is the automatic flag. For example, F2RR has Section 1
// and Index 1, so it is group 0, manual, section 2.
const TStateColumn StateColumns[StateColumnCount] = {
    {"PLF1", G::Input, 0, 0},
    {"RVF1", G::Input, 0, 1},
    {"URFK1", G::Input, 0, 2},
    {"URFK12_1", G::Input, 0, 3},
    {"OARS1", G::Output, 0, 0},
    {"OARP1", G::Output, 0, 1},
    {"OAFL1", G::Output, 0, 2},
    {"RGF1", G::Load, 0, 0},
    {"TRRS1", G::SetPoint, 0, 0},
    {"TRRP1", G::SetPoint, 0, 1},
    {"TRFL1", G::SetPoint, 0, 2},
    {"ZRRS1", G::SetPoint, 0, 3},
    {"ZRRP1", G::SetPoint, 0, 4},
    {"ZRFL1", G::SetPoint, 0, 5},
    {"PLF2", G::Input, 1, 0},
    {"RVF2", G::Input, 1, 1},
    {"URFK2", G::Input, 1, 2},
    {"URFK12_2", G::Input, 1, 3},
    {"OARS2", G::Output, 1, 0},
    {"OARP2", G::Output, 1, 1},
    {"OAFL2", G::Output, 1, 2},
    {"RGF2", G::Load, 1, 0},
    {"TRRS2", G::SetPoint, 1, 0},
    {"TRRP2", G::SetPoint, 1, 1},
    {"TRFL2", G::SetPoint, 1, 2},
    {"ZRRS2", G::SetPoint, 1, 3},
    {"ZRRP2", G::SetPoint, 1, 4},
    {"ZRFL2", G::SetPoint, 1, 5},
    {"F1AR", G::ModeFlag, 0, 0},
    {"F2AR", G::ModeFlag, 1, 0},
    {"F1RR", G::ModeFlag, 0, 1},
    {"F2RR", G::ModeFlag, 1, 1},
    {"F1AFL", G::ModeFlag, 0, 2},
    {"F2AFL", G::ModeFlag, 1, 2},
    {"F1RFL", G::ModeFlag, 0, 3},
    {"F2RFL", G::ModeFlag, 1, 3},
};

// A linear, case-sensitive scan over the 36 entries. The pointer points into the static table and
// stays valid for the whole run. An unknown name, or one in a different case, gives null.
const TStateColumn* FindStateColumn(const std::string& name) {
    for (const TStateColumn& c : StateColumns)
        if (name == c.Name) return &c;
    return nullptr;
}
