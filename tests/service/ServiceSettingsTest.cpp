// The reception service's settings file without its window: defaults, every key through a
// save and a load, the password forms, and failures reported as the events the window shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "foundation/PasswordVault.h"
#include "foundation/Qvcrypt.h"
#include "platform/core/Cp1251.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "service/ServiceSettings.h"
#include "support/Events.h"
#include "support/TempDir.h"

namespace {

// Linear search over the drained event texts; an event counts only if a text matches in full.
bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

class ServiceSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        vk::SetProgramPathForTests(dir.file("Velskar_service"));  // the password key lies beside it
        // Drops events left from earlier tests so each test sees only what its own Load or Save
        // raises.
        vktest::DrainEventTexts();
    }
    // Clears the program path again so no later test finds the password key beside this fixture's
    // folder.
    void TearDown() override { vk::SetProgramPathForTests(""); }
    std::string ini() const { return dir.file("Velskar_service.INI"); }
    vktest::TempDir dir;
};

TEST_F(ServiceSettingsTest, MissingFileKeepsTheDefaults) {
    TServiceSettings s;
    // Load on a missing file still returns true; the fields are then compared with a fresh
    // TServiceSettings rather than with fixed values where the default is not pinned here.
    EXPECT_TRUE(TServiceSettingsFile(ini()).Load(s));
    const TServiceSettings d;
    EXPECT_EQ(s.HostName, d.HostName);
    EXPECT_EQ(s.port_speed, 38400);
    EXPECT_EQ(s.link_prefix, "PUF1");
    EXPECT_TRUE(s.SaveLogFlag);
    EXPECT_FALSE(std::filesystem::exists(ini()));  // reading writes nothing
}

TEST_F(ServiceSettingsTest, EveryKeyRoundTripsAndThePasswordIsSealed) {
    TServiceSettings s;
    s.AutoStart = true;
    s.AutoHide = true;
    s.SaveLogFlag = false;
    s.HostName = "10.1.1.5:3307";
    s.Login = "operator";
    s.Password = "Секрет-42";
    s.Version = 4;
    s.port_name = "/dev/ttyUSB1";
    s.port_speed = 115200;
    s.link_prefix = "PUF2";
    s.enable_ip_link = true;
    s.PUF_ip = "puf.local";
    // Save takes the typed password as its own argument; here it matches s.Password, so the sealed
    // value stands for the same text.
    ASSERT_TRUE(TServiceSettingsFile(ini()).Save(s, "Секрет-42"));
    // Raw bytes, so the clear password can be sought both as UTF-8 and in its cp1251 form.
    const std::string bytes = vktest::ReadFileBytes(ini());
    // The clear password stands nowhere in the file, in either encoding. (A part of it as short
    // as "42" can turn up in the random sealed form by chance.)
    EXPECT_EQ(bytes.find("Секрет-42"), std::string::npos);
    EXPECT_EQ(bytes.find(vk::Utf8ToCp1251("Секрет-42")), std::string::npos);
    EXPECT_TRUE(IsProtectedPassword(vk::TIniFile(ini()).ReadString("MySQL", "Password", "")));
    // The [main] flags are written first, in this order, as 1 or 0, with CRLF line ends.
    EXPECT_NE(bytes.find("[main]\r\nAutoStart=1\r\nAutoHide=1\r\nSaveLogFlag=0\r\n"), std::string::npos);

    TServiceSettings r;
    ASSERT_TRUE(TServiceSettingsFile(ini()).Load(r));
    EXPECT_TRUE(r.AutoStart);
    EXPECT_TRUE(r.AutoHide);
    EXPECT_FALSE(r.SaveLogFlag);
    EXPECT_EQ(r.HostName, s.HostName);
    EXPECT_EQ(r.Login, s.Login);
    EXPECT_EQ(r.Password, s.Password);
    EXPECT_EQ(r.Version, 4);
    EXPECT_EQ(r.port_name, s.port_name);
    EXPECT_EQ(r.port_speed, 115200);
    EXPECT_EQ(r.link_prefix, "PUF2");
    EXPECT_TRUE(r.enable_ip_link);
    EXPECT_EQ(r.PUF_ip, "puf.local");
}

TEST_F(ServiceSettingsTest, PasswordForms) {
    struct Case {
        const char* name;
        std::string stored;  // [MySQL] Password in the file
        std::string typed;   // typed into the window, not applied
        bool loads;
        std::string inMemory;
        std::string savedPlain;  // "" : stored empty
    };
    // An old Scramble form must load as its clear text and be written back protected; a typed
    // password overrides the one in memory; an undecodable value like ABC makes Load return false
    // and raise the LoadConfig event while the other keys are still read.
    const Case cases[] = {
        {"empty stays empty", "", "", true, "", ""},
        {"old scrambled form is rewritten protected", Scramble("pw1"), "", true, "pw1", "pw1"},
        {"typed but not applied is stored", Scramble("pw1"), "new", true, "pw1", "new"},
        {"damaged value reads as empty, the rest is read", "ABC", "", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh file holding only the password and one PUF key.
        std::filesystem::remove(ini());
        vk::TIniFile seed(ini());
        seed.WriteString("MySQL", "Password", c.stored);
        seed.WriteString("PUF", "port_name", "COM3");
        // Drains anything the seeding raised so the check below sees only the event from Load.
        vktest::DrainEventTexts();
        TServiceSettings s;
        EXPECT_EQ(TServiceSettingsFile(ini()).Load(s), c.loads);
        EXPECT_EQ(Contains(vktest::DrainEventTexts(), "Ошибка в LoadConfig()"), !c.loads);
        EXPECT_EQ(s.port_name, "COM3");
        EXPECT_EQ(s.Password, c.inMemory);
        ASSERT_TRUE(TServiceSettingsFile(ini()).Save(s, c.typed));
        // The fallback ? tells a missing key apart from a value stored empty.
        const std::string saved = vk::TIniFile(ini()).ReadString("MySQL", "Password", "?");
        if (c.savedPlain.empty()) {
            EXPECT_EQ(saved, "");
        } else {
            EXPECT_TRUE(IsProtectedPassword(saved)) << saved;
            std::string plain;
            EXPECT_TRUE(RevealStoredPassword(saved, plain));
            EXPECT_EQ(plain, c.savedPlain);
        }
    }
}

TEST_F(ServiceSettingsTest, UnwritableFileIsReportedAsTheSaveEvent) {
    // A directory at the file's path makes the write fail, so Save returns false and raises the
    // SaveConfig event.
    std::filesystem::create_directory(ini());  // a folder where the file should be
    EXPECT_FALSE(TServiceSettingsFile(ini()).Save(TServiceSettings{}, ""));
    EXPECT_TRUE(Contains(vktest::DrainEventTexts(), "Ошибка в SaveConfig()"));
}

}  // namespace
