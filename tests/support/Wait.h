#pragma once
// Waiting for what a worker thread, a timer or a peer brings about on its own.
#include <chrono>
#include <functional>

namespace vktest {

// Asks `done` every `step` until it holds or `limit` has passed, then once more; `between`
// runs after each time it did not hold (a window test pumps its messages there). The limit
// only ends a test that would otherwise hang.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30),
             std::chrono::milliseconds step = std::chrono::milliseconds(20),
             const std::function<void()>& between = {});

}  // namespace vktest
