// The service's reading of the console's answers: one answer line checked against the command
// the service waits for, and its data read as that command's answer (state text into the
// column map, minute record, control log line, counts). The first byte picks the command and,
// with bit 7, appends the right check code, so the fuzzer reaches the data readers.
//
// Invariants: only known columns, each once, with finite numbers; moments are real moments;
// a log line's parts come from the line; nothing else reaches the statements.
#include <string>

#include "FuzzSupport.h"
#include "foundation/StateColumns.h"
#include "foundation/StateText.h"
#include "platform/core/Cp1251.h"
#include "service/AnswerContent.h"
#include "service/LinkAnswer.h"
#include "service/ServiceEngine.h"

namespace {

const char* const kNames[] = {"GetStateRec", "GetUnsavedRecord", "GetLogRec", "GetLogRecCount",
                              "GetUnsavedCount", "SetSaveFlag", "DeleteLogRec", "SetTRRS"};

void CheckItems(const std::vector<TStateItem>& items, const std::string& text) {
    for (size_t i = 0; i < items.size(); ++i) {
        const TStateItem& it = items[i];
        VK_FUZZ_CHECK(it.isMoment ? it.column == "RecMoment" : FindStateColumn(it.column) != nullptr, it.column);
        VK_FUZZ_CHECK(vkfuzz::Finite(it.number) && vkfuzz::Finite(it.moment), text);
        for (size_t k = 0; k < i; ++k) VK_FUZZ_CHECK(items[k].column != it.column, it.column);
    }
}

void CheckMoment(const std::string& momentText, vk::TDateTime moment) {
    VK_FUZZ_CHECK(vkfuzz::Finite(moment), momentText);
    // A moment read back is the text it came from.
    vk::TDateTime again = 0;
    VK_FUZZ_CHECK(ParseConsoleMoment(momentText, again) && again == moment, momentText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    const std::string name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    const bool fixCode = data[0] & 0x80;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (fixCode && bytes.find('<') == std::string::npos)
        bytes += TServiceEngine::CommandChecksum(vk::Cp1251ToUtf8(bytes));
    // The link hands up the bytes; the readers below take text (the accepted data decoded once,
    // as the service does, and the raw line as text too).
    const std::string line = vk::Cp1251ToUtf8(bytes);

    std::string answerData;
    const TAnswerCheck check = CheckAnswerFrame(bytes, vk::Utf8ToCp1251(name), answerData);
    if (check == TAnswerCheck::Accepted) {
        VK_FUZZ_CHECK(bytes.find(vk::Utf8ToCp1251(name)) != std::string::npos, line);
    } else if (check == TAnswerCheck::ErrorAnswer) {
        // A refusal of the content names the command and its error.
        VK_FUZZ_CHECK(answerData.empty() || answerData.find("_Error:") != std::string::npos, answerData);
    } else {
        VK_FUZZ_CHECK(answerData.empty(), answerData);
    }
    const std::string answer = check == TAnswerCheck::Accepted ? vk::Cp1251ToUtf8(answerData) : std::string();
    // Every reader also sees the raw line, not only data that passed the frame checks.
    for (const std::string& text : {answer, line}) {
        CheckItems(ParseStateItems(text), text);

        TConsoleMinuteRecord rec;
        if (ParseConsoleMinuteRecord(text, rec)) {
            CheckMoment(rec.momentText, rec.moment);
            CheckItems(rec.items, text);
            for (const TStateItem& it : rec.items) VK_FUZZ_CHECK(!it.isMoment, text);
        }

        TConsoleLogLine log;
        if (ParseConsoleLogLine(text, log)) {
            vk::TDateTime moment = 0;
            if (ParseConsoleMoment(log.momentText, moment)) CheckMoment(log.momentText, moment);
            VK_FUZZ_CHECK(log.id.find('\t') == std::string::npos, text);
            VK_FUZZ_CHECK(log.momentText.find('\t') == std::string::npos, text);
            VK_FUZZ_CHECK(text.find(log.text) != std::string::npos, text);
        }
        const int count = ParseCount(text);
        VK_FUZZ_CHECK(count == 0 || text.find_first_of("0123456789") != std::string::npos, text);
    }
    vkfuzz::DrainEventRing();
    return 0;
}
