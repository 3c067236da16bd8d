/*
 * Builds the console's state text from a record and splits a received text back into checked
 * items. MakeStateText walks StateColumns in order and reads each column through StateColumnValue
 * or StateColumnFlag. ParseStateItems cuts the text at commas, checks each name against the same
 * table and parses each value with ParseConsoleNumber or ParseConsoleMoment. Nothing is kept
 * between calls.
 */
#include "foundation/StateText.h"

#include <charconv>
#include <cmath>

#include "foundation/StateColumns.h"
#include "foundation/Utils.h"

std::string MinuteMomentText(vk::TDateTime t) {
    return vk::FormatDateTime("yyyy-mm-dd hh:nn:00", t);
}

std::string MakeStateText(const TStateRecord& record, bool minuteSeconds) {
    const TStateValues& v = record.Values;
    std::string s;
    s.reserve(900);
    s += "RecMoment='";
    s += minuteSeconds ? MinuteMomentText(record.RecMoment)
                       : vk::FormatDateTime("yyyy-mm-dd hh:nn:ss", record.RecMoment);
    s += "',";
    for (const TStateColumn& c : StateColumns) {
        // A comma goes before every column but the first, since the comma after RecMoment is
        // already written.
        if (&c != &StateColumns[0]) s += ',';
        s += c.Name;
        s += '=';
        if (c.IsFlag())
            s += StateColumnFlag(v, c) ? '1' : '0';
        else
            s += FloatToStrDot(static_cast<double>(StateColumnValue(v, c)));
    }
    return s;
}

// ---------------------------------------------------------------------------------------------

std::string TrimBlanks(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

namespace {

// A number as the console writes it: '.' as separator, finite.
bool ParseConsoleNumber(const std::string& text, double& out) {
    std::string t = TrimBlanks(text);
    if (t.empty()) return false;
    const char* b = t.data();
    const char* e = b + t.size();
    // from_chars does not take a leading '+', so one is stepped over here. Trailing characters, an
    // out-of-range number and infinity or NaN all make the parse fail.
    if (*b == '+') ++b;
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

}  // namespace

bool ParseConsoleMoment(const std::string& text, vk::TDateTime& out) {
    std::string t = TrimBlanks(text);
    if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') t = TrimBlanks(t.substr(1, t.size() - 2));
    // yyyy-mm-dd hh:nn:ss
    static const char pattern[] = "dddd-dd-dd dd:dd:dd";
    // sizeof pattern - 1 is 19, the pattern's length without its terminating zero. Each 'd' must
    // be one ASCII digit and every other character must match literally, so a month written with
    // one digit fails on length.
    if (t.size() != sizeof pattern - 1) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        if (pattern[i] == 'd') {
            if (t[i] < '0' || t[i] > '9') return false;
        } else if (t[i] != pattern[i]) {
            return false;
        }
    }
    // After the pattern check every substring is all digits, so stoi cannot throw here. The date
    // check is left to TryEncodeDateTime.
    auto num = [&](size_t at, size_t len) { return std::stoi(t.substr(at, len)); };
    return vk::TryEncodeDateTime(num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), num(17, 2), 0, out);
}

std::vector<TStateItem> ParseStateItems(const std::string& stateText) {
    std::vector<TStateItem> items;
    size_t start = 0;
    // The <= gives a text ending in a comma, or an empty text, one more round with an empty piece.
    // That piece has no '=' and is skipped. After the last piece, start jumps past the end, which
    // ends the loop.
    while (start <= stateText.size()) {
        size_t comma = stateText.find(',', start);
        std::string piece = stateText.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? stateText.size() + 1 : comma + 1;
        size_t eq = piece.find('=');
        if (eq == std::string::npos) continue;
        std::string name = TrimBlanks(piece.substr(0, eq));
        // The value is not trimmed here, because both parsers trim it themselves.
        std::string value = piece.substr(eq + 1);
        TStateItem item;
        if (name == "RecMoment") {
            if (!ParseConsoleMoment(value, item.moment)) continue;
            item.isMoment = true;
        } else if (FindStateColumn(name)) {
            if (!ParseConsoleNumber(value, item.number)) continue;
        } else {
            continue;
        }
        item.column = name;
        bool replaced = false;
        // This scan is quadratic, but it runs over at most 37 distinct names (36 columns plus
        // RecMoment), since unknown names never reach it.
        for (TStateItem& seen : items)
            if (seen.column == item.column) {
                seen = item;  // the last value counts
                replaced = true;
                break;
            }
        if (!replaced) items.push_back(item);
    }
    return items;
}
