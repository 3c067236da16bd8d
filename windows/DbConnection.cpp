/*
 * Keeps connection settings as "Name=Value" lines together with a driver triple and opens a SQL
 * session from them. paramsLock_ guards params_ in every accessor and in SetConnectionParam, which
 * edits the list directly. Open derives connect parameters from HostName, User_Name and Password,
 * overriding the database when Database is non-empty. On failure it stores its own error text,
 * which LastErrorText reports ahead of the SQL layer's error. SetConnectionLogin writes the three
 * login lines and picks the driver triple for a version.
 */
#include "windows/DbConnection.h"

#include <algorithm>
#include <cctype>

namespace vk::windows {

namespace {
// Compares names case-insensitively at equal length; passing unsigned char to tolower avoids
// undefined behaviour for negative char values.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

// Version 5 selects one triple; every other number, including 0 or a negative one, selects the
// other.
TDriverTriple DriverTripleForVersion(int version) {
    if (version == 5) return {"getSQLDriverMYSQL50", "dbxopenmysql50.dll", "libmySQL5.dll"};
    return {"getSQLDriverMYSQL", "dbexpmysql.dll", "libmySQL4.dll"};
}

TDriverTriple DesignDriverTriple() { return {"getSQLDriverMYSQL50", "dbxopenmysql50.dll", "libmysql5.dll"}; }

TDbConnection::TDbConnection()
    : Driver(DesignDriverTriple()),
      params_{"DriverName=MySQL", "HostName=ServerName", "Database=velskar", "User_Name=user",
              "Password=password", "BlobSize=-1", "ErrorResourceFile=", "LocaleCode=0000"} {}

std::vector<std::string> TDbConnection::Params() const {
    std::lock_guard<std::mutex> lock(paramsLock_);
    return params_;
}

void TDbConnection::SetParams(const std::vector<std::string>& lines) {
    std::lock_guard<std::mutex> lock(paramsLock_);
    params_ = lines;
}

std::string TDbConnection::ParamValue(const std::string& name) const {
    std::lock_guard<std::mutex> lock(paramsLock_);
    for (const auto& line : params_) {
        // Lines without '=' are skipped and the first match wins. The value is everything after
        // the first '=', so "Password=a=b" yields "a=b"; an absent name yields "", the same as an
        // empty value.
        const size_t eq = line.find('=');
        if (eq != std::string::npos && SameName(line.substr(0, eq), name)) return line.substr(eq + 1);
    }
    return "";
}

bool TDbConnection::ConnectParams(vk::TSqlConnectParams& out) const {
    vk::TSqlConnectParams p;
    // ParamValue takes the lock itself, so each call here locks separately and this method must
    // not hold paramsLock_.
    if (!vk::SettingsConnectParams(ParamValue("HostName"), ParamValue("User_Name"), ParamValue("Password"), p))
        return false;
    const std::string db = ParamValue("Database");
    if (!db.empty()) p.database = db;
    // out is written only on success.
    out = p;
    return true;
}

bool TDbConnection::Open() {
    openError_.clear();
    vk::TSqlConnectParams p;
    if (!ConnectParams(p)) {
        // The session is closed on failure, so connected_ is false and no earlier session stays
        // open.
        Close();
        openError_ = "invalid host setting \"" + ParamValue("HostName") + "\"";
        return false;
    }
    // openError_ stays empty here, so after a failed sql_.Open, LastErrorText reports the SQL
    // layer's own error.
    connected_ = sql_.Open(p);
    return connected_;
}

void TDbConnection::Close() {
    sql_.Close();
    connected_ = false;
}

std::string TDbConnection::LastErrorText() const {
    if (!openError_.empty()) return openError_;
    return sql_.LastError().Describe();
}

void SetConnectionParam(const std::string& name, const std::string& value, TDbConnection& connection) {
    std::lock_guard<std::mutex> lock(connection.paramsLock_);
    for (auto& line : connection.params_) {
        // Matches the first line containing name anywhere in it and replaces that whole line; if
        // no line matches, a new line is appended.
        if (line.find(name) != std::string::npos) {
            line = name + "=" + value;
            return;
        }
    }
    connection.params_.push_back(name + "=" + value);
}

void SetConnectionLogin(TDbConnection& connection, const std::string& host, const std::string& login,
                        const std::string& password, int version) {
    SetConnectionParam("HostName", host, connection);
    SetConnectionParam("User_Name", login, connection);
    SetConnectionParam("Password", password, connection);
    // Connection.Driver is updated from the version after the three parameter lines are written.
    connection.Driver = DriverTripleForVersion(version);
}

}  // namespace vk::windows
