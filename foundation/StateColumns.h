#pragma once
// The columns of one state record, as the console's state text lists them, the console link
// carries them and the tables puf_state and puf_data hold them: per flotation section (1, then
// 2) the four inputs, the three outputs, the solids load and the six set-point pairs, then the
// eight mode flags. Every writer and reader of a state record walks this one table, so the
// names, their order and which of them are flags cannot drift apart.
#include <string>

enum class TStateColumnGroup { Input, Output, Load, SetPoint, ModeFlag };

struct TStateColumn {
    const char* Name;         // "PLF1" ... "F2RFL"
    TStateColumnGroup Group;
    int Section;              // 0 for section 1, 1 for section 2
    // Input and output: the place within the row (PLF, RVF, URFK, URFK12_ / OARS, OARP, OAFL);
    // set point: the kind (TRRS, TRRP, TRFL, ZRRS, ZRRP, ZRFL); mode flag: 0 collector and
    // frother automatic, 1 manual, 2 flocculant automatic, 3 manual; load: 0.
    int Index;

    // A mode flag travels and is stored as 0 or 1; every other column is a float32 value.
    bool IsFlag() const { return Group == TStateColumnGroup::ModeFlag; }
};

constexpr int StateColumnCount = 36;
extern const TStateColumn StateColumns[StateColumnCount];

// The column named exactly `name`, or null.
const TStateColumn* FindStateColumn(const std::string& name);
