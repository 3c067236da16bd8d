#include "windows/client/SetPointWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <utility>

#include "foundation/Utils.h"

namespace vk::client {

// On the server's clock, as the rows' moments are: with the PC in another time zone the PC's
// clock would keep rows a day plus or minus the difference.
const char* const DeleteOldSetPointsSql =
    "delete from control_vector where RecMoment < NOW() - INTERVAL 86399.5 SECOND";

std::string SetPointInsertSql(const std::vector<TSetPointItem>& items) {
    if (items.empty()) return "";
    std::string columns, values;
    for (const TSetPointItem& item : items) {
        if (!columns.empty()) {
            columns += ", ";
            values += ", ";
        }
        columns += item.column;
        values += FloatToStrDot(item.value);
    }
    return "insert into control_vector (RecMoment, UserName, " + columns + ") values ( NOW(), USER(), " + values + ")";
}

namespace {

const char* const kAttemptSql =
    "select CONNECTION_ID() as Id, NOW() as Moment, USER() as Who, GET_LOCK(?, 0) as Locked";
const char* const kRowsSql = "select * from control_vector where UserName = ? and RecMoment >= ?";
const char* const kHolderSql = "select IS_USED_LOCK(?) as Holder";
const char* const kReleaseSql = "select RELEASE_LOCK(?) as Released";

// A name no other attempt of any client takes.
std::string AttemptLockName() {
    static std::mutex mu;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard<std::mutex> lock(mu);
    char name[48];
    std::snprintf(name, sizeof name, "velskar_setpoint_%016llx", static_cast<unsigned long long>(random()));
    return name;
}

bool SameValue(double stored, double written) {
    return std::fabs(stored - written) <= 1e-9 * std::max({1.0, std::fabs(stored), std::fabs(written)});
}

// The rows that are this attempt's row to the letter: every set-point column holds the written
// value or, when not written, NULL.
size_t MatchingRows(const vk::TSqlResult& rows, const std::vector<TSetPointItem>& items) {
    size_t n = 0;
    for (size_t r = 0; r < rows.RowCount(); ++r) {
        bool same = true;
        for (size_t c = 0; same && c < rows.Columns().size(); ++c) {
            const std::string& name = rows.Columns()[c];
            if (name == "RecMoment" || name == "UserName") continue;
            const vk::TSqlValue& cell = rows.Cell(r, c);
            const TSetPointItem* written = nullptr;
            for (const TSetPointItem& item : items)
                if (item.column == name) written = &item;
            same = written == nullptr ? cell.IsNull() : !cell.IsNull() && SameValue(cell.AsDouble(NAN), written->value);
        }
        n += same;
    }
    return n;
}

}  // namespace

TSetPointWriter::TSetPointWriter(vk::TDbReader::TPost post) : post_(post), reader_(std::move(post)) {}

TSetPointWriter::~TSetPointWriter() {
    alive_.reset();  // a `broken` still queued is dropped
    Stop();
}

void TSetPointWriter::Stop() {
    std::lock_guard<std::mutex> lock(stopMu_);
    stop_ = true;
    stopCv_.notify_all();
}

bool TSetPointWriter::Pause(unsigned ms) {
    std::unique_lock<std::mutex> lock(stopMu_);
    return !stopCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
}

bool TSetPointWriter::Write(const vk::TSqlConnectParams& params, std::vector<TSetPointItem> items,
                            std::function<void()> broken, TDone done) {
    if (reader_.Busy() || items.empty()) return false;
    {
        std::lock_guard<std::mutex> lock(stopMu_);
        if (stop_) return false;
    }
    struct TJobResult : TSetPointResult {
        bool ran = false;
    };
    auto result = std::make_shared<TJobResult>();
    std::weak_ptr<TAlive> alive = alive_;
    auto job = [this, params, items = std::move(items), broken = std::move(broken), result, alive](
                   vk::TSqlConnection& sql, std::string&) {
        result->ran = true;
        auto fail = [&](TSetPointOutcome outcome) {
            result->outcome = outcome;
            result->error = sql.LastError().Describe();
            return false;
        };
        auto refusedOrUnreachable = [&] {
            return fail(sql.LastError().kind == vk::TSqlErrorKind::Connection ? TSetPointOutcome::NotStoredNoServer
                                                                               : TSetPointOutcome::NotStoredRefused);
        };
        // Before anything is written: a connection the server dropped since the last set point
        // answers this first query with an error, and is opened again.
        const std::string lockName = AttemptLockName();
        vk::TSqlResult attempt;
        if (!sql.Query(kAttemptSql, {lockName}, attempt)) {
            if (sql.LastError().kind != vk::TSqlErrorKind::Connection) return refusedOrUnreachable();
            if (!sql.Open(params) || !sql.Query(kAttemptSql, {lockName}, attempt)) return refusedOrUnreachable();
        }
        if (attempt.Empty() || attempt.Cell(0, "Locked").AsInt() != 1) {
            result->outcome = TSetPointOutcome::NotStoredRefused;
            result->error = "GET_LOCK(" + lockName + ") refused";
            return false;
        }
        const std::string who = attempt.Cell(0, "Who").AsString();
        const vk::TSqlParams rowsParams{who, vk::TSqlValue::Moment(attempt.Cell(0, "Moment").AsDateTime())};
        vk::TSqlResult rows;
        if (!sql.Query(kRowsSql, rowsParams, rows)) return refusedOrUnreachable();
        const size_t before = MatchingRows(rows, items);

        auto tidy = [&] {
            // The set point is stored whatever the clean-up does; its failure is only written down.
            if (!sql.Execute(DeleteOldSetPointsSql)) result->cleanUpError = sql.LastError().Describe();
        };
        if (sql.Execute(SetPointInsertSql(items))) {
            result->outcome = TSetPointOutcome::Stored;
            tidy();
            vk::TSqlResult released;
            sql.Query(kReleaseSql, {lockName}, released);
            return true;
        }
        if (sql.LastError().kind != vk::TSqlErrorKind::Connection) return refusedOrUnreachable();

        // The insert may or may not have been done: say so now, find out when the server answers.
        const std::string breakError = sql.LastError().Describe();
        post_([alive, broken] {
            if (!alive.expired() && broken) broken();
        });
        for (bool first = true;; first = false) {
            if (!first && !Pause(RetryPauseMs)) break;
            if (!sql.Open(params)) continue;
            // The session that sent the insert holds the lock until it ends; a late insert can
            // only come from it.
            bool gone = false;
            vk::TSqlResult holder;
            for (unsigned waited = 0; sql.Query(kHolderSql, {lockName}, holder) && !holder.Empty(); waited += 100) {
                const vk::TSqlValue& id = holder.Cell(0, "Holder");
                if (id.IsNull()) {
                    gone = true;
                    break;
                }
                // A session that still runs the insert ends by itself in a moment, and the set
                // point is kept; one that lingers (its client's line broke unseen) is ended.
                if (waited >= KillGraceMs) sql.ExecuteText("KILL " + std::to_string(id.AsInt()));
                if (!Pause(100)) break;
            }
            if (!gone || !sql.Query(kRowsSql, rowsParams, rows)) continue;
            result->error = breakError;
            if (MatchingRows(rows, items) > before) {
                result->outcome = TSetPointOutcome::StoredAfterBreak;
                tidy();
            } else {
                result->outcome = TSetPointOutcome::NotStoredAfterBreak;
            }
            return true;
        }
        result->outcome = TSetPointOutcome::Unknown;
        result->error = breakError;
        return false;
    };
    return reader_.Read(params, std::move(job), [result, done = std::move(done)](bool, const std::string& error) {
        // A connection the reader knew lost and could not open again: the job never ran.
        if (!result->ran) result->error = error;
        if (done) done(*result);
    });
}

}  // namespace vk::client
