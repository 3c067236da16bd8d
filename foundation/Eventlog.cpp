/*
 * Collects events from any thread in a fixed-size, mutex-guarded ring buffer and later hands them,
 * on the thread that calls DrainEvents, to an optional display hook and to a per-day log file. A
 * pushed record carries the wall-clock time and the tick counter in whole seconds; DrainEvents
 * pops at most ten per call and writes each as one CP1251 line in the program's LOG folder. The
 * date order of the file name is shared state set by SetDailyLogNaming. A full buffer drops the
 * new event and beeps rather than overwrite older ones.
 */
#include "foundation/Eventlog.h"

#include <atomic>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "platform/core/Cp1251.h"
#include "platform/core/Hooks.h"
#include "platform/core/Process.h"
#include "platform/core/Tick.h"

// Built before the ordinary static objects of other files, so their constructors may post too.
TEventFIFO EventFIFO __attribute__((init_priority(101)))(400);

namespace {

// Atomic because SetDailyLogNaming and DailyLogFileName may run on different threads; year first
// until set.
std::atomic<TLogNaming> logNaming{TLogNaming::YearFirst};

}  // namespace

// Capacities below 10 become 10, so 3 gives a ring of 10; every slot exists from the start and the
// ring never grows.
TEventFIFO::TEventFIFO(int capacity) : capacity_(capacity < 10 ? 10 : capacity) {
    buffer_.resize(static_cast<size_t>(capacity_));
}

bool TEventFIFO::Push(const char* text, int flags) {
    if (!text) return false;
    // Everything that allocates or asks the clock happens before the lock.
    TEventFIFO_Rec rec;
    rec.text = text;
    rec.moment = vk::Now();
    rec.seconds = static_cast<int32_t>(vk::GetTickCount() / 1000u);
    rec.flags = flags;
    std::lock_guard<std::mutex> lock(mutex_);
    // A full ring refuses the new record and keeps the older ones.
    if (count_ >= capacity_) return false;
    std::swap(buffer_[static_cast<size_t>(writeIndex_)], rec);  // the old text leaves with rec
    // Wraps at capacity: with 400 slots, index 399 moves on to 0.
    writeIndex_ = writeIndex_ + 1 == capacity_ ? 0 : writeIndex_ + 1;
    ++count_;
    return true;
}

bool TEventFIFO::Pop(std::string& text, vk::TDateTime& moment, int& seconds, int& flags) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ < 1) return false;
    // Copied out under the lock; the slot's text is released only when a later Push swaps it away.
    const TEventFIFO_Rec& rec = buffer_[static_cast<size_t>(readIndex_)];
    text = rec.text;
    moment = rec.moment;
    seconds = rec.seconds;
    flags = rec.flags;
    readIndex_ = readIndex_ + 1 == capacity_ ? 0 : readIndex_ + 1;
    --count_;
    return true;
}

int TEventFIFO::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

// A null text gives false without a beep; a full buffer beeps and gives false.
bool EventPost(const char* text, int flags) {
    if (!text) return false;
    if (EventFIFO.Push(text, flags)) return true;
    vk::MessageBeep(0xFFFFFFFFu);
    return false;
}

// Must be called inside a catch handler: throw; rethrows the exception being handled, and with
// none std::terminate is called. Posts the event text alone, then again with the exception's
// message or a fixed phrase for a non-standard exception.
void PostCaughtError(const std::string& event) {
    EventPost(event, 0);
    std::string what = "an exception of unknown type";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    EventPost(event + ": " + what, 0);
}

void RaiseWorkerPriority(vk::TThreadPriority priority, const std::string& threadName) {
    if (!vk::RaiseThreadPriority(priority)) EventPost(threadName + ": Не могу повысить приоритет потока.", 0);
}

void SetDailyLogNaming(TLogNaming naming) {
    logNaming.store(naming);
}

// DayFirst gives names in the form dd_mm_yyyy.log, otherwise yyyy_mm_dd.log, in the LOG folder
// under the program directory.
std::string DailyLogFileName(vk::TDateTime day) {
    const char* mask = logNaming.load() == TLogNaming::DayFirst ? "dd_mm_yyyy" : "yyyy_mm_dd";
    return vk::ProgramDir() + "/LOG/" + vk::FormatDateTime(mask, day) + ".log";
}

bool AppendDailyLog(const std::string& line) {
    const std::string dir = vk::ProgramDir() + "/LOG";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);  // a failure shows up when the file will not open
    const std::string name = DailyLogFileName(vk::Now());
    // The file is opened anew for each line, so a new day's lines go to the new day's file without
    // any state here.
    const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // One write per line: lines of two programs sharing a folder never interleave.
    const std::string bytes = vk::Utf8ToCp1251(line) + "\r\n";
    size_t done = 0;
    bool ok = true;
    // Loops over partial writes and retries after EINTR; any other error stops the loop and gives
    // false.
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<size_t>(w);
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

std::string EventLogLine(const TEventFIFO_Rec& rec) {
    return std::to_string(rec.seconds) + " | " + vk::FormatDateTime("dd.mm.yyyy", rec.moment) + " | " +
           vk::FormatDateTime("hh:nn:ss", rec.moment) + " | " + rec.text;
}

void DrainEvents(TEventFIFO& ring, bool saveLog, const TEventShowHook& show) {
    // At most ten events per call; an empty pass goes on rather than stopping, so an event pushed
    // during the call can still be taken.
    for (int pass = 0; pass < 10; ++pass) {
        if (ring.Count() == 0) continue;
        TEventFIFO_Rec rec;
        int seconds = 0, flags = 0;
        if (!ring.Pop(rec.text, rec.moment, seconds, flags)) continue;
        rec.seconds = seconds;
        rec.flags = flags;
        if ((flags & EventShow) && show) {
            try {
                show(rec);
            } catch (...) {
                vk::MessageBeep(0xFFFFFFFFu);  // the event still reaches the log
            }
        }
        // The line is logged whether or not the show hook ran or threw.
        if (saveLog) AppendDailyLog(EventLogLine(rec));
    }
}

void DrainEvents(bool saveLog, const TEventShowHook& show) {
    DrainEvents(EventFIFO, saveLog, show);
}
