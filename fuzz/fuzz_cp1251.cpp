// The cp1251 codec at the boundary: every cp1251 byte string comes back unchanged through
// UTF-8, and any bytes taken as UTF-8 give one cp1251 byte per character at most and a text
// that reads back the same.
#include <string>

#include "FuzzSupport.h"
#include "platform/core/Cp1251.h"

namespace {

bool ValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = s[i];
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::string utf8 = vk::Cp1251ToUtf8(bytes);
    VK_FUZZ_CHECK(ValidUtf8(utf8), bytes);
    VK_FUZZ_CHECK(vk::Utf8ToCp1251(utf8) == bytes, bytes);

    const std::string cp = vk::Utf8ToCp1251(bytes);
    VK_FUZZ_CHECK(cp.size() <= bytes.size(), bytes);
    VK_FUZZ_CHECK(vk::Utf8ToCp1251(vk::Cp1251ToUtf8(cp)) == cp, bytes);
    // Plain ASCII passes through untouched both ways.
    bool ascii = true;
    for (unsigned char c : bytes) ascii = ascii && c < 0x80;
    if (ascii) VK_FUZZ_CHECK(cp == bytes && utf8 == bytes, bytes);
    return 0;
}
