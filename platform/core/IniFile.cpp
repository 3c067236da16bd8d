/*
 * Keeps a whole settings file in memory as sections of entries, comment and other lines included,
 * so a rewrite reproduces the file except for the changed keys. Every public reader and writer
 * first calls Load, which re-reads the file only when its modification time, size or inode
 * changed. Each writer edits the model and calls Save, which writes the whole file under a
 * temporary name, syncs it and renames it over the target. Inside BeginUpdate/EndUpdate Save only
 * marks the model pending, and Load then keeps the model untouched until the outermost EndUpdate
 * saves it. A file that could not be read leaves the model empty and makes Save throw instead of
 * writing.
 */
#include "platform/core/IniFile.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Cp1251.h"
#include "platform/core/FloatFormat.h"

namespace vk {
namespace {

// Sizes are compared on the UTF-8 bytes first; a pair of upper- and lower-case Cyrillic letters is
// two bytes in both forms, so their lengths match.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        if (x < 0x80 && y < 0x80 && std::tolower(x) == std::tolower(y)) continue;
        // Cyrillic names compare without case too: compare their cp1251 forms folded.
        if (x >= 0x80 || y >= 0x80) {
            const std::string ca = Utf8ToCp1251(a), cb = Utf8ToCp1251(b);
            if (ca.size() != cb.size()) return false;
            for (size_t k = 0; k < ca.size(); ++k) {
                auto fold = [](unsigned char c) -> unsigned char {
                    if (c < 0x80) return static_cast<unsigned char>(std::tolower(c));
                    // In cp1251 the upper-case letters А through Я lie in 0xC0–0xDF and their
                    // lower-case forms 0x20 above, so 0xC0 folds to 0xE0.
                    if (c >= 0xC0 && c <= 0xDF) return static_cast<unsigned char>(c + 0x20);
                    if (c == 0xA8) return 0xB8;  // Ё
                    return c;
                };
                if (fold(ca[k]) != fold(cb[k])) return false;
            }
            return true;
        }
        return false;
    }
    return true;
}

// Only blanks and tabs count; a CR at a line's end is removed by Load before trimming.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// Turning CR and LF into blanks keeps a value on its own line, so it cannot start new keys or
// sections when the file is read back.
std::string OneLine(const std::string& value) {
    std::string v = value;
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    return v;
}

// A key holding '=' or a section holding ']' would split differently when read back, and a line
// break would split the line itself.
void CheckName(const std::string& what, const std::string& name, bool isKey) {
    for (char c : name) {
        if (c == '\r' || c == '\n' || (isKey && c == '=') || (!isKey && c == ']'))
            throw EIniFileException("invalid " + what + " name: " + name);
    }
}

}  // namespace

// The pid separates processes and the atomic counter separates calls within one process, threads
// included.
std::string TemporarySibling(const std::string& target) {
    static std::atomic<unsigned> serial{0};
    return target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(serial.fetch_add(1));
}

// A writer killed half-way leaves its temporary file behind.
void RemoveStaleTemporaries(const std::string& target) {
    // Without a slash the directory is "." and the entries are matched and unlinked by bare name,
    // relative to the current directory.
    const size_t slash = target.rfind('/');
    const std::string dirName = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp";
    DIR* dir = ::opendir(dirName.c_str());
    if (!dir) return;
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // The rest must be exactly <pid>_<n>.
        const std::string rest = name.substr(prefix.size());
        const size_t us = rest.find('_');
        // For "app.ini.tmp1234_7" the rest is "1234_7": one '_' at 4, digits on both sides. At
        // most nine pid digits keeps std::stol from overflowing.
        if (us == 0 || us == std::string::npos || us + 1 == rest.size() || us > 9 ||
            rest.find_first_not_of("0123456789_") != std::string::npos || rest.find('_', us + 1) != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, us)));
        // The file is kept when kill(pid, 0) succeeds or fails with anything but ESRCH, such as
        // EPERM for another user's live process: only a pid proved gone frees its file.
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        const std::string path = (slash == std::string::npos ? "" : dirName) + name;
        struct stat st{};
        // lstat does not follow a symbolic link, so only regular files owned by this effective
        // user are removed.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        ::unlink(path.c_str());
    }
    ::closedir(dir);
}

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

void TIniFile::Load() const {
    // Re-reading here would drop the deferred edits of an open update.
    if (pending_) return;  // the model holds changes the disk has not seen yet
    struct stat st{};
    // A missing file is an empty, writable model; the first write creates the file.
    if (::stat(fileName_.c_str(), &st) != 0) {
        sections_.clear();
        known_ = true;
        exists_ = false;
        unreadable_ = false;
        return;
    }
    // The inode changes with every rename-into-place, so even a replacement with the same size and
    // time is noticed.
    const long long stamp[4] = {static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec),
                                static_cast<long long>(st.st_size), static_cast<long long>(st.st_ino)};
    if (known_ && exists_ && !unreadable_ && std::memcmp(stamp, stamp_, sizeof stamp) == 0) return;

    std::string bytes;
    FILE* f = std::fopen(fileName_.c_str(), "rb");
    if (!f) {
        sections_.clear();
        known_ = true;
        exists_ = true;
        unreadable_ = true;
        return;
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    // A read error is treated like an unopenable file, so Save refuses to overwrite a file known
    // only in part.
    if (failed) {
        sections_.clear();
        known_ = true;
        exists_ = true;
        unreadable_ = true;
        return;
    }

    sections_.clear();
    // cp1251 is one byte per character, so decoding first keeps each '\n' in place and the lines
    // split the same as on disk.
    const std::string text = Cp1251ToUtf8(bytes);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string t = Trim(line);
        if (!t.empty() && t[0] == '[') {
            const size_t close = t.find(']');
            Section s;
            // Text after ']' is dropped; without ']' the rest of the line is the name.
            s.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            sections_.push_back(std::move(s));
            continue;
        }
        // Lines before the first header go to a preamble section made on demand; it is never found
        // by name and gets no header when saved.
        if (sections_.empty()) {
            Section pre;
            pre.preamble = true;
            sections_.push_back(std::move(pre));
        }
        Entry e;
        const size_t eq = t.find('=');
        // A blank line gives an empty t, so find returns npos and t[0] is never read; blank lines,
        // comments and lines starting with '=' keep their untrimmed text.
        if (eq == std::string::npos || t[0] == ';' || eq == 0) {
            e.raw = true;
            e.key = line;
        } else {
            e.key = Trim(t.substr(0, eq));
            e.value = Trim(t.substr(eq + 1));
        }
        sections_.back().entries.push_back(std::move(e));
    }
    known_ = true;
    exists_ = true;
    unreadable_ = false;
    std::memcpy(stamp_, stamp, sizeof stamp);
}

void TIniFile::Save() const {
    // An unreadable file skips deferral, so the throw below comes at once and not at EndUpdate.
    if (updateDepth_ > 0 && !unreadable_) {
        pending_ = true;
        return;
    }
    pending_ = false;
    if (unreadable_) throw EIniFileException("cannot read " + fileName_ + ", not overwriting it");
    std::string text;
    for (const Section& s : sections_) {
        if (!s.preamble) text += "[" + s.name + "]\r\n";
        for (const Entry& e : s.entries) {
            if (e.raw) text += e.key;
            else text += e.key + "=" + e.value;
            text += "\r\n";
        }
    }
    const std::string bytes = Utf8ToCp1251(text);

    // Write a sibling file and rename it over the old one, so a failure never leaves half a
    // file behind. A symbolic link is followed to the file it names.
    std::string target = fileName_;
    // realpath fails for a file not yet created, and the name is then used as given.
    if (char* real = ::realpath(fileName_.c_str(), nullptr)) {
        target = real;
        ::free(real);
    }
    struct stat old{};
    const bool hadFile = ::stat(target.c_str(), &old) == 0;
    RemoveStaleTemporaries(target);
    const std::string tmp = TemporarySibling(target);
    // A new file takes the old file's permission bits; for a first file 0666 is reduced by the
    // umask.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, hadFile ? (old.st_mode & 07777) : 0666);
    if (fd < 0) throw EIniFileException("cannot write " + fileName_ + ": " + std::strerror(errno));
    size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        done += static_cast<size_t>(w);
    }
    if (!err && hadFile) {
        // open's mode is reduced by the umask, so fchmod restores the old bits exactly.
        if (::fchmod(fd, old.st_mode & 07777) != 0) { /* best effort: keep the default mode */ }
    }
    // Syncing before the rename means the new name can never point at data not yet on the disk.
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(tmp.c_str());
        known_ = false;  // the disk still holds the old file: read it again next time
        throw EIniFileException("cannot write " + fileName_ + ": " + std::strerror(err));
    }
    struct stat st{};
    // Stamping the written file spares the next Load from re-reading what this object just wrote.
    if (::stat(target.c_str(), &st) == 0) {
        const long long stamp[4] = {static_cast<long long>(st.st_mtim.tv_sec),
                                    static_cast<long long>(st.st_mtim.tv_nsec),
                                    static_cast<long long>(st.st_size), static_cast<long long>(st.st_ino)};
        std::memcpy(stamp_, stamp, sizeof stamp);
        known_ = true;
        exists_ = true;
    } else {
        known_ = false;
    }
}

void TIniFile::BeginUpdate() {
    ++updateDepth_;
}

void TIniFile::EndUpdate() {
    // An EndUpdate without a BeginUpdate is ignored instead of driving the depth below zero.
    if (updateDepth_ == 0) return;
    // Only the outermost EndUpdate saves, and only when a write was deferred; an update with no
    // writes touches no file.
    if (--updateDepth_ > 0 || !pending_) return;
    Save();
}

const TIniFile::Section* TIniFile::Find(const std::string& section) const {
    for (const Section& s : sections_)
        if (!s.preamble && SameName(s.name, section)) return &s;
    return nullptr;
}

TIniFile::Section* TIniFile::FindMutable(const std::string& section) {
    return const_cast<Section*>(Find(section));
}

const TIniFile::Entry* TIniFile::FindKey(const std::string& section, const std::string& key) const {
    const Section* s = Find(section);
    if (!s) return nullptr;
    for (const Entry& e : s->entries)
        if (!e.raw && SameName(e.key, key)) return &e;
    return nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
    Load();
    const Entry* e = FindKey(section, key);
    if (!e) return def;
    // As the system's profile reading: one pair of matching quotes around the value is dropped,
    // so a hand-edited Host="10.0.0.5" or ServerLinkPrefix='PUF1' means what it says.
    const std::string& v = e->value;
    // A single quote character alone, size one, stays as it is; "'x\"" keeps its mismatched
    // quotes.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    const std::string s = ReadString(section, key, "");
    // An absent or empty value gives def without parsing.
    if (s.empty()) return def;
    return StrToIntDef(s, def);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    // Text such as "yes" is not an integer and so gives def; "2" and "-1" are true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const std::string& section, const std::string& key, double def) const {
    const std::string s = ReadString(section, key, "");
    if (s.empty()) return def;
    return StrToFloatDef(s, def, true);
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    CheckName("section", section, false);
    CheckName("key", key, true);
    Load();
    // The value is normalized before the comparison below, so a value that differs only in outer
    // blanks causes no write.
    const std::string v = Trim(OneLine(value));
    Section* s = FindMutable(section);
    if (!s) {
        Section ns;
        ns.name = section;
        sections_.push_back(std::move(ns));
        s = &sections_.back();
    }
    for (Entry& e : s->entries) {
        if (!e.raw && SameName(e.key, key)) {
            // An unchanged value is not rewritten unless the file is not on disk yet, so the write
            // still creates it.
            if (e.value == v && exists_) return;
            e.value = v;
            Save();
            return;
        }
    }
    // New keys go after the section's last key, before any blank lines that close it.
    size_t at = s->entries.size();
    while (at > 0 && s->entries[at - 1].raw && Trim(s->entries[at - 1].key).empty()) --at;
    Entry ne;
    ne.key = key;
    ne.value = v;
    s->entries.insert(s->entries.begin() + static_cast<long>(at), std::move(ne));
    Save();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
    // Writing NAN or INF would store text that ReadFloat turns back into the default.
    if (!std::isfinite(value)) return;
    WriteString(section, key, FloatToStr(value));
}

bool TIniFile::SectionExists(const std::string& section) const {
    Load();
    return Find(section) != nullptr;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    Load();
    return FindKey(section, key) != nullptr;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
    Load();
    std::vector<std::string> keys;
    if (const Section* s = Find(section))
        for (const Entry& e : s->entries)
            if (!e.raw) keys.push_back(e.key);
    return keys;
}

std::vector<std::string> TIniFile::ReadSections() const {
    Load();
    std::vector<std::string> names;
    for (const Section& s : sections_)
        if (!s.preamble) names.push_back(s.name);
    return names;
}

void TIniFile::EraseSection(const std::string& section) {
    Load();
    bool changed = false;
    // Every section of that name goes, duplicates included, with a single save at the end.
    for (size_t i = 0; i < sections_.size();) {
        if (!sections_[i].preamble && SameName(sections_[i].name, section)) {
            sections_.erase(sections_.begin() + static_cast<long>(i));
            changed = true;
        } else {
            ++i;
        }
    }
    if (changed) Save();
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    Load();
    Section* s = FindMutable(section);
    if (!s) return;
    // Only the first matching key is removed; a duplicate further down then becomes the one read.
    for (size_t i = 0; i < s->entries.size(); ++i) {
        if (!s->entries[i].raw && SameName(s->entries[i].key, key)) {
            s->entries.erase(s->entries.begin() + static_cast<long>(i));
            Save();
            return;
        }
    }
}

}  // namespace vk
