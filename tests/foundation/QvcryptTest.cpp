#include <gtest/gtest.h>

#include <set>

#include "foundation/Qvcrypt.h"

TEST(Qvcrypt, LengthsAndAlphabet) {
    struct Case {
        std::string plain;
        size_t length;
    } cases[] = {{"", 50}, {"abcde", 70}, {"пароль", 74}, {std::string(100, 'z'), 450}};
    for (const Case& c : cases) {
        const std::string s = Scramble(c.plain);
        EXPECT_EQ(s.size(), c.length) << c.plain;
        for (char ch : s) {
            EXPECT_GE(ch, 48);
            EXPECT_LE(ch, 90);
        }
        const std::string alphabet = s.substr(s.size() - 16);
        EXPECT_EQ(std::set<char>(alphabet.begin(), alphabet.end()).size(), 16u) << s;
    }
}

TEST(Qvcrypt, RoundTripAndFreshResults) {
    const std::string texts[] = {"", "a", "secret", "Пароль123", "\x7f~!@#$%^&*()", "ЁёЖж", std::string(40, '0')};
    for (const std::string& t : texts) {
        for (int i = 0; i < 20; ++i) {
            const std::string s = Scramble(t);
            EXPECT_EQ(Unscramble(s), t);
            std::string strict;
            EXPECT_TRUE(TryUnscramble(s, strict));
            EXPECT_EQ(strict, t);
        }
    }
    EXPECT_NE(Scramble("secret"), Scramble("secret"));
}

TEST(Qvcrypt, KnownVectors) {
    // Alphabet "0123456789ABCDEF": the body is the hexadecimal text itself.
    // Spare 00, key 01..10, then (selector 00, column 40): key[0] + 0x40 = 0x41 = 'A';
    // (selector 1F, column 40): selector mod 16 = 15, key[15] + 0x40 = 0x10 + 0x40 = 0x50 = 'P'.
    const std::string hexKey = "000102030405060708090A0B0C0D0E0F10";
    EXPECT_EQ(Unscramble(hexKey + "0040" + "1F40" + "0123456789ABCDEF"), "AP");
    // The same text under the reversed alphabet: digit d is written as "FEDCBA9876543210"[d].
    std::string reversed;
    for (char h : hexKey + "0040" + "1F40") {
        const int d = h <= '9' ? h - '0' : h - 'A' + 10;
        reversed += "FEDCBA9876543210"[d];
    }
    EXPECT_EQ(Unscramble(reversed + "FEDCBA9876543210"), "AP");
    // A byte above 127 is a cp1251 letter: 0x01 + 0xCE = 0xCF, "П".
    EXPECT_EQ(Unscramble(hexKey + "00CE" + "0123456789ABCDEF"), "П");
}

TEST(Qvcrypt, DamagedTextsReadLenientlyButFailStrictly) {
    const std::string good = Scramble("secret");
    struct Case {
        std::string text;
    } bad[] = {
        {""},
        {"0123456789ABCDEF"},
        {good.substr(0, 49)},
        {good.substr(0, good.size() - 17) + good.substr(good.size() - 16)},  // one character short
        {"not-a-scrambled-password-at-all-but-long-enough-for-one"},
        {std::string(4, 'a') + good},                                         // lower case: outside '0'..'Z'
        {good.substr(0, good.size() - 16) + "0123456789ABCDEE"},             // alphabet repeats a character
    };
    for (const Case& c : bad) {
        std::string plain = "unchanged";
        EXPECT_FALSE(TryUnscramble(c.text, plain)) << c.text;
        (void)Unscramble(c.text);  // never crashes, whatever it gives
    }
    EXPECT_EQ(Unscramble(""), "");
    EXPECT_EQ(Unscramble("0123456789ABCDEF"), "");
}
