/*
 * Implements the serial command link: accessors guarded by one mutex, and a port handle held
 * through shared_ptr so Close can drop it while an exchange still runs. ConnectToPort opens the
 * port, reads the time-outs from the ini file and configures the port before publishing it.
 * SendBytes flushes the input and writes the line with CR; ReciveBytes reads byte by byte up to a
 * CR, within about one second. SendCommandBytes makes whole exchanges take turns through a polled
 * claim on exchange_. A failure ends in ErrMessage, which sets Status and adds one to
 * ErrorCounter.
 */
#include "foundation/ICPLink.h"

#include <chrono>
#include <thread>

#include "platform/core/Cp1251.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "platform/core/SerialPort.h"
#include "platform/core/Tick.h"

namespace {

// SendBytes refuses a line whose size plus the CR exceeds this, so a line holds at most 9999 bytes
// of text.
constexpr size_t kSendBufferSize = 10000;  // text + CR must fit
// An answer gets no longer than this without a CR: the check fires when the 9001st byte joins the
// line.
constexpr size_t kMaxAnswerBytes = 9000;
// The limit for a whole answer; each wait for a byte is cut to what remains of it.
constexpr uint32_t kAnswerTimeLimitMs = 1000;
// How long SendCommandBytes keeps polling for exchange_ before it reports that the claim failed.
constexpr auto kClaimWait = std::chrono::milliseconds(250);

const char* const kTextPortChangeRefused = "Нельзя менять порт при активном подключении!";
const char* const kTextSpeedChangeRefused = "Нельзя менять скорость обмена при активном подключении.";
const char* const kTextAlreadyActive = "Не могу переключиться при активном соединении!";
const char* const kTextWrongSpeed = "Попытка соединения с неправильной скоростью!";
const char* const kTextCannotOpen = "Не могу открыть COM-порт.\n\rВозможно, он используется\n\rдругой программой.";
const char* const kTextCannotGetState = "Не могу узнать состояние порта.";
const char* const kTextCannotSetState = "Не могу установить параметры порта.";
const char* const kTextSendFailed = "Не удалось послать блок информации.";
const char* const kTextSendOk = "Send() OK";
const char* const kTextReceiveOk = "Recive() OK";
const char* const kTextTooLong = "Неожиданно длинный ответ.";
const char* const kTextReceiveFailed = "Не удалось принять блок информации.";
const char* const kTextClaimFailed = "Захват ресурса.";

// Negative time-outs from the ini file count as 0.
int ClampTimeout(int v) { return v < 0 ? 0 : v; }

}  // namespace

TICPLink::TICPLink() = default;

TICPLink::~TICPLink() { Close(); }

// Only an exact match with the list counts; any other number, such as 9601, makes ConnectToPort
// refuse.
bool TICPLink::IsAcceptedSpeed(int speed) {
    static const int kSpeeds[] = {110,   300,   600,   1200,  2400,  4800,   9600,  14400,
                                  19200, 38400, 56000, 57600, 115200, 128000, 256000};
    for (int s : kSpeeds)
        if (s == speed) return true;
    return false;
}

std::string TICPLink::GetPortName() const {
    std::lock_guard lock(mu_);
    return portName_;
}

// The refusal is reported after the lock is released, because ErrMessage takes mu_ itself and
// std::mutex cannot be locked twice by one thread.
void TICPLink::SetPortName(const std::string& value) {
    {
        std::lock_guard lock(mu_);
        if (value == portName_) return;
        if (!port_) {
            portName_ = value;
            return;
        }
    }
    ErrMessage(kTextPortChangeRefused);
}

std::string TICPLink::GetCmdString() const {
    std::lock_guard lock(mu_);
    return cmdString_;
}

// A new command counts as not yet sent.
void TICPLink::SetCmdString(const std::string& value) {
    std::lock_guard lock(mu_);
    cmdString_ = value;
    sended_.store(false);
}

// A received line is stored as cp1251 and converted on each read; a value given through
// SetResultStr comes back as it was set.
std::string TICPLink::GetResultStr() const {
    std::lock_guard lock(mu_);
    return resultIsLine_ ? vk::Cp1251ToUtf8(resultStr_) : resultStr_;
}

void TICPLink::SetResultStr(const std::string& value) {
    std::lock_guard lock(mu_);
    resultStr_ = value;
    resultIsLine_ = false;
}

std::string TICPLink::GetStatus() const {
    std::lock_guard lock(mu_);
    return status_;
}

void TICPLink::SetStatus(const std::string& value) {
    std::lock_guard lock(mu_);
    status_ = value;
}

std::string TICPLink::GetIniName() const {
    std::lock_guard lock(mu_);
    return iniName_;
}

void TICPLink::SetIniName(const std::string& value) {
    std::lock_guard lock(mu_);
    iniName_ = value;
}

TICPLinkTimeouts TICPLink::GetTimeouts() const {
    std::lock_guard lock(mu_);
    return timeouts_;
}

bool TICPLink::GetActive() const {
    std::lock_guard lock(mu_);
    return port_ != nullptr;
}

// Opening uses the stored Speed; if it fails, the link stays inactive and the reason is in Status.
void TICPLink::SetActive(bool value) {
    if (value == GetActive()) return;
    if (value)
        ConnectToPort(speed_.load());
    else
        Close();
}

void TICPLink::SetSpeed(int32_t value) {
    if (value == speed_.load()) return;
    if (GetActive()) {
        ErrMessage(kTextSpeedChangeRefused);
        return;
    }
    speed_.store(value);
}

// A successful send also marks the answer as not yet received; a failed send leaves Sended false.
void TICPLink::SetSended(bool value) {
    if (value) {
        bool ok = SendString(GetCmdString());
        sended_.store(ok);
        recived_.store(false);
    } else {
        sended_.store(false);
    }
}

// Recived takes the value asked for whatever the read returned; the read's own outcome is only in
// Status and ResultStr.
void TICPLink::SetRecived(bool value) {
    if (value) ReciveString();
    recived_.store(value);
}

void TICPLink::ErrMessage(const std::string& text) {
    {
        std::lock_guard lock(mu_);
        status_ = text;
    }
    errorCounter_.fetch_add(1);
}

std::shared_ptr<vk::SerialPort> TICPLink::Port() const {
    std::lock_guard lock(mu_);
    return port_;
}

void TICPLink::Close() {
    std::shared_ptr<vk::SerialPort> port;
    {
        std::lock_guard lock(mu_);
        port.swap(port_);
    }
    // The device closes when the last user lets go: an exchange still running on another
    // thread finishes on its own handle, never on a descriptor reused by someone else.
}

// The port becomes visible to other threads only after every step has succeeded; on any early
// return the local object is dropped.
bool TICPLink::ConnectToPort(int speed) {
    if (GetActive()) {
        ErrMessage(kTextAlreadyActive);
        return false;
    }
    if (!IsAcceptedSpeed(speed)) {
        ErrMessage(kTextWrongSpeed);
        return false;
    }
    std::string name, iniName;
    {
        std::lock_guard lock(mu_);
        name = portName_;
        iniName = iniName_;
    }
    auto port = std::make_shared<vk::SerialPort>();
    if (!port->Open(name)) {
        ErrMessage(kTextCannotOpen);
        return false;
    }
    Timeouts t;
    // Missing keys keep the defaults of Timeouts. The file is read again at each opening, so an
    // edit takes effect at the next connect.
    vk::TIniFile ini(vk::ProgramDir() + "/" + iniName);
    t.RInterval = ini.ReadInteger("timeouts", "RInterval", t.RInterval);
    t.RMult = ini.ReadInteger("timeouts", "RMult", t.RMult);
    t.RConst = ini.ReadInteger("timeouts", "RConst", t.RConst);
    t.WMult = ini.ReadInteger("timeouts", "WMult", t.WMult);
    t.WConst = ini.ReadInteger("timeouts", "WConst", t.WConst);
    if (!port->ReadSettings()) {
        ErrMessage(kTextCannotGetState);
        return false;  // the port closes with its object
    }
    if (!port->Configure(speed)) {
        ErrMessage(kTextCannotSetState);
        return false;
    }
    port->FlushInput();
    {
        std::lock_guard lock(mu_);
        if (port_) {
            // Another thread opened the link meanwhile; keep its port.
            status_ = kTextAlreadyActive;
        } else {
            port_ = std::move(port);
            timeouts_ = t;
            return true;
        }
    }
    // Counted outside the lock, as ErrMessage does; the status text was already set under the lock
    // above.
    errorCounter_.fetch_add(1);
    return false;
}

bool TICPLink::SendString(const std::string& text) { return SendBytes(vk::Utf8ToCp1251(text)); }

// The time-outs are copied under the lock, so a ConnectToPort on another thread cannot change them
// in the middle of a write.
bool TICPLink::SendBytes(std::string_view line) {
    auto port = Port();
    if (!port) return false;
    Timeouts t;
    {
        std::lock_guard lock(mu_);
        t = timeouts_;
    }
    bool ok = false;
    // A line too long for the buffer is not written, but it still counts as a send and as a
    // failure.
    if (line.size() + 1 <= kSendBufferSize) {
        std::string bytes(line);
        bytes.push_back('\r');
        // Only what came before the command is stale. Nothing is cleared after the write:
        // a device that answers at once has its first bytes in the buffer by then.
        port->FlushInput();
        // The write budget is WMult for each byte plus WConst, capped at 60 s. For "$012" plus CR
        // (5 bytes) with the defaults it is 3 * 5 + 30 = 45 ms.
        long long budget = static_cast<long long>(ClampTimeout(t.WMult)) * static_cast<long long>(bytes.size()) +
                           ClampTimeout(t.WConst);
        if (budget > 60000) budget = 60000;
        size_t written = port->Write(bytes.data(), bytes.size(), static_cast<int>(budget));
        ok = written == bytes.size();
    }
    // Every attempt is counted, whether it succeeded or not.
    sendCounter_.fetch_add(1);
    if (ok) {
        SetStatus(kTextSendOk);
        return true;
    }
    ErrMessage(kTextSendFailed);
    return false;
}

bool TICPLink::ReciveLine(std::string& text) {
    const bool ok = ReciveBytes(text);
    if (ok) text = vk::Cp1251ToUtf8(text);
    return ok;
}

// A null port is not refused at once: each wait is slept through until the time limit, so the call
// fails after about a second.
bool TICPLink::ReciveBytes(std::string& bytes) {
    auto port = Port();
    Timeouts t;
    {
        std::lock_guard lock(mu_);
        t = timeouts_;
    }
    // With the defaults one byte is awaited 7 + 40 = 47 ms; when both are 0, the whole remaining
    // time is used instead.
    int byteWait = ClampTimeout(t.RMult) + ClampTimeout(t.RConst);
    const uint32_t start = vk::GetTickCount();
    std::string line;
    for (;;) {
        uint32_t elapsed = vk::GetTickCount() - start;
        // A byte is awaited at most its time-out, and never beyond the answer's time limit
        // (zero time-outs in the file would otherwise mean waiting forever).
        int remaining = elapsed >= kAnswerTimeLimitMs ? 1 : static_cast<int>(kAnswerTimeLimitMs + 1 - elapsed);
        // For example, 900 ms into the answer remaining is 101, so the 47 ms wait for a byte
        // stands; at 980 ms the wait shrinks to 21 ms.
        int wait = byteWait > 0 && byteWait < remaining ? byteWait : remaining;
        char c = 0;
        long n = 0;
        if (port) {
            n = port->Read(&c, 1, wait);
            if (n < 0) {
                // A broken device answers nothing; pace the attempts like a silent one.
                std::this_thread::sleep_for(std::chrono::milliseconds(wait));
                n = 0;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        }
        // Bytes other than CR are kept; a CR ends the line, which is stored for ResultStr and
        // handed out without the CR.
        if (n == 1) {
            if (c == '\r') {
                {
                    std::lock_guard lock(mu_);
                    resultStr_ = line;
                    resultIsLine_ = true;
                    status_ = kTextReceiveOk;
                }
                bytes = std::move(line);
                return true;
            }
            line.push_back(c);
            if (line.size() > kMaxAnswerBytes) {
                ErrMessage(kTextTooLong);
                bytes.clear();
                return false;
            }
        }
        // Checked after every attempt, whether a byte came or not, so a device that trickles bytes
        // without a CR is also cut off after about 1000 ms.
        if (vk::GetTickCount() - start > kAnswerTimeLimitMs) {
            ErrMessage(kTextReceiveFailed);
            bytes.clear();
            return false;
        }
    }
}

// The outcome of ReciveLine is dropped here; after a failure the text is empty.
std::string TICPLink::ReciveString() {
    std::string text;
    ReciveLine(text);
    return text;
}

// The answer is converted to UTF-8 only on success; after a failure it is already empty.
bool TICPLink::SendCommand(std::string& answer) {
    const bool ok = SendCommandBytes(answer);
    if (ok) answer = vk::Cp1251ToUtf8(answer);
    return ok;
}

bool TICPLink::SendCommandBytes(std::string& answer) {
    // Claimed by polling try_lock: the timed wait of std::timed_mutex goes through
    // pthread_mutex_clocklock, which ThreadSanitizer (GCC 12) does not follow, so every
    // unlock would be reported as a misuse.
    std::unique_lock claim(exchange_, std::defer_lock);
    // Polls every 1 ms until the claim is taken or 250 ms have passed. The claim is held until the
    // function returns, that is, after the answer has been read.
    const auto claimEnd = std::chrono::steady_clock::now() + kClaimWait;
    while (!claim.try_lock() && std::chrono::steady_clock::now() < claimEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!claim.owns_lock()) {
        ErrMessage(kTextClaimFailed);
        answer.clear();
        return false;
    }
    // A failed send ends the exchange before any read; its reason is already in Status.
    if (!SendString(GetCmdString())) {
        answer.clear();
        return false;
    }
    // Judged by this read's own outcome: another thread's failure counted meanwhile must
    // not turn a good answer into a failure, nor the reverse.
    return ReciveBytes(answer);
}
