#pragma once
// A pseudo-terminal pair standing in for a serial line: the code under test opens the slave
// by its path as it would open a port; the test plays the device on the master side.
// The slave starts in raw mode (no echo, no CR/NL translation), so bytes pass unchanged
// even before the code under test configures the port.
#include <cstddef>
#include <string>
#include <string_view>

namespace vktest {

class Pty {
public:
    Pty();   // throws std::runtime_error when no pair can be made
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }

    // Writes every byte to the master (the device's output); false on failure.
    bool Write(std::string_view bytes);
    // Reads what arrives within timeoutMs: returns as soon as anything came (at most max bytes).
    std::string Read(size_t max, int timeoutMs);
    // Reads until `count` bytes have come or timeoutMs has passed in all.
    std::string ReadExactly(size_t count, int timeoutMs);
    // Reads until the byte `end` has come (it is included) or timeoutMs has passed in all.
    std::string ReadUntil(char end, int timeoutMs);
    // Throws away what the code under test has written so far.
    void DrainMaster();

    // The slave's line settings, read and changed from the master side (a pseudo-terminal's
    // settings are its slave's): the input flags (c_iflag) and control flags (c_cflag).
    struct LineFlags {
        unsigned input = 0;
        unsigned control = 0;
    };
    LineFlags GetLineFlags() const;
    // Switches these flags on, as another program might have left the port; false on failure.
    bool SetLineFlags(LineFlags on);

    // Closes the helper's own hold on the slave side (kept so the master never sees a hang-up
    // while the code under test has the port closed).
    void ReleaseSlaveHold();

private:
    int master_ = -1;
    int slaveHold_ = -1;
    std::string slavePath_;
};

}  // namespace vktest
