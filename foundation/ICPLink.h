#pragma once
// TICPLink: the serial command link. Opens a named port at a chosen speed, sends a text line
// ended by CR and collects the answer line up to the next CR. Two faces: the byte routines
// (SendBytes, ReciveBytes, SendCommandBytes) carry a line's cp1251 bytes as they travel, for the
// protocols that judge frames and byte positions; the text routines (SendString, ReciveString,
// SendCommand, ResultStr) are the same calls with the text in UTF-8. Failures never throw: they
// become a false or empty result, a text in Status and one more ErrorCounter.
//
// Port time-outs come from the [timeouts] section of IniName in the program folder, read
// at every opening: RInterval, RMult, RConst, WMult, WConst (ms; defaults 10, 7, 40, 3, 30).
// One byte of an answer is awaited at most RMult + RConst ms, a whole answer about 1000 ms.
//
// Threads: one thread drives a link at a time, except SendCommand, which any number of
// threads may call; they take turns (a claim that waits at most 250 ms). Status, ResultStr
// and the counters may be read from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vk {
class SerialPort;
}

// Port time-outs in milliseconds, as the [timeouts] section gives them.
struct TICPLinkTimeouts {
    int RInterval = 10, RMult = 7, RConst = 40, WMult = 3, WConst = 30;
};

class TICPLink {
public:
    TICPLink();
    ~TICPLink();
    TICPLink(const TICPLink&) = delete;
    TICPLink& operator=(const TICPLink&) = delete;

    // The baud rates a port may be opened with.
    static bool IsAcceptedSpeed(int speed);

    std::string GetPortName() const;
    void SetPortName(const std::string& value);  // refused while Active
    std::string GetCmdString() const;
    void SetCmdString(const std::string& value);  // also clears Sended
    std::string GetResultStr() const;
    void SetResultStr(const std::string& value);
    int32_t GetSendCounter() const { return sendCounter_.load(); }
    void SetSendCounter(int32_t value) { sendCounter_.store(value); }
    int32_t GetErrorCounter() const { return errorCounter_.load(); }
    void SetErrorCounter(int32_t value) { errorCounter_.store(value); }
    std::string GetStatus() const;
    void SetStatus(const std::string& value);
    bool GetActive() const;
    void SetActive(bool value);  // true opens with Speed, false closes
    bool GetSended() const { return sended_.load(); }
    void SetSended(bool value);  // true sends CmdString
    int32_t GetSpeed() const { return speed_.load(); }
    void SetSpeed(int32_t value);  // refused while Active
    bool GetRecived() const { return recived_.load(); }
    void SetRecived(bool value);  // true reads one answer into ResultStr
    std::string GetIniName() const;
    void SetIniName(const std::string& value);
    // The time-outs read at the last opening (the defaults before the first).
    TICPLinkTimeouts GetTimeouts() const;

    // Status := text and ErrorCounter + 1.
    void ErrMessage(const std::string& text);
    // Opens and configures PortName at `speed`; false (with the reason in Status) on failure.
    bool ConnectToPort(int speed);
    // Sends the bytes + CR; false when inactive (nothing reported) or when the write failed.
    bool SendBytes(std::string_view bytes);
    // The next line's bytes without its CR; true when a CR-ended line arrived, else false with
    // the reason in Status and `bytes` empty.
    bool ReciveBytes(std::string& bytes);
    // Sends CmdString and reads the bytes of its answer, one caller at a time; true when the
    // send succeeded and an answer line arrived.
    bool SendCommandBytes(std::string& answerBytes);

    // The same in UTF-8 text.
    bool SendString(const std::string& text);
    // "" on failure (see ReciveLine to tell an empty answer line from a failure).
    std::string ReciveString();
    bool ReciveLine(std::string& text);
    bool SendCommand(std::string& answer);

private:
    using Timeouts = TICPLinkTimeouts;
    std::shared_ptr<vk::SerialPort> Port() const;
    void Close();

    mutable std::mutex mu_;  // guards the strings, the port handle and the time-outs
    std::string portName_ = "COM3";
    std::string cmdString_ = "$012";
    std::string resultStr_;      // as set, or the last line's bytes when resultIsLine_
    bool resultIsLine_ = false;  // decoded only when someone asks for ResultStr
    std::string status_;
    std::string iniName_ = "comport.ini";
    std::shared_ptr<vk::SerialPort> port_;  // null while inactive
    Timeouts timeouts_;

    std::atomic<int32_t> sendCounter_{0};
    std::atomic<int32_t> errorCounter_{0};
    std::atomic<int32_t> speed_{9600};
    std::atomic<bool> sended_{false};
    std::atomic<bool> recived_{false};

    std::timed_mutex exchange_;  // the claim of SendCommand
};
