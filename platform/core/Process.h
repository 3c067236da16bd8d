#pragma once
// Process and system services: where the program lies, which programs run, the clock and
// shutting down. Refusals are reported, never fatal.
#include <functional>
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
// Puts a stand-in in place of the clock change (tests never set the machine's clock); an empty
// function restores the real one.
void SetSystemClockForTests(std::function<bool(TDateTime localMoment, std::string& error)> standIn);

// Asks the system to shut down without powering off and without forcing (fixed argument list,
// no shell: DefaultShutdownCommand) and waits for the command; false with a reason when it
// cannot run or refuses.
bool ShutdownSystem(std::string& error);
// systemctl halt, or /sbin/halt where systemctl is missing.
std::vector<std::string> DefaultShutdownCommand();
// Replaces the shutdown command (tests run a harmless program in its place).
void SetShutdownCommandForTests(const std::vector<std::string>& argv);

// The text of the calling thread's last system error (errno).
std::string LastSystemErrorText();

}  // namespace vk
