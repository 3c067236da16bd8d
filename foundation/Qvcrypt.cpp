/*
 * Scrambles text into, and back from, characters '0'..'Z' using one shared state guarded by a
 * mutex. Scramble converts to cp1251, draws a spare byte, a 16-byte key and one selector per byte,
 * and writes all of them as hex. It then maps each hex digit through a random 16-letter alphabet
 * appended at the end. Unscramble reverses that mapping, reloads the key from the text and adds
 * the selected key byte back. TryUnscramble checks length and characters first.
 */
#include "foundation/Qvcrypt.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <random>

#include "platform/core/Cp1251.h"

namespace {

const char kHex[] = "0123456789ABCDEF";

// The unit's one state: the random source, the output alphabet, the key and the shift table.
struct ScramblerState {
    std::mutex mutex;
    std::mt19937 random;
    std::normal_distribution<double> normal{128.0, 43.0};
    char alphabet[16] = {};
    unsigned char spare = 0;
    unsigned char key[16] = {};
    unsigned char shift[16][256] = {};

    ScramblerState() {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
        random.seed(seq);
    }

    // Bytes are drawn from a normal distribution around 128 with deviation 43, truncated and
    // clamped to 0..255.
    unsigned char RandomByte() {
        double v = std::trunc(normal(random));
        if (v < 0) v = 0;
        if (v > 255) v = 255;
        return static_cast<unsigned char>(v);
    }

    // shift[i][j] is j plus key byte i modulo 256, which undoes the subtraction in Scramble: with
    // key byte 200, byte 100 encodes as 156 and reads back as 100.
    void BuildShift() {
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 256; ++j) shift[i][j] = static_cast<unsigned char>((key[i] + j) & 0xFF);
    }
};

ScramblerState& State() {
    static ScramblerState state;
    return state;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool LooksScrambled(const std::string& text) {
    for (char c : text)
        if (c < 48 || c > 90) return false;
    return true;
}

std::string Scramble(const std::string& text) {
    const std::string bytes = vk::Utf8ToCp1251(text);
    ScramblerState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.spare = st.RandomByte();
    for (auto& k : st.key) k = st.RandomByte();
    st.BuildShift();

    std::string hex;
    auto putByte = [&](unsigned char b) {
        hex += kHex[b >> 4];
        hex += kHex[b & 0xF];
    };
    putByte(st.spare);
    for (unsigned char k : st.key) putByte(k);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        const unsigned char s = st.RandomByte();
        // The selector s picks key byte s % 16.
        const unsigned char c = static_cast<unsigned char>((b - st.key[s % 16]) & 0xFF);
        putByte(s);
        putByte(c);
    }

    // Draws 16 distinct characters in '0'..'Z', and hex digit d is written as alphabet[d].
    int have = 0;
    while (have < 16) {
        const unsigned char r = st.RandomByte();
        if (r < 48 || r > 90) continue;
        bool used = false;
        for (int i = 0; i < have; ++i)
            if (st.alphabet[i] == static_cast<char>(r)) used = true;
        if (!used) st.alphabet[have++] = static_cast<char>(r);
    }

    std::string out;
    out.reserve(hex.size() + 16);
    for (char h : hex) out += st.alphabet[HexValue(h)];
    out.append(st.alphabet, 16);
    return out;
}

std::string Unscramble(const std::string& text) {
    const size_t len = text.size();
    // The last 16 characters are the alphabet; body characters not found in it are skipped.
    const std::string alphabet = len >= 16 ? text.substr(len - 16) : text;
    const std::string body = len > 16 ? text.substr(0, len - 16) : std::string();
    std::string hex;
    for (char c : body) {
        const size_t pos = alphabet.find(c);
        if (pos != std::string::npos && pos < 16) hex += kHex[pos];
    }
    size_t at = 0;
    auto next = [&]() -> unsigned char {
        // A pair past the end reads as 0, so a short text gives a short (wrong) result.
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            v <<= 4;
            if (at < hex.size()) v |= HexValue(hex[at]);
            ++at;
        }
        return static_cast<unsigned char>(v & 0xFF);
    };
    ScramblerState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.spare = next();
    for (auto& k : st.key) k = next();
    st.BuildShift();
    std::string plain;
    // Stops when fewer than four hex digits, one selector and byte pair, remain.
    while (at < hex.size() && hex.size() - at > 3) {
        const unsigned char s = next();
        const unsigned char c = next();
        plain += static_cast<char>(st.shift[s % 16][c]);
    }
    return vk::Cp1251ToUtf8(plain);
}

bool TryUnscramble(const std::string& text, std::string& plain) {
    // 50 is 16 alphabet characters plus 34 for the spare byte and key, and each further byte adds
    // 4.
    if (text.size() < 50 || (text.size() - 50) % 4 != 0 || !LooksScrambled(text)) return false;
    const std::string alphabet = text.substr(text.size() - 16);
    // The alphabet characters must all differ, and every body character must appear among them.
    for (size_t i = 0; i < 16; ++i)
        if (alphabet.find(alphabet[i]) != i) return false;
    for (size_t i = 0; i + 16 < text.size(); ++i)
        if (alphabet.find(text[i]) == std::string::npos) return false;
    plain = Unscramble(text);
    return true;
}
