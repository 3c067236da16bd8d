/*
 * Builds and trims link frames of the form prefix:text<XXXX>, where the check code is the 16-bit
 * wrapping sum of every byte before it.
 */
#include "foundation/LinkFrame.h"

#include <cstdint>
#include <cstdio>

std::string CommandChecksum(std::string_view bytes) {
    uint16_t sum = 0;
    // The sum wraps at 65536, so bytes adding up to 0x10041 give <0041>.
    for (unsigned char c : bytes) sum = static_cast<uint16_t>(sum + c);
    char buf[8];
    std::snprintf(buf, sizeof buf, "<%04X>", static_cast<unsigned>(sum));
    return buf;
}

std::string TrimLinkLine(std::string_view line) {
    size_t b = 0, e = line.size();
    while (b < e && static_cast<unsigned char>(line[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(line[e - 1]) <= 32) --e;
    return std::string(line.substr(b, e - b));
}

std::string FrameLinkBytes(std::string_view prefix, std::string_view text) {
    std::string framed;
    framed.reserve(prefix.size() + text.size() + 8);
    framed += prefix;
    framed += ':';
    framed += text;
    return framed + CommandChecksum(framed);
}
