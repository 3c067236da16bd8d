#pragma once
// The protected form in which the programs store a database password themselves.
//
// Form: "$" followed by base64 of a random nonce and the password sealed with a secret-box
// (XSalsa20-Poly1305) under a per-install key. The scrambled form of older files holds only the
// characters '0'..'Z', so the leading '$' tells the two apart.
//
// Key: 32 random bytes in the file named after the program with ".key" added, beside it (for
// example Velskar_Local.key next to Velskar_Local and its Velskar_Local.INI), so it never travels
// inside the settings file. It is created on the first store with mode 0600. A key file that is
// not a regular file owned by the program's user, or that others may read or write, is never
// used: a value sealed with it reads as undecodable and nothing new is sealed with it.
#include <string>

std::string PasswordKeyFileName();

// True when the stored value is in the protected form (by its prefix).
bool IsProtectedPassword(const std::string& stored);

// The protected form of a password, creating the key file when there is none yet. An empty
// password gives the empty text. When the key cannot be had, the result is empty and an
// event is posted with eventFlags: the caller then leaves the stored value as it was.
std::string ProtectPassword(const std::string& plain, int eventFlags = 0);

// Reads a stored password in either form: the protected form, or the scrambled form of older
// files (Qvcrypt). An empty stored value is the empty password. A value that cannot be decoded
// gives false, an empty password and an event with eventFlags.
bool RevealStoredPassword(const std::string& stored, std::string& plain, int eventFlags = 0);
