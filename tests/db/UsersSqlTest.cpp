// db/users.sql on a server of the plant: it creates the programs' logins where they are missing
// and adds their rights, and never takes anything from an account that was already there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/TestDb.h"

namespace {

std::string UsersScript() {
    const char* root = std::getenv("VELSKAR_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/db/users.sql", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> Grants(const std::string& account) {
    std::set<std::string> out;
    for (const auto& row : vktest::AdminQuery("SHOW GRANTS FOR " + account).rows)
        out.insert(row.at(0).value_or(""));
    return out;
}

const std::string kClient = "'fnvr_llxcqk'@'127.0.0.1'";
const std::string kService = "'root'@'127.0.0.1'";

class UsersSql : public ::testing::Test {
protected:
    void SetUp() override {
        if (!vktest::TestDbConfigured()) GTEST_SKIP() << "no test database";
        script = UsersScript();
        ASSERT_FALSE(script.empty());
    }
    void TearDown() override { vktest::ResetTestDb(); }
    std::string script;
};

TEST_F(UsersSql, MissingLoginsAreCreatedWithTheRightsTheirProgramsNeed) {
    ASSERT_TRUE(vktest::AdminExec("DROP USER IF EXISTS " + kClient + ", " + kService));
    ASSERT_TRUE(vktest::AdminExec(script));
    const std::set<std::string> client = {
        "GRANT USAGE ON *.* TO `fnvr_llxcqk`@`127.0.0.1`",
        "GRANT SELECT ON `velskar`.* TO `fnvr_llxcqk`@`127.0.0.1`",
        "GRANT INSERT, DELETE ON `velskar`.`control_vector` TO `fnvr_llxcqk`@`127.0.0.1`",
    };
    const std::set<std::string> service = {
        "GRANT USAGE ON *.* TO `root`@`127.0.0.1`",
        "GRANT SELECT ON `velskar`.* TO `root`@`127.0.0.1`",
        "GRANT UPDATE ON `velskar`.`puf_state` TO `root`@`127.0.0.1`",
        "GRANT INSERT, UPDATE ON `velskar`.`puf_data` TO `root`@`127.0.0.1`",
        "GRANT INSERT ON `velskar`.`puf_log` TO `root`@`127.0.0.1`",
    };
    EXPECT_EQ(Grants(kClient), client);
    EXPECT_EQ(Grants(kService), service);

    // A second load changes nothing.
    ASSERT_TRUE(vktest::AdminExec(script));
    EXPECT_EQ(Grants(kClient), client);
    EXPECT_EQ(Grants(kService), service);
}

TEST_F(UsersSql, AnAccountThatExistsKeepsItsPasswordAndEveryRight) {
    // On a plant's server the service's default login can be the administrator's own account,
    // and the client's may have been given more by the engineer.
    const struct {
        std::string account, setUp;
    } cases[] = {
        {kService, "CREATE USER " + kService + " IDENTIFIED BY 'admin-secret';"
                   "GRANT ALL PRIVILEGES ON *.* TO " + kService + " WITH GRANT OPTION"},
        {kClient, "CREATE USER " + kClient + " IDENTIFIED BY 'plant-secret';"
                  "GRANT SELECT, INSERT, UPDATE ON velskar.* TO " + kClient},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        ASSERT_TRUE(vktest::AdminExec("DROP USER IF EXISTS " + kClient + ", " + kService));
        ASSERT_TRUE(vktest::AdminExec(c.setUp));
        const std::set<std::string> before = Grants(c.account);  // the first line holds the password hash
        ASSERT_TRUE(vktest::AdminExec(script));
        const std::set<std::string> after = Grants(c.account);
        for (const std::string& g : before) EXPECT_EQ(after.count(g), 1u) << "lost: " << g;
    }
}

}  // namespace
