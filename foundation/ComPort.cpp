#include "foundation/ComPort.h"

#include <poll.h>

#include <algorithm>
#include <cstring>

#include "foundation/ICPLink.h"
#include "platform/core/SerialPort.h"
#include "platform/core/Tick.h"

namespace {

const char kTextWrongSpeed[] = "Попытка соединения с неправильной скоростью!";
const char kTextCannotOpen[] = "Не могу открыть COM-порт.\n\rВозможно, он используется\n\rдругой программой.";
const char kTextCannotGetState[] = "Не могу узнать состояние порта.";
const char kTextCannotSetState[] = "Не могу установить параметры порта.";
const char kTextConnectFailed[] = "Ошибка подключения COM порта.";
const char kTextDisconnectFailed[] = "Ошибка отключения COM порта.";
const char kTextNotConnected[] = "Порт не подключен!";
const char kTextBusy[] = "Порт еще используется!";
const char kTextSendFailed[] = "Не удалось послать блок информации.";
const char kTextSendError[] = "Ошибка в SendBlock";
const char kTextBadParams[] = "Ошибка в параметрах!";
const char kTextTooLong[] = "Слишком длинный ответ!";
const char kTextNoAnswer[] = "Нет ответа.";
const char kTextStringError[] = "Ошибка в ReciveString";
const char kTextBadBlockParams[] = "Ошибка в параметрах ReciveBlock!";
const char kTextNotReady[] = "Порт не готов!";
const char kTextNoController[] = "Нет ответа от контроллера. Проверте аппаратуру.";
const char kTextSecondByteMissing[] = "Ответ не передан полностью. Проверте аппаратуру.";
const char kTextWrongAnswer[] = "Неправильный ответ контроллера.";
const char kTextIncomplete[] = "Ответ не передан полностью.";
const char kTextBlockError[] = "Ошибка в ReciveBlock";

constexpr uint32_t kReopenDelayMs = 1500;
constexpr uint32_t kAfterSendMs = 40;

int NonNegative(int32_t v) { return v > 0 ? v : 0; }

// Asked after a read found nothing: true when the device behind the port has gone (unplugged,
// or the other end of a pseudo-terminal closed), so reads would only time out from now on.
bool LineGone(const vk::SerialPort& port) {
    pollfd p{port.Fd(), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// Clears a busy flag on every way out of an operation.
class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& flag_;
};

}  // namespace

TComPort::TComPort(void* /*owner*/) {}

TComPort::~TComPort() {
    SetActive(false);
}

void TComPort::SetActive(bool v) {
    if (v == Active) return;
    if (v)
        Active = ConnectToComPort();
    else
        Active = !DisconnectComPort();
}

bool TComPort::SetError(const std::string& text) {
    LastResult = false;
    LastMessage = text;
    return true;
}

int TComPort::ByteWaitMs() const {
    return NonNegative(RMult) + NonNegative(RConst);
}

bool TComPort::ConnectToComPort() {
    if (!TICPLink::IsAcceptedSpeed(Speed)) {
        SetError(kTextWrongSpeed);
        return false;
    }
    try {
        auto port = std::make_unique<vk::SerialPort>();
        if (!port->Open(PortName)) {
            vk::Sleep(kReopenDelayMs);
            if (!port->Open(PortName)) {
                SetError(kTextCannotOpen);
                return false;
            }
        }
        // From here on a failure drops `port`, which closes it: the exclusive hold is released
        // at once and the next activation can open the port again.
        if (!port->ReadSettings()) {
            SetError(kTextCannotGetState);
            return false;
        }
        if (!port->Configure(Speed, Parity, StopBits)) {
            SetError(kTextCannotSetState);
            return false;
        }
        port->FlushInput();
        port_ = std::move(port);
        return true;
    } catch (...) {
        SetError(kTextConnectFailed);
        return false;
    }
}

bool TComPort::DisconnectComPort() {
    try {
        if (port_) {
            port_->Close();
            port_.reset();
        }
        return true;
    } catch (...) {
        SetError(kTextDisconnectFailed);
        return false;
    }
}

bool TComPort::SendBlock(const void* data, int32_t size) {
    if (!Active || !port_) {
        SetError(kTextNotConnected);
        return false;
    }
    if (!GetReadyToWork()) {
        SetError(kTextBusy);
        return false;
    }
    if (size < 0 || (!data && size > 0)) {
        SetError(kTextSendFailed);
        return false;
    }
    BusyFlag busy(SendInProgress);
    try {
        // The write time-out covers the whole send: queueing the bytes and their leaving the
        // port. Only then is the input stale and the answer's wait may begin.
        const size_t n = static_cast<size_t>(size);
        const long long limit = static_cast<long long>(NonNegative(WMult)) * size + NonNegative(WConst);
        const int timeoutMs = static_cast<int>(std::min<long long>(limit, 0x7fffffff));
        const uint32_t start = vk::GetTickCount();
        if (port_->Write(static_cast<const char*>(data), n, timeoutMs) != n) {
            SetError(kTextSendFailed);
            return false;
        }
        const uint32_t spent = vk::GetTickCount() - start;
        if (!port_->Drain(spent >= static_cast<uint32_t>(timeoutMs) ? 0 : timeoutMs - static_cast<int>(spent))) {
            SetError(kTextSendFailed);
            return false;
        }
        port_->FlushInput();
        vk::Sleep(kAfterSendMs);
        return true;
    } catch (...) {
        SetError(kTextSendError);
        return false;
    }
}

bool TComPort::SendString(const char* text) {
    if (!text) return false;
    const size_t n = std::strlen(text);
    if (n == 0) return true;
    if (n > 0x7fffffff) {
        SetError(kTextSendFailed);
        return false;
    }
    return SendBlock(text, static_cast<int32_t>(n));
}

bool TComPort::ReciveString(char* buffer, int32_t size) {
    if (!GetReadyToWork() || !port_) {
        SetError(kTextBusy);
        return false;
    }
    if (!buffer || size < 1) {
        SetError(kTextBadParams);
        return false;
    }
    BusyFlag busy(ReciveInProgress);
    try {
        const uint32_t silence = static_cast<uint32_t>(NonNegative(WaitFirstCharTime));
        uint32_t t = vk::GetTickCount();
        int32_t i = 0;
        for (;;) {
            const uint32_t waited = vk::GetTickCount() - t;
            const int wait = waited >= silence ? 0 : static_cast<int>(silence - waited);
            const long got = port_->Read(buffer + i, 1, wait + 1);
            if (got < 0 || (got == 0 && LineGone(*port_))) {
                // A device that has gone (unplugged, or its peer closed) sends nothing more: the
                // line is as silent as one that does not answer, and the wait ends the same way.
                // Sleeping out the wait keeps a hung-up port from spinning on failed reads.
                vk::Sleep(static_cast<uint32_t>(wait) + 1);
            } else if (got == 1) {
                t = vk::GetTickCount();
                if (buffer[i] == '\r') {
                    buffer[i] = 0;
                    return true;
                }
                if (++i >= size) {
                    SetError(kTextTooLong);
                    return false;
                }
            }
            if (vk::GetTickCount() - t > silence) {
                SetError(kTextNoAnswer);
                return false;
            }
        }
    } catch (...) {
        SetError(kTextStringError);
        return false;
    }
}

bool TComPort::ReciveBlock(void* buffer, int32_t size, const void* header, int32_t headerSize) {
    RecivedDataSize = 0;
    if (!buffer || size < 2) {
        SetError(kTextBadBlockParams);
        return false;
    }
    if (!GetReadyToWork() || !port_) {
        SetError(kTextNotReady);
        return false;
    }
    BusyFlag busy(ReciveInProgress);
    auto* buf = static_cast<char*>(buffer);
    const auto* head = static_cast<const unsigned char*>(header);
    try {
        // Synchronise on the header's first byte, dropping whatever comes before it.
        const uint32_t t0 = vk::GetTickCount();
        const uint32_t firstWait = static_cast<uint32_t>(NonNegative(WaitFirstCharTime));
        bool accepted = false;
        for (;;) {
            const uint32_t waited = vk::GetTickCount() - t0;
            if (waited >= firstWait) break;
            const long got = port_->Read(buf, 1, static_cast<int>(firstWait - waited));
            if (got < 0) break;  // the device is gone: no answer can come
            if (got == 1 && (!head || headerSize < 1 || static_cast<unsigned char>(buf[0]) == head[0])) {
                accepted = true;
                break;
            }
        }
        if (!accepted) {
            SetError(kTextNoController);
            return false;
        }
        RecivedDataSize = 1;
        if (port_->Read(buf + 1, 1, ByteWaitMs()) != 1) {
            SetError(kTextSecondByteMissing);
            return false;
        }
        RecivedDataSize = 2;
        if (head && headerSize > 1 && static_cast<unsigned char>(buf[1]) != head[1]) {
            SetError(kTextWrongAnswer);
            return false;
        }
        // The block ends when the line stays silent for RInterval after a byte: a sender that
        // pauses shorter than that is still inside its block.
        const int silence = std::max(NonNegative(RInterval), 1);
        int32_t i = 2;
        while (i < size) {
            const long got = port_->Read(buf + i, 1, silence);
            if (got < 0) {
                RecivedDataSize = i;
                SetError(kTextIncomplete);
                return false;
            }
            if (got == 0) {
                // Silence, or a device that vanished while we waited.
                char probe;
                const long late = port_->Read(&probe, 1, 0);
                if (late < 0 || (late == 0 && LineGone(*port_))) {
                    RecivedDataSize = i;
                    SetError(kTextIncomplete);
                    return false;
                }
                if (late == 0) {
                    RecivedDataSize = i;
                    return true;
                }
                buf[i] = probe;
            }
            ++i;
        }
        // The buffer is full: what has come of the rest of the block is thrown away and the
        // block ends here, however long the sender goes on.
        RecivedDataSize = size;
        port_->FlushInput();
        return true;
    } catch (...) {
        SetError(kTextBlockError);
        return false;
    }
}
