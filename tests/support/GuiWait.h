#pragma once
// Waiting in a window test: the window thread's messages run while the test waits, and the
// check that a database read left the window thread free (a test that uses this links Qt).
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <functional>

#include "support/Wait.h"

namespace vktest {

// Runs the window thread's messages until `done` holds (the limit only ends a hung test).
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    return WaitFor(done, limit, std::chrono::milliseconds(5), [] { QCoreApplication::processEvents(); });
}

// True when a zero-timer posted now fires while `inFlight` still holds: the window thread
// went back to its event loop during the read instead of waiting on the network.
inline bool WindowThreadFreeWhile(const std::function<bool()>& inFlight) {
    if (!inFlight()) return false;
    bool fired = false, busyAtFire = false;
    QTimer::singleShot(0, [&] {
        fired = true;
        busyAtFire = inFlight();
    });
    PumpUntil([&] { return fired; }, std::chrono::seconds(30));
    return fired && busyAtFire;
}

}  // namespace vktest
