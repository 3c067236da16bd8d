#pragma once
// The state text, the one line in which a state record travels from the console to the
// reception service: "RecMoment='yyyy-mm-dd hh:nn:ss',PLF1=...,...,F2RFL=0", every column of
// StateColumns in its order, no blanks, numbers with '.'. The console writes it (MakeStateText)
// and the service reads it back (ParseStateItems); both sides are here so they cannot drift
// apart. Writing never fails. Reading never throws: it keeps what it can check and leaves the
// rest out, since the text comes from another program. Plain functions, no shared state: any
// thread.
#include <string>
#include <vector>

#include "foundation/StateValues.h"
#include "platform/core/DateTime.h"

// --- writing ----------------------------------------------------------------------------------

// The record's state text. Values as FloatToStrDot of the float32 value (15 significant digits:
// 0.1 reads 0.100000001490116), flags as 0 or 1. With minuteSeconds the seconds read ":00".
std::string MakeStateText(const TStateRecord& record, bool minuteSeconds);

// The moment as the minute records name it: "yyyy-mm-dd hh:nn:00".
std::string MinuteMomentText(vk::TDateTime t);

// --- reading ----------------------------------------------------------------------------------

// One console item that may reach the database: a known column and its checked value.
struct TStateItem {
    std::string column;  // a name of StateColumns (foundation/StateColumns.h) or "RecMoment"
    double number = 0;
    vk::TDateTime moment = 0;
    bool isMoment = false;
};
// Splits a state text ("name=value,name=value,...") and keeps only items with a known column
// name and a value that is a finite number (for RecMoment: a moment as ParseConsoleMoment
// takes it); a repeated column keeps its last value, at its first place. Items without "=" are
// skipped. A number written from a float32 reads back as that float32 exactly.
std::vector<TStateItem> ParseStateItems(const std::string& stateText);
// "yyyy-mm-dd hh:nn:ss" exactly, and a real date; optional single quotes around it.
bool ParseConsoleMoment(const std::string& text, vk::TDateTime& out);

// Blanks and tabs removed at both ends, as the readers of the console's answers take names,
// values and counts.
std::string TrimBlanks(const std::string& s);
