#pragma once
// Process and system services: where the program lies, which programs run, the clock and
// power-off. Refusals are reported, never fatal.
#include <string>
#include <vector>

#include "platform/core/DateTime.h"

namespace vk {

std::string ProgramPath();  // the running executable (/proc/self/exe)
std::string ProgramDir();   // its folder, without a trailing separator
// Makes the program's folder the current one; false when that fails.
bool SetCurrentDirToProgramDir();
// Overrides ProgramPath()/ProgramDir() (tests run programs' code from a temporary folder).
void SetProgramPathForTests(const std::string& path);

// The executables of every running process: the full path (/proc/*/exe), or for another user's
// process, whose link is closed, the name it was started by (its first command-line word).
std::vector<std::string> RunningExecutables();

// Sets the system clock to a local moment; false with a reason when refused (no privilege).
bool SetSystemClock(TDateTime localMoment, std::string& error);

// Asks the system to power off (fixed argument list, no shell: systemctl poweroff, or
// /sbin/poweroff where systemctl is missing) and waits for the command; false with a reason
// when it cannot run or refuses.
bool PowerOffSystem(std::string& error);
// Replaces the power-off command (tests run a harmless program in its place).
void SetPowerOffCommandForTests(const std::vector<std::string>& argv);

// The text of the calling thread's last system error (errno).
std::string LastSystemErrorText();

}  // namespace vk
