/*
 * Wraps the MySQL C client in a connection that runs plain text or prepared statements and turns
 * results into TSqlValue cells. Text without parameters goes through RunText, which reads and
 * drops every result. Calls with parameters, and every Query, go through Run: it takes a prepared
 * statement from a small least-recently-used cache, binds the parameters by their variant kind,
 * executes, then stores and fetches rows into a TSqlResult. Failures are copied into error_ with a
 * kind from ClassifySqlError; each public call clears error_ first, so it describes the latest
 * call. The library's global start-up runs once, before the first connection.
 */
#include "platform/core/Sql.h"

#include <mysql.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <strings.h>

namespace vk {

namespace {

void LibraryInitOnce() {
    // The client library's global set-up is not thread-safe: run it once, before any thread
    // opens a connection of its own.
    static std::once_flag once;
    std::call_once(once, [] {
        // The client library starts its TLS library at its own start, error texts included
        // (some 600 kB resident). No connection here speaks TLS, so no such text is ever
        // shown: the TLS library is told first to leave them out.
        OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_SSL_STRINGS | OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS, nullptr);
        mysql_library_init(0, nullptr, nullptr);
    });
}

// Only whole seconds are written; any fraction of a second is dropped.
std::string MomentText(TDateTime t) {
    DateTimeParts p = DecodeDateTime(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    return buf;
}

bool ParseMomentText(const std::string& text, TDateTime& out) { return TryParseSqlDateTime(text, out); }

// Spaces and tabs are trimmed, and a leading plus sign skipped, because from_chars accepts
// neither. The whole rest must be consumed and the value must be finite. So "12.5x", "inf" and
// "nan" give false, and "1e999" gives false as out of range.
bool ParseDouble(const std::string& text, double& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && (*b == ' ' || *b == '\t')) ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t')) --e;
    if (b == e) return false;
    if (*b == '+') ++b;
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

}  // namespace

// Splits at the last colon, so "db.local:3307" gives host db.local and port 3307; with no colon
// the port is 3306. White space around the setting is trimmed first. The port must be 1 to 5
// digits within 1..65535, so "host:" and "host:0" fail, as does an empty host such as ":3307".
// host and port are written only on success.
bool ParseHostSetting(const std::string& setting, std::string& host, unsigned& port) {
    std::string s = setting;
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(s.begin());
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t colon = s.rfind(':');
    unsigned p = 3306;
    if (colon != std::string::npos) {
        std::string digits = s.substr(colon + 1);
        if (digits.empty() || digits.size() > 5) return false;
        unsigned v = 0;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || v == 0 || v > 65535)
            return false;
        p = v;
        s.erase(colon);
    }
    if (s.empty()) return false;
    host = s;
    port = p;
    return true;
}

// Built in a local copy, so out stays untouched when the host setting is refused; socket and
// database keep a fresh TSqlConnectParams' values.
bool SettingsConnectParams(const std::string& hostSetting, const std::string& user, const std::string& password,
                           TSqlConnectParams& out, const TSqlTimeouts& timeouts) {
    TSqlConnectParams p;
    if (!ParseHostSetting(hostSetting, p.host, p.port)) return false;
    p.user = user;
    p.password = password;
    p.connectTimeoutSec = timeouts.connectSec;
    p.readTimeoutSec = timeouts.readSec;
    p.writeTimeoutSec = timeouts.writeSec;
    out = p;
    return true;
}

// Codes without a listed case fall to the ranges below. In 2000..2999, the listed statement-handle
// codes are Statement and the rest Connection: 2013 is Connection, 2031 is Statement. Any other
// unknown code is Statement.
TSqlErrorKind ClassifySqlError(unsigned code) {
    if (code == 0) return TSqlErrorKind::None;
    switch (code) {
    // Refused login or rights.
    case 1044: case 1045: case 1129: case 1130: case 1131: case 1132: case 1133: case 1142:
    case 1143: case 1211: case 1227: case 1370: case 1698: case 1862:
        return TSqlErrorKind::Access;
    // The connection itself: too many, shut down, network trouble, killed.
    case 1040: case 1053: case 1152: case 1153: case 1154: case 1155: case 1156: case 1157:
    case 1158: case 1159: case 1160: case 1161: case 1184: case 1927: case 4031:
        return TSqlErrorKind::Connection;
    // Busy or failing server: locks, resources, read-only, interrupted statements.
    case 1021: case 1030: case 1037: case 1038: case 1041: case 1114: case 1135: case 1180:
    case 1181: case 1205: case 1213: case 1223: case 1290: case 1317: case 1836: case 1969:
        return TSqlErrorKind::Server;
    // The values themselves.
    case 1048: case 1062: case 1264: case 1265: case 1292: case 1365: case 1366: case 1367:
    case 1406: case 1411: case 1451: case 1452: case 1557: case 1586: case 1690: case 1859:
    case 4025:
        return TSqlErrorKind::Content;
    default:
        break;
    }
    if (code >= 2000 && code < 3000) {
        // Client library errors: misuse of a statement handle is ours, the rest is the line.
        if ((code >= 2030 && code <= 2036) || code == 2014 || code == 2008 || (code >= 2050 && code <= 2057))
            return TSqlErrorKind::Statement;
        return TSqlErrorKind::Connection;
    }
    return TSqlErrorKind::Statement;
}

// The fallback covers a value outside the enumerators.
const char* SqlErrorKindName(TSqlErrorKind kind) {
    switch (kind) {
    case TSqlErrorKind::None: return "none";
    case TSqlErrorKind::Connection: return "connection";
    case TSqlErrorKind::Access: return "access";
    case TSqlErrorKind::Server: return "server";
    case TSqlErrorKind::Content: return "content";
    case TSqlErrorKind::Statement: return "statement";
    }
    return "?";
}

// A code of 0, from errors raised in this file, shows the text alone; code 1062 would give "[1062]
// " before the text.
std::string TSqlError::Describe() const {
    if (code == 0) return text;
    return "[" + std::to_string(code) + "] " + text;
}

// Strings go through ParseDouble, so " 3.5 " gives 3.5 and "abc" gives def. A moment gives its
// TDateTime value, and null gives def.
double TSqlValue::AsDouble(double def) const {
    if (auto p = std::get_if<int64_t>(&v_)) return double(*p);
    if (auto p = std::get_if<double>(&v_)) return *p;
    if (auto p = std::get_if<std::string>(&v_)) {
        double d;
        return ParseDouble(*p, d) ? d : def;
    }
    if (auto p = std::get_if<TSqlMoment>(&v_)) return p->value;
    return def;
}

int64_t TSqlValue::AsInt(int64_t def) const {
    if (auto p = std::get_if<int64_t>(&v_)) return *p;
    double d = AsDouble(NAN);
    if (std::isnan(d) || d < -9.2e18 || d > 9.2e18) return def;
    return int64_t(std::llround(d));
}

// A double is taken as a moment directly; an int64 is not, and gives def.
TDateTime TSqlValue::AsDateTime(TDateTime def) const {
    if (auto p = std::get_if<TSqlMoment>(&v_)) return p->value;
    if (auto p = std::get_if<std::string>(&v_)) {
        TDateTime t;
        return ParseMomentText(*p, t) ? t : def;
    }
    if (auto p = std::get_if<double>(&v_)) return *p;
    return def;
}

std::string TSqlValue::AsString() const {
    if (auto p = std::get_if<std::string>(&v_)) return *p;
    if (auto p = std::get_if<int64_t>(&v_)) return std::to_string(*p);
    if (auto p = std::get_if<double>(&v_)) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, *p);
        return std::string(buf, r.ptr);
    }
    if (auto p = std::get_if<TSqlMoment>(&v_)) return MomentText(p->value);
    return {};
}

// Letter case is ignored; with duplicate names the first column wins.
int TSqlResult::ColumnIndex(const std::string& name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (strcasecmp(columns_[i].c_str(), name.c_str()) == 0) return int(i);
    return -1;
}

const TSqlValue& TSqlResult::Cell(size_t row, const std::string& column) const {
    int c = ColumnIndex(column);
    // A miss returns a reference to a static null value, which stays valid however long the caller
    // holds it.
    static const TSqlValue null;
    if (c < 0) return null;
    return Cell(row, size_t(c));
}

const TSqlValue& TSqlResult::Cell(size_t row, size_t column) const {
    static const TSqlValue null;
    if (row >= rows_.size() || column >= rows_[row].size()) return null;
    return rows_[row][column];
}

TSqlConnection::TSqlConnection() = default;

TSqlConnection::~TSqlConnection() { Close(); }

// Statements are closed before the connection, since each belongs to the handle that prepared it.
// A second Close finds nothing left to close.
void TSqlConnection::Close() {
    // The kept statements belong to this connection; a new one prepares its own.
    for (KeptStatement& k : kept_) mysql_stmt_close(k.stmt);
    kept_.clear();
    if (mysql_) {
        mysql_close(mysql_);
        mysql_ = nullptr;
    }
}

// Code 0 marks an error raised here without a library number and is classed as Statement. Through
// ClassifySqlError, 2006 becomes Connection and 2008 becomes Statement.
void TSqlConnection::SetClientError(unsigned code, const std::string& text) {
    error_.code = code;
    error_.sqlState = "HY000";
    error_.text = text;
    error_.kind = code ? ClassifySqlError(code) : TSqlErrorKind::Statement;
}

// A failure the library left without a number is still reported as a connection problem rather
// than as None.
void TSqlConnection::TakeConnectionError() {
    error_.code = mysql_errno(mysql_);
    error_.sqlState = mysql_sqlstate(mysql_);
    error_.text = mysql_error(mysql_);
    error_.kind = ClassifySqlError(error_.code);
    if (error_.code == 0) error_.kind = TSqlErrorKind::Connection;
}

void TSqlConnection::TakeStatementError(MYSQL_STMT* stmt) {
    error_.code = mysql_stmt_errno(stmt);
    error_.sqlState = mysql_stmt_sqlstate(stmt);
    error_.text = mysql_stmt_error(stmt);
    error_.kind = ClassifySqlError(error_.code);
    if (error_.code == 0) error_.kind = TSqlErrorKind::Statement;
}

// Any earlier connection and its statements are closed first and error_ is cleared, so a failed
// Open leaves mysql_ null and only this attempt's error.
bool TSqlConnection::Open(const TSqlConnectParams& params) {
    Close();
    error_ = {};
    LibraryInitOnce();
    mysql_ = mysql_init(nullptr);
    if (!mysql_) {
        SetClientError(2008, "out of memory");
        return false;
    }
    unsigned ct = params.connectTimeoutSec, rt = params.readTimeoutSec, wt = params.writeTimeoutSec;
    mysql_options(mysql_, MYSQL_OPT_CONNECT_TIMEOUT, &ct);
    mysql_options(mysql_, MYSQL_OPT_READ_TIMEOUT, &rt);
    mysql_options(mysql_, MYSQL_OPT_WRITE_TIMEOUT, &wt);
    mysql_options(mysql_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const bool useSocket = !params.socket.empty() && (params.host.empty() || params.host == "localhost");
    if (useSocket) {
        unsigned proto = MYSQL_PROTOCOL_SOCKET;
        mysql_options(mysql_, MYSQL_OPT_PROTOCOL, &proto);
    } else {
        unsigned proto = MYSQL_PROTOCOL_TCP;
        mysql_options(mysql_, MYSQL_OPT_PROTOCOL, &proto);
    }
    // Affected rows count the rows an UPDATE matched, changed or not.
    const unsigned long flags = CLIENT_FOUND_ROWS;
    // An empty name is passed as null, so no default database is selected.
    const char* db = params.database.empty() ? nullptr : params.database.c_str();
    if (!mysql_real_connect(mysql_, useSocket ? "localhost" : params.host.c_str(), params.user.c_str(),
                            params.password.c_str(), db, useSocket ? 0 : params.port,
                            useSocket ? params.socket.c_str() : nullptr, flags)) {
        // The error is taken before mysql_close frees the handle that holds it; mysql_ then
        // becomes null, so later calls answer "not connected".
        TakeConnectionError();
        mysql_close(mysql_);
        mysql_ = nullptr;
        return false;
    }
    return true;
}

bool TSqlConnection::ExecuteText(const std::string& sql) { return RunText(sql, nullptr); }

bool TSqlConnection::Execute(const std::string& sql, const TSqlParams& params, uint64_t* affectedRows) {
    if (params.empty()) return RunText(sql, affectedRows);
    return Run(sql, params, nullptr, affectedRows);
}

// The text may hold several statements. Each result is stored and freed in turn, so the connection
// is ready for the next command.
bool TSqlConnection::RunText(const std::string& sql, uint64_t* affected) {
    error_ = {};
    if (!mysql_) {
        SetClientError(2006, "not connected");
        return false;
    }
    if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0) {
        TakeConnectionError();
        return false;
    }
    // Every result the text produced is read and discarded; the count is the first one's (the
    // rows a SELECT returned, as a prepared run counts them).
    bool first = true;
    do {
        if (MYSQL_RES* r = mysql_store_result(mysql_)) {
            if (first && affected) *affected = mysql_num_rows(r);
            mysql_free_result(r);
        } else if (mysql_field_count(mysql_) != 0) {
            TakeConnectionError();
            return false;
        } else if (first && affected) {
            *affected = mysql_affected_rows(mysql_);
        }
        first = false;
    } while (mysql_next_result(mysql_) == 0);
    if (mysql_errno(mysql_) != 0) {
        TakeConnectionError();
        return false;
    }
    return true;
}

// Statements are kept per exact SQL text: the same text reuses the handle and raises its use
// stamp, while different spacing prepares a new one. useCount_ only grows, so the smallest lastUse
// marks the least recently used.
MYSQL_STMT* TSqlConnection::Prepared(const std::string& sql) {
    for (KeptStatement& k : kept_)
        if (k.sql == sql) {
            k.lastUse = ++useCount_;
            return k.stmt;
        }
    MYSQL_STMT* stmt = mysql_stmt_init(mysql_);
    if (!stmt) {
        TakeConnectionError();
        return nullptr;
    }
    if (mysql_stmt_prepare(stmt, sql.data(), sql.size()) != 0) {
        TakeStatementError(stmt);
        mysql_stmt_close(stmt);
        return nullptr;
    }
    // With this attribute, storing a result fills each field's max_length, which BindColumns uses
    // to size its text buffers.
    my_bool updateMax = 1;
    mysql_stmt_attr_set(stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMax);
    // The old statement goes only after the new one prepared, so a failed prepare never costs a
    // kept one; at most MaxKeptStatements stay open.
    if (kept_.size() >= MaxKeptStatements) {
        // The least recently used goes (closing sends one packet and waits for no answer).
        auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                       [](const KeptStatement& a, const KeptStatement& b) { return a.lastUse < b.lastUse; });
        mysql_stmt_close(oldest->stmt);
        kept_.erase(oldest);
    }
    kept_.push_back({sql, stmt, ++useCount_});
    return stmt;
}

// Only a statement found in kept_ is closed; an unknown pointer is ignored.
void TSqlConnection::Forget(MYSQL_STMT* stmt) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
        if (it->stmt == stmt) {
            mysql_stmt_close(stmt);
            kept_.erase(it);
            return;
        }
}

// Cleared first, so no rows from an earlier query remain; after a failed fetch it may still hold
// the rows read before the failure.
bool TSqlConnection::Query(const std::string& sql, const TSqlParams& params, TSqlResult& result) {
    result.Clear();
    return Run(sql, params, &result, nullptr);
}

// A prepared run in three steps: bind the parameters, execute, fetch the rows.
namespace {

// The buffers bound parameters point into: they must outlive the execution.
struct TParamBinding {
    std::vector<MYSQL_BIND> binds;
    std::vector<MYSQL_TIME> times;
    std::vector<unsigned long> lengths;
    std::vector<int64_t> ints;
    std::vector<double> doubles;
};

// Binds every parameter by its kind; a number or moment that is not finite never reaches the
// server: false, with the content error in `error`.
bool BindParams(const TSqlParams& params, TParamBinding& pb, TSqlError& error) {
    // Every vector is sized once, before any address is taken, so the pointers stored in binds
    // stay valid until execution.
    const size_t n = params.size();
    pb.binds.resize(n);
    pb.times.resize(n);
    pb.lengths.resize(n);
    pb.ints.resize(n);
    pb.doubles.resize(n);
    for (size_t i = 0; i < n; ++i) {
        MYSQL_BIND& b = pb.binds[i];
        std::memset(&b, 0, sizeof b);
        const auto& raw = params[i].Raw();
        // A null needs no buffer; the zeroed bind is enough.
        if (std::holds_alternative<std::monostate>(raw)) {
            b.buffer_type = MYSQL_TYPE_NULL;
        } else if (auto p = std::get_if<int64_t>(&raw)) {
            pb.ints[i] = *p;
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &pb.ints[i];
        } else if (auto p = std::get_if<double>(&raw)) {
            if (!std::isfinite(*p)) {
                error = {0, "22003", "a value that is not a finite number", TSqlErrorKind::Content};
                return false;
            }
            pb.doubles[i] = *p;
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &pb.doubles[i];
        } else if (auto p = std::get_if<std::string>(&raw)) {
            pb.lengths[i] = p->size();
            b.buffer_type = MYSQL_TYPE_STRING;
            // Strings are bound in place, not copied; this works because params outlives the
            // execution inside the same Run.
            b.buffer = const_cast<char*>(p->data());
            b.buffer_length = p->size();
            b.length = &pb.lengths[i];
        } else if (auto p = std::get_if<TSqlMoment>(&raw)) {
            if (!std::isfinite(p->value)) {
                error = {0, "22007", "a moment that is not a finite date-time", TSqlErrorKind::Content};
                return false;
            }
            DateTimeParts d = DecodeDateTime(p->value);
            MYSQL_TIME& t = pb.times[i];
            std::memset(&t, 0, sizeof t);
            t.year = unsigned(d.year);
            t.month = unsigned(d.month);
            t.day = unsigned(d.day);
            t.hour = unsigned(d.hour);
            t.minute = unsigned(d.minute);
            t.second = unsigned(d.second);
            // Only whole seconds are sent.
            t.second_part = 0;
            t.time_type = MYSQL_TIMESTAMP_DATETIME;
            b.buffer_type = MYSQL_TYPE_DATETIME;
            b.buffer = &t;
        }
    }
    return true;
}

// Hands the bound parameters to the statement and runs it; false leaves the statement's error.
bool ExecuteBound(MYSQL_STMT* stmt, TParamBinding& pb) {
    // With no parameters, bind_param is skipped.
    if (!pb.binds.empty() && mysql_stmt_bind_param(stmt, pb.binds.data())) return false;
    return mysql_stmt_execute(stmt) == 0;
}

// The buffers each result column is read into, by the kind its cells become.
struct TColumnBinding {
    enum class Kind { Int, Double, Moment, Text };
    std::vector<Kind> kinds;
    std::vector<MYSQL_BIND> binds;
    std::vector<int64_t> ints;
    std::vector<double> doubles;
    std::vector<MYSQL_TIME> times;
    std::vector<std::vector<char>> text;
    std::vector<unsigned long> lengths;
    std::vector<my_bool> nulls;
    std::vector<my_bool> errors;
};

// Sets up one buffer per column of `meta` (text columns as long as the longest stored value, so
// the result must be stored first) and returns the column names.
std::vector<std::string> BindColumns(MYSQL_RES* meta, TColumnBinding& cb) {
    using Kind = TColumnBinding::Kind;
    // All integer kinds, YEAR included, are read as 64-bit integers; FLOAT and DOUBLE as double;
    // DATE, DATETIME and TIMESTAMP as a date-time. Every other type, DECIMAL and TIME among them,
    // is read as text.
    const unsigned n = mysql_num_fields(meta);
    MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    cb.kinds.resize(n);
    cb.binds.resize(n);
    cb.ints.resize(n);
    cb.doubles.resize(n);
    cb.times.resize(n);
    cb.text.resize(n);
    cb.lengths.resize(n);
    cb.nulls.resize(n);
    cb.errors.resize(n);
    std::vector<std::string> names(n);
    for (unsigned c = 0; c < n; ++c) {
        names[c] = fields[c].name;
        MYSQL_BIND& b = cb.binds[c];
        std::memset(&b, 0, sizeof b);
        switch (fields[c].type) {
        case MYSQL_TYPE_TINY: case MYSQL_TYPE_SHORT: case MYSQL_TYPE_LONG: case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONGLONG: case MYSQL_TYPE_YEAR:
            cb.kinds[c] = Kind::Int;
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &cb.ints[c];
            break;
        case MYSQL_TYPE_FLOAT: case MYSQL_TYPE_DOUBLE:
            cb.kinds[c] = Kind::Double;
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &cb.doubles[c];
            break;
        case MYSQL_TYPE_DATETIME: case MYSQL_TYPE_TIMESTAMP: case MYSQL_TYPE_DATE:
            cb.kinds[c] = Kind::Moment;
            b.buffer_type = MYSQL_TYPE_DATETIME;
            b.buffer = &cb.times[c];
            break;
        default:
            cb.kinds[c] = Kind::Text;
            // One byte more than the longest stored value, so a 10-byte value gets an 11-byte
            // buffer. max_length is filled only because the result was stored first with
            // STMT_ATTR_UPDATE_MAX_LENGTH set.
            cb.text[c].resize(size_t(fields[c].max_length) + 1);
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = cb.text[c].data();
            b.buffer_length = cb.text[c].size();
            break;
        }
        // length, is_null and error serve every kind; is_null decides in ReadCell whether the
        // buffer is read at all.
        b.length = &cb.lengths[c];
        b.is_null = &cb.nulls[c];
        b.error = &cb.errors[c];
    }
    return names;
}

// The cell of column c in the row just fetched.
TSqlValue ReadCell(const TColumnBinding& cb, unsigned c) {
    using Kind = TColumnBinding::Kind;
    // A SQL NULL becomes an empty TSqlValue, whatever the column's kind.
    if (cb.nulls[c]) return {};
    switch (cb.kinds[c]) {
    case Kind::Int: return TSqlValue(cb.ints[c]);
    case Kind::Double: return TSqlValue(cb.doubles[c]);
    case Kind::Moment: {
        const MYSQL_TIME& t = cb.times[c];
        TDateTime v = 0;
        // A zero date ("0000-00-00") reads as 0, as an empty moment.
        if (!TryEncodeDateTime(int(t.year), int(t.month), int(t.day), int(t.hour), int(t.minute),
                               int(t.second), int(t.second_part / 1000), v))
            v = 0;
        return TSqlValue::Moment(v);
    }
    case Kind::Text:
        // The reported length can exceed the buffer when a value was cut short; the cap keeps the
        // copy within it.
        return TSqlValue(std::string(cb.text[c].data(), std::min<size_t>(cb.lengths[c], cb.text[c].size())));
    }
    return {};
}

// Reads the whole result of an executed statement: the names into `columns` once the columns
// are bound, then each row appended to `rows` as it is fetched. False leaves the statement's
// error (rows read before it stay).
bool FetchRows(MYSQL_STMT* stmt, MYSQL_RES* meta, std::vector<std::string>& columns,
               std::vector<std::vector<TSqlValue>>& rows) {
    // Storing first is what gives BindColumns the max_length it sizes text buffers by.
    if (mysql_stmt_store_result(stmt) != 0) return false;
    TColumnBinding cb;
    std::vector<std::string> names = BindColumns(meta, cb);
    const unsigned n = unsigned(names.size());
    if (n > 0 && mysql_stmt_bind_result(stmt, cb.binds.data())) return false;
    columns = std::move(names);
    for (;;) {
        int rc = mysql_stmt_fetch(stmt);
        if (rc == MYSQL_NO_DATA) break;
        // Only 1 counts as a failure; any other code, such as MYSQL_DATA_TRUNCATED, keeps the row.
        if (rc == 1) return false;
        std::vector<TSqlValue> row(n);
        for (unsigned c = 0; c < n; ++c) row[c] = ReadCell(cb, c);
        rows.push_back(std::move(row));
    }
    // The rows are read out of the client's copy: free it, so the kept statement runs again.
    mysql_stmt_free_result(stmt);
    return true;
}

}  // namespace

// The parameter count is checked before binding, so a mismatch fails without executing. For
// example, "SELECT ? + ?" with one parameter reports "statement expects 2 parameters, 1 given".
bool TSqlConnection::Run(const std::string& sql, const TSqlParams& params, TSqlResult* result,
                         uint64_t* affected) {
    error_ = {};
    if (!mysql_) {
        SetClientError(2006, "not connected");
        return false;
    }
    MYSQL_STMT* stmt = Prepared(sql);
    if (!stmt) return false;
    if (mysql_stmt_param_count(stmt) != params.size()) {
        SetClientError(0, "statement expects " + std::to_string(mysql_stmt_param_count(stmt)) +
                              " parameters, " + std::to_string(params.size()) + " given");
        return false;
    }
    // A statement that failed on the server side is not kept: the next call prepares it anew
    // (after a lost connection or a changed table, the kept one would fail again).
    auto fail = [this, stmt] {
        TakeStatementError(stmt);
        Forget(stmt);
        return false;
    };

    TParamBinding binding;
    // A refused value fails before execution, so the statement stays kept.
    if (!BindParams(params, binding, error_)) return false;
    if (!ExecuteBound(stmt, binding)) return fail();

    MYSQL_RES* meta = mysql_stmt_result_metadata(stmt);
    // No metadata means no result set, as for an INSERT or UPDATE. With CLIENT_FOUND_ROWS the
    // count is the rows matched.
    if (!meta) {
        if (affected) *affected = mysql_stmt_affected_rows(stmt);
        return true;
    }
    // The metadata is freed on every return below.
    std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES*)> metaGuard(meta, mysql_free_result);
    TSqlResult local;
    // Execute passes no result, so rows are fetched into a local and dropped, yet still counted.
    TSqlResult& res = result ? *result : local;
    if (!FetchRows(stmt, meta, res.columns_, res.rows_)) return fail();
    // For a result set the count is the rows fetched, matching what RunText reports.
    if (affected) *affected = res.rows_.size();
    return true;
}

}  // namespace vk
