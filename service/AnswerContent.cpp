/*
 * Parses three kinds of console answer data: a count that must fill the blank-trimmed text, a log
 * line split at its first two tabs, and a minute record that must open with a RecMoment key and
 * takes its other items as columns.
 */
#include "service/AnswerContent.h"

#include <charconv>

int ParseCount(const std::string& text) {
    int v = 0;
    std::string t = TrimBlanks(text);
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // Trailing characters also fail: " 12x" stops at 'x' and gives 0, as an overflowing number
    // does.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return 0;
    return v;
}

bool ParseConsoleLogLine(const std::string& line, TConsoleLogLine& out) {
    const size_t tab1 = line.find('\t');
    if (tab1 == std::string::npos) return false;
    const size_t tab2 = line.find('\t', tab1 + 1);
    out.id = line.substr(0, tab1);
    // Without a second tab the rest is all moment: "a\tb" gives id "a", moment "b" and empty text.
    out.momentText = line.substr(tab1 + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab1 - 1);
    out.text = tab2 == std::string::npos ? std::string() : line.substr(tab2 + 1);
    return true;
}

bool ParseConsoleMinuteRecord(const std::string& record, TConsoleMinuteRecord& out) {
    const size_t comma = record.find(',');
    if (comma == std::string::npos) return false;
    const std::string key = record.substr(0, comma);
    const size_t eq = key.find('=');
    // Filled aside and moved out only on success, so a refused record leaves out unchanged.
    TConsoleMinuteRecord m;
    if (eq == std::string::npos || TrimBlanks(key.substr(0, eq)) != "RecMoment" ||
        !ParseConsoleMoment(key.substr(eq + 1), m.moment))
        return false;

    // The moment text exactly as the console wrote it, to name the record back to it.
    std::string value = TrimBlanks(key.substr(eq + 1));
    // At most one quote goes from each end, then blanks again: " ' t ' " becomes "t".
    if (!value.empty() && value.front() == '\'') value.erase(0, 1);
    if (!value.empty() && value.back() == '\'') value.pop_back();
    m.momentText = TrimBlanks(value);

    // The row's moment is the key's; other items of the record fill the columns.
    for (const TStateItem& it : ParseStateItems(record))
        if (!it.isMoment) m.items.push_back(it);
    out = std::move(m);
    return true;
}
