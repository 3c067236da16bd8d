/*
 * Maps TServiceSettings to and from an INI file through vk::TIniFile, using the [main], [MySQL]
 * and [PUF] sections named below. Load fills a struct supplied by the caller, and the values it
 * already holds act as defaults for missing keys. Save writes the struct back. Each call opens the
 * file anew. The password passes through the PasswordVault calls in both directions, and Save
 * writes it only in protected form or as empty. Both methods catch every exception, post an event
 * and return false.
 */
#include "service/ServiceSettings.h"

#include "foundation/Eventlog.h"
#include "foundation/PasswordVault.h"
#include "platform/core/IniFile.h"

namespace {
const char* const kSection1 = "main";
const char* const kSection2 = "MySQL";
const char* const kSection3 = "PUF";
}  // namespace

// Each read passes the field's current value as its default, so Load on a default-constructed
// struct yields the header's defaults for keys the file lacks. A decode failure turns ok false,
// yet the remaining keys are still applied.
bool TServiceSettingsFile::Load(TServiceSettings& s) const {
    bool ok = true;
    try {
        vk::TIniFile ini(fileName_);
        s.AutoStart = ini.ReadBool(kSection1, "AutoStart", s.AutoStart);
        s.AutoHide = ini.ReadBool(kSection1, "AutoHide", s.AutoHide);
        s.SaveLogFlag = ini.ReadBool(kSection1, "SaveLogFlag", s.SaveLogFlag);
        s.HostName = ini.ReadString(kSection2, "HostName", s.HostName);
        s.Login = ini.ReadString(kSection2, "Login", s.Login);
        s.Version = ini.ReadInteger(kSection2, "Version", s.Version);
        // A password that cannot be decoded reads as empty; the [PUF] section is still read,
        // so one damaged key never costs the link settings.
        const std::string stored = ini.ReadString(kSection2, "Password", "");
        std::string plain;
        if (!RevealStoredPassword(stored, plain, 0)) {
            ok = false;
            EventPost("Ошибка в LoadConfig()", 0);
        }
        // There is no fallback to the previous s.Password: whatever plain holds after the decode
        // replaces it.
        s.Password = plain;
        s.port_name = ini.ReadString(kSection3, "port_name", s.port_name);
        s.port_speed = ini.ReadInteger(kSection3, "port_speed", s.port_speed);
        s.link_prefix = ini.ReadString(kSection3, "link_prefix", s.link_prefix);
        s.enable_ip_link = ini.ReadBool(kSection3, "enable_ip_link", s.enable_ip_link);
        s.PUF_ip = ini.ReadString(kSection3, "PUF_ip", s.PUF_ip);
    } catch (...) {
        EventPost("Ошибка в LoadConfig()", 0);
        ok = false;
    }
    return ok;
}

// The password steps run in order. First, a typed password that seals is written. Then an empty
// in-memory password writes an empty key. The stored key is checked for conversion only if neither
// of these wrote it. If sealing the typed password fails and nothing else applies, a key already
// in protected form stays as it is.
bool TServiceSettingsFile::Save(const TServiceSettings& s, const std::string& typedPassword) const {
    try {
        vk::TIniFile ini(fileName_);
        ini.WriteBool(kSection1, "AutoStart", s.AutoStart);
        ini.WriteBool(kSection1, "AutoHide", s.AutoHide);
        ini.WriteBool(kSection1, "SaveLogFlag", s.SaveLogFlag);
        ini.WriteString(kSection2, "HostName", s.HostName);
        ini.WriteString(kSection2, "Login", s.Login);
        ini.WriteInteger(kSection2, "Version", s.Version);
        bool written = false;
        if (!typedPassword.empty()) {
            const std::string sealed = ProtectPassword(typedPassword, 0);
            if (!sealed.empty()) {
                ini.WriteString(kSection2, "Password", sealed);
                written = true;
            }
        }
        if (s.Password.empty()) {
            ini.WriteString(kSection2, "Password", "");
            written = true;
        }
        if (!written) {
            // A password read in the old scrambled form is clear text in effect: store the
            // one in use in the protected form instead.
            const std::string stored = ini.ReadString(kSection2, "Password", "");
            if (!stored.empty() && !IsProtectedPassword(stored)) {
                const std::string sealed = ProtectPassword(s.Password, 0);
                if (!sealed.empty()) ini.WriteString(kSection2, "Password", sealed);
            }
        }
        ini.WriteString(kSection3, "port_name", s.port_name);
        ini.WriteInteger(kSection3, "port_speed", s.port_speed);
        ini.WriteString(kSection3, "link_prefix", s.link_prefix);
        ini.WriteBool(kSection3, "enable_ip_link", s.enable_ip_link);
        ini.WriteString(kSection3, "PUF_ip", s.PUF_ip);
        return true;
    } catch (...) {
        EventPost("Ошибка в SaveConfig()", 0);
        return false;
    }
}
