/*
 * Checks date-time values kept as a count of days from 30 December 1899, with the time of day as
 * the fraction. The tests cover encoding known days, decoding with rounding to the millisecond,
 * conversion to and from milliseconds, format masks, parsing of SQL date text, and Unix time
 * through the local zone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "platform/core/DateTime.h"

using namespace vk;

// Day 0 is 1899-12-30, so 1970-01-01 is day 25569. A date that does not exist, or an hour of 24,
// throws std::invalid_argument, while TryEncodeDateTime reports the same kind of fault by
// returning false.
TEST(DateTime, EncodeKnownDays) {
    struct Case {
        int y, m, d;
        double days;
    } cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2}, {1970, 1, 1, 25569},
        {2000, 2, 29, 36585}, {2008, 3, 15, 39522}, {1899, 12, 29, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_THROW(EncodeDate(2007, 2, 29), std::invalid_argument);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), std::invalid_argument);
    TDateTime t = 0;
    EXPECT_FALSE(TryEncodeDateTime(2008, 13, 1, 0, 0, 0, 0, t));
}

// The fraction is rounded to a whole millisecond before it is split. A value half a microsecond
// short of 20:00 therefore reads as 20:00:00.000, and one just short of midnight rolls over to the
// next day. dayOfWeek counts Sunday as 1, so Saturday 2008-03-15 gives 7.
TEST(DateTime, DecodeRoundsToTheMillisecondFirst) {
    struct Case {
        double t;
        int y, mo, d, h, mi, s, ms, dow;
    } cases[] = {
        {39522 + (20 * 3600 - 0.0000005) / 86400, 2008, 3, 15, 20, 0, 0, 0, 7},
        {39522.999999999999, 2008, 3, 16, 0, 0, 0, 0, 1},
        {0, 1899, 12, 30, 0, 0, 0, 0, 7},
        {36585.5, 2000, 2, 29, 12, 0, 0, 0, 3},
        {-1.25, 1899, 12, 29, 6, 0, 0, 0, 6},  // before the base day the fraction still counts forward
        {39522 + 0.0123 / 86400, 2008, 3, 15, 0, 0, 0, 12, 7},
    };
    for (const Case& c : cases) {
        const DateTimeParts p = DecodeDateTime(c.t);
        EXPECT_EQ(p.year, c.y) << c.t;
        EXPECT_EQ(p.month, c.mo) << c.t;
        EXPECT_EQ(p.day, c.d) << c.t;
        EXPECT_EQ(p.hour, c.h) << c.t;
        EXPECT_EQ(p.minute, c.mi) << c.t;
        EXPECT_EQ(p.second, c.s) << c.t;
        EXPECT_EQ(p.msec, c.ms) << c.t;
        EXPECT_EQ(p.dayOfWeek, c.dow) << c.t;
    }
}

// The round trip also holds for negative counts, which lie before the base day.
TEST(DateTime, MillisecondsRoundTrip) {
    for (int64_t ms : {0LL, 1LL, 86399999LL, 3414700800123LL, -64800000LL, -86400000LL})
        EXPECT_EQ(DateTimeToMs(MsToDateTime(ms)), ms) << ms;
    // Before the base day the time is subtracted, so 29 December (day -1) at six o'clock is -1.25,
    // not -0.75.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
}

// "mm" right after an hour field means minutes, quoted text is copied literally, "zzz" gives
// milliseconds, and "c" gives the short date and long time.
TEST(DateTime, FormatMasks) {
    const TDateTime t = EncodeDateTime(2008, 3, 7, 9, 5, 3, 45);
    struct Case {
        const char* mask;
        const char* text;
    } cases[] = {
        {"dd.mm.yyyy hh:nn:ss", "07.03.2008 09:05:03"},
        {"yyyy-mm-dd hh:nn:ss", "2008-03-07 09:05:03"},
        {"yyyy-mm-dd hh:nn:00", "2008-03-07 09:05:00"},
        {"yyyy_mm_dd", "2008_03_07"},
        {"dd_mm_yyyy", "07_03_2008"},
        {"d.m.yy h:n:s", "7.3.08 9:5:3"},
        {"hh:mm", "09:05"},  // "mm" after an hour is the minute
        {"hh:nn:ss.zzz", "09:05:03.045"},
        {"'в' hh:nn", "в 09:05"},
        {"\"yyyy\" yyyy", "yyyy 2008"},
        {"h:nn am/pm", "9:05 am"},
        {"c", "07.03.2008 09:05:03"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.mask, t), c.text) << c.mask;
    // Formatting rounds to the millisecond first, just as decoding does.
    EXPECT_EQ(FormatDateTime("hh:nn:ss", EncodeDate(2008, 3, 15) + (20 * 3600 - 0.0000005) / 86400), "20:00:00");
}

// Only "yyyy-mm-dd", optionally followed by " hh:nn:ss" and a fraction of at least one digit, is
// accepted. The fraction is rounded to the millisecond, so ".9996" after 23:59:59 becomes the next
// midnight.
TEST(DateTime, SqlTextParsing) {
    struct Case {
        const char* text;
        bool ok;
        int64_t ms;  // DateTimeToMs of the result
    } cases[] = {
        {"2008-03-15 07:00:00", true, DateTimeToMs(EncodeDateTime(2008, 3, 15, 7, 0, 0, 0))},
        {"2008-03-15", true, DateTimeToMs(EncodeDate(2008, 3, 15))},
        {"2008-03-15 07:00:00.25", true, DateTimeToMs(EncodeDateTime(2008, 3, 15, 7, 0, 0, 250))},
        {"2008-03-15 23:59:59.9996", true, DateTimeToMs(EncodeDate(2008, 3, 16))},
        {"2008-02-30 00:00:00", false, 0},
        {"2008-03-15T07:00:00", false, 0},
        {"2008-3-15", false, 0},
        {"", false, 0},
        {"2008-03-15 07:00", false, 0},
        {"2008-03-15 07:00:00.", false, 0},
    };
    for (const Case& c : cases) {
        // The -1 start value is compared only when the parse succeeds.
        TDateTime t = -1;
        EXPECT_EQ(TryParseSqlDateTime(c.text, t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(DateTimeToMs(t), c.ms) << c.text;
        }
    }
}

TEST(DateTime, UnixTimeThroughTheLocalZone) {
    // A zone with a fixed offset pins the conversion; the original zone comes back after.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    // In POSIX notation "UTC-3" is three hours east of UTC, so Unix time 0 is 03:00 local.
    setenv("TZ", "UTC-3", 1);
    tzset();
    const TDateTime t = UnixMsToDateTime(0);
    EXPECT_EQ(DateTimeToMs(t), DateTimeToMs(EncodeDateTime(1970, 1, 1, 3, 0, 0, 0)));
    // At UTC+3, 07:00:00.500 local is 04:00:00.500 UTC on that day.
    EXPECT_EQ(DateTimeToUnixMs(EncodeDateTime(2008, 3, 15, 7, 0, 0, 500)), 1205553600500LL);
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    const TDateTime now = Now();
    EXPECT_GT(now, EncodeDate(2020, 1, 1));
    // Date() carries no time fraction.
    EXPECT_EQ(Date(), std::trunc(Date()));
}
