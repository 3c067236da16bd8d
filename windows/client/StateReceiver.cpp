#include "windows/client/StateReceiver.h"

#include <stdexcept>

#include "foundation/Eventlog.h"
#include "foundation/StateColumns.h"
#include "foundation/Utils.h"
#include "platform/core/Hooks.h"
#include "platform/core/Tick.h"

namespace vk::client {

const char* const StateQuerySql = "select * from puf_state where RecMoment > '2008-01-01' order by RecMoment";

TStateValues TStateReceiver::GetStateValues() const {
    std::lock_guard<std::mutex> lock(stateLock_);
    return stateValues_;
}

TMinuteRecord TStateReceiver::GetCurrentRecord() const {
    std::lock_guard<std::mutex> lock(stateLock_);
    return currentRecord_;
}

vk::TDateTime TStateReceiver::CurrentRecordMoment() const {
    std::lock_guard<std::mutex> lock(stateLock_);
    return currentRecord_.RecMoment;
}

void TStateReceiver::ReadStateRow(const vk::TSqlResult& result) {
    TStateValues v = GetStateValues();
    auto cell = [&result](const std::string& column) -> const vk::TSqlValue& {
        if (result.ColumnIndex(column) < 0) throw std::runtime_error("Field '" + column + "' not found");
        return result.Cell(0, column);
    };
    auto real = [&cell](const std::string& column) { return static_cast<float>(cell(column).AsDouble()); };
    vk::TDateTime moment = 0;
    try {
        for (const TStateColumn& c : StateColumns) {
            if (c.IsFlag())
                StateColumnFlag(v, c) = static_cast<uint8_t>(cell(c.Name).AsInt());
            else
                StateColumnValue(v, c) = real(c.Name);
        }
        moment = cell("RecMoment").AsDateTime();
    } catch (...) {
        std::lock_guard<std::mutex> lock(stateLock_);
        stateValues_ = v;  // what was read before the failure stays
        throw;
    }
    std::lock_guard<std::mutex> lock(stateLock_);
    stateValues_ = v;
    currentRecord_.RecMoment = moment;
    currentRecord_.Values = v;
    currentRecord_.Saved = 1;
}

TStateReceiver::THandOver TStateReceiver::HandOverParams(const std::vector<std::string>& params) {
    std::lock_guard<std::mutex> lock(paramsLock_);
    if (loop_ == TLoop::EndedByItself) return THandOver::LoopEnded;
    if (loop_ != TLoop::Running) return THandOver::NoLoop;
    params_ = params;
    ++paramsNumber_;
    return THandOver::Taken;
}

bool TStateReceiver::OpenWithHandedParams(uint64_t& taken) {
    std::vector<std::string> params;
    {
        std::lock_guard<std::mutex> lock(paramsLock_);
        params = params_;
        taken = paramsNumber_.load();
    }
    Connection.Close();
    Connection.SetParams(params);
    return Connection.Open();
}

bool TStateReceiver::EndByItself(uint64_t taken) {
    // Decided under the hand-over lock: parameters handed over from here on find the loop
    // ended, and the owner starts it again.
    std::lock_guard<std::mutex> lock(paramsLock_);
    if (HandedOverSince(taken)) return false;
    loop_ = TLoop::EndedByItself;
    return true;
}

void TStateReceiver::Run(const std::vector<std::string>& params, const std::atomic<bool>& stop,
                         std::atomic<int32_t>& cycles) {
    {
        std::lock_guard<std::mutex> lock(paramsLock_);
        params_ = params;
        ++paramsNumber_;
        loop_ = TLoop::Running;
    }
    // However the loop ends, a hand-over finds it so.
    struct TLoopEnd {
        TStateReceiver& receiver;
        const std::atomic<bool>& stop;
        ~TLoopEnd() {
            std::lock_guard<std::mutex> lock(receiver.paramsLock_);
            if (receiver.loop_ == TLoop::Running) receiver.loop_ = stop ? TLoop::Stopped : TLoop::EndedByItself;
        }
    } loopEnd{*this, stop};

    uint64_t taken = 0;
    while (!OpenWithHandedParams(taken)) {
        if (stop || EndByItself(taken)) {
            EventPost("Поток приема: Не могу подключиться к SQL серверу.", 0);
            return;
        }
    }
    RaiseWorkerPriority(vk::TThreadPriority::AboveNormal, "Поток приема");
    // A connection the server dropped (restarted, or silent past the read time-out) is opened
    // again, at most once per ReopenSpacingMs counted from the end of the last try, so the lamp
    // and the mimic come back by themselves once the server answers. Parameters handed over
    // (the main window connected again, perhaps with a mended password) are tried at once.
    bool lost = false;
    bool reopenNow = false;
    uint32_t lastTryEnd = 0;
    while (!stop) {
        const uint32_t t0 = vk::GetTickCount();
        ++cycles;
        bool failed = false;
        try {
            if (HandedOverSince(taken)) {
                std::lock_guard<std::mutex> lock(paramsLock_);
                if (lost || Connection.Params() != params_)
                    lost = reopenNow = true;
                else
                    taken = paramsNumber_.load();  // the same parameters, the connection open: nothing to do
            }
            if (lost && (reopenNow || vk::GetTickCount() - lastTryEnd >= ReopenSpacingMs)) {
                reopenNow = false;
                lost = !OpenWithHandedParams(taken);
                lastTryEnd = vk::GetTickCount();
            }
            vk::TSqlResult r;
            if (lost) {
                failed = true;  // no connection, or not yet time to try again
            } else if (!Connection.Sql().Query(StateQuerySql, {}, r)) {
                if (Connection.Sql().LastError().kind == vk::TSqlErrorKind::Connection) {
                    lost = true;
                    lastTryEnd = vk::GetTickCount();
                }
                failed = true;
            } else if (!r.Empty()) {
                ReadStateRow(r);
            } else if (EndByItself(taken)) {
                EventPost("Поток приема: таблица puf_state пуста.", 0);
                break;
            }
        } catch (...) {
            failed = true;  // a row that cannot be read
        }
        if (failed) vk::MessageBeep(0xFFFFFFFFu);
        vk::Sleep(50);
        WaitUntil(t0, 980, &stop);
    }
    Connection.Close();
}

}  // namespace vk::client
