#pragma once
// The SQL layer over the MariaDB/MySQL client library.
//
// One TSqlConnection per thread: a connection is never shared between threads at the same
// time. Every value reaches the server as a bound parameter of a prepared statement; SQL text
// is built only from the program's own constants and from names out of known lists.
//
// Round trips: a connection keeps its prepared statements (up to MaxKeptStatements, by SQL
// text), so a repeated statement costs one execution instead of prepare + execute + close; a
// statement without parameters that Execute runs goes as plain text, in one round trip. Each call
// reports success as a bool and keeps the server's error number and text in LastError(), with
// a classification that tells a lost connection, refused rights or a busy server (worth trying
// again later) from a statement whose data the server rejected.
//
// Text is UTF-8 in both directions (connection character set utf8mb4; the server converts to
// and from the columns' own character set). Date-times are vk::TDateTime (local time, as the
// server's DATETIME columns hold them).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/DateTime.h"

struct st_mysql;
struct st_mysql_stmt;

namespace vk {

struct TSqlTimeouts {
    unsigned connectSec = 5;
    unsigned readSec = 10;  // every statement answers within this or fails
    unsigned writeSec = 10;
};

struct TSqlConnectParams {
    std::string host = "127.0.0.1";
    unsigned port = 3306;
    std::string socket;  // when set and host is empty or "localhost": the Unix socket
    std::string user;
    std::string password;
    std::string database = "velskar";
    unsigned connectTimeoutSec = TSqlTimeouts{}.connectSec;
    unsigned readTimeoutSec = TSqlTimeouts{}.readSec;
    unsigned writeTimeoutSec = TSqlTimeouts{}.writeSec;
};

// "host" or "host:port" (the settings' HostName); false for an empty host or a bad port.
bool ParseHostSetting(const std::string& setting, std::string& host, unsigned& port);

// The one prologue of every connect a program makes from its settings: the host setting (as
// ParseHostSetting reads it), the login and the password, over the default database, with
// `timeouts`. False, `out` untouched, when the host setting holds no usable host: nothing is
// opened then.
bool SettingsConnectParams(const std::string& hostSetting, const std::string& user, const std::string& password,
                           TSqlConnectParams& out, const TSqlTimeouts& timeouts = {});

enum class TSqlErrorKind {
    None,
    Connection,  // no connection, lost or timed out: the server cannot be reached
    Access,      // the login or its rights are refused
    Server,      // the server is busy or failing: lock wait, deadlock, out of resources
    Content,     // the server rejected the values themselves (range, format, duplicate key)
    Statement,   // the statement does not fit the schema or is malformed
};

TSqlErrorKind ClassifySqlError(unsigned code);
const char* SqlErrorKindName(TSqlErrorKind kind);

struct TSqlError {
    unsigned code = 0;          // the server's or client library's error number; 0: no error
    std::string sqlState;
    std::string text;
    TSqlErrorKind kind = TSqlErrorKind::None;

    // A failure that says nothing about the data: the same statement may succeed later.
    bool Transient() const {
        return kind == TSqlErrorKind::Connection || kind == TSqlErrorKind::Access ||
               kind == TSqlErrorKind::Server;
    }
    std::string Describe() const;  // "[1142] INSERT command denied ..." for events
};

// A date-time parameter or cell, kept apart from a plain double.
struct TSqlMoment {
    TDateTime value = 0;
};

// One bound parameter or one result cell.
class TSqlValue {
public:
    using Storage = std::variant<std::monostate, int64_t, double, std::string, TSqlMoment>;

    TSqlValue() = default;  // NULL
    TSqlValue(int v) : v_(int64_t(v)) {}
    TSqlValue(int64_t v) : v_(v) {}
    TSqlValue(double v) : v_(v) {}
    TSqlValue(const char* s) : v_(std::string(s)) {}
    TSqlValue(std::string s) : v_(std::move(s)) {}
    static TSqlValue Null() { return {}; }
    static TSqlValue Moment(TDateTime t) {
        TSqlValue v;
        v.v_ = TSqlMoment{t};
        return v;
    }

    bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
    const Storage& Raw() const { return v_; }

    // Conversions for reading: a number from a number or numeric text; a moment from a moment or
    // "yyyy-mm-dd hh:nn:ss" text; NULL gives the default.
    double AsDouble(double def = 0) const;
    int64_t AsInt(int64_t def = 0) const;
    TDateTime AsDateTime(TDateTime def = 0) const;
    std::string AsString() const;  // numbers with '.', moments "yyyy-mm-dd hh:nn:ss", NULL ""

private:
    Storage v_;
};

using TSqlParams = std::vector<TSqlValue>;

// A whole result set, read by column name (case-insensitive) or position.
class TSqlResult {
public:
    const std::vector<std::string>& Columns() const { return columns_; }
    size_t RowCount() const { return rows_.size(); }
    bool Empty() const { return rows_.empty(); }
    int ColumnIndex(const std::string& name) const;  // -1 when missing
    // The cell; a missing column or row gives a NULL cell.
    const TSqlValue& Cell(size_t row, const std::string& column) const;
    const TSqlValue& Cell(size_t row, size_t column) const;

    void Clear() {
        columns_.clear();
        rows_.clear();
    }

private:
    friend class TSqlConnection;
    std::vector<std::string> columns_;
    std::vector<std::vector<TSqlValue>> rows_;
};

class TSqlConnection {
public:
    TSqlConnection();
    ~TSqlConnection();
    TSqlConnection(const TSqlConnection&) = delete;
    TSqlConnection& operator=(const TSqlConnection&) = delete;

    // Closes a connection that is open, then connects; false with LastError() on failure.
    bool Open(const TSqlConnectParams& params);
    void Close();
    bool Connected() const { return mysql_ != nullptr; }

    // A statement with bound parameters ('?' markers). affectedRows: rows changed, or for a
    // SELECT the rows returned.
    bool Execute(const std::string& sql, const TSqlParams& params = {}, uint64_t* affectedRows = nullptr);
    // A statement that returns rows; the whole result is read into `result`.
    bool Query(const std::string& sql, const TSqlParams& params, TSqlResult& result);
    // Plain text without parameters, for set-up statements that cannot be prepared (Execute
    // sends a statement without parameters this way too).
    bool ExecuteText(const std::string& sql);

    const TSqlError& LastError() const { return error_; }

    // How many prepared statements a connection keeps for reuse.
    static constexpr size_t MaxKeptStatements = 32;

private:
    struct KeptStatement {
        std::string sql;
        st_mysql_stmt* stmt;
        uint64_t lastUse;
    };
    bool Run(const std::string& sql, const TSqlParams& params, TSqlResult* result, uint64_t* affected);
    bool RunText(const std::string& sql, uint64_t* affected);
    // The kept statement of `sql`, prepared now when there is none (the least recently used one
    // goes when the connection keeps MaxKeptStatements); null with LastError() on failure.
    st_mysql_stmt* Prepared(const std::string& sql);
    void Forget(st_mysql_stmt* stmt);
    void SetClientError(unsigned code, const std::string& text);
    void TakeConnectionError();
    void TakeStatementError(st_mysql_stmt* stmt);

    st_mysql* mysql_ = nullptr;
    TSqlError error_;
    std::vector<KeptStatement> kept_;
    uint64_t useCount_ = 0;
};

}  // namespace vk
