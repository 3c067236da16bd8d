/*
 * Edits the user's ~/.xsession so that the X session starts the program, or takes that start out
 * again. SessionShellText works on text only: it drops the lines earlier calls added, then either
 * decides the file can go or rebuilds it with an exec line placed before the line that starts the
 * desktop, which DesktopLine finds by a rough line-by-line shell reading built on ShellWords.
 * ApplySessionShell does the file work around it: it follows a symlink, reads the whole file, and
 * either unlinks it or writes the new text to a temporary file that is renamed over the old one.
 */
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

// Splits on '\n'; a final newline gives no empty last line, and a '\r' stays on its line until
// TrimRight removes it.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Also drops '\r', so lines of a CRLF file still compare equal to the markers.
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
        // Each single quote closes the quoting, adds an escaped quote and reopens it: a'b becomes
        // 'a'\''b'.
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// The words of a line a shell would see, quotes kept inside their word; a comment ends the line.
// False for what this reading cannot follow (an open quote, a here-document).
bool ShellWords(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    std::string word;
    bool inWord = false;
    // A word is pushed only once one was started, so runs of blanks give no empty words.
    auto flush = [&] {
        if (inWord) words.push_back(word);
        word.clear();
        inWord = false;
    };
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            flush();
        } else if (c == '#' && !inWord) {
            break;
        } else if (c == '&' && ((!word.empty() && (word.back() == '>' || word.back() == '<')) ||
                                (i + 1 < line.size() && line[i + 1] == '>'))) {
            word += c;  // 2>&1, >&2, &>file: part of a redirection
            inWord = true;
        } else if (c == ';' || c == '&' || c == '|' || c == '(' || c == ')') {
            flush();
            if (c == '(' && i + 1 < line.size() && line[i + 1] == ')') {  // name() of a function
                ++i;
                continue;
            }
            words.push_back(std::string(1, c));
        } else if (c == '\'' || c == '"') {
            // The quoted part runs to the next same quote character; a backslash before it is not
            // looked at.
            const size_t close = line.find(c, i + 1);
            if (close == std::string::npos) return false;
            word += line.substr(i, close - i + 1);
            inWord = true;
            i = close;
        } else if (c == '<' && i + 1 < line.size() && line[i + 1] == '<') {
            return false;
        } else {
            word += c;
            inWord = true;
        }
    }
    flush();
    return true;
}

// A word that only redirects (>file, 2>&1, <in, >>"$HOME/log").
bool IsRedirection(const std::string& w) {
    // Leading digits and '&' are skipped, then '<' or '>' must follow: "2>&1" and ">file" pass,
    // "a>b" and "2" do not.
    size_t i = 0;
    while (i < w.size() && ((w[i] >= '0' && w[i] <= '9') || w[i] == '&')) ++i;
    return i < w.size() && (w[i] == '<' || w[i] == '>');
}

// Where our line goes in a file's lines: before the top-level exec that starts the desktop.
// -1 when the file runs nothing (blanks, comments); -2 when that line cannot be told (no exec
// of a program, the first one inside a block, what this reading cannot follow).
int DesktopLine(const std::vector<std::string>& lines) {
    static const char* const openers[] = {"if", "case", "for", "while", "until", "select", "{"};
    static const char* const closers[] = {"fi", "esac", "done", "}"};
    int depth = 0;
    bool runsSomething = false;
    std::vector<std::string> words;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!ShellWords(lines[i], words)) return -2;
        // A trailing backslash joins the next line, which this line-by-line reading cannot follow.
        if (!words.empty() && words.back().size() > 0 && words.back().back() == '\\') return -2;
        if (words.empty()) continue;
        runsSomething = true;
        // The depth at the line's start; the exec line counts only when both this and the depth
        // after the line are 0.
        const int before = depth;
        bool commandStart = true;
        for (const auto& w : words) {
            if (commandStart) {
                for (const char* o : openers)
                    if (w == o) ++depth;
                for (const char* c : closers)
                    if (w == c) --depth;
            }
            // More closers than openers so far: the file's structure cannot be followed.
            if (depth < 0) return -2;
            // The next word starts a command after these separators and keywords, so "if" after
            // "then" opens a block while "echo if" does not.
            commandStart = w == ";" || w == "&" || w == "|" || w == "(" || w == "{" || w == "then" ||
                           w == "do" || w == "else" || w == "elif" || w == "in";
        }
        // The first exec that starts a program is the desktop's; "exec >log 2>&1" only redirects
        // the session's output, and set-up follows it.
        bool startsProgram = false;
        for (size_t k = 0; k < words.size() && !startsProgram; ++k) {
            // exec counts only as the first word of a command.
            if (words[k] != "exec" || (k > 0 && words[k - 1] != ";" && words[k - 1] != "&" && words[k - 1] != "then" &&
                                       words[k - 1] != "do" && words[k - 1] != "else" && words[k - 1] != "{"))
                continue;
            // Scans that command's words up to a separator; the first word that is neither a
            // redirection nor the file a bare ">" or "<" names is a program. "exec >log 2>&1" and
            // "exec > log" start nothing; "exec startxfce4" starts one.
            for (size_t j = k + 1; j < words.size() && words[j] != ";" && words[j] != "&" && words[j] != "|"; ++j) {
                const bool target = IsRedirection(words[j - 1]) &&
                                    (words[j - 1].back() == '>' || words[j - 1].back() == '<');
                if (!IsRedirection(words[j]) && !(j > k + 1 && target)) {
                    startsProgram = true;
                    break;
                }
            }
        }
        if (startsProgram) {
            // Inside a block (an if, a loop, a function) the desktop's start is not one line.
            if (before == 0 && depth == 0 && words[0] == "exec") return static_cast<int>(i);
            return -2;
        }
    }
    // A block still open at the end of the file leaves the desktop's line unknown.
    if (depth != 0) return -2;
    return runsSomething ? -2 : -1;
}

// Blanks only, or the interpreter line.
bool RunsNothing(const std::vector<std::string>& lines) {
    // Only the exact line "#!/bin/sh" is ignored; any other interpreter line or comment counts as
    // content.
    for (const auto& l : lines) {
        const std::string t = TrimRight(TrimLeft(l));
        if (!t.empty() && t != "#!/bin/sh") return false;
    }
    return true;
}

std::string SystemErrorText(int code) { return std::strerror(code); }

}  // namespace

// HOME first; when it is unset or empty, the passwd entry's home folder; when both give nothing,
// the result is "/.xsession".
std::string SessionFilePath() {
    const char* home = std::getenv("HOME");
    std::string dir = home != nullptr ? home : "";
    if (dir.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid())) dir = pw->pw_dir != nullptr ? pw->pw_dir : "";
    }
    return dir + "/.xsession";
}

// Ends every line this code adds; it holds only the program's file name, so a program started from
// another folder still matches its old line.
std::string SessionShellMarker(const std::string& programPath) {
    return "# velskar session: " + std::filesystem::path(programPath).filename().string();
}

std::string SessionFileMarker(const std::string& programPath) {
    return "# velskar session file: " + std::filesystem::path(programPath).filename().string();
}

bool SessionShellText(const std::string& current, bool exists, bool replace, const std::string& programPath,
                      std::optional<std::string>& result, std::string& error, std::string& notice) {
    notice.clear();
    // Only checked when writing: the path has to fit into the one exec line.
    if (replace && (programPath.empty() || programPath.find_first_of("\n\r", 0) != std::string::npos ||
                    programPath.find('\0') != std::string::npos)) {
        error = "путь программы \"" + programPath + "\" нельзя записать в одну строку";
        return false;
    }
    const std::string marker = SessionShellMarker(programPath);
    const std::string madeBy = SessionFileMarker(programPath);
    std::vector<std::string> kept;
    bool madeByUs = false;
    // Both markers' lines are dropped here, so repeated calls replace rather than add: two
    // replacing calls leave one exec line.
    for (const auto& line : SplitLines(current)) {
        const std::string t = TrimRight(line);
        if (t == madeBy) madeByUs = true;
        else if (!EndsWith(t, marker)) kept.push_back(line);
    }
    std::string text;
    if (!replace) {
        // Only a file we made ourselves and nobody has added to goes away; any other file keeps
        // everything but our lines.
        if (!exists || (madeByUs && RunsNothing(kept))) {
            // No result means the file is to be deleted.
            result.reset();
            return true;
        }
    } else {
        // The marker at the line's end is how the next call finds and drops this line.
        const std::string ours = "exec " + ShellQuoted(programPath) + " " + marker;
        // A missing file, or one of ours with nothing else left in it, is written afresh:
        // interpreter line, file marker, exec line.
        if (!exists || (madeByUs && RunsNothing(kept))) {
            kept = {"#!/bin/sh", madeBy, ours};
        } else {
            // Puts the file marker back, after a "#!" line when there is one (the comparison adds
            // 0 or 1 to the position).
            if (madeByUs) kept.insert(kept.begin() + (!kept.empty() && TrimRight(kept[0]).rfind("#!", 0) == 0), madeBy);
            // Our exec goes before the desktop's, so it replaces the shell first and the desktop's
            // line is never reached.
            const int at = DesktopLine(kept);
            if (at >= 0) {
                kept.insert(kept.begin() + at, ours);
            } else {
                // With -1 (the file runs nothing) the line is appended without a notice; with -2
                // the notice asks the user to check the file.
                kept.push_back(ours);
                if (at == -2)
                    notice = "в нём не найдена строка exec, которая запускает рабочий стол, поэтому строка "
                             "запуска программы добавлена в конец файла. Проверьте файл.";
            }
        }
    }
    for (const auto& l : kept) text += l + "\n";
    result = text;
    return true;
}

bool ApplySessionShell(bool replace, const std::string& programPath, std::string& error, std::string& notice) {
    notice.clear();
    namespace fs = std::filesystem;
    std::string path = SessionFilePath();
    std::error_code ec;
    // A session file that is a link to another file: that file is the one to change.
    if (fs::is_symlink(path, ec)) {
        // Resolves the whole link chain; on failure the link's own path is kept.
        const fs::path target = fs::weakly_canonical(path, ec);
        if (!ec) path = target.string();
    }
    const std::string failed = "Не удалось изменить файл сеанса " + path + ": ";

    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    // Any stat failure other than a missing file stops before anything is read or written.
    if (!exists && errno != ENOENT) {
        error = failed + SystemErrorText(errno);
        return false;
    }
    std::string current;
    if (exists) {
        // Read whole or not at all: a read that fails part way changes nothing.
        const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int code = in < 0 ? errno : 0;
        char buf[4096];
        // Reads 4096-byte blocks, retrying on EINTR, until end of file or an error.
        while (code == 0) {
            const ssize_t n = ::read(in, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) code = errno;
            if (n <= 0) break;
            current.append(buf, static_cast<size_t>(n));
        }
        if (in >= 0) ::close(in);
        if (code != 0) {
            error = failed + SystemErrorText(code);
            return false;
        }
    }
    std::optional<std::string> text;
    std::string why;
    std::string appended;
    if (!SessionShellText(current, exists, replace, programPath, text, why, appended)) {
        error = failed + why;
        return false;
    }
    if (!appended.empty()) notice = "Файл сеанса " + path + ": " + appended;
    // No text: delete the file if it is there; a missing file needs nothing.
    if (!text) {
        if (exists && ::unlink(path.c_str()) != 0) {
            error = failed + SystemErrorText(errno);
            return false;
        }
        return true;
    }
    // Unchanged text leaves the file and its times alone.
    if (exists && *text == current) return true;

    // The temporary file lies in the same folder, so the rename stays on one file system and swaps
    // the file in one step.
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        error = failed + SystemErrorText(errno);
        return false;
    }
    // An existing file keeps its permission bits; a new one gets 0755 so the session can run it.
    const mode_t mode = exists ? (st.st_mode & 07777) : 0755;
    size_t done = 0;
    int code = 0;
    // write may take less than asked; loop until all is written, retrying on EINTR.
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
    // fsync before the rename, so the new content is on disk before it replaces the old file.
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) code = errno;
    // On any failure the temporary file is removed and the original stays as it was.
    if (code != 0) {
        ::unlink(tmp.c_str());
        error = failed + SystemErrorText(code);
        return false;
    }
    return true;
}

}  // namespace vk::windows
