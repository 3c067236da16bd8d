#include "platform/core/Tick.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace vk {

uint32_t GetTickCount() {
    // Boot time counts the time the machine slept too, so a time-out measured across a suspend
    // waits the real time. The 32-bit count wraps after about 49.7 days; callers measure by
    // unsigned difference (now - start), which stays right across the wrap.
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void Sleep(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace vk
