#pragma once
// TDbReader: the one way a window reads the database, or connects, without waiting on the
// network itself. A job runs on a worker thread of the reader; its completion is handed back to
// the owner's thread (the window thread) through the `post` function the owner gives, and
// runs there.
//
// What it does: Run takes any job (a connect, a read through the owner's own connections);
// Read runs a job on the reader's own connection, which it keeps open between reads and opens
// again, before the job, when it is closed, lost (a connection error) or the parameters
// changed. One job at a time: a start while a job runs is refused (false, nothing started), so
// the owner never re-enters its own load; the owner decides whether to keep the request for
// later (Busy tells it).
//
// How it fails: a job that throws ends as a failed read (the exception's text as the error);
// a connect that fails gives its error without running the read; a silent or unreachable server
// costs the worker the connection's time-outs (connect, then read), never the owner's thread.
// A completion arriving after the reader is gone is dropped.
//
// Threads: Run, Read, Busy and the destructor on the owner's thread; the job on the worker
// (it must touch nothing the owner uses while Busy); the completion on the owner's thread, after
// the worker has ended (the job's writes are visible then). The reader's connection belongs to
// the worker while a job runs. Destroying the reader waits for the job that runs (bounded by
// its connection's time-outs): the owner should defer its close while Busy, as the graph
// windows do.
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Sql.h"

namespace vk {

class TDbReader {
public:
    // Hands a call to the owner's thread (called on the worker, once per job).
    using TPost = std::function<void(std::function<void()>)>;
    using TReadJob = std::function<bool(TSqlConnection& connection, std::string& error)>;
    using TReadDone = std::function<void(bool ok, const std::string& error)>;

    explicit TDbReader(TPost post);
    ~TDbReader();
    TDbReader(const TDbReader&) = delete;
    TDbReader& operator=(const TDbReader&) = delete;

    // Whether a job runs (or its completion has not run yet).
    bool Busy() const { return busy_; }

    // Runs `work` on the worker, then `done` on the owner's thread. False while busy.
    bool Run(std::function<void()> work, std::function<void()> done);
    // Runs `read` with the reader's connection (opened with `params` first when needed), then
    // `done` with its outcome. False while busy.
    bool Read(const TSqlConnectParams& params, TReadJob read, TReadDone done);

    // The job most reads are: one statement with its parameters into `rows`, the server's
    // error text on failure.
    static TReadJob QueryJob(std::string sql, std::vector<TSqlValue> params, std::shared_ptr<TSqlResult> rows);

    // The kind of the last finished read's failure (None after a success); owner's thread.
    TSqlErrorKind LastErrorKind() const { return lastKind_; }

private:
    struct TAlive {};
    void Finish();

    TPost post_;
    std::shared_ptr<TAlive> alive_ = std::make_shared<TAlive>();
    bool busy_ = false;
    std::thread thread_;
    TSqlConnection connection_;       // the worker's while busy
    TSqlConnectParams openedWith_;    // the parameters connection_ was opened with
    TSqlErrorKind lastKind_ = TSqlErrorKind::None;
};

}  // namespace vk
