/*
 * Empties EventFIFO by popping until none are left, keeping each record's text and discarding its
 * moment, seconds and flags.
 */
#include "support/Events.h"

#include "foundation/Eventlog.h"

namespace vktest {

std::vector<std::string> DrainEventTexts() {
    std::vector<std::string> out;
    std::string text;
    vk::TDateTime moment;
    int seconds, flags;
    while (EventFIFO.Pop(text, moment, seconds, flags)) out.push_back(text);
    return out;
}

}  // namespace vktest
