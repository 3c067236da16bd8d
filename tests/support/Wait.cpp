/*
 * Polls `done` on a steady clock until it holds or `limit` passes, running `between` and sleeping
 * `step` after each miss, then asks a final time.
 */
#include "support/Wait.h"

#include <thread>

namespace vktest {

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit, std::chrono::milliseconds step,
             const std::function<void()>& between) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        if (between) between();
        std::this_thread::sleep_for(step);
    }
    return done();
}

}  // namespace vktest
