/*
 * Gives tests an administrator view of the test database, independent of the code under test.
 * Admin opens one connection per thread over the socket as the operating-system user and reuses it
 * while it answers. AdminExec runs a batch and drains every result, AdminQuery keeps the first
 * result set as Rows with NULL as an empty optional, and the host setting comes from the
 * environment or the server's port file. A global gtest environment calls ResetTestDb before the
 * first test of each program that has a database.
 */
#include "TestDb.h"

#include <gtest/gtest.h>
#include <mysql.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace vktest {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    // Unset and empty look the same to callers, who test with empty().
    return v ? v : "";
}

std::string OsUserName() {
    // The effective user's login, matched by socket authentication; "root" when the user has no
    // passwd entry.
    if (const passwd* pw = getpwuid(geteuid())) return pw->pw_name;
    return "root";
}

// The administrator's connection of the calling thread, opened on first use.
MYSQL* Admin() {
    static std::once_flag once;
    // The client library is set up once per process, before any thread's first mysql_init.
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
    thread_local MYSQL* conn = nullptr;
    // A connection that no longer answers a ping is closed and replaced.
    if (conn && mysql_ping(conn) == 0) return conn;
    if (conn) mysql_close(conn);
    conn = mysql_init(nullptr);
    // Ten-second limits make a stalled server show up as an error rather than a hang.
    unsigned timeout = 10;
    mysql_options(conn, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(conn, MYSQL_OPT_READ_TIMEOUT, &timeout);
    mysql_options(conn, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
    mysql_options(conn, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Forces the socket path with no password, so the login rests on the operating-system user.
    unsigned proto = MYSQL_PROTOCOL_SOCKET;
    mysql_options(conn, MYSQL_OPT_PROTOCOL, &proto);
    const std::string sock = Env("VELSKAR_TEST_DB_SOCKET");
    if (!mysql_real_connect(conn, "localhost", OsUserName().c_str(), nullptr, nullptr, 0, sock.c_str(),
                            CLIENT_MULTI_STATEMENTS)) {
        ADD_FAILURE() << "cannot reach the test database as administrator through " << sock << ": "
                      << mysql_error(conn);
        mysql_close(conn);
        // A failed connect is reported and forgotten, so the next call tries afresh.
        conn = nullptr;
    }
    return conn;
}

bool RunAll(MYSQL* c, const std::string& sql) {
    if (mysql_real_query(c, sql.data(), sql.size()) != 0) {
        ADD_FAILURE() << "administrator statement failed: " << mysql_error(c) << "\n" << sql;
        return false;
    }
    for (;;) {
        // Every result must be stored and freed, and the loop must go on to the last one;
        // otherwise the connection stays busy for the next call. next is -1 when no results
        // remain, 0 for another result, and above 0 when a later statement failed.
        if (MYSQL_RES* r = mysql_store_result(c)) mysql_free_result(r);
        int next = mysql_next_result(c);
        if (next == -1) break;
        if (next > 0) {
            ADD_FAILURE() << "administrator statement failed: " << mysql_error(c) << "\n" << sql;
            return false;
        }
    }
    return true;
}

std::string SourceFile(const std::string& relative) {
    std::string root = Env("VELSKAR_SOURCE_DIR");
    // Relative to VELSKAR_SOURCE_DIR; gives "" and a test failure when the file cannot be read.
    std::ifstream in(root + "/" + relative, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << root << "/" << relative;
        return {};
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Both are needed: the port for program logins, the socket for the administrator.
bool TestDbConfigured() { return !TestDbHostSetting().empty() && !Env("VELSKAR_TEST_DB_SOCKET").empty(); }

std::string TestDbHostSetting() {
    const std::string host = Env("VELSKAR_TEST_DB_HOST");
    if (!host.empty()) return host;
    // A server on a port of its own choosing names it in its folder (scripts/testdb.sh).
    const std::string dir = Env("VELSKAR_TEST_DB_DIR");
    if (dir.empty()) return {};
    std::ifstream in(dir + "/port");
    int port = 0;
    if (!(in >> port) || port <= 0 || port > 65535) return {};
    return "127.0.0.1:" + std::to_string(port);
}

vk::TSqlConnectParams TestDbParams(const std::string& user, const std::string& password) {
    vk::TSqlConnectParams p;
    vk::ParseHostSetting(TestDbHostSetting(), p.host, p.port);
    p.user = user;
    p.password = password;
    // Always the velskar schema, whatever the login.
    p.database = "velskar";
    return p;
}

std::string Rows::At(size_t row, const std::string& column) const {
    if (row >= rows.size()) {
        ADD_FAILURE() << "no row " << row << " (" << rows.size() << " rows)";
        return {};
    }
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c] == column) return rows[row][c].value_or("");
    ADD_FAILURE() << "no column " << column;
    return {};
}

bool Rows::IsNull(size_t row, const std::string& column) const {
    // A missing row or column counts as NULL here, without failing the test.
    if (row >= rows.size()) return true;
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c] == column) return !rows[row][c].has_value();
    return true;
}

bool AdminExec(const std::string& sql) {
    MYSQL* c = Admin();
    return c && RunAll(c, sql);
}

Rows AdminQuery(const std::string& sql) {
    Rows out;
    MYSQL* c = Admin();
    if (!c) return out;
    if (mysql_real_query(c, sql.data(), sql.size()) != 0) {
        ADD_FAILURE() << "administrator query failed: " << mysql_error(c) << "\n" << sql;
        return out;
    }
    MYSQL_RES* r = mysql_store_result(c);
    // A statement with no result set gives empty Rows and no failure.
    if (!r) return out;
    unsigned n = mysql_num_fields(r);
    MYSQL_FIELD* f = mysql_fetch_fields(r);
    for (unsigned i = 0; i < n; ++i) out.columns.push_back(f[i].name);
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        unsigned long* len = mysql_fetch_lengths(r);
        // Cells start empty (NULL); stored with their lengths, so values holding zero bytes keep
        // them.
        Row cells(n);
        for (unsigned i = 0; i < n; ++i)
            if (row[i]) cells[i] = std::string(row[i], len[i]);
        out.rows.push_back(std::move(cells));
    }
    mysql_free_result(r);
    // Later result sets are thrown away so the connection is ready for the next call.
    while (mysql_next_result(c) == 0) {
        if (MYSQL_RES* extra = mysql_store_result(c)) mysql_free_result(extra);
    }
    return out;
}

std::string AdminScalar(const std::string& sql) {
    Rows r = AdminQuery(sql);
    if (r.rows.empty() || r.rows[0].empty()) return {};
    // A NULL first cell also gives "".
    return r.rows[0][0].value_or("");
}

void ResetTestDb() {
    // Rows are reset first; if db/users.sql cannot be read, the logins are left as they are.
    AdminExec(
        "DELETE FROM velskar.puf_data; DELETE FROM velskar.puf_log; DELETE FROM velskar.control_vector;"
        "DELETE FROM velskar.puf_state; INSERT INTO velskar.puf_state (RecMoment) VALUES ('2008-01-01 00:00:01')");
    // The two logins are the test server's own: whatever a test granted them goes first, since
    // db/users.sql only adds rights.
    std::string users = SourceFile("db/users.sql");
    if (users.empty()) return;
    // Dropping first removes any rights a test added, which re-running db/users.sql alone would
    // keep.
    AdminExec("DROP USER IF EXISTS 'fnvr_llxcqk'@'127.0.0.1', 'root'@'127.0.0.1'");
    AdminExec(users);
}

namespace {

// Test programs share one server, one program at a time, and some change its logins or rights
// (a password, a revoked insert) as part of a case: every program that uses the database starts
// from the schema's rows and logins, whatever the program before it left behind.
class TFreshDatabase : public ::testing::Environment {
public:
    void SetUp() override {
        // Runs once per test program, before its first test.
        if (TestDbConfigured()) ResetTestDb();
    }
};
// Registered during static initialization; gtest takes ownership of the object.
[[maybe_unused]] ::testing::Environment* const freshDatabase = ::testing::AddGlobalTestEnvironment(new TFreshDatabase);

}  // namespace

}  // namespace vktest
