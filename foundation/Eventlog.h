#pragma once
// The process-wide event ring: any thread posts, the window thread drains.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/DateTime.h"

struct TEventFIFO_Rec {
    std::string text;
    vk::TDateTime moment = 0;
    int32_t seconds = 0;
    int32_t flags = 0;
};

// The ring of event records (capacity at least 10); Push from any thread, Pop from one.
class TEventFIFO {
public:
    explicit TEventFIFO(int capacity);
    bool Push(const char* text, int flags);
    bool Pop(std::string& text, vk::TDateTime& moment, int& seconds, int& flags);
    int Count() const;
    // (fields and synchronisation are the implementation's)
};

extern TEventFIFO EventFIFO;  // capacity 400

// Adds an event from any thread. A null text returns false silently; a full ring beeps.
bool EventPost(const char* text, int flags);
inline bool EventPost(const std::string& text, int flags) { return EventPost(text.c_str(), flags); }

// Which date form names the daily log file: "yyyy_mm_dd" (client, console) or "dd_mm_yyyy" (service).
enum class TLogNaming { YearFirst, DayFirst };
void SetDailyLogNaming(TLogNaming naming);
// Appends the line and CR LF to today's file in <program folder>/LOG; true on success.
bool AppendDailyLog(const std::string& line);

// The drain: the window thread's timer hands at most 10 events per tick to the log and to the
// event window. `show` is the window side (see ShowErr); it is called for events with bit 0 set.
using TEventShowHook = std::function<void(const TEventFIFO_Rec& rec)>;
void DrainEvents(bool saveLog, const TEventShowHook& show);
