#pragma once
// A raw serial port on the kernel's terminal interface: opened exclusively, set to raw 8N1
// without XON/XOFF, any baud rate (speeds without a standard constant go through the
// arbitrary-speed interface), reads and writes bounded by time-outs. No text handling here:
// callers pass and receive bytes.
#include <cstddef>
#include <string>

namespace vk {

// The device behind a port name: a name holding '/' is a device path as it stands, "COMn"
// (any letter case, n >= 1) is /dev/ttyS(n-1); anything else gives "".
std::string SerialDevicePath(const std::string& portName);

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens an existing terminal device for reading and writing, exclusively (no second
    // opener, in this process or another). False with LastError() set on failure.
    bool Open(const std::string& portName);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    int LastError() const { return lastError_; }  // errno of the last failed call

    // Reads the port's current line settings (kept for Configure). False on failure.
    bool ReadSettings();
    // Applies the settings read last with: the baud rate, 8 data bits, no parity (even parity
    // when asked), one stop bit (or two; the line driver has no one and a half with 8 data
    // bits, so any other count is refused), raw bytes (no echo, no line editing, no character
    // translation), receiver on, carrier detect ignored, no XON/XOFF flow control; then drops
    // RTS (best effort, a pseudo-terminal has none). Hardware handshake, parity checking and
    // DTR on close stay as read. False on failure.
    bool Configure(int baud, bool evenParity = false, int stopBits = 1);

    // Throws away what has been received and not read yet.
    bool FlushInput();

    // Waits until what was written has left the port, at most timeoutMs; on a time-out what is
    // still queued is dropped and the answer is false.
    bool Drain(int timeoutMs);

    // Writes every byte unless timeoutMs passes first; returns how many were written (they
    // may still wait in the driver's queue: see Drain).
    size_t Write(const char* data, size_t size, int timeoutMs);
    // Waits at most timeoutMs for data, then reads what is there, at most `size` bytes.
    // Returns the count, 0 on time-out, -1 on a failure (closed or broken device).
    long Read(char* buffer, size_t size, int timeoutMs);

private:
    int fd_ = -1;
    int lastError_ = 0;
    bool haveSettings_ = false;
    int baud_ = 0;
    alignas(8) unsigned char settings_[64] = {};  // the kernel's termios2 record, kept opaque here
};

}  // namespace vk
