#pragma once
// "Заменять собой оболочку" on this platform: the program becomes the graphical session's
// program in place of the desktop. The login runs the user's X session file (~/.xsession);
// checked, that file gets one line of ours that starts the program by its full path. The line
// goes at the top level, before the exec that starts the user's desktop, so the user's own
// set-up (and an "exec >log 2>&1" that only redirects the output) still runs and the desktop is
// never reached. Where that exec cannot be told (none at the top level, only inside an if, a
// construct this reading cannot follow) the line is appended and the operator is told.
// Unchecked, only our line is taken out and everything else stays. A file we create carries a
// header line of ours; only such a file, with nothing of the user's added, is removed again
// (an empty session file would end the session at once). A file of the user's is never removed.
//
// Our lines are told apart by their closing comments, which name the program's file name, so a
// line written for an older path of the same program is found too, and the other operator
// program's line is left alone. The file is read whole or not written at all, and written
// whole: a temporary file beside it, then a rename. A session file that is a symbolic link
// has its target changed. Window thread only.
#include <optional>
#include <string>

namespace vk::windows {

// The session file of the user running the program: $HOME/.xsession (the password database's
// home when HOME is unset).
std::string SessionFilePath();

// The closing comment that marks our line for a program.
std::string SessionShellMarker(const std::string& programPath);

// The header line of a session file the program created.
std::string SessionFileMarker(const std::string& programPath);

// The session file's new text for `current` (`exists` false: there is no file), with our line
// for `programPath` present (`replace`) or absent; nullopt when the file should not exist.
// `notice` is set when the line had to be appended because the desktop's exec could not be
// told. False (with `error`) when the path cannot stand on one shell line.
bool SessionShellText(const std::string& current, bool exists, bool replace, const std::string& programPath,
                      std::optional<std::string>& result, std::string& error, std::string& notice);

// Brings the session file in line with `replace`; false with a clear text in `error` when the
// file cannot be read or written (nothing of it is changed then). `notice` gets a text for the
// operator when our line was appended at the end (see above), else it is emptied.
bool ApplySessionShell(bool replace, const std::string& programPath, std::string& error, std::string& notice);

}  // namespace vk::windows
