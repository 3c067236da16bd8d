#pragma once
// Settings files with the semantics of the Windows profile routines: section and key names
// compare case-insensitively; values are trimmed and kept whole (no escaping; reading drops one
// pair of matching double or single quotes around a value, as the system's profile reading does);
// new sections go to the end of the file, new keys to the end of their section; lines end
// with CR LF; the file is cp1251 on disk and UTF-8 through this interface. Every write goes
// to the file at once (the file is created on the first write); a write that cannot reach the
// disk throws EIniFileException, and reads never throw. A line break inside a value is written
// as a blank, so no value can add lines, keys or sections of its own; a file that exists but
// cannot be read is never overwritten (writes throw).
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
    // FloatToStr; a value that is not a finite number is not written (the key keeps its old text).
    void WriteFloat(const std::string& section, const std::string& key, double value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSection(const std::string& section) const;  // key names in file order
    std::vector<std::string> ReadSections() const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

    // Between BeginUpdate and the matching EndUpdate the writes collect in memory and go to the
    // disk once, at the outermost EndUpdate (which throws EIniFileException when that fails):
    // saving hundreds of keys then costs one file write instead of hundreds. Pairs may nest.
    void BeginUpdate();
    void EndUpdate();

private:
    struct Entry {
        std::string key;    // for a raw line: the line as it stands
        std::string value;
        bool raw = false;   // a comment or any other line that is not key=value, kept as is
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        bool preamble = false;  // the lines before the first section header
    };
    void Load() const;  // re-reads the file when it changed, so other writers' changes are seen
    void Save() const;
    const Section* Find(const std::string& section) const;
    Section* FindMutable(const std::string& section);
    const Entry* FindKey(const std::string& section, const std::string& key) const;

    std::string fileName_;
    mutable std::vector<Section> sections_;
    // What was last read from or written to the disk, to skip re-reading an unchanged file.
    mutable bool known_ = false;
    mutable bool exists_ = false;
    mutable bool unreadable_ = false;  // the file is there but could not be read: never overwrite it
    mutable long long stamp_[4] = {};
    int updateDepth_ = 0;
    mutable bool pending_ = false;  // changes made inside an update, not yet on the disk
};

// Files that appear only when whole are written under a temporary name beside their target,
// "<target>.tmp<pid>_<n>", and renamed into place. TemporarySibling gives a name of that form
// no other writer of this process uses; RemoveStaleTemporaries removes those of `target` that
// a killed writer of this user left behind (a live writer's file is left alone).
std::string TemporarySibling(const std::string& target);
void RemoveStaleTemporaries(const std::string& target);

}  // namespace vk
