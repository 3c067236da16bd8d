/*
 * Holds the process-wide beep and message-box hooks behind one mutex and counts every beep
 * atomically. Each call copies the current hook under the lock and then runs the copy unlocked, so
 * a hook replaced meanwhile still finishes the call it started. Without a message-box hook the
 * text goes to stderr and the box answers as if dismissed: No, Cancel or OK, by its buttons.
 */
#include "platform/core/Hooks.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace vk {
namespace {

std::mutex& HookMutex() {
    static std::mutex m;
    return m;
}
BeepHook& TheBeepHook() {
    static BeepHook hook;
    return hook;
}
MessageBoxHook& TheMessageBoxHook() {
    static MessageBoxHook hook;
    return hook;
}
// Relaxed order is enough here: the count is only ever read as a total and orders no other memory.
std::atomic<unsigned long> beeps{0};

}  // namespace

void SetBeepHook(BeepHook hook) {
    std::lock_guard<std::mutex> lock(HookMutex());
    TheBeepHook() = std::move(hook);
}

void SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> lock(HookMutex());
    TheMessageBoxHook() = std::move(hook);
}

void MessageBeep(unsigned type) {
    beeps.fetch_add(1, std::memory_order_relaxed);
    BeepHook hook;
    {
        std::lock_guard<std::mutex> lock(HookMutex());
        hook = TheBeepHook();
    }
    // The hook runs outside the lock, so it may itself install hooks or beep again.
    if (hook) hook(type);
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(HookMutex());
        hook = TheMessageBoxHook();
    }
    if (hook) return hook(text, caption, flags);
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    if (flags & MB_YESNO) return IDNO;
    if (flags & MB_OKCANCEL) return IDCANCEL;
    return IDOK;
}

unsigned long BeepCount() {
    return beeps.load(std::memory_order_relaxed);
}

}  // namespace vk
