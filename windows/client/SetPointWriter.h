#pragma once
// TSetPointWriter: writes an operator's set point into control_vector on a database reader of
// its own, so the window never waits on the server, and says truly what became of it.
//
// What it does: the reader's kept connection is checked with a first small query; one the
// server has dropped (a restart, a kill, an idle time-out) is opened again before anything is
// written. Then the insert (RecMoment NOW(), UserName USER(), the changed columns), then the
// delete of rows older than one day less half a second. A connection that breaks while the
// insert waits for its answer leaves the row's fate open: the writer says so at once
// (`broken`) and keeps trying the server until it answers, then looks. The session that sent
// the insert held a named lock of this attempt; while the server still shows that lock held,
// the writer waits until it is gone, ending it (KILL) when it does not end by itself within
// KillGraceMs, so no late insert can follow the look. The row is the writer's own when it has
// the login and exactly the values of this attempt and was stored from the moment before the
// insert on: the rows of this kind counted before the insert and after it tell whether it was
// stored.
//
// How it fails: every outcome is one of TSetPointOutcome, with the server's error text; the
// insert is never sent twice. A wait for the server ends only with an answer or with Stop.
//
// Threads: Write, Busy and Stop on the owner's thread (the window thread); `broken` and `done`
// run there too, through the `post` function; nothing of them runs after the writer is gone.
// Destroying the writer stops a wait and waits for the current try (bounded by the
// connection's time-outs).
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/DbReader.h"
#include "platform/core/Sql.h"

namespace vk::client {

// One changed column of a set point and its value (a mode as 0, 1 or 2).
struct TSetPointItem {
    std::string column;
    double value = 0;
};

// "insert into control_vector (RecMoment, UserName, <columns>) values ( NOW(), USER(),
// <values>)", the values written with '.'; "" for no items.
std::string SetPointInsertSql(const std::vector<TSetPointItem>& items);

// The clean-up after each set point: rows older than one day less half a second, on the
// database server's clock.
extern const char* const DeleteOldSetPointsSql;

enum class TSetPointOutcome {
    Stored,               // the insert was answered
    NotStoredNoServer,    // the server could not be reached; nothing was sent
    NotStoredRefused,     // the server refused the statement
    StoredAfterBreak,     // the connection broke during the insert; the row is there
    NotStoredAfterBreak,  // the connection broke during the insert; the row is not there
    Unknown,              // stopped before the server answered again
};

struct TSetPointResult {
    TSetPointOutcome outcome = TSetPointOutcome::NotStoredNoServer;
    std::string error;         // why it was not stored, or what broke the insert's connection
    std::string cleanUpError;  // the delete of day-old rows failed (the set point is stored)
};

class TSetPointWriter {
public:
    using TDone = std::function<void(const TSetPointResult& result)>;

    explicit TSetPointWriter(vk::TDbReader::TPost post);
    ~TSetPointWriter();
    TSetPointWriter(const TSetPointWriter&) = delete;
    TSetPointWriter& operator=(const TSetPointWriter&) = delete;

    // A set point is being written or its fate is being found out.
    bool Busy() const { return reader_.Busy(); }
    // Starts writing `items` with `params`; false (nothing started) while busy or for no
    // items. `broken` runs when the connection broke during the insert, `done` at the end.
    bool Write(const vk::TSqlConnectParams& params, std::vector<TSetPointItem> items, std::function<void()> broken,
               TDone done);
    // Ends a wait for the server (the outcome is then Unknown).
    void Stop();

    // The pause between tries while the server does not answer.
    unsigned RetryPauseMs = 1000;
    // How long the session that sent a broken insert may take to end by itself (it may be
    // finishing that insert) before it is ended.
    unsigned KillGraceMs = 3000;

private:
    struct TAlive {};
    bool Pause(unsigned ms);  // false when stopped

    vk::TDbReader::TPost post_;
    std::shared_ptr<TAlive> alive_ = std::make_shared<TAlive>();
    std::mutex stopMu_;
    std::condition_variable stopCv_;
    bool stop_ = false;
    // Last: destroyed first, so the job it waits for still finds the members above.
    vk::TDbReader reader_;
};

}  // namespace vk::client
