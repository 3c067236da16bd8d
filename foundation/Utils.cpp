/*
 * Shared helpers: float text that ignores the locale, paced waiting for cyclic workers, counting
 * running copies of a program, date texts and shift bounds, and message-box reports of system
 * errors. ShiftInterval reads the globals ShiftStartHour and ShiftDayOffset on every call, so they
 * must be set before shifts are computed.
 */
#include "foundation/Utils.h"

#include <cerrno>
#include <cmath>

#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "platform/core/Process.h"
#include "platform/core/Tick.h"

uint16_t ShiftStartHour = 7;
int32_t ShiftDayOffset = 0;
std::string TemplateDir;
std::string TempDir;

namespace {

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

constexpr int64_t kMsPerDay = 86400000;

}  // namespace

std::string FloatToStrDot(double v) {
    if (!std::isfinite(v)) return "0";
    std::string s = vk::FloatToStr(v);
    // Any ',' separator that FloatToStr writes becomes '.'.
    for (char& c : s)
        if (c == ',') c = '.';
    return s;
}

std::vector<uint32_t> WaitSlices(uint32_t elapsed, uint32_t period) {
    // A cycle that is on time or late (elapsed >= period) still sleeps 200 ms, so a worker never
    // spins. An early cycle sleeps the rest, but at least 50 ms. For example, elapsed 730 and
    // period 1000 give 270, taken as 200 then 70.
    uint32_t wait = 200;
    if (elapsed < period) {
        wait = period - elapsed;
        if (wait < 50) wait = 50;
    }
    std::vector<uint32_t> slices;
    while (wait > 0) {
        const uint32_t slice = wait > 200 ? 200 : wait;
        slices.push_back(slice);
        wait -= slice;
    }
    return slices;
}

void WaitUntil(uint32_t startTick, uint32_t period, const std::atomic<bool>* stopFlag) {
    const uint32_t elapsed = vk::GetTickCount() - startTick;  // unsigned: right across the wrap
    for (uint32_t slice : WaitSlices(elapsed, period)) {
        // Checked before each slice, so a stop is noticed within about 200 ms.
        if (stopFlag && stopFlag->load()) return;
        vk::Sleep(slice);
    }
}

int32_t CountProcesses(const std::string& programFileName) {
    const std::string wantedName = UpperAscii(FileNamePart(programFileName));
    int32_t count = 0;
    for (const std::string& exe : vk::RunningExecutables()) {
        // An exact path match also counts. The test is a single or-expression, so each process is
        // counted once.
        if (exe == programFileName || UpperAscii(FileNamePart(exe)) == wantedName) ++count;
    }
    return count;
}

int32_t CountProcessesContaining(const std::string& program) {
    const std::string wanted = UpperAscii(FileNamePart(program));
    int32_t count = 0;
    for (const std::string& exe : vk::RunningExecutables()) {
        // This is a substring match, so a short program name also counts every process whose name
        // merely contains it.
        if (UpperAscii(FileNamePart(exe)).find(wanted) != std::string::npos) ++count;
    }
    return count;
}

std::string DateTimeText(vk::TDateTime t) {
    // Written as !(t >= 1.0) so that NaN gives the empty text too, as do zero and negative
    // moments.
    if (!(t >= 1.0)) return "";
    return vk::FormatDateTime("dd.mm.yyyy hh:nn:ss", t);
}

std::string TimeRangeWhere(vk::TDateTime from, vk::TDateTime to) {
    // Both bounds are inclusive and to whole seconds, so a record stamped exactly at `to` is
    // included.
    return " where RecMoment >= '" + vk::FormatDateTime("yyyy-mm-dd hh:nn:ss", from) + "' and RecMoment <= '" +
           vk::FormatDateTime("yyyy-mm-dd hh:nn:ss", to) + "'";
}

bool ShiftInterval(vk::TDateTime date, int kind, vk::TDateTime& start, vk::TDateTime& end) {
    // Whole milliseconds, so the bounds land exactly on their seconds.
    const int64_t day = static_cast<int64_t>(std::trunc(date));
    // The shift day starts ShiftStartHour hours after midnight of the date's day, moved by
    // ShiftDayOffset days. Kind 1 is the first 12-hour half, kind 2 the second half, and any other
    // kind the whole day. For example, with hour 7, kind 2 runs from 19:00:00 to 06:59:59 of the
    // next day.
    int64_t s = (day + ShiftDayOffset) * kMsPerDay + static_cast<int64_t>(ShiftStartHour) * 3600000;
    const int64_t half = 12 * 3600000 - 1000;  // 11:59:59
    int64_t e;
    if (kind == 1) {
        e = s + half;
    } else if (kind == 2) {
        s += 12 * 3600000;
        e = s + half;
    } else {
        e = s + kMsPerDay - 1000;  // 23:59:59
    }
    start = vk::MsToDateTime(s);
    end = vk::MsToDateTime(e);
    return true;
}

void ShowLastError() {
    const std::string text = vk::LastSystemErrorText();  // before anything else touches errno
    vk::MessageBox(text, "Ошибка", vk::MB_OK | vk::MB_ICONINFORMATION);
}

void ShutdownWindows() {
    std::string error;
    if (!vk::ShutdownSystem(error)) vk::MessageBox(error, "Ошибка", vk::MB_OK | vk::MB_ICONINFORMATION);
}
