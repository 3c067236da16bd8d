#pragma once
// TComPort: a serial port with its own speed, framing and time-outs that moves raw byte blocks:
// it sends a block, receives a block that starts with an expected two-byte header and ends when
// the line falls silent, or receives a text line ended by CR. Bytes pass unchanged (no code
// page conversion). Nothing throws: every operation answers with a boolean result, and a
// failure leaves its text in LastMessage and LastResult false.
//
// Time-outs (ms): one byte is awaited RMult + RConst; a block ends when no further byte comes
// within RInterval; a send, until its last byte has left the port, may take WMult per byte +
// WConst.
//
// Threads: none built in. The busy flags refuse an operation that starts while another runs
// on the same thread's call chain; callers that share a port between threads serialise the
// calls themselves.
// No program uses this unit; it is kept as a part of the library.
#include <cstdint>
#include <memory>
#include <string>

namespace vk {
class SerialPort;
}

class TComPort {
public:
    // The owner is accepted for the component's usual construction and not used.
    explicit TComPort(void* owner = nullptr);
    ~TComPort();
    TComPort(const TComPort&) = delete;
    TComPort& operator=(const TComPort&) = delete;

    const std::string& GetPortName() const { return PortName; }
    void SetPortName(const std::string& v) { PortName = v; }
    int32_t GetSpeed() const { return Speed; }
    void SetSpeed(int32_t v) { Speed = v; }
    int32_t GetRInterval() const { return RInterval; }
    void SetRInterval(int32_t v) { RInterval = v; }
    int32_t GetRMult() const { return RMult; }
    void SetRMult(int32_t v) { RMult = v; }
    int32_t GetRConst() const { return RConst; }
    void SetRConst(int32_t v) { RConst = v; }
    int32_t GetWMult() const { return WMult; }
    void SetWMult(int32_t v) { WMult = v; }
    int32_t GetWConst() const { return WConst; }
    void SetWConst(int32_t v) { WConst = v; }
    bool GetParity() const { return Parity; }
    void SetParity(bool v) { Parity = v; }  // true: even parity
    int32_t GetStopBits() const { return StopBits; }
    void SetStopBits(int32_t v) { StopBits = v; }  // 1, 2; any other value asks for 1.5
    bool GetSendInProgress() const { return SendInProgress; }
    void SetSendInProgress(bool v) { SendInProgress = v; }
    bool GetReciveInProgress() const { return ReciveInProgress; }
    void SetReciveInProgress(bool v) { ReciveInProgress = v; }
    bool GetLastResult() const { return LastResult; }
    void SetLastResult(bool v) { LastResult = v; }
    const std::string& GetLastMessage() const { return LastMessage; }
    void SetLastMessage(const std::string& v) { LastMessage = v; }
    bool GetActive() const { return Active; }
    // true opens and configures the port (settings changed since take effect now); false closes.
    void SetActive(bool v);
    int32_t GetWaitFirstCharTime() const { return WaitFirstCharTime; }
    void SetWaitFirstCharTime(int32_t v) { WaitFirstCharTime = v; }
    int32_t GetRecivedDataSize() const { return RecivedDataSize; }
    void SetRecivedDataSize(int32_t v) { RecivedDataSize = v; }
    bool GetReadyToWork() const { return !SendInProgress && !ReciveInProgress && Active; }
    void SetReadyToWork(bool) {}

    // Opens and configures PortName. A failure after the port was opened closes it again, so
    // the exclusive hold never outlives a failed activation.
    bool ConnectToComPort();
    bool DisconnectComPort();
    // LastResult := false, LastMessage := text; true.
    bool SetError(const std::string& text);

    // Returns once every byte has left the port (or the write time-out has passed: false, and
    // what was still queued is dropped); then the input is discarded.
    bool SendBlock(const void* data, int32_t size);
    // No text (null): false without an error text; "": true, nothing sent.
    bool SendString(const char* text);
    // One CR-ended line into buffer as a NUL-ended text: at most size - 1 characters. A line
    // silent for WaitFirstCharTime ms since its last byte (a device that does not answer or
    // has vanished) ends in "Нет ответа.".
    bool ReciveString(char* buffer, int32_t size);
    // One block into buffer (capacity size, at least 2): it starts with the header's first
    // two bytes (only the first when headerSize is 1, any byte when 0 or no header) and ends
    // when the line falls silent for RInterval ms, or when the buffer is full (what waits of
    // the rest is discarded). RecivedDataSize tells how many bytes came.
    bool ReciveBlock(void* buffer, int32_t size, const void* header, int32_t headerSize);

private:
    int ByteWaitMs() const;

    std::unique_ptr<vk::SerialPort> port_;  // null while closed
    std::string PortName = "COM1";
    int32_t Speed = 9600;
    int32_t RInterval = 50;
    int32_t RMult = 30;
    int32_t RConst = 100;
    int32_t WMult = 50;
    int32_t WConst = 100;
    bool Parity = false;
    int32_t StopBits = 1;
    bool SendInProgress = false;
    bool ReciveInProgress = false;
    bool LastResult = true;
    std::string LastMessage;
    bool Active = false;
    int32_t WaitFirstCharTime = 350;
    int32_t RecivedDataSize = 0;
};
