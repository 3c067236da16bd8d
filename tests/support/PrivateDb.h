#pragma once
// A benchmark's database: the instance VELSKAR_TEST_DB_HOST and VELSKAR_TEST_DB_SOCKET name, or
// else a private one (scripts/testdb.sh) in the temporary folder `dirName` on `port` ("auto": a
// free one the server takes), started here and stopped when the object goes. Exits the process
// when it cannot start one.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vktest {

struct PrivateDb {
    std::string sourceDir, dir, port;
    bool started = false;
    PrivateDb(const std::string& source, const std::string& dirName, const std::string& dbPort)
        : sourceDir(source), port(dbPort) {
        setenv("VELSKAR_SOURCE_DIR", sourceDir.c_str(), 1);
        if (std::getenv("VELSKAR_TEST_DB_HOST") && std::getenv("VELSKAR_TEST_DB_SOCKET")) return;
        dir = (std::filesystem::temp_directory_path() / dirName).string();
        const std::string cmd = "bash " + sourceDir + "/scripts/testdb.sh start " + dir + " " + port;
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "cannot start the private database\n");
            std::exit(1);
        }
        started = true;
        std::ifstream portFile(dir + "/port");
        std::string used;
        if (!(portFile >> used)) {
            std::fprintf(stderr, "the private database named no port\n");
            std::exit(1);
        }
        setenv("VELSKAR_TEST_DB_HOST", ("127.0.0.1:" + used).c_str(), 1);
        setenv("VELSKAR_TEST_DB_SOCKET", (dir + "/mysqld.sock").c_str(), 1);
        setenv("VELSKAR_TEST_DB_DIR", dir.c_str(), 1);
    }
    ~PrivateDb() {
        if (!started) return;
        const std::string cmd = "bash " + sourceDir + "/scripts/testdb.sh stop " + dir + " " + port;
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "stopping the private database failed\n");
    }
    PrivateDb(const PrivateDb&) = delete;
    PrivateDb& operator=(const PrivateDb&) = delete;
};

}  // namespace vktest
