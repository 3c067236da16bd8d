#pragma once
// The texts exchanged with the input modules ("$AAA" and their hexadecimal answers) and the
// output modules ("#AAN+00.000").
#include <cstdint>
#include <string>

#include "foundation/StateValues.h"

// The low 16 bits of the hexadecimal text as a signed value; with clipNegative a negative
// value becomes 0. An empty text reads 0. Throws std::invalid_argument for a text that is not
// hexadecimal.
int16_t HexWordToInt(const std::string& text, bool clipNegative);
bool TryHexWordToInt(const std::string& text, bool clipNegative, int16_t& value);

// "$" + two upper-case hexadecimal digits of the address + "A".
std::string I7017ReadCommand(int address);

// The answer line's bytes as the module sent them: one leading byte, then eight groups of four
// hexadecimal digits, channel 0 first. A short answer gives short or empty groups (an empty
// group reads 0); bytes past the eighth group are not read. False when a group holds a byte
// that is not a hexadecimal digit.
bool ParseI7017Answer(const std::string& answerBytes, double values[ModuleChannels]);

// The output channels the output worker drives: 0 .. OutputModuleChannels - 1. A signal on
// another channel is skipped by the worker, and the hardware set-up refuses such a channel.
constexpr int OutputModuleChannels = 5;

// Device values an output command can carry: 0 .. 99.999 (a value that is not a number is 0).
double ClampOutputValue(double value);
// "#" + two upper-case hexadecimal digits of the address + the channel digit + the value as
// "+00.000" (the value limited to what that format carries first).
std::string I7024WriteCommand(int address, int channel, double value);
