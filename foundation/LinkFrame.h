#pragma once
// The console link's frame as both ends write and read it: "prefix:text<XXXX>", where the check
// code is the 16-bit wrapping sum of the bytes before it, as they travel in cp1251. The console
// (answers) and the reception service (requests) frame with these routines; what each end
// accepts stays with that end, and neither routine knows the transport.
#include <string>
#include <string_view>

// "<" + four upper-case hexadecimal digits + ">": the 16-bit wrapping sum of the bytes (cp1251,
// as on the line).
std::string CommandChecksum(std::string_view bytes);

// Removes blanks and control characters (bytes 0..32) at both ends.
std::string TrimLinkLine(std::string_view line);

// prefix + ":" + text + the check code of those, on the bytes as they travel (cp1251 in and out).
// No line end.
std::string FrameLinkBytes(std::string_view prefix, std::string_view text);
