// The SQL layer against the private MariaDB instance: values go in as bound parameters and come
// back by column name, and every failure carries the server's number and the right class.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <thread>

#include "support/TestDb.h"
#include "platform/core/DateTime.h"
#include "platform/core/Sql.h"

using namespace vk;

TEST(SqlHostSetting, HostAndOptionalPort) {
    struct Case {
        const char* setting;
        bool ok;
        const char* host;
        unsigned port;
    } cases[] = {
        {"127.0.0.1", true, "127.0.0.1", 3306},
        {"127.0.0.1:33306", true, "127.0.0.1", 33306},
        {" dbserver:3307 ", true, "dbserver", 3307},
        {"dbserver:", false, "", 0},
        {":3306", false, "", 0},
        {"", false, "", 0},
        {"host:70000", false, "", 0},
        {"host:12x", false, "", 0},
        {"host:0", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string host = "unchanged";
        unsigned port = 1;
        EXPECT_EQ(ParseHostSetting(c.setting, host, port), c.ok) << c.setting;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.setting;
            EXPECT_EQ(port, c.port) << c.setting;
        }
    }
}

// Every program connects from its settings through one prologue: a setting with no usable host
// leaves nothing to open (it is never handed to the client library as it stands), and the
// time-outs are the caller's.
TEST(SqlHostSetting, SettingsConnectParamsRefuseAnUnusableHost) {
    for (const char* bad : {"", "dbserver:12x"}) {
        SCOPED_TRACE(bad);
        TSqlConnectParams p;
        p.host = "unchanged";
        EXPECT_FALSE(SettingsConnectParams(bad, "user", "secret", p));
        EXPECT_EQ(p.host, "unchanged");
    }
    TSqlConnectParams p;
    ASSERT_TRUE(SettingsConnectParams(" dbserver:3307 ", "user", "secret", p, TSqlTimeouts{3, 30, 40}));
    EXPECT_EQ(p.host, "dbserver");
    EXPECT_EQ(p.port, 3307u);
    EXPECT_EQ(p.user, "user");
    EXPECT_EQ(p.password, "secret");
    EXPECT_EQ(p.database, "velskar");
    EXPECT_EQ(p.connectTimeoutSec, 3u);
    EXPECT_EQ(p.readTimeoutSec, 30u);
    EXPECT_EQ(p.writeTimeoutSec, 40u);
    TSqlConnectParams byDefault;
    ASSERT_TRUE(SettingsConnectParams("dbserver", "", "", byDefault));
    EXPECT_EQ(byDefault.port, 3306u);
    EXPECT_EQ(byDefault.readTimeoutSec, TSqlConnectParams{}.readTimeoutSec);
}

TEST(SqlErrorClass, TransientFailuresAreToldFromRejectedValues) {
    struct Case {
        unsigned code;
        TSqlErrorKind kind;
    } cases[] = {
        {1045, TSqlErrorKind::Access},     {1142, TSqlErrorKind::Access},
        {1044, TSqlErrorKind::Access},     {2002, TSqlErrorKind::Connection},
        {2003, TSqlErrorKind::Connection}, {2006, TSqlErrorKind::Connection},
        {2013, TSqlErrorKind::Connection}, {1927, TSqlErrorKind::Connection},
        {1205, TSqlErrorKind::Server},     {1213, TSqlErrorKind::Server},
        {1264, TSqlErrorKind::Content},    {1062, TSqlErrorKind::Content},
        {1292, TSqlErrorKind::Content},    {1366, TSqlErrorKind::Content},
        {1054, TSqlErrorKind::Statement},  {1064, TSqlErrorKind::Statement},
        {1146, TSqlErrorKind::Statement},  {2031, TSqlErrorKind::Statement},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifySqlError(c.code), c.kind) << c.code;
        TSqlError e;
        e.code = c.code;
        e.kind = c.kind;
        bool transient = c.kind == TSqlErrorKind::Connection || c.kind == TSqlErrorKind::Access ||
                         c.kind == TSqlErrorKind::Server;
        EXPECT_EQ(e.Transient(), transient) << c.code;
    }
}

class SqlDb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vktest::TestDbConfigured()) << "registered without the database";
        vktest::ResetTestDb();
        ASSERT_TRUE(db.Open(vktest::TestDbParams())) << db.LastError().Describe();
    }
    TSqlConnection db;
};

TEST_F(SqlDb, ValuesRoundTripByColumnName) {
    const TDateTime moment = EncodeDateTime(2024, 3, 15, 10, 45, 30, 0);
    const std::string text = "Новое задание c ЦСБ: текущий расход собирателя 1 = 12,5";
    ASSERT_TRUE(db.Execute("INSERT INTO puf_log (RecMoment, NPP, Message) VALUES (?, ?, ?)",
                           {TSqlValue::Moment(moment), 417, text}))
        << db.LastError().Describe();
    // The row is stored in the cp1251 column: the server converted the text, not garbled it.
    EXPECT_EQ(vktest::AdminScalar("SELECT HEX(Message) = HEX(CONVERT(_utf8mb4'" + text +
                                  "' USING cp1251)) FROM velskar.puf_log"),
              "1");

    TSqlResult r;
    ASSERT_TRUE(db.Query("SELECT Message, NPP, RecMoment FROM puf_log WHERE NPP = ?", {417}, r))
        << db.LastError().Describe();
    ASSERT_EQ(r.RowCount(), 1u);
    EXPECT_EQ(r.Cell(0, "message").AsString(), text);  // names compare case-insensitively
    EXPECT_EQ(r.Cell(0, "NPP").AsInt(), 417);
    EXPECT_EQ(DateTimeToMs(r.Cell(0, "RecMoment").AsDateTime()), DateTimeToMs(moment));
    EXPECT_TRUE(r.Cell(0, "NoSuchColumn").IsNull());

    // NULL and doubles, and an empty aggregate as NULL.
    ASSERT_TRUE(db.Query("SELECT max(RecMoment)  MaxMoment FROM control_vector", {}, r));
    ASSERT_EQ(r.RowCount(), 1u);
    EXPECT_TRUE(r.Cell(0, "MaxMoment").IsNull());
    EXPECT_EQ(r.Cell(0, "MaxMoment").AsDateTime(), 0.0);
    uint64_t affected = 0;
    ASSERT_TRUE(vktest::AdminExec("GRANT INSERT ON velskar.control_vector TO 'root'@'127.0.0.1'"));
    ASSERT_TRUE(db.Execute("INSERT INTO control_vector (RecMoment, TRRS1, ModeR1) VALUES (NOW(), ?, ?)",
                           {12.5, TSqlValue::Null()}, &affected))
        << db.LastError().Describe();
    EXPECT_EQ(affected, 1u);
    ASSERT_TRUE(db.Query("SELECT TRRS1, ModeR1, RecMoment FROM control_vector", {}, r));
    EXPECT_DOUBLE_EQ(r.Cell(0, "TRRS1").AsDouble(), 12.5);
    EXPECT_TRUE(r.Cell(0, "ModeR1").IsNull());
    EXPECT_GT(r.Cell(0, "RecMoment").AsDateTime(), 40000.0);
}

TEST_F(SqlDb, HostileTextStaysData) {
    const std::string hostile[] = {
        "x'); DELETE FROM puf_state; --",
        "\\'; DROP TABLE puf_log; #",
        "' OR '1'='1",
    };
    for (const std::string& h : hostile)
        ASSERT_TRUE(db.Execute("INSERT INTO puf_log (RecMoment, NPP, Message) VALUES (NOW(), 1, ?)", {h}))
            << db.LastError().Describe();
    EXPECT_EQ(vktest::AdminScalar("SELECT COUNT(*) FROM velskar.puf_log"), "3");
    EXPECT_EQ(vktest::AdminScalar("SELECT COUNT(*) FROM velskar.puf_state"), "1");
    TSqlResult r;
    ASSERT_TRUE(db.Query("SELECT COUNT(*) AS n FROM puf_log WHERE Message = ?", {hostile[2]}, r));
    EXPECT_EQ(r.Cell(0, "n").AsInt(), 1);
}

TEST_F(SqlDb, FailuresCarryNumberAndClass) {
    // Rights the login lacks.
    EXPECT_FALSE(db.Execute("DELETE FROM puf_log"));
    EXPECT_EQ(db.LastError().code, 1142u);
    EXPECT_EQ(db.LastError().kind, TSqlErrorKind::Access);
    EXPECT_NE(db.LastError().text.find("DELETE"), std::string::npos);
    // A value the column cannot hold (mode flags are small integers).
    EXPECT_FALSE(db.Execute("UPDATE puf_state SET F1AR = ?", {100000}));
    EXPECT_EQ(db.LastError().kind, TSqlErrorKind::Content) << db.LastError().Describe();
    // A duplicate minute.
    ASSERT_TRUE(db.Execute("INSERT INTO puf_data (RecMoment) VALUES ('2024-01-01 10:00:00')"));
    EXPECT_FALSE(db.Execute("INSERT INTO puf_data (RecMoment) VALUES ('2024-01-01 10:00:00')"));
    EXPECT_EQ(db.LastError().code, 1062u);
    EXPECT_EQ(db.LastError().kind, TSqlErrorKind::Content);
    // A statement that does not fit the schema.
    EXPECT_FALSE(db.Execute("UPDATE puf_state SET NoSuchColumn = 1"));
    EXPECT_EQ(db.LastError().kind, TSqlErrorKind::Statement);
    // Parameters that do not match the markers.
    EXPECT_FALSE(db.Execute("UPDATE puf_state SET PLF1 = ?", {}));
    EXPECT_EQ(db.LastError().kind, TSqlErrorKind::Statement);
    // A non-finite number never reaches the server.
    EXPECT_FALSE(db.Execute("UPDATE puf_state SET PLF1 = ?", {std::numeric_limits<double>::infinity()}));
    EXPECT_EQ(db.LastError().kind, TSqlErrorKind::Content);
    // After all that the connection still works.
    EXPECT_TRUE(db.Execute("UPDATE puf_state SET PLF1 = ?", {1.5})) << db.LastError().Describe();
}

TEST_F(SqlDb, RefusedLoginAndUnreachableServer) {
    TSqlConnection other;
    EXPECT_FALSE(other.Open(vktest::TestDbParams("root", "wrong password")));
    EXPECT_EQ(other.LastError().code, 1045u);
    EXPECT_EQ(other.LastError().kind, TSqlErrorKind::Access);
    EXPECT_FALSE(other.Connected());

    TSqlConnectParams p = vktest::TestDbParams();
    p.port = 1;  // nothing listens there
    EXPECT_FALSE(other.Open(p));
    EXPECT_EQ(other.LastError().kind, TSqlErrorKind::Connection) << other.LastError().Describe();

    EXPECT_FALSE(other.Execute("SELECT 1"));
    EXPECT_EQ(other.LastError().kind, TSqlErrorKind::Connection);
}

TEST_F(SqlDb, LockWaitIsTransient) {
    // Another session holds the one puf_state row; our update gives up after the server's lock
    // wait and is classed as a busy server, not as bad data.
    TSqlConnection holder;
    ASSERT_TRUE(holder.Open(vktest::TestDbParams())) << holder.LastError().Describe();
    ASSERT_TRUE(holder.ExecuteText("START TRANSACTION"));
    ASSERT_TRUE(holder.ExecuteText("UPDATE puf_state SET PLF1 = 7"));
    ASSERT_TRUE(db.ExecuteText("SET SESSION innodb_lock_wait_timeout = 1"));
    EXPECT_FALSE(db.Execute("UPDATE puf_state SET PLF1 = ?", {8.0}));
    EXPECT_EQ(db.LastError().code, 1205u);
    EXPECT_TRUE(db.LastError().Transient());
    ASSERT_TRUE(holder.ExecuteText("ROLLBACK"));
}

TEST_F(SqlDb, ReadTimeOutEndsAHangingCall) {
    TSqlConnectParams p = vktest::TestDbParams();
    p.readTimeoutSec = 1;
    TSqlConnection c;
    ASSERT_TRUE(c.Open(p));
    EXPECT_FALSE(c.Execute("SELECT SLEEP(30)"));
    EXPECT_EQ(c.LastError().kind, TSqlErrorKind::Connection) << c.LastError().Describe();
}

TEST_F(SqlDb, OneConnectionPerThread) {
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &ok] {
            TSqlConnection c;
            if (!c.Open(vktest::TestDbParams())) return;
            for (int i = 0; i < 25; ++i)
                if (c.Execute("INSERT INTO puf_log (RecMoment, NPP, Message) VALUES (NOW(), ?, ?)",
                              {t * 100 + i, "thread " + std::to_string(t)}))
                    ++ok;
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(ok.load(), 100);
    EXPECT_EQ(vktest::AdminScalar("SELECT COUNT(DISTINCT NPP) FROM velskar.puf_log"), "100");
}

namespace {
long long ServerPrepares() {
    return std::atoll(vktest::AdminScalar("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
                                          "WHERE VARIABLE_NAME = 'COM_STMT_PREPARE'")
                          .c_str());
}
}  // namespace

// A connection keeps its prepared statements: a repeated statement is prepared once and its
// values stay bound on every run.
TEST_F(SqlDb, RepeatedStatementsArePreparedOnce) {
    const long long before = ServerPrepares();
    TSqlResult r;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const std::string text = "'; DELETE FROM puf_log; -- " + std::to_string(i);
        ASSERT_TRUE(db.Execute("INSERT INTO puf_log (RecMoment, NPP, Message) VALUES (NOW(), ?, ?)", {i, text}))
            << db.LastError().Describe();
        ASSERT_TRUE(db.Execute("UPDATE puf_state SET PLF1 = ?", {i + 0.5})) << db.LastError().Describe();
        ASSERT_TRUE(db.Query("SELECT Message FROM puf_log WHERE NPP = ?", {i}, r)) << db.LastError().Describe();
        ASSERT_EQ(r.RowCount(), 1u);
        EXPECT_EQ(r.Cell(0, "Message").AsString(), text);
    }
    EXPECT_EQ(vktest::AdminScalar("SELECT PLF1 FROM velskar.puf_state"), "4.5");
    EXPECT_EQ(vktest::AdminScalar("SELECT COUNT(*) FROM velskar.puf_log"), "5");
    EXPECT_EQ(ServerPrepares() - before, 3);
}

// More distinct statements than a connection keeps: the least used go and come back prepared
// anew, each still giving its own result.
TEST_F(SqlDb, StatementsBeyondTheKeptOnesStillRun) {
    TSqlResult r;
    const int count = int(TSqlConnection::MaxKeptStatements) + 8;
    for (int round = 0; round < 2; ++round)
        for (int n = 0; n < count; ++n) {
            SCOPED_TRACE(n);
            ASSERT_TRUE(db.Query("SELECT ? + " + std::to_string(n) + " AS v", {1}, r)) << db.LastError().Describe();
            EXPECT_EQ(r.Cell(0, "v").AsInt(), n + 1);
        }
}

// Kept statements end with their connection: after the server dropped it, a reopened
// connection prepares its own.
TEST_F(SqlDb, KeptStatementsEndWithTheirConnection) {
    TSqlResult r;
    ASSERT_TRUE(db.Query("SELECT CONNECTION_ID() AS id", {}, r));
    const int64_t id = r.Cell(0, "id").AsInt();
    ASSERT_TRUE(vktest::AdminExec("KILL " + std::to_string(id)));
    EXPECT_FALSE(db.Query("SELECT CONNECTION_ID() AS id", {}, r));
    EXPECT_EQ(db.LastError().kind, TSqlErrorKind::Connection) << db.LastError().Describe();
    ASSERT_TRUE(db.Open(vktest::TestDbParams())) << db.LastError().Describe();
    ASSERT_TRUE(db.Query("SELECT CONNECTION_ID() AS id", {}, r)) << db.LastError().Describe();
    EXPECT_NE(r.Cell(0, "id").AsInt(), id);
}

// A statement without parameters goes as plain text and counts as a prepared one did: the
// rows an UPDATE matched, the rows a SELECT returned.
TEST_F(SqlDb, ParameterlessStatementsCountAsBefore) {
    struct Case {
        const char* sql;
        uint64_t affected;
    } cases[] = {
        {"UPDATE puf_state SET PLF1 = PLF1", 1},  // matched, though nothing changed
        {"UPDATE puf_state SET PLF1 = 1 WHERE RecMoment < '1900-01-01 00:00:00'", 0},
        {"SELECT * FROM puf_state", 1},
        {"INSERT INTO puf_log (RecMoment, NPP, Message) VALUES ('2024-01-01 10:00:00', 1, 'a'), "
         "('2024-01-01 10:00:00', 2, 'b')",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        uint64_t affected = 99;
        ASSERT_TRUE(db.Execute(c.sql, {}, &affected)) << db.LastError().Describe();
        EXPECT_EQ(affected, c.affected);
    }
}
