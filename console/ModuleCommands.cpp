/*
 * Builds and reads the texts of the I-7017 input and I-7024 output modules. Hexadecimal words are
 * read as signed 16-bit values, an input answer is cut into fixed four-digit groups, and an output
 * value is limited and formatted before the write command is built.
 */
#include "console/ModuleCommands.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/FloatFormat.h"

// Each digit shifts in and only the low 16 bits are kept: "12345" reads 0x2345, and "FFFF" is -1,
// which clipNegative turns into 0. An empty text gives 0 and true.
bool TryHexWordToInt(const std::string& text, bool clipNegative, int16_t& value) {
    uint32_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return false;
        v = ((v << 4) | static_cast<uint32_t>(d)) & 0xFFFFu;  // only the low 16 bits count
    }
    int16_t r = static_cast<int16_t>(static_cast<uint16_t>(v));
    if (clipNegative && r < 0) r = 0;
    value = r;
    return true;
}

int16_t HexWordToInt(const std::string& text, bool clipNegative) {
    int16_t v = 0;
    if (!TryHexWordToInt(text, clipNegative, v))
        throw std::invalid_argument("'" + text + "' is not a hexadecimal number");
    return v;
}

std::string I7017ReadCommand(int address) {
    return "$" + vk::IntToHex(static_cast<uint64_t>(static_cast<uint32_t>(address)), 2) + "A";
}

bool ParseI7017Answer(const std::string& answer, double values[ModuleChannels]) {
    // Groups sit at fixed byte positions of the line, whatever its first byte is.
    double parsed[ModuleChannels];
    for (int c = 0; c < ModuleChannels; ++c) {
        const size_t from = 1 + 4 * static_cast<size_t>(c);
        // A group starting past the end is empty and reads 0; substr shortens a group cut off by
        // the end.
        const std::string group = from < answer.size() ? answer.substr(from, 4) : std::string();
        int16_t v = 0;
        if (!TryHexWordToInt(group, true, v)) return false;
        parsed[c] = v;
    }
    // Values are copied only after every group parsed, so a failure leaves them unchanged.
    for (int c = 0; c < ModuleChannels; ++c) values[c] = parsed[c];
    return true;
}

double ClampOutputValue(double value) {
    // A NaN fails this comparison and is caught here.
    if (!(value >= 0)) return 0;  // negative or not a number
    if (value > 99.999) return 99.999;
    return value;
}

std::string I7024WriteCommand(int address, int channel, double value) {
    std::string v = vk::FormatFloat("+00.000", ClampOutputValue(value));
    if (v.size() > 3) v[3] = '.';  // the module wants a point whatever the locale
    // The channel becomes a single digit, '0' plus channel.
    return "#" + vk::IntToHex(static_cast<uint64_t>(static_cast<uint32_t>(address)), 2) + char('0' + channel) + v;
}
