#pragma once
// The reception service's reading of the data of the console's answers, once the answer's frame
// has passed its checks (service/LinkAnswer.h): the counts, a control log line and a minute
// record. The state text inside a record is read by foundation/StateText.h. The data is text
// from another program: the readers refuse what they cannot use and never throw. Plain
// functions: any thread.
#include <string>
#include <vector>

#include "foundation/StateText.h"
#include "platform/core/DateTime.h"

// The number of a count answer (GetLogRecCount, GetUnsavedCount); 0 unless the whole text,
// blanks aside, is a decimal integer.
int ParseCount(const std::string& text);

// A control log line of the console, "id<TAB>yyyy-mm-dd hh:nn:ss<TAB>text".
struct TConsoleLogLine {
    std::string id;          // names the line back to the console (DeleteLogRec)
    std::string momentText;  // as sent: ParseConsoleMoment tells whether it is a real moment
    std::string text;
};
// False when the line has no tab after the id.
bool ParseConsoleLogLine(const std::string& line, TConsoleLogLine& out);

// A minute record of the console, "RecMoment='yyyy-mm-dd hh:nn:ss',name=value,...".
struct TConsoleMinuteRecord {
    std::string momentText;  // as the console wrote it, quotes and blanks removed (SetSaveFlag)
    vk::TDateTime moment = 0;
    std::vector<TStateItem> items;  // the record's known columns, RecMoment left out
};
// False when the record has no ',' or does not start with a real RecMoment item.
bool ParseConsoleMinuteRecord(const std::string& record, TConsoleMinuteRecord& out);
