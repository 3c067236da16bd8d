#pragma once
// What the tests see of thread priorities: the nice value of every thread of this process, and
// a way to run code without the right to raise a priority.
#include <sys/resource.h>

#include <functional>
#include <vector>

namespace vktest {

// The nice value of every thread of this process, read from /proc.
std::vector<int> ThreadNiceValues();
// How many threads of this process run at exactly `nice`.
int ThreadsAtNice(int nice);
// How many threads of this process run below `nice` (at a higher priority).
int ThreadsBelowNice(int nice);
// The nice value of the process (its first thread).
int ProcessNice();

// While it lives, the process's soft nice limit is 0, so only the capability to raise a
// priority lets a thread lower its nice value; Run takes that capability from a thread of its
// own alone. Threads started from `body` inherit the loss and keep it after Run returns.
class WithoutTheRightToRaise {
public:
    WithoutTheRightToRaise();
    ~WithoutTheRightToRaise();
    WithoutTheRightToRaise(const WithoutTheRightToRaise&) = delete;
    WithoutTheRightToRaise& operator=(const WithoutTheRightToRaise&) = delete;
    // Runs `body` on a thread without the capability; returns when `body` has.
    void Run(const std::function<void()>& body);

private:
    rlimit kept_{};
};

}  // namespace vktest
