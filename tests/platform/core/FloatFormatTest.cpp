/*
 * Checks vk's number formatting and parsing. It covers the general form written by FloatToStr, the
 * masks of FormatFloat, the strict TryStrToFloat and TryStrToInt readers, and the exception texts
 * of the date encoders. The decimal separator is process-wide state, and these conversions follow
 * it. Each test therefore sets it through SeparatorGuard, which puts the previous one back at
 * scope exit. Guards nest and unwind in reverse order. Cases are tables of input and expected
 * text, run in a loop that streams the input so a failing row names itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/core/DateTime.h"
#include "platform/core/FloatFormat.h"

namespace {

class SeparatorGuard {
public:
    // Saves whatever separator is in force, possibly one set by an enclosing guard, before
    // replacing it, so the destructor restores exactly that one.
    explicit SeparatorGuard(char sep) : old_(vk::DecimalSeparator()) { vk::SetDecimalSeparator(sep); }
    ~SeparatorGuard() { vk::SetDecimalSeparator(old_); }

private:
    char old_;
};

}  // namespace

// The general form keeps 15 significant digits, drops trailing zeros and shows negative zero as 0.
// The exponent form starts below 0.0001 and from 1e15 up: 0.0001 stays fixed, 0.00001 gives 1E-5,
// 999999999999999 stays fixed, 1e15 gives 1E15. 0.1 + 0.2 is 0.30000000000000004, and at 15 digits
// that prints as 0,3.
TEST(FloatToStr, GeneralFormWithTheLocaleSeparator) {
    SeparatorGuard comma(',');
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {12.5, "12,5"},
        {-0.25, "-0,25"},
        {1000000, "1000000"},
        {0.1, "0,1"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {0.000015, "1,5E-5"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1.5e20, "1,5E20"},
        {-1.25e-7, "-1,25E-7"},
        {1e300, "1E300"},
        {4.9e-324, "4,94065645841247E-324"},
        {0.1 + 0.2, "0,3"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const Case& c : cases) EXPECT_EQ(vk::FloatToStr(c.v), c.text) << c.v;
    // This second guard nests inside the first, so the dot holds until the test ends; then the dot
    // guard restores the comma and the comma guard restores the original separator.
    SeparatorGuard dot('.');
    EXPECT_EQ(vk::FloatToStr(12.5), "12.5");
}

// Every finite number written in the general form reads back as a number: the largest ones
// would round past the largest double in 15 digits and read as an overflow.
TEST(FloatToStr, ReadsBackAtTheEndsOfTheRange) {
    SeparatorGuard dot('.');
    const double max = std::numeric_limits<double>::max();
    // nextafter(max, 0.0) is the double just below max. The two literals lie near max with fewer
    // digits and must also read back as numbers, not overflows.
    for (double v : {max, -max, std::nextafter(max, 0.0), 1.79769313486231e308, 1.7976931348623e308,
                     std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min()}) {
        SCOPED_TRACE(v);
        const std::string text = vk::FloatToStr(v);
        double back = 0;
        ASSERT_TRUE(vk::TryStrToFloat(text, back)) << text;
        // The relative tolerance of 1e-14 allows for 15-digit text. For example, max is
        // 1.7976931348623157e308 and reads back as 1.79769313486231e308, about 3e-15 of it lower.
        EXPECT_LE(std::fabs(back - v), std::fabs(v) * 1e-14) << text;
    }
    // Rounded to 15 digits, max would be 1.79769313486232E308. The expected text ends in 231, so
    // the last digit is taken downward here.
    EXPECT_EQ(vk::FloatToStr(max), "1.79769313486231E308");
    EXPECT_EQ(vk::FloatToStr(-max), "-1.79769313486231E308");
}

// In a mask, 0 forces a digit and # shows one only if significant. '.' and ',' stand for the
// decimal and grouping marks: with a comma separator, groups are split by spaces, as in 1 234 567.
// Quoted text is literal, E+ and E- request an exponent, and up to three sections split by ';'
// serve positive, negative and zero values.
TEST(FormatFloat, Masks) {
    SeparatorGuard comma(',');
    struct Case {
        const char* mask;
        double v;
        const char* text;
    } cases[] = {
        {"0.00", 12.5, "12,50"},
        {"0.00", 1.005, "1,01"},       // half away from zero on the decimal value
        {"0.00", -1.005, "-1,01"},
        {"0.00", 2.675, "2,68"},
        {"0.0", 0.05, "0,1"},
        {"0.0", -0.04, "0,0"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.4, "0"},
        {"#.##", 0.5, ",5"},
        {"#.##", 12, "12"},
        {"#.##", 12.345, "12,35"},
        {"0.###", 1.2, "1,2"},
        {"000", 7, "007"},
        {"00.000", 3.14159, "03,142"},
        {"+00.000", 5.5, "+05,500"},
        {"#,##0", 1234567, "1 234 567"},
        {"#,##0.00", 1234.5, "1 234,50"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"0.00E-00", 0.00012345, "1,23E-04"},
        {"0.0E+0", 0, "0,0E+0"},
        {"0.0 'l/h'", 3.25, "3,3 l/h"},
        {"\"t=\"0", 4, "t=4"},
        {"0;(0);'zero'", 5, "5"},
        {"0;(0);'zero'", -5, "(5)"},
        {"0;(0);'zero'", 0, "zero"},
        {"0;(0);'zero'", 0.2, "zero"},  // rounds to zero in the first section
        {"0.0;;'-'", 0, "-"},
        {"0.0;;'-'", -1.25, "-1,3"},   // empty negative section: the first one with a sign
        {"0%", 12, "12%"},
        // A section without digit places is its text alone: the charts' "no value" (-1) is a
        // blank, a mode's word shows no number.
        {"##0.0 %; ;  ", -1, " "},
        {"##0.0 %; ;  ", 0, "  "},
        {"##0.0 %; ;  ", 45.25, "45,3 %"},
        {"# ### ##0.0; ;  ", -1, " "},
        {"'auto'", 3, "auto"},
        {"abc", -3, "abc"},
        {"", 1.5, "1,5"},
    };
    // As a double, 1.005 lies just under 1.005, yet the expected text is 1,01, so the rounding
    // acts on the decimal digits. Likewise -0.04 with mask 0.0 gives 0,0 with no minus sign.
    for (const Case& c : cases) EXPECT_EQ(vk::FormatFloat(c.mask, c.v), c.text) << c.mask << " " << c.v;
    SeparatorGuard dot('.');
    // With a dot separator the marks swap: a comma groups thousands and a dot marks the fraction.
    EXPECT_EQ(vk::FormatFloat("#,##0.00", 1234.5), "1,234.50");
}

// Only the locale separator is accepted unless acceptBoth is set. Blanks around the text, a sign,
// a bare leading or trailing separator and an exponent are allowed. NAN, INF, overflow (1e999),
// hex and grouped digits are refused even with both separators allowed.
TEST(StrToFloat, StrictReading) {
    SeparatorGuard comma(',');
    struct Case {
        const char* text;
        bool acceptBoth;
        bool ok;
        double v;
    } cases[] = {
        {"12,5", false, true, 12.5},
        {"12.5", false, false, 0},
        {"12.5", true, true, 12.5},
        {" -0,25 ", false, true, -0.25},
        {"+3", false, true, 3},
        {"1E-5", false, true, 1e-5},
        {"1,5e20", false, true, 1.5e20},
        {",5", false, true, 0.5},
        {"5,", false, true, 5},
        {"", false, false, 0},
        {"abc", false, false, 0},
        {"1,2,3", true, false, 0},
        {"12x", false, false, 0},
        {"1e", false, false, 0},
        {"NAN", true, false, 0},
        {"INF", true, false, 0},
        {"1e999", true, false, 0},
        {"0x10", true, false, 0},
        {"1 000", true, false, 0},
    };
    for (const Case& c : cases) {
        // -99 marks the output as unwritten, so the else branch can check that a refused text left
        // it untouched.
        double v = -99;
        EXPECT_EQ(vk::TryStrToFloat(c.text, v, c.acceptBoth), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.v) << c.text;
        } else {
            EXPECT_EQ(v, -99) << "a refused text leaves the value alone: " << c.text;
        }
    }
    // StrToFloatDef returns the given default in place of a failure flag.
    EXPECT_EQ(vk::StrToFloatDef("xyz", 7.5), 7.5);
}

// Hex takes a 0x, 0X or $ prefix and up to 32 bits, read as signed: 0xFFFFFFFF gives -1, while
// 0x100000000 is refused. Decimal must fit int, so 2147483648 fails but -2147483648 passes.
TEST(StrToInt, DecimalAndHexadecimal) {
    struct Case {
        const char* text;
        bool ok;
        int v;
    } cases[] = {
        {"42", true, 42},          {" -17 ", true, -17},        {"+5", true, 5},
        {"0x00C0C0C0", true, 0x00C0C0C0}, {"0X1f", true, 31},  {"$FF", true, 255},
        {"0xFFFFFFFF", true, -1},  {"0x100000000", false, 0},  {"2147483647", true, 2147483647},
        {"2147483648", false, 0},  {"-2147483648", true, INT32_MIN}, {"12abc", false, 0},
        {"xyz", false, 0},         {"", false, 0},             {"0x", false, 0},
        {"1.5", false, 0},
    };
    for (const Case& c : cases) {
        int v = -99;
        EXPECT_EQ(vk::TryStrToInt(c.text, v), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(v, c.v) << c.text;
        }
    }
    // IntToHex pads with zeros to the given width in uppercase and never truncates: 0xABC at width
    // 2 still gives ABC.
    EXPECT_EQ(vk::IntToHex(0xC0C0C0, 8), "00C0C0C0");
    EXPECT_EQ(vk::IntToHex(0xABC, 2), "ABC");
}

// Every conversion error of a date or time the operators can meet reads in their language,
// one text per kind of value, naming what was given. (The integer text is checked where the
// operators meet it, in the pen-width editors.)
TEST(ConversionErrors, AreTheOperatorsTexts) {
    // Returns the message of the invalid_argument the conversion raises, or a marker text when
    // nothing is thrown, so a missing throw shows up as a mismatch; other exception types
    // propagate.
    const auto thrown = [](const std::function<void()>& convert) {
        try {
            convert();
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        return std::string("nothing thrown");
    };
    struct Case {
        const char* what;
        std::function<void()> convert;
        const char* expected;
    };
    // Each input is invalid: 2007 has no 29 February, hour 24 is past the day and month 13 does
    // not exist. Each message echoes the parts as given, day first.
    const Case cases[] = {
        {"a date", [] { vk::EncodeDate(2007, 2, 29); }, "29.02.2007 — не дата."},
        {"a time", [] { vk::EncodeTime(24, 0, 0, 0); }, "24:00:00.000 — не время."},
        {"a moment", [] { vk::EncodeDateTime(2008, 13, 1, 10, 5, 0, 7); }, "01.13.2008 10:05:00.007 — не дата и время."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(thrown(c.convert), c.expected);
    }
}
