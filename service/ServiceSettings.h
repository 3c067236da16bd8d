#pragma once
// The reception service's settings and their file <program>.INI with the sections [main],
// [MySQL] and [PUF]. Non-visual: the service's window shows and edits the values, this class
// loads and saves them, and a test drives it without a window.
//
// The password lives in memory in plain text only; in the file it is kept in the protected
// form (foundation/PasswordVault.h), and a value in the old scrambled form is rewritten in the
// protected form on the next save.
#include <cstdint>
#include <string>

struct TServiceSettings {
    bool AutoStart = false;
    bool AutoHide = false;
    bool SaveLogFlag = true;
    std::string HostName = "127.0.0.1";  // host or host:port
    std::string Login = "root";
    std::string Password;  // plain, in memory only
    int32_t Version = 5;
    std::string port_name = "COM1";
    int32_t port_speed = 38400;
    std::string link_prefix = "PUF1";
    bool enable_ip_link = false;
    std::string PUF_ip = "127.0.0.1";
};

class TServiceSettingsFile {
public:
    explicit TServiceSettingsFile(std::string fileName) : fileName_(std::move(fileName)) {}
    const std::string& FileName() const { return fileName_; }

    // Reads every key into `s`; a missing key keeps the value `s` holds. A password that
    // cannot be decoded reads as empty and the rest is still read. Any failure posts the event
    // "Ошибка в LoadConfig()" and gives false.
    bool Load(TServiceSettings& s) const;
    // Writes every key of `s`. `typedPassword`: what the operator typed into the password edit
    // without applying it ("" for nothing), stored in its place. A failure posts the event
    // "Ошибка в SaveConfig()" and gives false.
    bool Save(const TServiceSettings& s, const std::string& typedPassword) const;

private:
    std::string fileName_;
};
