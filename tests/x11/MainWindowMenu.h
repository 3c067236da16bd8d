#pragma once
// The main window whose menu bar the menu-key test drives: each test program makes its own
// program's (the client's or the console's), from settings in `dir` that reach no database.
#include <memory>
#include <string>

#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "support/TempDir.h"
#include "windows/MainFormBase.h"

std::unique_ptr<vk::windows::TMainFormBase> MakeMainWindow(const vktest::TempDir& dir);

// Makes `program` in `dir` the running program, with settings that reach no database and start
// nothing by themselves.
inline void OfflineProgram(const vktest::TempDir& dir, const std::string& program) {
    vk::SetProgramPathForTests(dir.file(program));
    vk::TIniFile ini(dir.file(program + ".INI"));
    ini.WriteBool("MySQL", "Disabled", true);
    ini.WriteBool("System", "AutoStartControl", false);
    ini.WriteBool("System", "LanServer", false);
    ini.WriteBool("System", "SaveLogFlag", false);
    ini.WriteBool("System", "ShutdownOnExit", false);
}
