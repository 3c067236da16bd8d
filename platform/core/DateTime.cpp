/*
 * Moments are held as a double counting days from 1899-12-30, with the fraction as the time of
 * day. Encoding turns validated calendar parts into a day count plus milliseconds. Decoding goes
 * back through whole milliseconds, which are the shared integer form, so the two round-trip to the
 * millisecond. Local wall-clock conversion, mask formatting with the locale's month and day names,
 * and strict SQL-style parsing are built on those two paths. Before 1899-12-30 the whole part
 * counts days back while the fraction still runs forward, so MsToDateTime and DateTimeToMs must be
 * used for any arithmetic on such values.
 */
#include "platform/core/DateTime.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <stdexcept>
#include <string>

namespace vk {
namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kUnixEpochDay = 25569;  // 1970-01-01 counted from 1899-12-30

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts February, and its leap day, at the end of the year, so
    // January and February belong to the previous year. For example, 2024-03-15 traces to era 5,
    // yoe 24, doy 14, doe 8780, giving 19797 days since 1970, and EncodeDate adds 25569 to make
    // 45366.
    y -= m <= 2;
    // Floor division, so negative years land in the earlier 400-year era rather than rounding
    // toward zero.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from March 1: March 1 gives 0, and January 1 gives (153*10+2)/5 =
    // 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count from 0000-03-01 to 1970-01-01.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // This reverses the leap-day corrections of DaysFromCivil inside the 146097-day era to find
    // the year of the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp runs 0..11 from March, so values 10 and 11 are January and February, and the next line
    // moves those back into the later calendar year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

bool ValidDate(int y, int m, int d) {
    // The month is checked before DaysInMonth indexes its table with m - 1, and the &&
    // short-circuit keeps that order.
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

bool ValidTime(int h, int n, int s, int ms) {
    return h >= 0 && h < 24 && n >= 0 && n < 60 && s >= 0 && s < 60 && ms >= 0 && ms < 1000;
}

std::string Pad(int v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

// Month and day names of the environment's LC_TIME locale, read once.
struct Names {
    std::string shortMonth[12], longMonth[12], shortDay[7], longDay[7];
    Names() {
        // The empty locale name takes LC_TIME from the environment, with "C" tried when that
        // fails. Names are read once per process through LocaleNames.
        locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
        if (!loc) loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
        for (int i = 0; i < 12; ++i) {
            shortMonth[i] = nl_langinfo_l(static_cast<nl_item>(ABMON_1 + i), loc);
            longMonth[i] = nl_langinfo_l(static_cast<nl_item>(MON_1 + i), loc);
        }
        for (int i = 0; i < 7; ++i) {
            shortDay[i] = nl_langinfo_l(static_cast<nl_item>(ABDAY_1 + i), loc);
            longDay[i] = nl_langinfo_l(static_cast<nl_item>(DAY_1 + i), loc);
        }
        if (loc) freelocale(loc);
    }
};

const Names& LocaleNames() {
    static const Names names;
    return names;
}

// Length of the run of one letter at i, ignoring case; `lower` must be given in lower case.
int CountRun(const std::string& s, size_t i, char lower) {
    int n = 0;
    while (i + n < s.size() && std::tolower(static_cast<unsigned char>(s[i + n])) == lower) ++n;
    return n;
}

// `word` must be lower case; the match fails at the end of s instead of reading past it.
bool StartsWithNoCase(const std::string& s, size_t i, const char* word) {
    for (size_t k = 0; word[k]; ++k) {
        if (i + k >= s.size() || std::tolower(static_cast<unsigned char>(s[i + k])) != word[k]) return false;
    }
    return true;
}

void FormatInto(std::string& out, const std::string& mask, const DateTimeParts& p, int depth);

// The parts that make no date or time, as the conversion error names them to the operator.
std::string DateParts(int y, int m, int d) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
    return buf;
}

std::string TimeParts(int h, int n, int s, int ms) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", h, n, s, ms);
    return buf;
}

}  // namespace

TDateTime EncodeDate(int year, int month, int day) {
    // Invalid parts throw with the parts shown in day.month.year order. A valid date is a whole
    // number, for example 2024-03-15 gives 45366.0.
    if (!ValidDate(year, month, day)) throw std::invalid_argument(DateParts(year, month, day) + " — не дата.");
    return static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochDay);
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    if (!ValidTime(hour, minute, second, msec))
        throw std::invalid_argument(TimeParts(hour, minute, second, msec) + " — не время.");
    // For example, 12:00:00.000 gives 43200000 / 86400000 = 0.5.
    return static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / kMsPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    TDateTime t = 0;
    if (!TryEncodeDateTime(year, month, day, hour, minute, second, msec, t))
        throw std::invalid_argument(DateParts(year, month, day) + " " + TimeParts(hour, minute, second, msec) +
                                    " — не дата и время.");
    return t;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec,
                       TDateTime& out) {
    // Going through MsToDateTime gives dates before 1899-12-30 the split encoding. For example,
    // 1899-12-29 12:00 is -43200000 ms, which encodes as -1.5.
    if (!ValidDate(year, month, day) || !ValidTime(hour, minute, second, msec)) return false;
    const int64_t days = DaysFromCivil(year, month, day) + kUnixEpochDay;
    const int64_t ms = ((hour * 60 + minute) * 60 + second) * 1000 + msec;
    out = MsToDateTime(days * kMsPerDay + ms);
    return true;
}

int64_t DateTimeToMs(TDateTime t) {
    // A non-finite value decodes as 0, that is 1899-12-30 00:00.
    if (!std::isfinite(t)) return 0;
    // Before 1899-12-30 the whole part counts days back and the fraction still runs forward.
    const double whole = std::trunc(t);
    // The fraction's magnitude is added forward from the whole day. For example, -1.5 gives
    // -86400000 + 43200000 = -43200000 ms, the inverse of MsToDateTime.
    const int64_t frac = std::llround(std::fabs(t - whole) * kMsPerDay);
    return static_cast<int64_t>(whole) * kMsPerDay + frac;
}

TDateTime MsToDateTime(int64_t ms) {
    if (ms >= 0) return static_cast<double>(ms) / kMsPerDay;
    int64_t day = ms / kMsPerDay;
    int64_t rem = ms % kMsPerDay;
    // Floor the division so the remainder is a forward time of day and the day moves one back.
    if (rem < 0) {
        rem += kMsPerDay;
        day -= 1;
    }
    return static_cast<double>(day) - static_cast<double>(rem) / kMsPerDay;
}

DateTimeParts DecodeDateTime(TDateTime t) {
    const int64_t ms = DateTimeToMs(t);
    int64_t day = ms / kMsPerDay;
    int64_t rem = ms % kMsPerDay;
    // Same floor split as MsToDateTime, so days before the epoch still give times of day from 0 to
    // 86399999.
    if (rem < 0) {
        rem += kMsPerDay;
        day -= 1;
    }
    DateTimeParts p;
    CivilFromDays(day - kUnixEpochDay, p.year, p.month, p.day);
    p.hour = static_cast<int>(rem / 3600000);
    p.minute = static_cast<int>(rem / 60000 % 60);
    p.second = static_cast<int>(rem / 1000 % 60);
    p.msec = static_cast<int>(rem % 1000);
    // Day 0, 1899-12-30, maps to 7. The result runs 1 = Sunday to 7 = Saturday, matching the
    // shortDay and longDay order. For example, 45366 % 7 = 6 gives 6, a Friday.
    p.dayOfWeek = static_cast<int>(((day % 7 + 7) % 7 + 6) % 7 + 1);
    return p;
}

TDateTime UnixMsToDateTime(int64_t ms) {
    // Floor split, so -1 ms becomes second -1 plus 999 ms.
    int64_t sec = ms / 1000;
    int64_t milli = ms % 1000;
    if (milli < 0) {
        milli += 1000;
        sec -= 1;
    }
    const time_t tt = static_cast<time_t>(sec);
    tm local{};
    localtime_r(&tt, &local);
    // The day count is built from the local calendar parts, so the result is local wall-clock
    // time, not UTC.
    const int64_t days = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + kUnixEpochDay;
    return MsToDateTime(days * kMsPerDay +
                        ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + milli);
}

int64_t DateTimeToUnixMs(TDateTime t) {
    const DateTimeParts p = DecodeDateTime(t);
    tm local{};
    local.tm_year = p.year - 1900;
    local.tm_mon = p.month - 1;
    local.tm_mday = p.day;
    local.tm_hour = p.hour;
    local.tm_min = p.minute;
    local.tm_sec = p.second;
    // -1 lets mktime decide whether daylight saving applies to that local moment. The milliseconds
    // are dropped before the call and added back after it.
    local.tm_isdst = -1;
    const time_t tt = mktime(&local);
    return static_cast<int64_t>(tt) * 1000 + p.msec;
}

TDateTime Now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return UnixMsToDateTime(static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

TDateTime Date() {
    // The whole part is the day under this encoding, for dates before 1899-12-30 as well.
    return std::trunc(Now());
}

namespace {

void FormatInto(std::string& out, const std::string& mask, const DateTimeParts& p, int depth) {
    const Names& names = LocaleNames();
    // A 12-hour clock when the mask holds an am/pm marker.
    bool twelve = false;
    {
        char quote = 0;
        // The whole mask is scanned first, skipping quoted text, so an am/pm marker written after
        // the hours still switches them to a 12-hour clock.
        for (size_t i = 0; i < mask.size(); ++i) {
            if (quote) {
                if (mask[i] == quote) quote = 0;
            } else if (mask[i] == '"' || mask[i] == '\'') {
                quote = mask[i];
            } else if (StartsWithNoCase(mask, i, "am/pm") || StartsWithNoCase(mask, i, "a/p") ||
                       StartsWithNoCase(mask, i, "ampm")) {
                twelve = true;
            }
        }
    }
    bool lastWasHour = false;
    size_t i = 0;
    while (i < mask.size()) {
        const char c = mask[i];
        const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            while (j < mask.size() && mask[j] != c) out += mask[j++];
            i = j < mask.size() ? j + 1 : j;
            continue;
        }
        // The markers are matched before the letter switch; otherwise their 'm' would print a
        // month.
        if (StartsWithNoCase(mask, i, "am/pm")) {
            out += p.hour < 12 ? "am" : "pm";
            i += 5;
            continue;
        }
        if (StartsWithNoCase(mask, i, "a/p")) {
            out += p.hour < 12 ? "a" : "p";
            i += 3;
            continue;
        }
        if (StartsWithNoCase(mask, i, "ampm")) {
            out += p.hour < 12 ? "AM" : "PM";
            i += 4;
            continue;
        }
        switch (lc) {
        case 'd': {
            const int n = CountRun(mask, i, 'd');
            if (n == 1) out += std::to_string(p.day);
            else if (n == 2) out += Pad(p.day, 2);
            else if (n == 3) out += names.shortDay[p.dayOfWeek - 1];
            else if (n == 4) out += names.longDay[p.dayOfWeek - 1];
            else if (depth == 0) FormatInto(out, "dd.mm.yyyy", p, 1);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'm': {
            const int n = CountRun(mask, i, 'm');
            // "m" or "mm" right after hours is minutes. "hh:mm" gives minutes because ':' keeps
            // the flag, while "hh.mm" gives the month.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? std::to_string(p.minute) : Pad(p.minute, 2);
            } else if (n == 1) {
                out += std::to_string(p.month);
            } else if (n == 2) {
                out += Pad(p.month, 2);
            } else if (n == 3) {
                out += names.shortMonth[p.month - 1];
            } else {
                out += names.longMonth[p.month - 1];
            }
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'y': {
            const int n = CountRun(mask, i, 'y');
            // "y" and "yy" print the year modulo 100 in two digits; three or more y's print four
            // digits.
            out += n <= 2 ? Pad(p.year % 100, 2) : Pad(p.year, 4);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'h': {
            const int n = CountRun(mask, i, 'h');
            int h = p.hour;
            if (twelve) {
                // Under a 12-hour clock, hour 0 prints 12 and hour 13 prints 1.
                h %= 12;
                if (h == 0) h = 12;
            }
            out += n == 1 ? std::to_string(h) : Pad(h, 2);
            i += n;
            lastWasHour = true;
            continue;
        }
        case 'n': {
            const int n = CountRun(mask, i, 'n');
            out += n == 1 ? std::to_string(p.minute) : Pad(p.minute, 2);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 's': {
            const int n = CountRun(mask, i, 's');
            out += n == 1 ? std::to_string(p.second) : Pad(p.second, 2);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'z': {
            const int n = CountRun(mask, i, 'z');
            // "z" and "zz" print milliseconds unpadded; "zzz" and longer pad them to three digits.
            out += n >= 3 ? Pad(p.msec, 3) : std::to_string(p.msec);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 't': {
            const int n = CountRun(mask, i, 't');
            if (depth == 0) FormatInto(out, n == 1 ? "hh:nn" : "hh:nn:ss", p, 1);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'c':
            if (depth == 0) {
                FormatInto(out, "dd.mm.yyyy", p, 1);
                // Like the other composite letters, "c" prints the time only when it is not
                // exactly midnight.
                if (p.hour || p.minute || p.second || p.msec) FormatInto(out, " hh:nn:ss", p, 1);
            }
            ++i;
            lastWasHour = false;
            continue;
        default:
            out += c;
            ++i;
            // Separators between an hour and "mm" keep "mm" a minute ("hh:mm").
            if (c != ':' && c != ' ') lastWasHour = false;
            continue;
        }
    }
}

}  // namespace

std::string FormatDateTime(const std::string& mask, TDateTime t) {
    std::string out;
    FormatInto(out, mask, DecodeDateTime(t), 0);
    return out;
}

bool TryParseSqlDateTime(const std::string& text, TDateTime& out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    auto digits = [&](size_t pos, size_t n, int& v) {
        if (pos + n > text.size()) return false;
        v = 0;
        for (size_t k = 0; k < n; ++k) {
            const char c = text[pos + k];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        return true;
    };
    // The accepted forms are exactly "YYYY-MM-DD", "YYYY-MM-DD hh:mm:ss" and the latter followed
    // by '.' and one or more digits. digits bounds-checks itself, so the year is read before the
    // length test.
    if (!digits(0, 4, y) || text.size() < 10 || text[4] != '-' || !digits(5, 2, mo) || text[7] != '-' ||
        !digits(8, 2, d))
        return false;
    if (text.size() > 10) {
        if (text.size() < 19 || text[10] != ' ' || !digits(11, 2, h) || text[13] != ':' ||
            !digits(14, 2, mi) || text[16] != ':' || !digits(17, 2, s))
            return false;
        if (text.size() > 19) {
            // A dot must be followed by at least one digit.
            if (text[19] != '.' || text.size() == 20) return false;
            // Fractions of a second: kept to the millisecond, rounded.
            double frac = 0, scale = 0.1;
            for (size_t k = 20; k < text.size(); ++k) {
                if (text[k] < '0' || text[k] > '9') return false;
                frac += (text[k] - '0') * scale;
                scale /= 10;
            }
            ms = static_cast<int>(std::lround(frac * 1000));
            // Rounding can reach 1000 ms, for example ".9996" gives 999.6, rounded to 1000.
            // TryEncodeDateTime rejects that value, so the whole second is encoded and 1000 ms
            // added in millisecond form, carrying into the minute or day: 23:59:59.9996 becomes
            // the next day at 00:00:00.
            if (ms == 1000) {
                TDateTime base;
                if (!TryEncodeDateTime(y, mo, d, h, mi, s, 0, base)) return false;
                out = MsToDateTime(DateTimeToMs(base) + 1000);
                return true;
            }
        }
    }
    return TryEncodeDateTime(y, mo, d, h, mi, s, ms, out);
}

}  // namespace vk
