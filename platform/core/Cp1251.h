#pragma once
// The Windows Cyrillic code page (cp1251) at the boundary: files and the console link
// carry cp1251 bytes, memory holds UTF-8.
#include <string>
#include <string_view>

namespace vk {

// UTF-8 to cp1251; a character the code page lacks becomes '?'. Invalid UTF-8 bytes become '?'.
std::string Utf8ToCp1251(std::string_view utf8);
// cp1251 to UTF-8; every byte maps and comes back unchanged (0x98, unassigned in the code page,
// maps to the control U+0098).
std::string Cp1251ToUtf8(std::string_view cp1251);

}  // namespace vk
