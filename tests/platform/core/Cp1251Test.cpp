#include <gtest/gtest.h>

#include "platform/core/Cp1251.h"

using vk::Cp1251ToUtf8;
using vk::Utf8ToCp1251;

TEST(Cp1251, EveryByteSurvivesTheRoundTrip) {
    // 0x98 included: a check code sums the bytes as they travelled.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(one)), one) << "byte " << b;
    }
}

TEST(Cp1251, KnownCharacters) {
    struct Case {
        const char* utf8;
        const char* cp1251;
    } cases[] = {
        {"Ошибка", "\xCE\xF8\xE8\xE1\xEA\xE0"},
        {"ЁёЯя", "\xA8\xB8\xDF\xFF"},
        {"№ 5", "\xB9 5"},
        {"PUF1:GetStateRec", "PUF1:GetStateRec"},
        {"\xE2\x80\x94", "\x97"},  // em dash
        {"€", "\x88"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
        EXPECT_EQ(Cp1251ToUtf8(c.cp1251), c.utf8) << c.utf8;
    }
}

TEST(Cp1251, WhatTheCodePageLacksBecomesAQuestionMark) {
    struct Case {
        std::string utf8;
        std::string cp1251;
    } cases[] = {
        {"a\xE4\xB8\xAD" "b", "a?b"},          // a CJK character
        {"\xF0\x9F\x98\x80", "?"},              // an emoji (four bytes)
        {"x\xFFy", "x?y"},                      // an invalid byte
        {"\xD0", "?"},                          // a cut sequence
        {"\xC0\xAF", "??"},                     // an overlong '/'
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251);
    EXPECT_EQ(Utf8ToCp1251("\xEF\xBF\xBD"), "?");  // the replacement character has no byte
}
