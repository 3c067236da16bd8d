#pragma once
// The program-wide event ring as the tests see it. A test that uses this links vk_foundation.
#include <string>
#include <vector>

namespace vktest {

// Takes every record out of the event ring and returns their texts, oldest first.
std::vector<std::string> DrainEventTexts();

}  // namespace vktest
