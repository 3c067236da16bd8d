#pragma once
// One worker thread the way all three programs run theirs: a start that is refused while the
// thread runs (or an earlier one is still ending), a stop flag the body polls, a stop that
// waits a bounded time and never abandons the thread, and one exception rule: whatever escapes
// the body is caught and ends the thread with the result 0 (1 after a normal end).
//
// The running and stop flags belong to the owner, under the names its callers and its loop
// use; the worker raises and clears them. Threads: Start, Stop and Join from the owner's
// thread (calls are serialised, so a dialog and a destructor may both stop); the body on the
// worker thread; Running/StopRequested (the owner's flags) and Result from any thread. The
// owner joins (or destroys the worker) before it frees anything the body touches.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vk {

// The priorities a worker asks for, relative to the process's own: above normal and highest.
enum class TThreadPriority { AboveNormal, Highest };

// Raises the calling thread to `priority` (a lower nice value for this thread alone: 5 below
// the process's for above normal, 10 below for highest, never below the system's floor). A
// thread already there is left as it is. False, with the system's reason in `error`, when the
// system refuses (no right to raise it): the thread then runs on as it was.
bool RaiseThreadPriority(TThreadPriority priority, std::string* error = nullptr);

class TWorker {
public:
    TWorker(std::atomic<bool>& running, std::atomic<bool>& stop) : running_(running), stop_(stop) {}
    // Asks the thread to stop and waits for it however long that takes.
    ~TWorker();
    TWorker(const TWorker&) = delete;
    TWorker& operator=(const TWorker&) = delete;

    // False when the thread runs, an earlier one has not ended yet, `prepare` (run after those
    // checks, before the thread exists) says no, or the thread cannot be created. Otherwise the
    // stop flag is cleared, the running flag raised before the thread exists (so a second start
    // right away is refused), and the body runs under RunGuarded.
    bool Start(std::function<void()> body, const std::function<bool()>& prepare = nullptr);
    // Sets the stop flag and waits at most `timeout` for the body to end; false only when that
    // wait ran out (the thread is left to end on its own and is joined by the next Start or by
    // Join, never detached).
    bool Stop(std::chrono::milliseconds timeout);
    // Sets the stop flag and waits without limit.
    void Join();

    // 1 after the last body ended normally, 0 after an exception ended it, -1 before any end.
    int Result() const { return result_.load(); }
    // The thread's id (a default id before the first start).
    std::thread::id Id() const;

    // The one exception rule: runs `body`, catching everything; 1 after a normal end, 0 after
    // an exception.
    static int RunGuarded(const std::function<void()>& body);

private:
    std::atomic<bool>& running_;
    std::atomic<bool>& stop_;
    std::atomic<int> result_{-1};
    std::mutex controlLock_;  // serialises Start, Stop and Join
    mutable std::mutex doneLock_;
    std::condition_variable doneCv_;
    bool done_ = true;  // the last body has ended (doneLock_)
    std::thread thread_;
    std::thread::id id_;
};

}  // namespace vk
