/*
 * Tests password storage against a key file kept beside the program path. ProtectPassword seals a
 * password into a '$'-prefixed printable line. RevealStoredPassword reads both that form and
 * values made by Scramble, and on any failure it empties the output and raises exactly one event.
 * The fixture points the program path into a temporary folder and drains earlier events, so each
 * test starts with no key file and no pending events.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "foundation/PasswordVault.h"
#include "foundation/Qvcrypt.h"
#include "platform/core/Process.h"
#include "support/Events.h"
#include "support/TempDir.h"

using vktest::DrainEventTexts;
using vktest::TempDir;

namespace {

class VaultFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The key file name follows this path: "Velskar_Local" gives "Velskar_Local.key" in the
        // same folder.
        vk::SetProgramPathForTests(dir_.file("Velskar_Local"));
        DrainEventTexts();
    }
    // Resets the program path so later tests do not use the removed temporary folder.
    void TearDown() override { vk::SetProgramPathForTests(""); }
    TempDir dir_;
};

}  // namespace

TEST_F(VaultFolder, ProtectedRoundTripWithAPrivateKeyFile) {
    EXPECT_EQ(PasswordKeyFileName(), dir_.file("Velskar_Local.key"));
    const std::string passwords[] = {"s3cret", "Пароль", std::string(200, 'x'), "with space and = sign"};
    for (const std::string& p : passwords) {
        const std::string stored = ProtectPassword(p);
        ASSERT_FALSE(stored.empty());
        EXPECT_EQ(stored[0], '$');
        EXPECT_TRUE(IsProtectedPassword(stored));
        EXPECT_EQ(stored.find(p), std::string::npos);
        // A sealed value must fit on one line of a text file: only printable ASCII, with no
        // blanks.
        for (char c : stored) EXPECT_TRUE(c > ' ' && c < 127) << "one printable line";
        std::string back;
        EXPECT_TRUE(RevealStoredPassword(stored, back));
        EXPECT_EQ(back, p);
    }
    // Sealing is randomized, so equal passwords never give equal stored values.
    EXPECT_NE(ProtectPassword("same"), ProtectPassword("same"));
    struct stat st{};
    ASSERT_EQ(::stat(PasswordKeyFileName().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    EXPECT_TRUE(DrainEventTexts().empty());
    // An empty password is stored as empty, not sealed.
    EXPECT_EQ(ProtectPassword(""), "");
}

TEST_F(VaultFolder, OldScrambledValuesAreRead) {
    std::string plain;
    EXPECT_TRUE(RevealStoredPassword(Scramble("старый"), plain));
    EXPECT_EQ(plain, "старый");
    EXPECT_TRUE(RevealStoredPassword("", plain));
    EXPECT_EQ(plain, "");
    // Reading an old or empty value must not create the key as a side effect.
    EXPECT_FALSE(std::filesystem::exists(PasswordKeyFileName())) << "reading never makes a key";
}

TEST_F(VaultFolder, UndecodableValuesReadAsEmptyWithAnEvent) {
    const std::string sealed = ProtectPassword("s3cret");
    std::string tampered = sealed;
    // Changing one character inside the sealed body must fail authentication, not yield a wrong
    // password.
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    struct Case {
        std::string stored;
    } cases[] = {
        {"$not base64!"},
        {"$QUJD"},        // too short to hold a sealed value
        {tampered},
        {"xyz-not-hex"},  // neither form
        {Scramble("abc").substr(3)},
    };
    for (const Case& c : cases) {
        std::string plain = "old";
        EXPECT_FALSE(RevealStoredPassword(c.stored, plain, 1)) << c.stored;
        EXPECT_EQ(plain, "");
        const auto events = DrainEventTexts();
        ASSERT_EQ(events.size(), 1u) << c.stored;
        EXPECT_NE(events[0].find("пароль считается пустым"), std::string::npos) << events[0];
    }
}

TEST_F(VaultFolder, AKeyOthersCanReadIsNeverUsed) {
    const std::string sealed = ProtectPassword("s3cret");
    // Once others can read the key, reading and storing both refuse, and each call raises its own
    // event, which is why two are expected.
    ASSERT_EQ(::chmod(PasswordKeyFileName().c_str(), 0644), 0);
    std::string plain;
    EXPECT_FALSE(RevealStoredPassword(sealed, plain));
    EXPECT_EQ(ProtectPassword("new"), "");
    const auto events = DrainEventTexts();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].find("доступен другим"), std::string::npos) << events[0];
    EXPECT_NE(events[1].find("Пароль не сохранён"), std::string::npos) << events[1];

    // A lost key: the value cannot be read back, and a new key is made for the next store.
    ASSERT_EQ(::unlink(PasswordKeyFileName().c_str()), 0);
    // Without the key the old value stays unreadable; the next store creates a new key and works
    // with it.
    EXPECT_FALSE(RevealStoredPassword(sealed, plain));
    const std::string fresh = ProtectPassword("new");
    EXPECT_TRUE(RevealStoredPassword(fresh, plain));
    EXPECT_EQ(plain, "new");
}
