#pragma once
// A database connection of a main window as the windows configure it: a list of "name=value"
// parameter lines (HostName, User_Name, Password, Database ...) that the window edits with
// SetConnectionParam before it connects, the driver choice it keeps as a stored setting, and
// the SQL layer's connection underneath. One connection belongs to one thread at a time; the
// parameter lines and Connected() alone may be read from another thread (a worker copies the
// lines; the windows ask Connected() while a worker opens the connection).
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Sql.h"

namespace vk::windows {

struct TDriverTriple {
    std::string GetDriverFunc;
    std::string LibraryName;
    std::string VendorLib;
    friend bool operator==(const TDriverTriple&, const TDriverTriple&) = default;
};

// The driver entry, library and client library named by the [MySQL] Version setting: the
// MySQL 5 names for 5, the MySQL 4 names for any other value. There is one client library;
// the names are kept only as the connection's settings.
TDriverTriple DriverTripleForVersion(int version);
TDriverTriple DesignDriverTriple();  // what a connection holds before anything chooses

class TDbConnection {
public:
    TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    std::string ConnectionName = "MySQLConnection";
    std::string DriverName = "MySQL";
    bool LoginPrompt = false;
    TDriverTriple Driver;

    std::vector<std::string> Params() const;
    void SetParams(const std::vector<std::string>& lines);
    // The value of the first line "name=..." (the name compared without regard to case);
    // "" when there is none.
    std::string ParamValue(const std::string& name) const;

    // What the SQL layer is given: HostName as "host" or "host:port", User_Name, Password,
    // Database. False (nothing opened) when HostName holds no usable host.
    bool ConnectParams(vk::TSqlConnectParams& out) const;

    // Connects with the current parameters (closing first); false with the reason in LastError().
    bool Open();
    void Close();
    bool Connected() const { return connected_.load(); }
    vk::TSqlConnection& Sql() { return sql_; }
    // The reason of the last failure of Open or of a statement.
    std::string LastErrorText() const;

private:
    friend void SetConnectionParam(const std::string& name, const std::string& value, TDbConnection& connection);
    mutable std::mutex paramsLock_;
    std::vector<std::string> params_;
    vk::TSqlConnection sql_;
    std::atomic<bool> connected_{false};
    std::string openError_;
};

// Walks the connection's parameter lines in order: the first line that contains `name`
// anywhere becomes name + "=" + value; when none does, that line is appended.
void SetConnectionParam(const std::string& name, const std::string& value, TDbConnection& connection);

// What every connect of the console and the client (and the settings dialog's test) sets before
// it opens: host, login and password as parameters, and the driver of [MySQL] Version.
void SetConnectionLogin(TDbConnection& connection, const std::string& host, const std::string& login,
                        const std::string& password, int version);

}  // namespace vk::windows
