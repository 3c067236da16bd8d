/*
 * Runs one body at a time on a worker thread and records its end in done_, which is guarded by
 * doneLock_ and announced through doneCv_. The owner's running and stop atomics tell callers and
 * the body the state. Start, Stop and Join all hold controlLock_, so only one control call acts at
 * a time. Start joins a finished earlier thread before it launches a new one. RaiseThreadPriority
 * separately lowers the calling thread's nice value below the process's.
 */
#include "platform/core/Worker.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace vk {

TWorker::~TWorker() { Join(); }

int TWorker::RunGuarded(const std::function<void()>& body) {
    try {
        body();
        return 1;
    } catch (...) {
        return 0;
    }
}

bool TWorker::Start(std::function<void()> body, const std::function<bool()>& prepare) {
    std::lock_guard<std::mutex> control(controlLock_);
    if (running_) return false;
    {
        std::lock_guard<std::mutex> lock(doneLock_);
        // The thread clears running_ before it sets done_, so running_ false alone does not prove
        // the thread has left the body. Waiting for done_ keeps thread_ from being reassigned
        // while that thread is still running.
        if (!done_) return false;  // an earlier body is still winding down
    }
    if (thread_.joinable()) thread_.join();  // it has ended: only the handle is left
    if (prepare && !prepare()) return false;
    stop_ = false;
    running_ = true;
    {
        std::lock_guard<std::mutex> lock(doneLock_);
        done_ = false;
    }
    try {
        thread_ = std::thread([this, body = std::move(body)] {
            running_ = true;
            result_ = RunGuarded(body);
            // running_ is cleared before done_ is set under the lock, so a waiter in Stop wakes
            // only after the body and its flag work are finished.
            running_ = false;
            std::lock_guard<std::mutex> lock(doneLock_);
            done_ = true;
            doneCv_.notify_all();
        });
    } catch (const std::system_error&) {
        // The thread could not be created, so both flags are restored and a later Start is not
        // refused.
        running_ = false;
        std::lock_guard<std::mutex> lock(doneLock_);
        done_ = true;
        return false;
    }
    // id_ is written under doneLock_ because Id() reads it from any thread.
    std::lock_guard<std::mutex> lock(doneLock_);
    id_ = thread_.get_id();
    return true;
}

bool TWorker::Stop(std::chrono::milliseconds timeout) {
    std::lock_guard<std::mutex> control(controlLock_);
    stop_ = true;
    if (!thread_.joinable()) return true;
    std::unique_lock<std::mutex> lock(doneLock_);
    // wait_for gives false when the timeout ran out with done_ still false. thread_ then stays
    // joinable for the next Start or Join.
    if (!doneCv_.wait_for(lock, timeout, [this] { return done_; })) return false;
    lock.unlock();
    thread_.join();
    return true;
}

void TWorker::Join() {
    std::lock_guard<std::mutex> control(controlLock_);
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

std::thread::id TWorker::Id() const {
    std::lock_guard<std::mutex> lock(doneLock_);
    return id_;
}

bool RaiseThreadPriority(TThreadPriority priority, std::string* error) {
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    // -1 is a valid nice value: errno tells a failure apart.
    auto niceOf = [](id_t who, int& value) {
        errno = 0;
        value = ::getpriority(PRIO_PROCESS, who);
        return errno == 0;
    };
    int process = 0, own = 0;
    if (!niceOf(static_cast<id_t>(::getpid()), process) || !niceOf(tid, own)) {
        if (error != nullptr) *error = std::strerror(errno);
        return false;
    }
    // For example, process nice 0 with Highest gives -10; process nice -15 gives max(-20, -25) =
    // -20.
    const int target = std::max(-20, process - (priority == TThreadPriority::Highest ? 10 : 5));
    // A lower nice value is a higher priority, so a thread already at or below the target is left
    // alone.
    if (own <= target) return true;
    if (::setpriority(PRIO_PROCESS, tid, target) != 0) {
        if (error != nullptr) *error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace vk
