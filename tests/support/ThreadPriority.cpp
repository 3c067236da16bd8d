#include "support/ThreadPriority.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace vktest {

namespace {

// Field 19 of a /proc stat line; the name in field 2 may hold blanks, so count after its ')'.
bool NiceOfStat(const std::string& path, int& nice) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return false;
    // The last ')' ends the name even when it holds blanks or brackets: in "12 (a b) S 1 ...",
    // counting starts after the ')' following b.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return false;
    // Skipping ") " puts the stream at field 3; the loop's last read, field 19, is the one kept.
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 19; ++i)
        if (!(rest >> field)) return false;
    nice = std::stoi(field);
    return true;
}

}  // namespace

std::vector<int> ThreadNiceValues() {
    std::vector<int> values;
    std::error_code ec;
    // The error_code form gives an empty list instead of throwing; a thread that ends during the
    // scan has no readable stat and is skipped.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        int nice = 0;
        if (NiceOfStat(task.path().string() + "/stat", nice)) values.push_back(nice);
    }
    return values;
}

int ThreadsAtNice(int nice) {
    int n = 0;
    // The comparison adds 1 when true, 0 when false.
    for (int v : ThreadNiceValues()) n += v == nice;
    return n;
}

int ThreadsBelowNice(int nice) {
    int n = 0;
    for (int v : ThreadNiceValues()) n += v < nice;
    return n;
}

int ProcessNice() {
    int nice = 0;
    // An unreadable stat leaves 0, which cannot be told apart from a real nice of 0.
    NiceOfStat("/proc/self/stat", nice);
    return nice;
}

WithoutTheRightToRaise::WithoutTheRightToRaise() {
    EXPECT_EQ(::getrlimit(RLIMIT_NICE, &kept_), 0);
    rlimit none = kept_;
    // Only the soft limit goes to 0, which forbids raising priority at all; the hard limit is kept
    // so the destructor can restore the old value.
    none.rlim_cur = 0;
    EXPECT_EQ(::setrlimit(RLIMIT_NICE, &none), 0);
}

WithoutTheRightToRaise::~WithoutTheRightToRaise() { EXPECT_EQ(::setrlimit(RLIMIT_NICE, &kept_), 0); }

void WithoutTheRightToRaise::Run(const std::function<void()>& body) {
    std::thread t([&] {
        // The raw call changes the calling thread's capabilities only.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        // A failed ASSERT returns from the thread's function only, so body is then skipped.
        ASSERT_EQ(::syscall(SYS_capget, &header, data), 0);
        data[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
        ASSERT_EQ(::syscall(SYS_capset, &header, data), 0);
        body();
    });
    // Joined before returning, so `body`, captured by reference, outlives the thread.
    t.join();
}

}  // namespace vktest
