// Numbers as text: the strict float and integer readers, the console link's number reader, and
// the mask formatter with a mask and a value from the input. The first byte picks the decimal
// separator (bit 0) and whether both separators are taken (bit 1); the next eight bytes are
// the value to format, the rest the text.
//
// Invariants: nothing read is a non-finite number; a number written in the general form reads
// back as the same number to 15 digits; a mask never hangs or overruns whatever it holds.
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "console/PufLink.h"
#include "platform/core/FloatFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9 || size > 512) return 0;
    const char sep = data[0] & 1 ? ',' : '.';
    const bool both = data[0] & 2;
    vk::SetDecimalSeparator(sep);
    double value;
    std::memcpy(&value, data + 1, sizeof value);
    const std::string text(reinterpret_cast<const char*>(data) + 9, size - 9);

    double v = 0;
    if (vk::TryStrToFloat(text, v, both)) {
        VK_FUZZ_CHECK(vkfuzz::Finite(v), text);
        const std::string written = vk::FloatToStr(v);
        double back = 0;
        VK_FUZZ_CHECK(vk::TryStrToFloat(written, back), written);
        VK_FUZZ_CHECK(std::fabs(back - v) <= std::fabs(v) * 1e-14, written);
    }
    VK_FUZZ_CHECK(vkfuzz::Finite(vk::StrToFloatDef(text, 0, both)), text);
    if (ParseNumber(text, v)) VK_FUZZ_CHECK(vkfuzz::Finite(v), text);
    int i = 0;
    vk::TryStrToInt(text, i);

    // The value in the general form and through the input as a mask.
    const std::string general = vk::FloatToStr(value);
    if (vkfuzz::Finite(value)) {
        double back = 0;
        VK_FUZZ_CHECK(vk::TryStrToFloat(general, back), general);
        VK_FUZZ_CHECK(std::fabs(back - value) <= std::fabs(value) * 1e-14, general);
    }
    if (text.size() <= 64) {
        const std::string formatted = vk::FormatFloat(text, value);
        VK_FUZZ_CHECK(formatted.size() <= 4096, formatted);
    }
    return 0;
}
