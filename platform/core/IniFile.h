#pragma once
// Settings files with the semantics of the Windows profile routines: section and key names
// compare case-insensitively; values are trimmed and kept whole (no quoting, no escaping);
// new sections go to the end of the file, new keys to the end of their section; lines end
// with CR LF; the file is cp1251 on disk and UTF-8 through this interface. Every write goes
// to the file at once (the file is created on the first write); a write that cannot reach the
// disk throws EIniFileException, and reads never throw.
#include <stdexcept>
#include <string>
#include <vector>

namespace vk {

class EIniFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // Decimal text, or hexadecimal after "0x"/"0X"; anything else gives def.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    // An integer; non-zero is true. Anything that is not an integer gives def.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    // Float text with the process locale's decimal separator ('.' also accepted); else def.
    double ReadFloat(const std::string& section, const std::string& key, double def) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);  // "1" / "0"
    void WriteFloat(const std::string& section, const std::string& key, double value);  // FloatToStr

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSection(const std::string& section) const;  // key names in file order
    std::vector<std::string> ReadSections() const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    void Load() const;  // re-reads the file, so other writers' changes are seen as on Windows
    void Save() const;
    const Section* Find(const std::string& section) const;

    std::string fileName_;
    mutable std::vector<Section> sections_;
};

}  // namespace vk
