#pragma once
// The network client's receiving side, apart from its window: the receiving loop that reads
// the first row of puf_state about once a second on its own connection, the row parsing, and
// the state values and current record it keeps under its own lock. The main window owns one,
// runs its loop on the window's worker and reads the values as copies; a test drives it
// without a window.
//
// Threads: Run and ReadStateRow on the receiving thread (ReadStateRow also on a test's);
// HandOverParams and the getters from any thread. Connection belongs to the receiving thread
// while Run runs.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/StateValues.h"
#include "platform/core/Sql.h"
#include "windows/DbConnection.h"

namespace vk::client {

// The receiving loop's state query.
extern const char* const StateQuerySql;

class TStateReceiver {
public:
    // The loop's own connection (the window's SQLConnectionWork). Its driver names stay as
    // they are; Run takes the parameter lines it is given.
    vk::windows::TDbConnection Connection;

    // The receiving loop: connects with `params` (a refusal is the event "Поток приема: Не могу
    // подключиться к SQL серверу." and the end), then until `stop`: counts the cycle in
    // `cycles`, reads the state row (an empty table is the event "Поток приема: таблица
    // puf_state пуста." and the end; any other failure a beep) and waits for the next second.
    // A lost connection is opened again, at most every ReopenSpacingMs after the last try.
    // Parameters handed over while it runs (HandOverParams) are what it opens with from then on.
    static constexpr uint32_t ReopenSpacingMs = 5000;
    void Run(const std::vector<std::string>& params, const std::atomic<bool>& stop, std::atomic<int32_t>& cycles);

    // What became of parameters handed over to the loop.
    enum class THandOver {
        // The running loop opens its connection with them at once when it has none or runs on
        // other parameters (a refused first connection is tried again with them instead of
        // ending the loop); on the same parameters with its connection open it goes on as it is.
        Taken,
        // The loop ended by itself (its connection refused, an empty table): the owner starts it
        // again to have them used.
        LoopEnded,
        // No loop was started, or it was stopped on request: nothing uses them.
        NoLoop,
    };
    // Hands the loop the parameters its owner's connection has just connected with (any
    // thread). A loop never ends by itself while parameters handed over are still unread, so
    // the answer always tells the owner truly whether they are used.
    THandOver HandOverParams(const std::vector<std::string>& params);

    // Reads the first row of a puf_state result into the state values and the current record.
    // NULL reads as 0; a missing column raises an error after the values read before it are
    // kept (the record takes only whole rows).
    void ReadStateRow(const vk::TSqlResult& result);

    // Copies of what was read last.
    TStateValues GetStateValues() const;
    TMinuteRecord GetCurrentRecord() const;
    vk::TDateTime CurrentRecordMoment() const;

private:
    enum class TLoop { NotStarted, Running, EndedByItself, Stopped };
    // Opens the connection with the parameters handed over last, noting their number in `taken`.
    bool OpenWithHandedParams(uint64_t& taken);
    // Whether parameters were handed over after those numbered `taken`.
    bool HandedOverSince(uint64_t taken) const { return paramsNumber_.load() != taken; }
    // Ends the loop by itself, unless parameters were handed over after those numbered `taken`
    // (then false: the loop goes on with them).
    bool EndByItself(uint64_t taken);

    mutable std::mutex stateLock_;
    TStateValues stateValues_;
    TMinuteRecord currentRecord_;

    // The hand-over: the parameters, their number (counting every hand-over) and the loop's state,
    // changed together under one lock.
    std::mutex paramsLock_;
    std::vector<std::string> params_;
    std::atomic<uint64_t> paramsNumber_{0};
    TLoop loop_ = TLoop::NotStarted;
};

}  // namespace vk::client
