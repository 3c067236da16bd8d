#pragma once
// Millisecond tick count since the system started, 32 bits wide (wraps after 49.7 days),
// and plain sleeping.
#include <cstdint>

namespace vk {

uint32_t GetTickCount();
void Sleep(uint32_t ms);

}  // namespace vk
