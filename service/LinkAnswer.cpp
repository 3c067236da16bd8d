#include "service/LinkAnswer.h"

#include "foundation/LinkFrame.h"

std::string MakeRequestFrame(const std::string& prefix, const std::string& command) {
    const bool hasSeparator = command.find(':') != std::string::npos;
    return "     " + FrameLinkText(prefix, hasSeparator ? command : command + ":");
}

TAnswerCheck CheckAnswerFrame(const std::string& line, const std::string& name, std::string& data) {
    // Character positions count cp1251 bytes, as on the line.
    const std::string a = TrimLinkLine(line);
    if (a.empty()) return TAnswerCheck::Other;
    if (a.find("_Error:") != std::string::npos) return TAnswerCheck::Refused;
    if (a.find(name) == std::string::npos) return TAnswerCheck::Other;
    const size_t k = a.find("_OK:");
    if (k == std::string::npos) return TAnswerCheck::Refused;
    const size_t p = a.find('<');
    if (p == std::string::npos || a.size() < p + 6) return TAnswerCheck::Refused;
    if (a.substr(p, 6) != CommandChecksum(std::string_view(a).substr(0, p))) return TAnswerCheck::Refused;
    std::string body = a.substr(0, p);
    if (!body.empty() && body.back() == ':') body.pop_back();
    data = k + 4 <= body.size() ? body.substr(k + 4) : std::string();
    return TAnswerCheck::Accepted;
}
