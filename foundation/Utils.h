#pragma once
// Small routines every program uses.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"

extern uint16_t ShiftStartHour;  // 7
extern int32_t ShiftDayOffset;   // 0
extern std::string TemplateDir;
extern std::string TempDir;

// General float text with '.' whatever the locale (15 significant digits, exponent form).
// Non-finite values give "0": no text that a reader could take for infinity or NaN.
std::string FloatToStrDot(double v);
// Pacing of cyclic workers: waits until `period` ms after `startTick`, leaves early on stop
// (checked before every slice; a null flag never stops).
void WaitUntil(uint32_t startTick, uint32_t period, const std::atomic<bool>* stopFlag);
// The sleeps WaitUntil takes when `elapsed` ms of the cycle have passed: slices of at most
// 200 ms adding up to period - elapsed (at least 50), or 200 ms when the cycle is late.
std::vector<uint32_t> WaitSlices(uint32_t elapsed, uint32_t period);
// Running processes whose executable is `programFileName`, or whose file name equals its file
// name without regard to ASCII case; the caller counts itself. 0 when /proc cannot be read.
int32_t CountProcesses(const std::string& programFileName);
// Running processes whose executable's file name contains the file name of `program` (a path or
// a bare name), both compared in ASCII upper case; the caller counts itself. 0 when /proc
// cannot be read.
int32_t CountProcessesContaining(const std::string& program);
std::string DateTimeText(vk::TDateTime t);
std::string TimeRangeWhere(vk::TDateTime from, vk::TDateTime to);
bool ShiftInterval(vk::TDateTime date, int kind, vk::TDateTime& start, vk::TDateTime& end);
// The calling thread's last system error text in a message box "Ошибка".
void ShowLastError();
// Halts the machine (shuts it down without powering it off); a refusal is shown in a message box
// "Ошибка" and nothing more.
void ShutdownWindows();
