#pragma once
// Appearance ini routines of the component library: the look of a pen, a font and a string
// list stored under keys made of the caller's prefix and a fixed suffix, in a section the
// caller names. The caller opens and frees the ini file; these routines only read and write
// keys. A write failure of the file object (EIniFileException) reaches the caller, whose
// save operation catches it.
//
//   pen:    <prefix>Width, <prefix>Color, <prefix>Style (0 solid ... 6 inside frame)
//   font:   <prefix>Size (points), <prefix>Color, <prefix>Name
//   list:   <prefix>Count, then <prefix>L0, <prefix>L1 ...
//
// Colours are signed decimal integers (system colours are negative). A font's style,
// character set and pitch and a pen's mode are not stored.
#include <string>
#include <vector>

#include "platform/core/IniFile.h"
#include "platform/ui/Graphics.h"

// The longest list StringsFromIni takes; a larger stored count marks a damaged file.
constexpr int MaxIniStrings = 10000;

// A stored pen width that the readers take: 0 .. 1000 pixels.
constexpr int MinStoredPenWidth = 0;
constexpr int MaxStoredPenWidth = 1000;
inline bool IsStoredPenWidth(int width) { return width >= MinStoredPenWidth && width <= MaxStoredPenWidth; }

bool PenToIni(vk::TIniFile* ini, const std::string& section, const std::string& prefix, const vk::TPen* pen);
// Each key is read with the pen's current value as default and assigned at once, so a
// missing or unreadable key leaves that property as it was; a width outside 0..1000 or a
// style outside 0..6 is ignored likewise.
bool PenFromIni(vk::TIniFile* ini, const std::string& section, const std::string& prefix, vk::TPen* pen);

bool FontToIni(vk::TIniFile* ini, const std::string& section, const std::string& prefix, const vk::TFont* font);
// As PenFromIni; a size of 0 or beyond +-1000 points and an empty name are ignored.
bool FontFromIni(vk::TIniFile* ini, const std::string& section, const std::string& prefix, vk::TFont* font);

bool StringsToIni(vk::TIniFile* ini, const std::string& section, const std::string& prefix,
                  const std::vector<std::string>* list);
// False, the list untouched, when the count is missing, negative, unreadable or above
// MaxIniStrings. Otherwise the list is replaced by Count lines; a missing line reads "0".
bool StringsFromIni(vk::TIniFile* ini, const std::string& section, const std::string& prefix,
                    std::vector<std::string>* list);
