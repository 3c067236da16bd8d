#pragma once
// Numbers as text the way the settings files, the forms and the reports write and read them.
#include <cstdint>
#include <string>

namespace vk {

// The process locale's decimal separator (LC_NUMERIC), read once at start.
char DecimalSeparator();
// For tests and for the programs' start: fix the separator explicitly.
void SetDecimalSeparator(char sep);

// General form: up to 15 significant digits, no trailing zeros, exponent form such as
// 1E-5 or 1.5E20 for very small or large magnitudes; the locale's decimal separator.
// Non-finite values give "NAN", "INF", "-INF".
std::string FloatToStr(double v);

// Mask rules: '0' digit or zero, '#' digit or nothing, '.' decimal separator (the locale's),
// ',' thousands separator, 'E+'/'E-' exponent, literal text in quotes, other characters
// copied, up to three sections split by ';' (positive; negative; zero). Rounds half away
// from zero.
std::string FormatFloat(const std::string& mask, double v);

// Strict readers: the whole trimmed text must be a finite number. The locale's separator is
// accepted; with acceptBoth, '.' and ',' are both taken as the decimal separator.
bool TryStrToFloat(const std::string& text, double& out, bool acceptBoth = false);
double StrToFloatDef(const std::string& text, double def, bool acceptBoth = false);

// Integers: optional sign, decimal digits, or "0x"/"$" followed by hexadecimal digits.
bool TryStrToInt(const std::string& text, int& out);
int StrToIntDef(const std::string& text, int def);
std::string IntToStr(int64_t v);

// The conversion error the operators read when a text is not the integer it must be, in their
// language: "'abc' — не целое число.".
std::string NotAnIntegerMessage(const std::string& text);
std::string IntToHex(uint64_t v, int digits);  // upper-case, at least `digits` digits

}  // namespace vk
