#pragma once
// The line settings code under test asks a terminal for, seen where the request reaches the
// terminal driver: a pseudo-terminal keeps no parity (the kernel clears it at every change), so
// the parity a port asked for cannot be read back from the line.
namespace vktest {

// Watches the settings changes (the termios2 request) the process makes while it lives.
class LineSettingsWatch {
public:
    LineSettingsWatch();
    ~LineSettingsWatch();
    LineSettingsWatch(const LineSettingsWatch&) = delete;
    LineSettingsWatch& operator=(const LineSettingsWatch&) = delete;

    // A change was asked for.
    bool Seen() const;
    // The control flags (c_cflag) of the last change asked for.
    unsigned ControlFlags() const;
};

}  // namespace vktest
