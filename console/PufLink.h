#pragma once
// The console's side of the link: the acceptance checks of a request frame
// "prefix:command:data<XXXX>" (the frame and its check code are foundation/LinkFrame.h), the
// number reader of the set commands and the mode number's truncation (its meaning is
// DecodeMode, foundation/ControlItems.h). Lines on the link are cp1251 bytes; every routine
// here works on those bytes as they are.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/LinkFrame.h"

// A number from a set command's data: blanks at both ends removed, the locale's decimal
// separator or the other of '.' and ',' accepted. Only finite plain decimal numbers count:
// "inf", "nan" and hexadecimal floats are refused.
bool ParseNumber(const std::string& text, double& value);

// The data number of a mode command truncated toward zero; a number outside the 32-bit range
// reads as off (0) rather than being converted blindly.
int32_t TruncateMode(double number);

// Outcome of the frame checks on a trimmed request line.
enum class TFrameCheck {
    Drop,      // malformed, too short, or for another prefix: no answer
    BadCrc,    // answer "Error:BAD CRC"
    BadCmd,    // answer "Error:Cmd"
    Accepted,  // command and data filled in
};

struct TLinkRequest {
    TFrameCheck check = TFrameCheck::Drop;
    std::string command;
    std::string data;
};

// The checks of one trimmed, non-empty request line against the console's prefix.
TLinkRequest CheckRequestFrame(std::string_view line, std::string_view prefix);
