#pragma once
// "Заменять собой оболочку" on this platform: the program becomes the graphical session's
// program in place of the desktop. The login runs the user's X session file (~/.xsession);
// checked, that file gets one line of ours that starts the program by its full path, placed
// before the file's first "exec" line so the user's own set-up lines still run and the
// desktop the file would start is never reached; unchecked, our line is taken out and
// everything else in the file stays, so the login starts the usual desktop again. A file
// that held nothing but our line is removed rather than left empty (an empty session file
// would end the session at once).
//
// Our line is told apart by its closing comment, which names the program's file name, so a
// line written for an older path of the same program is found too, and the other operator
// program's line is left alone. The file is written whole: a temporary file beside it, then a
// rename, so a failure never leaves half a file. Window thread only.
#include <optional>
#include <string>

namespace vk::windows {

// The session file of the user running the program: $HOME/.xsession (the password database's
// home when HOME is unset).
std::string SessionFilePath();

// The closing comment that marks our line for a program.
std::string SessionShellMarker(const std::string& programPath);

// The session file's new text for `current` (`exists` false: there is no file), with our line
// for `programPath` present (`replace`) or absent; nullopt when the file should not exist.
// False (with `error`) when the path cannot stand on one shell line.
bool SessionShellText(const std::string& current, bool exists, bool replace, const std::string& programPath,
                      std::optional<std::string>& result, std::string& error);

// Brings the session file in line with `replace`; false with a clear text in `error` when the
// file cannot be read or written (nothing of it is changed then).
bool ApplySessionShell(bool replace, const std::string& programPath, std::string& error);

}  // namespace vk::windows
