#pragma once
// The network client's receiving side, apart from its window: the receiving loop that reads
// the first row of puf_state about once a second on its own connection, the row parsing, and
// the state values and current record it keeps under its own lock. The main window owns one,
// runs its loop on the window's worker and reads the values as copies; a test drives it
// without a window.
//
// Threads: Run and ReadStateRow on the receiving thread (ReadStateRow also on a test's);
// the getters from any thread. Connection belongs to the receiving thread while Run runs.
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
    static constexpr uint32_t ReopenSpacingMs = 5000;
    void Run(const std::vector<std::string>& params, const std::atomic<bool>& stop, std::atomic<int32_t>& cycles);

    // Reads the first row of a puf_state result into the state values and the current record.
    // NULL reads as 0; a missing column raises an error after the values read before it are
    // kept (the record takes only whole rows).
    void ReadStateRow(const vk::TSqlResult& result);

    // Copies of what was read last.
    TStateValues GetStateValues() const;
    TMinuteRecord GetCurrentRecord() const;
    vk::TDateTime CurrentRecordMoment() const;

private:
    mutable std::mutex stateLock_;
    TStateValues stateValues_;
    TMinuteRecord currentRecord_;
};

}  // namespace vk::client
