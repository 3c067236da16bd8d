#pragma once
// Checks of the console engine's value blocks shared by the targets that run its cycle.
#include <cmath>

#include "FuzzSupport.h"
#include "foundation/StateValues.h"

namespace vkfuzz {

// Every number of a value block is finite: nothing else may reach the link, the records or the
// output commands.
inline void CheckValues(const TStateValues& v, const char* block) {
    for (int j = 0; j < SectionCount; ++j) {
        for (float x : v.In[j]) VK_FUZZ_CHECK(std::isfinite(x), block);
        for (float x : v.Out[j]) VK_FUZZ_CHECK(std::isfinite(x), block);
        for (int kind = KindTRRS; kind <= KindZRFL; ++kind) VK_FUZZ_CHECK(std::isfinite(v.Pair(kind, j)), block);
        VK_FUZZ_CHECK(std::isfinite(v.RGF[j]), block);
    }
}

}  // namespace vkfuzz
