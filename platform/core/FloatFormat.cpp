/*
 * Converts between doubles or ints and text using a process-wide decimal separator. That separator
 * is read once from the environment's numeric locale and can be replaced with SetDecimalSeparator.
 * For output, a finite double becomes a Decimal (15 significant digits from snprintf). GeneralText
 * lays that out plainly, and FormatFloat picks a mask section whose places ScanMask counts and
 * ApplySection fills after rounding with RoundDigits. For input, ParseDecimal rewrites the text
 * into a form std::from_chars reads, whatever the separator, and TryStrToInt accepts decimal or
 * "$"/"0x" hexadecimal within 32 bits.
 */
#include "platform/core/FloatFormat.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <vector>

namespace vk {
namespace {

char LocaleSeparator() {
    // The environment's numeric locale, whatever the program later sets with setlocale().
    char sep = '.';
    // The empty locale name takes LC_NUMERIC from the environment. A radix that is missing or
    // longer than one byte leaves '.'.
    if (locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0))) {
        const char* radix = nl_langinfo_l(RADIXCHAR, loc);
        if (radix && radix[0] && !radix[1]) sep = radix[0];
        freelocale(loc);
    }
    return sep;
}

std::atomic<char>& SeparatorCell() {
    // A function-local static is initialised once, on first use, even when several threads race to
    // it; the relaxed atomic then lets any thread read or replace the character.
    static std::atomic<char> cell{LocaleSeparator()};
    return cell;
}

// A finite value as decimal digits: value = 0.d1d2d3... * 10^exp, digits without leading zeros
// and without trailing zeros; an empty digit string is zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exp = 0;
};

Decimal ToDecimal(double v, int precision) {
    Decimal d;
    // Minus zero is stored as plain zero, so it is written without a sign.
    d.negative = std::signbit(v) && v != 0;
    if (v == 0) return d;
    char buf[64];
    // Example: 1234.5 with precision 15 prints "1.23450000000000e+03"; the digits become "12345"
    // after the trailing zeros go, and exp is 3 + 1 = 4, because the point sits before the first
    // digit here.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
    // buf: "d.dddde[+-]xx"
    const char* e = std::strchr(buf, 'e');
    for (const char* p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9') d.digits += *p;
    d.exp = std::atoi(e + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.negative = false;
    return d;
}

// Keeps `keep` leading digits, rounding half away from zero; keep may be 0 or negative.
void RoundDigits(Decimal& d, int keep) {
    // Example: the digits "9996" at exp 0 (0.9996) kept to 3 round up and carry through the nines
    // to "1000", so exp becomes 1 and the digits are "1". With keep 0, "6" at exp -1 (0.06)
    // becomes "1" at exp 0, which is 0.1.
    if (static_cast<int>(d.digits.size()) <= keep) return;
    // A negative keep means the first digit lies beyond the rounding position, so the value rounds
    // to zero.
    if (keep < 0) {
        d.digits.clear();
        d.negative = false;
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.exp += 1;
        } else {
            d.digits[i] += 1;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.negative = false;
}

// The general form with 15 significant digits and the given separator.
std::string GeneralText(double v, char sep) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    Decimal d = ToDecimal(v, 15);
    if (d.digits.empty()) return "0";
    // The largest doubles round up past the largest double in 15 digits, a text no reader
    // takes back as a number: write those rounded toward zero instead.
    if (std::fabs(v) > 1.79769313486231e308) {
        d.digits = "179769313486231";
        d.exp = 309;
    }
    std::string out = d.negative ? "-" : "";
    // Outside 0.001 up to 15 integer digits the exponent form is used: 1e15 gives "1E15" and
    // 0.00001 gives "1E-5", while 0.0001 gives "0.0001".
    if (d.exp > 15 || d.exp < -3) {
        out += d.digits[0];
        if (d.digits.size() > 1) {
            out += sep;
            out.append(d.digits, 1, std::string::npos);
        }
        out += 'E';
        out += std::to_string(d.exp - 1);
        return out;
    }
    if (d.exp <= 0) {
        out += '0';
        out += sep;
        out.append(static_cast<size_t>(-d.exp), '0');
        out += d.digits;
        return out;
    }
    // Example: 1e14 has the digits "1" at exp 15, so it is written as "1" followed by 14 zeros.
    if (static_cast<int>(d.digits.size()) <= d.exp) {
        out += d.digits;
        out.append(d.exp - d.digits.size(), '0');
        return out;
    }
    out.append(d.digits, 0, d.exp);
    out += sep;
    out.append(d.digits, d.exp, std::string::npos);
    return out;
}

// ---- FormatFloat ----

std::vector<std::string> SplitSections(const std::string& mask) {
    // Quotes are kept in the section text, so ApplySection can still tell literal text from
    // places. A ';' inside quotes does not split; "0.00;(0.00)" gives two sections.
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char c : mask) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// Example: "#,##0.00" scans as 4 integer places with minInt 1, thousands on, 2 fraction places and
// minFrac 2.
struct MaskInfo {
    int intPlaces = 0;      // '0'/'#' before the decimal point
    int minInt = 0;         // digits always shown before the point
    int fracPlaces = 0;     // '0'/'#' after the point
    int minFrac = 0;        // fraction digits always shown
    bool thousands = false;
    bool scientific = false;
    bool hasPoint = false;
};

MaskInfo ScanMask(const std::string& s) {
    MaskInfo m;
    int firstZero = -1;
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '0' || c == '#') {
            if (!m.hasPoint) {
                if (c == '0' && firstZero < 0) firstZero = m.intPlaces;
                ++m.intPlaces;
            } else {
                ++m.fracPlaces;
                // minFrac is the position of the last '0' after the point, so "0.0#" shows at
                // least one fraction digit and at most two.
                if (c == '0') m.minFrac = m.fracPlaces;
            }
        } else if (c == '.') {
            if (!m.hasPoint) m.hasPoint = true;
        } else if (c == ',') {
            if (!m.hasPoint) m.thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            m.scientific = true;
            break;  // the exponent's own zeros are not digit places
        }
    }
    // Every integer place from the first '0' onward is shown; "#0" gives minInt 1 and "0##" gives
    // 3.
    m.minInt = firstZero < 0 ? 0 : m.intPlaces - firstZero;
    return m;
}

std::string ApplySection(const std::string& s, const MaskInfo& m, Decimal d, bool writeMinus, char sep) {
    // A section without digit places is its text alone (a negative value written as a blank, a
    // mode shown as its word): no digits and no sign are added to it.
    if (m.intPlaces == 0 && m.fracPlaces == 0 && !m.hasPoint && !m.scientific) {
        d.digits.clear();
        writeMinus = false;
    }
    std::string intDigits, fracDigits;
    int exponent = 0;
    if (m.scientific) {
        // The mantissa keeps at least one integer digit even when the mask has none. Example:
        // 12345 with "0.00E+00" rounds to "123", giving the exponent 5 - 1 = 4 and the text
        // "1.23E+04".
        const int lead = std::max(1, m.intPlaces);
        if (!d.digits.empty()) {
            RoundDigits(d, lead + m.fracPlaces);
            exponent = d.exp - lead;
        }
        std::string all = d.digits;
        all.resize(lead + m.fracPlaces, '0');
        intDigits = all.substr(0, lead);
        fracDigits = all.substr(lead);
        if (d.digits.empty()) intDigits = std::string(lead, '0');
        // Leading zeros of the mantissa only where the mask asks for them.
        size_t strip = 0;
        while (strip + 1 < intDigits.size() && intDigits[strip] == '0' &&
               static_cast<int>(intDigits.size() - strip) > m.minInt)
            ++strip;
        intDigits.erase(0, strip);
        if (m.intPlaces == 0 && intDigits == "0") intDigits.clear();
    } else {
        // Rounding is to the mask's fraction places, counted from the value's own point position.
        RoundDigits(d, d.exp + m.fracPlaces);
        if (d.exp > 0) {
            intDigits = d.digits.substr(0, std::min<size_t>(d.digits.size(), d.exp));
            intDigits.resize(d.exp, '0');
            if (static_cast<int>(d.digits.size()) > d.exp) fracDigits = d.digits.substr(d.exp);
        } else if (!d.digits.empty()) {
            fracDigits = std::string(-d.exp, '0') + d.digits;
        }
        fracDigits.resize(m.fracPlaces, '0');
        if (d.digits.empty()) intDigits.clear();
    }
    // Fraction digits beyond minFrac are dropped while they are trailing zeros, so "0.##" shows
    // 2.5 as "2.5" and 3 as "3".
    while (static_cast<int>(fracDigits.size()) > m.minFrac && !fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();
    if (static_cast<int>(intDigits.size()) < m.minInt)
        intDigits.insert(0, std::string(m.minInt - intDigits.size(), '0'));
    // A value that rounds to zero in this section gets no minus: -0.001 with "0.00" prints "0.00".
    const bool negative = writeMinus && d.negative && (!d.digits.empty());

    std::string out;
    if (negative) out += '-';
    const int nInt = static_cast<int>(intDigits.size());
    // Example: 1234.57 with "#,##0.00" has the integer digits "1234". The leftmost place also
    // takes every digit the mask has no room for, and the group mark follows each digit whose
    // count from the right is a multiple of three, giving "1,234.57".
    auto emitIntDigit = [&](int pos) {  // pos counts from the left of intDigits
        out += intDigits[pos];
        const int fromRight = nInt - 1 - pos;
        // Groups are split by ',' unless that is the decimal separator, then by a blank.
        if (m.thousands && fromRight > 0 && fromRight % 3 == 0) out += sep == ',' ? ' ' : ',';
    };
    int intSeen = 0, fracSeen = 0;
    bool afterPoint = false;
    bool intDone = m.intPlaces == 0;
    // Masks such as ".00" have no integer places, so the integer digits are written once, where
    // the point or the exponent first appears, or at the end of the text.
    auto flushIntIfNone = [&]() {
        if (!intDone) return;
        // A mask without integer places still shows the integer digits before its point.
        if (m.intPlaces == 0) {
            for (int p = 0; p < nInt; ++p) emitIntDigit(p);
            intDone = false;  // once only
        }
    };
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            else out += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if ((c == '0' || c == '#') && !afterPoint) {
            const int place = intSeen++;  // 0 = leftmost place
            const int fromRight = m.intPlaces - 1 - place;
            if (place == 0) {
                for (int p = 0; p < nInt - fromRight; ++p) emitIntDigit(p);
            } else if (fromRight < nInt) {
                emitIntDigit(nInt - 1 - fromRight);
            }
        } else if ((c == '0' || c == '#') && afterPoint) {
            if (fracSeen < static_cast<int>(fracDigits.size())) out += fracDigits[fracSeen];
            ++fracSeen;
        } else if (c == '.' && !afterPoint) {
            if (m.intPlaces == 0) flushIntIfNone();
            afterPoint = true;
            // The separator is written only when fraction digits remain after the trimming above.
            if (!fracDigits.empty()) out += sep;
        } else if (c == ',' && !afterPoint) {
            // only switches grouping on
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            if (!afterPoint && m.intPlaces == 0) flushIntIfNone();
            afterPoint = true;
            out += c;
            const bool plus = s[i + 1] == '+';
            // A negative exponent always gets '-'. A non-negative one gets '+' only for "E+", and
            // no sign for "E-".
            if (exponent < 0) out += '-';
            else if (plus) out += '+';
            i += 2;
            int expDigits = 0;
            // The zeros after the sign give the minimum exponent width, counted up to four; i is
            // left on the last character taken, because the loop's ++i moves past it.
            while (i < s.size() && s[i] == '0' && expDigits < 4) {
                ++expDigits;
                ++i;
            }
            --i;
            std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
            if (static_cast<int>(e.size()) < expDigits) e.insert(0, expDigits - e.size(), '0');
            out += e;
        } else {
            out += c;
        }
    }
    if (m.intPlaces == 0 && !afterPoint) flushIntIfNone();
    return out;
}

}  // namespace

char DecimalSeparator() {
    return SeparatorCell().load(std::memory_order_relaxed);
}

void SetDecimalSeparator(char sep) {
    SeparatorCell().store(sep, std::memory_order_relaxed);
}

std::string FloatToStr(double v) {
    return GeneralText(v, DecimalSeparator());
}

std::string FormatFloat(const std::string& mask, double v) {
    // NaN and infinities ignore the mask and use the general text.
    if (!std::isfinite(v)) return GeneralText(v, DecimalSeparator());
    if (mask.empty()) return FloatToStr(v);
    const char sep = DecimalSeparator();
    std::vector<std::string> sections = SplitSections(mask);
    const std::string& positive = sections[0];
    const Decimal d = ToDecimal(v, 15);

    // Which section: the negative one (without a sign of its own) for values below zero, the
    // zero one for a value that is zero or rounds to zero in the first section's format.
    std::string section = positive;
    bool writeMinus = true;
    // An empty second section, as in "0;;Zero", leaves negative values in the first section with
    // their minus sign.
    if (d.negative && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        writeMinus = false;
    }
    const MaskInfo first = ScanMask(positive);
    Decimal probe = d;
    // The zero test rounds with the first section's places even when a negative section was
    // chosen. Example: -0.001 with "0.00;(0.00);Zero" rounds to no digits and is printed as
    // "Zero", which has no places and so shows no number.
    if (!first.scientific) RoundDigits(probe, probe.exp + first.fracPlaces);
    if (probe.digits.empty() && sections.size() >= 3 && !sections[2].empty()) {
        section = sections[2];
        writeMinus = false;
    }
    return ApplySection(section, ScanMask(section), d, writeMinus, sep);
}

namespace {

// [sign] digits [sep digits] [e [sign] digits], with at least one digit in the mantissa.
bool ParseDecimal(const std::string& text, double& out, bool (*isSep)(char, char), char sep) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b == e) return false;
    std::string norm;
    size_t i = b;
    if (text[i] == '+' || text[i] == '-') {
        // A leading '+' is dropped, and the separator is rewritten as '.', so from_chars (which
        // ignores the locale) reads the result.
        if (text[i] == '-') norm += '-';
        ++i;
    }
    int mantDigits = 0;
    bool point = false;
    for (; i < e; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            norm += c;
            ++mantDigits;
        } else if (!point && isSep(c, sep)) {
            point = true;
            norm += '.';
        } else {
            break;
        }
    }
    if (mantDigits == 0) return false;
    // An 'e' must be followed by at least one digit: "1e" and "1e+" are refused.
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        norm += 'e';
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-')) norm += text[i++];
        int expDigits = 0;
        for (; i < e && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits) norm += text[i];
        if (expDigits == 0) return false;
    }
    if (i != e) return false;
    double v = 0;
    const char* first = norm.data();
    const char* last = norm.data() + norm.size();
    auto [ptr, ec] = std::from_chars(first, last, v);
    // A value that overflows the double range sets ec and is refused, so out keeps its former
    // value.
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool SepOnly(char c, char sep) { return c == sep; }
bool SepBoth(char c, char) { return c == '.' || c == ','; }

}  // namespace

bool TryStrToFloat(const std::string& text, double& out, bool acceptBoth) {
    // With acceptBoth, both '.' and ',' are read as the point, but only one of them per number:
    // "1,5" and "1.5" both give 1.5.
    return ParseDecimal(text, out, acceptBoth ? SepBoth : SepOnly, DecimalSeparator());
}

double StrToFloatDef(const std::string& text, double def, bool acceptBoth) {
    double v = def;
    return TryStrToFloat(text, v, acceptBoth) ? v : def;
}

bool TryStrToInt(const std::string& text, int& out) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b == e) return false;
    bool negative = false;
    if (text[b] == '+' || text[b] == '-') {
        negative = text[b] == '-';
        ++b;
    }
    int base = 10;
    // "$FF" and "0xFF" both read as 255. Plain "0x" fails, because it is read as decimal and stops
    // at the 'x'.
    if (b < e && text[b] == '$') {
        base = 16;
        ++b;
    } else if (e - b > 2 && text[b] == '0' && (text[b + 1] == 'x' || text[b + 1] == 'X')) {
        base = 16;
        b += 2;
    }
    if (b == e) return false;
    uint64_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data() + b, text.data() + e, v, base);
    if (ec != std::errc() || ptr != text.data() + e) return false;
    int64_t result;
    if (base == 16) {
        // Hexadecimal takes the full 32 bits, as colour values need: 0xFFFFFFFF is -1.
        if (v > 0xFFFFFFFFull) return false;
        // Example: "$80000000" is INT32_MIN, and "-$80000000" negates it to 2147483648, which is
        // refused by the range check below.
        result = static_cast<int32_t>(static_cast<uint32_t>(v));
        if (negative) result = -result;
        if (result > INT32_MAX || result < INT32_MIN) return false;
    } else {
        // The limit is one more for negative text, so "-2147483648" is accepted and "2147483648"
        // is not.
        if (v > static_cast<uint64_t>(INT32_MAX) + (negative ? 1 : 0)) return false;
        result = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    }
    out = static_cast<int>(result);
    return true;
}

int StrToIntDef(const std::string& text, int def) {
    int v = def;
    return TryStrToInt(text, v) ? v : def;
}

std::string NotAnIntegerMessage(const std::string& text) { return "'" + text + "' — не целое число."; }

std::string IntToStr(int64_t v) {
    return std::to_string(v);
}

std::string IntToHex(uint64_t v, int digits) {
    char buf[32];
    // digits is a minimum width clamped to 0..20 and padded with zeros. Longer values are not cut,
    // and the letters are upper case.
    std::snprintf(buf, sizeof buf, "%0*llX", digits < 0 ? 0 : (digits > 20 ? 20 : digits),
                  static_cast<unsigned long long>(v));
    return buf;
}

}  // namespace vk
