#pragma once
// Small routines every program uses.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/core/DateTime.h"

extern uint16_t ShiftStartHour;  // 7
extern int32_t ShiftDayOffset;   // 0
extern std::string TemplateDir;
extern std::string TempDir;

// General float text with '.' whatever the locale (15 significant digits, exponent form).
std::string FloatToStrDot(double v);
// Pacing of cyclic workers: waits until `period` ms after `startTick`, leaves early on stop.
void WaitUntil(uint32_t startTick, uint32_t period, const std::atomic<bool>* stopFlag);
int32_t CountProcesses(const std::string& programFileName);
std::string DateTimeText(vk::TDateTime t);
std::string TimeRangeWhere(vk::TDateTime from, vk::TDateTime to);
bool ShiftInterval(vk::TDateTime date, int kind, vk::TDateTime& start, vk::TDateTime& end);
void ShowLastError();
void ShutdownWindows();
