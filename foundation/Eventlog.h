#pragma once
// The process-wide event ring: any thread posts, the window thread drains.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/Worker.h"

// Event flags: bit 0 shows the event in an event window, bit 7 makes that window red instead of
// navy, bit 8 (with bit 0) gives the event a window of its own near (320, 200).
enum : int { EventShow = 1, EventRed = 128, EventOwnWindow = 256 };

struct TEventFIFO_Rec {
    std::string text;  // UTF-8
    vk::TDateTime moment = 0;
    int32_t seconds = 0;  // tick count / 1000 when posted
    int32_t flags = 0;
};

// The ring of event records (capacity at least 10); Push from any thread, Pop from one.
// A short lock guards each Push and Pop: a reader never sees a half-written record, two posts
// at the same instant take two slots, and a post into a full ring is refused, never written
// over an unread record.
class TEventFIFO {
public:
    explicit TEventFIFO(int capacity);
    TEventFIFO(const TEventFIFO&) = delete;
    TEventFIFO& operator=(const TEventFIFO&) = delete;

    // False, storing nothing, when the ring is full or text is null.
    bool Push(const char* text, int flags);
    bool Pop(std::string& text, vk::TDateTime& moment, int& seconds, int& flags);
    int Count() const;
    int Capacity() const { return capacity_; }

private:
    mutable std::mutex mutex_;
    std::vector<TEventFIFO_Rec> buffer_;
    int count_ = 0;
    int writeIndex_ = 0;
    int readIndex_ = 0;
    int capacity_ = 10;
};

extern TEventFIFO EventFIFO;  // capacity 400

// Adds an event from any thread. A null text returns false silently; a full ring beeps.
bool EventPost(const char* text, int flags);
inline bool EventPost(const std::string& text, int flags) { return EventPost(text.c_str(), flags); }
// Inside a catch handler only: posts `event` as it stands, then "<event>: <what failed>" (the
// text of the exception being handled), both with the flags 0, so the event keeps its own text
// and the daily log also says what failed.
void PostCaughtError(const std::string& event);

// A worker thread's priority, best effort: raised where the system allows it; where it refuses,
// the thread goes on at normal priority and "<threadName>: Не могу повысить приоритет потока."
// is posted with the flags 0 (a line in the daily log, no window).
void RaiseWorkerPriority(vk::TThreadPriority priority, const std::string& threadName);

// Which date form names the daily log file: "yyyy_mm_dd" (client, console) or "dd_mm_yyyy" (service).
enum class TLogNaming { YearFirst, DayFirst };
void SetDailyLogNaming(TLogNaming naming);
// <program folder>/LOG/<date of `day` in the program's form>.log
std::string DailyLogFileName(vk::TDateTime day);
// Appends the line (UTF-8, written as cp1251) and CR LF to today's file in <program folder>/LOG,
// creating the folder when missing; true on success.
bool AppendDailyLog(const std::string& line);
// "<seconds> | dd.mm.yyyy | hh:nn:ss | <text>" of one event.
std::string EventLogLine(const TEventFIFO_Rec& rec);

// The drain: the window thread's timer hands at most 10 events per tick to the log and to the
// event window. `show` is the window side (see ShowErr); it is called for events with bit 0 set,
// and a failure inside it does not stop the drain.
using TEventShowHook = std::function<void(const TEventFIFO_Rec& rec)>;
void DrainEvents(bool saveLog, const TEventShowHook& show);
void DrainEvents(TEventFIFO& ring, bool saveLog, const TEventShowHook& show);
