/*
 * Frames requests to the console and classifies one answer line. CheckAnswerFrame tests in order:
 * blank, any error answer, name absent, missing "_OK:", then the six-byte check code at the first
 * '<'; only an accepted line yields data.
 */
#include "service/LinkAnswer.h"

#include "foundation/LinkFrame.h"
#include "platform/core/Cp1251.h"

std::string MakeRequestFrame(const std::string& prefix, const std::string& command) {
    const bool hasSeparator = command.find(':') != std::string::npos;
    // Both parts become cp1251 before framing, so the check code covers the bytes that go on the
    // line.
    return "     " + FrameLinkBytes(vk::Utf8ToCp1251(prefix), vk::Utf8ToCp1251(hasSeparator ? command : command + ":"));
}

namespace {

// The console's answer that it cannot use the data of the command `name`: the refusal text
// without prefix and check code, or "" for any other answer (garbled included).
std::string ContentRefusal(const std::string& answer, const std::string& name) {
    const size_t p = answer.find('<');
    if (p == std::string::npos || answer.size() < p + 6) return "";
    const std::string body = answer.substr(0, p);
    if (answer.substr(p, 6) != CommandChecksum(body)) return "";
    for (const char* kind : {"_Error:bad data", "_Error:no data"}) {
        const std::string refusal = name + kind;
        // For name "Save", body "P:Save_Error:no data" ends with the refusal right after a ':', so
        // the refusal is returned.
        if (body.size() > refusal.size() && body.compare(body.size() - refusal.size(), refusal.size(), refusal) == 0 &&
            body[body.size() - refusal.size() - 1] == ':')
            return refusal;
    }
    return "";
}

}  // namespace

TAnswerCheck CheckAnswerFrame(const std::string& line, const std::string& name, std::string& data) {
    // Character positions count cp1251 bytes, as on the line.
    const std::string a = TrimLinkLine(line);
    data.clear();
    if (a.empty()) return TAnswerCheck::Other;
    // Classed before the name test, so an error answer that does not mention name also lands here.
    if (a.find("_Error:") != std::string::npos) {
        data = ContentRefusal(a, name);
        return TAnswerCheck::ErrorAnswer;
    }
    if (a.find(name) == std::string::npos) return TAnswerCheck::Other;
    const size_t k = a.find("_OK:");
    if (k == std::string::npos) return TAnswerCheck::Refused;
    const size_t p = a.find('<');
    if (p == std::string::npos || a.size() < p + 6) return TAnswerCheck::Refused;
    if (a.substr(p, 6) != CommandChecksum(std::string_view(a).substr(0, p))) return TAnswerCheck::Refused;
    std::string body = a.substr(0, p);
    if (!body.empty() && body.back() == ':') body.pop_back();
    // Data starts after the first "_OK:": "P:Cnt_OK:12:<code" gives "12"; "P:Cnt_OK:<code" loses
    // that colon to the dropped ':' and gives empty data.
    data = k + 4 <= body.size() ? body.substr(k + 4) : std::string();
    return TAnswerCheck::Accepted;
}
