#pragma once
// TDateTime: days since 1899-12-30 00:00 local time as a double, the fraction being the time
// of day. Decoding rounds to the millisecond first, so 19:59:59.9999995 reads as 20:00:00.
#include <cstdint>
#include <string>

namespace vk {

using TDateTime = double;

struct DateTimeParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
    int dayOfWeek = 7;  // 1 = Sunday .. 7 = Saturday, the week the day names of the masks start on
};

// A day, time or moment that does not exist throws std::invalid_argument whose text the operator
// reads: "29.02.2007 — не дата.", "24:00:00.000 — не время.",
// "29.02.2007 10:00:00.000 — не дата и время.".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& out);
DateTimeParts DecodeDateTime(TDateTime t);

TDateTime Now();   // local time, millisecond resolution
TDateTime Date();  // today, midnight

// Milliseconds since the Unix epoch (UTC) <-> local TDateTime, through the system time zone.
int64_t DateTimeToUnixMs(TDateTime t);
TDateTime UnixMsToDateTime(int64_t ms);

// Whole milliseconds since 1899-12-30 00:00, for comparing and stepping moments exactly.
int64_t DateTimeToMs(TDateTime t);
TDateTime MsToDateTime(int64_t ms);

// The date-time mask the programs' formats are written in: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz
// am/pm, '/' and ':' as themselves, text in double or single quotes copied, other characters
// copied. "mmm"/"mmmm" give the month names of the process locale (LC_TIME).
std::string FormatDateTime(const std::string& mask, TDateTime t);

// "yyyy-mm-dd hh:nn:ss" (also "yyyy-mm-dd" alone, and a fraction of seconds which is kept to
// the millisecond); false for anything else or an impossible date.
bool TryParseSqlDateTime(const std::string& text, TDateTime& out);

}  // namespace vk
