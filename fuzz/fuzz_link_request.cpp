// The console link's request acceptance and dispatch, on fresh engines: every CR-ended line of
// the input goes to one engine as the serial worker hands it over and to another as the TCP
// server does. The first byte steers the harness: bit 0 appends the right check code to lines
// that carry none, so the fuzzer reaches the commands behind the frame checks.
//
// Invariants: every framed answer is one line (the unknown-command answer aside) with the
// prefix and a check code the service accepts; a record's state text reaches the service
// whole (every column known, every number finite); no set point or flag leaves its range.
#include <string>

#include "FuzzSupport.h"
#include "console/ConsoleEngine.h"
#include "console/PufLink.h"
#include "platform/core/Cp1251.h"
#include "platform/core/FloatFormat.h"
#include "foundation/StateColumns.h"
#include "foundation/StateText.h"
#include "service/AnswerContent.h"
#include "service/LinkAnswer.h"

namespace {

const std::string kPrefix = "PUF1";
const std::string kUnknownCommand = ":)\r\n";

// The answer text of a framed reply, as the service will read it.
void CheckAnswerText(const std::string& text) {
    if (text.empty() || text == kUnknownCommand) return;
    for (unsigned char c : vk::Utf8ToCp1251(text)) {
        VK_FUZZ_CHECK(c >= 32 || c == '\t', text);  // one line per answer
        VK_FUZZ_CHECK(c != '<', text);               // the check code's mark belongs to the frame
    }
    const size_t ok = text.find("_OK:");
    if (ok == std::string::npos) {
        VK_FUZZ_CHECK(text.rfind("Error:", 0) == 0 || text.find("_Error:") != std::string::npos, text);
        return;
    }
    // The service takes the answer back with its data.
    const std::string name = text.substr(0, ok);
    const std::string framed = kPrefix + ":" + text;
    std::string data;
    const std::string frame = vk::Utf8ToCp1251(framed) + CommandChecksum(vk::Utf8ToCp1251(framed));
    const std::string line = vk::Cp1251ToUtf8(frame);
    VK_FUZZ_CHECK(CheckAnswerFrame(frame, vk::Utf8ToCp1251(name), data) == TAnswerCheck::Accepted, line);
    const std::string sent = text.substr(ok + 4);
    VK_FUZZ_CHECK(vk::Cp1251ToUtf8(data) == sent, line);

    if (name == "GetStateRec" || name == "GetUnsavedRecord") {
        const std::vector<TStateItem> items = ParseStateItems(sent);
        VK_FUZZ_CHECK(items.size() == static_cast<size_t>(StateColumnCount) + 1, sent);
        for (const TStateItem& it : items) VK_FUZZ_CHECK(vkfuzz::Finite(it.number), sent);
    }
    if (name == "GetUnsavedRecord") {
        TConsoleMinuteRecord rec;
        VK_FUZZ_CHECK(ParseConsoleMinuteRecord(sent, rec), sent);
    }
    if (name == "GetLogRec") {
        TConsoleLogLine log;
        VK_FUZZ_CHECK(ParseConsoleLogLine(sent, log), sent);
    }
}

void CheckFramed(const TConsoleEngine& engine, const std::string& text) {
    const std::string bytes = engine.FrameLinkAnswer(text);
    VK_FUZZ_CHECK(bytes.rfind(kPrefix + ":", 0) == 0, bytes);
    VK_FUZZ_CHECK(bytes.size() >= kPrefix.size() + 7, bytes);
    const std::string body = bytes.substr(0, bytes.size() - 6);
    VK_FUZZ_CHECK(bytes.substr(body.size()) == CommandChecksum(body), bytes);
    CheckAnswerText(text);
}

void CheckEngine(const TConsoleEngine& engine, size_t lines) {
    for (int i = 0; i < LastSetCount; ++i) VK_FUZZ_CHECK(std::isfinite(engine.LastSet[i].load()), "LastSet");
    const TStateValues v = engine.GetStateValues();
    for (uint8_t f : {v.F1AR, v.F2AR, v.F1RR, v.F2RR, v.F1AFL, v.F2AFL, v.F1RFL, v.F2RFL})
        VK_FUZZ_CHECK(f <= 1, "mode flag");
    VK_FUZZ_CHECK(engine.ServedRequests >= 0 && static_cast<size_t>(engine.ServedRequests) <= lines, "served");
    VK_FUZZ_CHECK(engine.LinkErrors >= 0 && static_cast<size_t>(engine.LinkErrors) <= lines, "errors");
    VK_FUZZ_CHECK(engine.GetLogList().size() <= TConsoleEngine::MaxLogLines, "log");
}

// A few unsaved minutes, so the record commands have something to find and confirm.
void PrepareEngine(TConsoleEngine& engine) {
    const vk::TDateTime base = vk::EncodeDateTime(2024, 3, 15, 10, 20, 30, 0);
    for (int i = 0; i < 3; ++i) {
        engine.NowSource = [t = base + i / 1440.0] { return t; };
        engine.UpdateStateRecord();
    }
    engine.TickSource = [] { return 123456u; };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        vk::SetDecimalSeparator(',');
        return true;
    }();
    (void)once;
    if (size < 1 || size > 8192) return 0;
    const bool fixCodes = data[0] & 1;
    const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);

    TConfig config;
    config.ServerLinkPrefix = kPrefix;
    TConsoleEngine serial(config), tcp(config);
    PrepareEngine(serial);
    PrepareEngine(tcp);

    const std::vector<std::string_view> lines = vkfuzz::Split(in, '\r');
    for (std::string_view piece : lines) {
        std::string bytes(piece);
        if (fixCodes && bytes.find('<') == std::string::npos) bytes += CommandChecksum(TrimLinkLine(bytes));

        // The serial link hands over the line's bytes as they came.
        const TLinkReply reply = serial.HandleRequestLine(bytes, TLinkTransport::Serial);
        VK_FUZZ_CHECK(reply.kind != TLinkReply::Bare, reply.text);
        if (reply.kind == TLinkReply::Framed) CheckFramed(serial, reply.text);

        // The TCP server hands over the trimmed line and sends the answer's bytes as they are.
        std::string query = TrimLinkLine(bytes), answer;
        tcp.WinSockServerQuery(nullptr, query, answer);
        if (answer.empty()) continue;
        if (answer.rfind(kPrefix + ":", 0) == 0) {
            const std::string& b = answer;
            const std::string body = b.substr(0, b.size() - 6);
            VK_FUZZ_CHECK(b.size() >= kPrefix.size() + 7 && b.substr(body.size()) == CommandChecksum(body), b);
            CheckAnswerText(vk::Cp1251ToUtf8(body.substr(kPrefix.size() + 1)));
        } else {
            VK_FUZZ_CHECK(answer == "Error:BAD CRC" || answer == "Error:Cmd" ||
                              (answer.size() == 21 && answer.compare(19, 2, "\r\n") == 0),
                          answer);
        }
    }
    CheckEngine(serial, lines.size());
    CheckEngine(tcp, lines.size());
    vkfuzz::DrainEventRing();
    return 0;
}
