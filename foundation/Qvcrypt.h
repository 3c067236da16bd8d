#pragma once
// The self-keyed password scrambling that existing settings files hold. It carries its own key,
// so it hides a password from a casual look only: programs read it, and store passwords in the
// protected form of PasswordVault.h instead.
//
// Texts in memory are UTF-8; the scrambled bytes are those of the cp1251 text, as older files
// hold them, so a password with Cyrillic letters survives the round trip.
#include <string>

// A new random result on every call; 4 * (cp1251 length) + 50 characters, all in '0'..'Z'.
std::string Scramble(const std::string& text);
// The plain text, read leniently: characters outside the text's alphabet are dropped and a
// missing pair counts as the byte 0, so a damaged text gives a wrong (often empty) result.
std::string Unscramble(const std::string& text);
// Strict reading: false when the text cannot be one that Scramble made (wrong length, a
// character outside '0'..'Z', a repeated alphabet character, a body character outside the
// alphabet).
bool TryUnscramble(const std::string& text, std::string& plain);
// True when every character lies in '0'..'Z', the only characters of the scrambled form.
bool LooksScrambled(const std::string& text);
