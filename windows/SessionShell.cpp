#include "windows/SessionShell.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace vk::windows {

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string TrimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

std::string TrimLeft(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A path in single quotes: nothing in it is expanded by the shell.
std::string ShellQuoted(const std::string& path) {
    std::string q = "'";
    for (char c : path) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

bool IsExecLine(const std::string& line) {
    const std::string t = TrimLeft(line);
    return t == "exec" || t.rfind("exec ", 0) == 0 || t.rfind("exec\t", 0) == 0;
}

// Nothing a shell would run: blanks, or the interpreter line we put at the head of a new file.
bool RunsNothing(const std::vector<std::string>& lines) {
    for (const auto& l : lines) {
        const std::string t = TrimRight(TrimLeft(l));
        if (!t.empty() && t != "#!/bin/sh") return false;
    }
    return true;
}

std::string SystemErrorText(int code) { return std::strerror(code); }

}  // namespace

std::string SessionFilePath() {
    const char* home = std::getenv("HOME");
    std::string dir = home != nullptr ? home : "";
    if (dir.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid())) dir = pw->pw_dir != nullptr ? pw->pw_dir : "";
    }
    return dir + "/.xsession";
}

std::string SessionShellMarker(const std::string& programPath) {
    return "# velskar session: " + std::filesystem::path(programPath).filename().string();
}

bool SessionShellText(const std::string& current, bool exists, bool replace, const std::string& programPath,
                      std::optional<std::string>& result, std::string& error) {
    if (replace && (programPath.empty() || programPath.find_first_of("\n\r", 0) != std::string::npos ||
                    programPath.find('\0') != std::string::npos)) {
        error = "путь программы \"" + programPath + "\" нельзя записать в одну строку";
        return false;
    }
    const std::string marker = SessionShellMarker(programPath);
    std::vector<std::string> kept;
    for (const auto& line : SplitLines(current))
        if (!EndsWith(TrimRight(line), marker)) kept.push_back(line);

    if (!replace) {
        if (!exists || RunsNothing(kept)) {
            result.reset();
            return true;
        }
    } else {
        if (!exists || kept.empty()) kept.insert(kept.begin(), "#!/bin/sh");
        const std::string ours = "exec " + ShellQuoted(programPath) + " " + marker;
        size_t at = kept.size();
        for (size_t i = 0; i < kept.size(); ++i)
            if (IsExecLine(kept[i])) {
                at = i;
                break;
            }
        kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at), ours);
    }
    std::string text;
    for (const auto& l : kept) text += l + "\n";
    result = text;
    return true;
}

bool ApplySessionShell(bool replace, const std::string& programPath, std::string& error) {
    namespace fs = std::filesystem;
    std::string path = SessionFilePath();
    std::error_code ec;
    // A session file that is a link to another file: that file is the one to change.
    if (fs::is_symlink(path, ec)) {
        const fs::path target = fs::weakly_canonical(path, ec);
        if (!ec) path = target.string();
    }
    const std::string failed = "Не удалось изменить файл сеанса " + path + ": ";

    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        error = failed + SystemErrorText(errno);
        return false;
    }
    std::string current;
    if (exists) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = failed + SystemErrorText(errno);
            return false;
        }
        std::ostringstream all;
        all << in.rdbuf();
        current = all.str();
    }
    std::optional<std::string> text;
    std::string why;
    if (!SessionShellText(current, exists, replace, programPath, text, why)) {
        error = failed + why;
        return false;
    }
    if (!text) {
        if (exists && ::unlink(path.c_str()) != 0) {
            error = failed + SystemErrorText(errno);
            return false;
        }
        return true;
    }
    if (exists && *text == current) return true;

    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        error = failed + SystemErrorText(errno);
        return false;
    }
    const mode_t mode = exists ? (st.st_mode & 07777) : 0755;
    size_t done = 0;
    int code = 0;
    while (done < text->size()) {
        const ssize_t n = ::write(fd, text->data() + done, text->size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            code = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (code == 0 && ::fchmod(fd, mode) != 0) code = errno;
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) code = errno;
    if (code != 0) {
        ::unlink(tmp.c_str());
        error = failed + SystemErrorText(code);
        return false;
    }
    return true;
}

}  // namespace vk::windows
