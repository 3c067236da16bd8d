#include "LineSettingsWatch.h"

// The kernel's termios2 record, as the port code sends it; <termios.h> must stay out of here.
#include <asm/termbits.h>
#include <dlfcn.h>
#include <sys/ioctl.h>

#include <atomic>
#include <cstdarg>

namespace {

std::atomic<bool> watching{false};
std::atomic<bool> seen{false};
std::atomic<unsigned> controlFlags{0};

}  // namespace

// Every terminal request of the test program passes here on its way to the C library's ioctl;
// a settings change is noted while a watch lives.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    if (request == TCSETS2 && arg != nullptr && watching) {
        controlFlags = static_cast<const termios2*>(arg)->c_cflag;
        seen = true;
    }
    using Ioctl = int (*)(int, unsigned long, ...);
    static const auto next = reinterpret_cast<Ioctl>(::dlsym(RTLD_NEXT, "ioctl"));
    return next(fd, request, arg);
}

namespace vktest {

LineSettingsWatch::LineSettingsWatch() {
    seen = false;
    controlFlags = 0;
    watching = true;
}

LineSettingsWatch::~LineSettingsWatch() { watching = false; }

bool LineSettingsWatch::Seen() const { return seen; }

unsigned LineSettingsWatch::ControlFlags() const { return controlFlags; }

}  // namespace vktest
