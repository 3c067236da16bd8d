#pragma once
// The private MariaDB instance of the test run (started by scripts/testdb.sh through the CTest
// fixture). Tests registered with the DB flag get VELSKAR_TEST_DB_SOCKET and VELSKAR_TEST_DB_DIR
// in their environment, and VELSKAR_TEST_DB_HOST (127.0.0.1:<port>) when the build names a
// fixed port; otherwise the port the server chose is read from VELSKAR_TEST_DB_DIR/port.
//
// Set-up and checks go through an administrator connection on the socket (the operating-system
// user running the tests, socket authentication), independent of the code under test.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Sql.h"

namespace vktest {

// True when the environment names a test instance (the test was registered with DB).
bool TestDbConfigured();

// "127.0.0.1:<port>": what a program's HostName setting holds to reach the instance; "" when
// no instance is named.
std::string TestDbHostSetting();

// Parameters for a program login over the loopback port. The defaults are the logins the
// programs' default settings name: "root" (reception service) and "fnvr_llxcqk" (client and
// console), both with an empty password.
vk::TSqlConnectParams TestDbParams(const std::string& user = "root", const std::string& password = "");

using Row = std::vector<std::optional<std::string>>;
struct Rows {
    std::vector<std::string> columns;
    std::vector<Row> rows;
    // The cell as text ("" for NULL or a missing column); a missing row fails the test.
    std::string At(size_t row, const std::string& column) const;
    bool IsNull(size_t row, const std::string& column) const;
};

// Runs statements as administrator (several separated by ';' allowed). A failure is reported
// as a test failure with the server's text, and false is returned.
bool AdminExec(const std::string& sql);
// One query as administrator; a failure is a test failure and gives no rows.
Rows AdminQuery(const std::string& sql);
// A single value (first column of the first row), "" when there is none.
std::string AdminScalar(const std::string& sql);

// Empties puf_data, puf_log and control_vector, puts back the one puf_state row with its
// defaults, and restores the programs' logins and rights as db/users.sql defines them.
void ResetTestDb();

}  // namespace vktest
