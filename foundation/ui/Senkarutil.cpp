/*
 * Writes pen, font and string-list appearance keys into a caller's ini object and reads them back.
 * Each reader first takes the object's current value as the key's default, then range-checks it
 * before assigning, so the stored file never pushes a property outside what the readers accept.
 */
#include "foundation/ui/Senkarutil.h"

using vk::TIniFile;

bool PenToIni(TIniFile* ini, const std::string& section, const std::string& prefix, const vk::TPen* pen) {
    // A null ini or target returns false before any key is touched; the other routines follow the
    // same rule.
    if (!ini || !pen) return false;
    ini->WriteInteger(section, prefix + "Width", pen->Width());
    ini->WriteInteger(section, prefix + "Color", pen->Color());
    ini->WriteInteger(section, prefix + "Style", static_cast<int>(pen->Style()));
    return true;
}

bool PenFromIni(TIniFile* ini, const std::string& section, const std::string& prefix, vk::TPen* pen) {
    if (!ini || !pen) return false;
    const int width = ini->ReadInteger(section, prefix + "Width", pen->Width());
    // A width outside the range leaves the pen's own width in place; a missing key reads back the
    // current width, which changes nothing.
    if (IsStoredPenWidth(width)) pen->SetWidth(width);
    pen->SetColor(ini->ReadInteger(section, prefix + "Color", pen->Color()));
    const int style = ini->ReadInteger(section, prefix + "Style", static_cast<int>(pen->Style()));
    if (style >= vk::psSolid && style <= vk::psInsideFrame) pen->SetStyle(static_cast<vk::TPenStyle>(style));
    return true;
}

bool FontToIni(TIniFile* ini, const std::string& section, const std::string& prefix, const vk::TFont* font) {
    if (!ini || !font) return false;
    ini->WriteInteger(section, prefix + "Size", font->Size());
    ini->WriteInteger(section, prefix + "Color", font->Color());
    ini->WriteString(section, prefix + "Name", font->Name());
    return true;
}

bool FontFromIni(TIniFile* ini, const std::string& section, const std::string& prefix, vk::TFont* font) {
    if (!ini || !font) return false;
    const int size = ini->ReadInteger(section, prefix + "Size", font->Size());
    // Comparing against the current size skips a redundant SetSize. A stored 2000 or 0 is ignored,
    // while a stored -12 is accepted.
    if (size != 0 && size >= -1000 && size <= 1000 && size != font->Size()) font->SetSize(size);
    font->SetColor(ini->ReadInteger(section, prefix + "Color", font->Color()));
    const std::string name = ini->ReadString(section, prefix + "Name", font->Name());
    if (!name.empty()) font->SetName(name);
    return true;
}

bool StringsToIni(TIniFile* ini, const std::string& section, const std::string& prefix,
                  const std::vector<std::string>* list) {
    if (!ini || !list) return false;
    ini->WriteInteger(section, prefix + "Count", static_cast<int>(list->size()));
    // For prefix "Lines" and two items this writes LinesCount=2, LinesL0 and LinesL1.
    for (size_t i = 0; i < list->size(); ++i) ini->WriteString(section, prefix + "L" + std::to_string(i), (*list)[i]);
    return true;
}

bool StringsFromIni(TIniFile* ini, const std::string& section, const std::string& prefix,
                    std::vector<std::string>* list) {
    if (!ini || !list) return false;
    // The -1 default makes a missing count fail the range check below.
    const int count = ini->ReadInteger(section, prefix + "Count", -1);
    if (count < 0 || count > MaxIniStrings) return false;
    std::vector<std::string> lines;
    // The check above caps this reserve at MaxIniStrings entries.
    lines.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) lines.push_back(ini->ReadString(section, prefix + "L" + std::to_string(i), "0"));
    *list = std::move(lines);
    return true;
}
