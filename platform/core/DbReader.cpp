/*
 * Runs one job at a time on a worker thread and keeps one database connection open across reads.
 * Run marks the reader busy and starts the worker, which runs the job and then posts a completion
 * through the owner's post function. That completion checks the alive token, calls Finish to join
 * the worker and clear busy, and only then calls the caller's done. Read wraps a read job in a Run
 * whose work first reopens the connection when needed and stores the outcome in a shared object
 * that the completion reads on the owner's thread.
 */
#include "platform/core/DbReader.h"

#include <exception>
#include <utility>

namespace vk {

namespace {
// Every field counts, so a changed time-out alone also makes Read reopen the connection.
bool SameParams(const TSqlConnectParams& a, const TSqlConnectParams& b) {
    return a.host == b.host && a.port == b.port && a.socket == b.socket && a.user == b.user &&
           a.password == b.password && a.database == b.database && a.connectTimeoutSec == b.connectTimeoutSec &&
           a.readTimeoutSec == b.readTimeoutSec && a.writeTimeoutSec == b.writeTimeoutSec;
}
}  // namespace

TDbReader::TDbReader(TPost post) : post_(std::move(post)) {}

TDbReader::~TDbReader() {
    // A completion still queued finds the token gone and is dropped.
    alive_.reset();
    if (thread_.joinable()) thread_.join();
}

void TDbReader::Finish() {
    if (thread_.joinable()) thread_.join();
    busy_ = false;
}

bool TDbReader::Run(std::function<void()> work, std::function<void()> done) {
    if (busy_) return false;
    // Assigning to a std::thread that is still joinable terminates the program, so any leftover
    // worker is joined before thread_ is replaced.
    if (thread_.joinable()) thread_.join();
    busy_ = true;
    std::weak_ptr<TAlive> alive = alive_;
    try {
        // Starting the thread can throw std::system_error; the catch below then clears busy_, so
        // the owner may try again.
        thread_ = std::thread([this, alive, work = std::move(work), done = std::move(done)]() mutable {
            try {
                if (work) work();
            } catch (...) {
                // The job reports its own failures; one that escapes ends it, nothing more.
            }
            post_([this, alive, done = std::move(done)] {
                if (alive.expired()) return;
                Finish();
                // Last: the completion may start the next job or even destroy the owner.
                if (done) done();
            });
        });
    } catch (const std::exception&) {
        busy_ = false;
        return false;
    }
    return true;
}

TDbReader::TReadJob TDbReader::QueryJob(std::string sql, std::vector<TSqlValue> params,
                                         std::shared_ptr<TSqlResult> rows) {
    return [sql = std::move(sql), params = std::move(params), rows](TSqlConnection& c, std::string& error) {
        if (c.Query(sql, params, *rows)) return true;
        error = c.LastError().Describe();
        return false;
    };
}

bool TDbReader::Read(const TSqlConnectParams& params, TReadJob read, TReadDone done) {
    if (busy_) return false;
    struct TOutcome {
        bool ok = false;
        std::string error;
        TSqlErrorKind kind = TSqlErrorKind::None;
    };
    auto outcome = std::make_shared<TOutcome>();
    auto work = [this, params, read = std::move(read), outcome] {
        // A connection error on the last statement counts as lost, and so does a closed
        // connection. Either case forces a fresh Open even with the same parameters.
        const bool lost = !connection_.Connected() || connection_.LastError().kind == TSqlErrorKind::Connection;
        if (lost || !SameParams(params, openedWith_)) {
            openedWith_ = params;
            if (!connection_.Open(params)) {
                outcome->error = connection_.LastError().Describe();
                outcome->kind = connection_.LastError().kind;
                return;
            }
        }
        try {
            // A null job counts as a failure with an empty error text.
            outcome->ok = read && read(connection_, outcome->error);
        } catch (const std::exception& e) {
            outcome->error = e.what();
        }
        if (!outcome->ok) outcome->kind = connection_.LastError().kind;
    };
    auto finish = [this, outcome, done = std::move(done)] {
        // This is set before done runs, so done can already read LastErrorKind.
        lastKind_ = outcome->ok ? TSqlErrorKind::None : outcome->kind;
        if (done) done(outcome->ok, outcome->error);
    };
    return Run(std::move(work), std::move(finish));
}

}  // namespace vk
