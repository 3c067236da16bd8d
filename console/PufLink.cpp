#include "console/PufLink.h"

#include <cmath>
#include <cstdio>

#include "platform/core/FloatFormat.h"

namespace {

// Only digits, signs, separators and an exponent mark: this keeps words such as "inf" and
// "nan" and hexadecimal floats out whatever the number reader underneath would accept.
bool PlainNumberText(const std::string& s) {
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',' || c == 'e' || c == 'E'))
            return false;
    }
    return true;
}

bool Convert(const std::string& s, double& out) {
    double v = 0;
    if (!PlainNumberText(s) || !vk::TryStrToFloat(s, v) || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

bool ParseNumber(const std::string& text, double& value) {
    std::string s = TrimLinkLine(text);
    if (s.empty()) return false;
    if (Convert(s, value)) return true;
    size_t p = s.find('.');
    if (p != std::string::npos) {
        s[p] = ',';
    } else {
        p = s.find(',');
        if (p == std::string::npos) return false;
        s[p] = '.';
    }
    return Convert(s, value);
}

int32_t TruncateMode(double number) {
    if (!(number > -2147483649.0 && number < 2147483648.0)) return 0;
    return static_cast<int32_t>(std::trunc(number));
}

TLinkRequest CheckRequestFrame(std::string_view line, std::string_view prefix) {
    TLinkRequest r;
    if (line.size() < prefix.size() + 10) return r;
    const size_t lt = line.find('<');
    // 1-based position p of "<" must be above 8, and the code "<XXXX>" must be complete.
    if (lt == std::string_view::npos || lt + 1 <= 8) return r;
    if (line.size() < lt + 6 || line[lt + 5] != '>') return r;
    const std::string_view body = line.substr(0, lt);
    const bool crcOk = line.substr(lt, 6) == CommandChecksum(body);
    const size_t colon = line.find(':');
    if (colon != prefix.size() || line.substr(0, colon) != prefix) return r;
    if (!crcOk) {
        r.check = TFrameCheck::BadCrc;
        return r;
    }
    // The command runs from after the prefix to the next ":" of the rest of the line (also one
    // behind the check code: such a command is simply unknown); a command of fewer than 4
    // characters, or none ended by ":", is refused. The data ends at the next "<".
    const std::string_view rest = line.substr(colon + 1);
    const size_t second = rest.find(':');
    if (second == std::string_view::npos || second < 4) {
        r.check = TFrameCheck::BadCmd;
        return r;
    }
    r.check = TFrameCheck::Accepted;
    r.command = std::string(rest.substr(0, second));
    const std::string_view afterColon = rest.substr(second + 1);
    r.data = TrimLinkLine(afterColon.substr(0, afterColon.find('<')));
    return r;
}
