// The console link's acceptance rules and command dispatcher, shared by the serial line and TCP.
#include <cmath>

#include "console/ConsoleEngine.h"
#include "foundation/StateText.h"
#include "platform/core/Cp1251.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"

namespace {

struct SetPointEntry {
    const char* name;  // command without the section digit
    int kind;
    const char* logText;
};

// In the order the dispatcher tries them.
const SetPointEntry SetPointCommands[] = {
    {"SetZRRS", KindZRRS, "Новое задание c ЦСБ: удельный расход собирателя "},
    {"SetZRRP", KindZRRP, "Новое задание c ЦСБ: удельный расход пенообразователя "},
    {"SetZRFL", KindZRFL, "Новое задание c ЦСБ: удельный расход флокулянта "},
    {"SetTRRS", KindTRRS, "Новое задание c ЦСБ: текущий расход собирателя "},
    {"SetTRRP", KindTRRP, "Новое задание c ЦСБ: текущий расход пенообразователя "},
    {"SetTRFL", KindTRFL, "Новое задание c ЦСБ: текущий расход флокулянта "},
};

struct ModeEntry {
    const char* name;
    int group;
    const char* logText;
};

const ModeEntry ModeCommands[] = {
    {"SetModeR", GroupReagent, "Новое задание c ЦСБ: режим управления дозатором реагента секции №"},
    {"SetModeFL", GroupFlocculant, "Новое задание c ЦСБ: режим управления дозатором флокулянта секции №"},
};

// "<name>1" or "<name>2": the section index, or -1.
int SectionOfCommand(const std::string& command, const char* name)
{
    const std::string n(name);
    if (command.size() != n.size() + 1 || command.compare(0, n.size(), n) != 0) return -1;
    const char d = command.back();
    if (d == '1') return 0;
    if (d == '2') return 1;
    return -1;
}

}  // namespace

std::string TConsoleEngine::SetPointCommand(const std::string& name, const std::string& data, int kind, int j)
{
    if (data.empty()) {
        ++LinkErrors;
        return name + "_Error:no data";
    }
    double number = 0;
    // A number a float32 set point cannot hold would be stored as infinity: bad data too.
    if (!ParseNumber(data, number) || !std::isfinite(static_cast<float>(number))) {
        ++LinkErrors;
        return name + "_Error:bad data";
    }
    const float stored = static_cast<float>(number);
    LastSet[LastSetIndex(kind, j)] = stored;
    const char* logText = "";
    for (const auto& e : SetPointCommands)
        if (e.kind == kind) logText = e.logText;
    AddLogLine(std::string(logText) + char('1' + j) + " = " + vk::FloatToStr(static_cast<double>(stored)));
    return name + "_OK:";
}

std::string TConsoleEngine::ModeCommand(const std::string& name, const std::string& data, int group, int j)
{
    if (data.empty()) {
        ++LinkErrors;
        return name + "_Error:no data";
    }
    double number = 0;
    if (!ParseNumber(data, number)) {
        ++LinkErrors;
        return name + "_Error:bad data";
    }
    const int32_t m = TruncateMode(number);
    uint8_t automatic = 0, manual = 0;
    DecodeMode(m, automatic, manual);
    SetModeFlags(group, j, automatic != 0, manual != 0);
    const char* logText = "";
    for (const auto& e : ModeCommands)
        if (e.group == group) logText = e.logText;
    AddLogLine(std::string(logText) + char('1' + j) + " = " + vk::IntToStr(m));
    return name + "_OK:";
}

std::string TConsoleEngine::DispatchCommand(const std::string& command, const std::string& data)
{
    if (command == "GetStateRec") return "GetStateRec_OK:" + MakeStateText(GetCurrentRecord(), false);

    if (command == "GetUnsavedCount") {
        size_t count = 0;
        {
            std::lock_guard<std::mutex> g(RecordsLock);
            for (const auto& r : MinuteList)
                if (r.Saved == 0) ++count;
        }
        return "GetUnsavedCount_OK:" + vk::IntToStr(static_cast<int64_t>(count));
    }

    if (command == "GetUnsavedRecord") {
        TMinuteRecord rec;
        bool found = false;
        {
            std::lock_guard<std::mutex> g(RecordsLock);
            for (const auto& r : MinuteList) {
                if (r.Saved == 0) {
                    rec = r;
                    found = true;
                    break;
                }
            }
        }
        if (!found) return "Error:no records";
        return "GetUnsavedRecord_OK:" + MakeStateText(rec, true);
    }

    if (command == "SetSaveFlag") {
        std::lock_guard<std::mutex> g(RecordsLock);
        for (auto& r : MinuteList) {
            if (MinuteMomentText(r.RecMoment) == data) {
                r.Saved = 1;
                return "SetSaveFlag_OK:";
            }
        }
        return "Error:record not found";
    }

    if (command == "GetLogRecCount") {
        std::lock_guard<std::mutex> g(LogLock);
        return "GetLogRecCount_OK:" + vk::IntToStr(static_cast<int64_t>(LogList.size()));
    }

    if (command == "GetLogRec") {
        std::lock_guard<std::mutex> g(LogLock);
        if (LogList.empty()) return std::string();
        return "GetLogRec_OK:" + LogList.front();
    }

    if (command == "DeleteLogRec") {
        // Lines are named by their tick text; an empty name names no line.
        std::lock_guard<std::mutex> g(LogLock);
        if (!data.empty()) {
            for (auto it = LogList.begin(); it != LogList.end(); ++it) {
                if (it->compare(0, data.size(), data) == 0) {
                    LogList.erase(it);
                    return "DeleteLogRec_OK:1";
                }
            }
        }
        return "DeleteLogRec_OK:0";
    }

    for (const auto& e : SetPointCommands) {
        const int j = SectionOfCommand(command, e.name);
        if (j >= 0) return SetPointCommand(e.name, data, e.kind, j);
    }
    for (const auto& e : ModeCommands) {
        const int j = SectionOfCommand(command, e.name);
        if (j >= 0) return ModeCommand(e.name, data, e.group, j);
    }
    return ":)\r\n";
}

std::string TConsoleEngine::FrameLinkAnswer(const std::string& answerUtf8) const
{
    return FrameLinkBytes(vk::Utf8ToCp1251(Config.ServerLinkPrefix), vk::Utf8ToCp1251(answerUtf8));
}

TLinkReply TConsoleEngine::HandleRequestLine(const std::string& line, TLinkTransport transport)
{
    TLinkReply reply;
    // The frame and its check code are judged on the line's bytes; only the accepted command and
    // its data are decoded, once.
    const std::string t = TrimLinkLine(line);
    if (t.empty()) return reply;
    const bool tcp = transport == TLinkTransport::Tcp;
    if (tcp) {
        ++ServedRequests;
        if (t == "GetTimeA") {
            reply.kind = TLinkReply::Bare;
            reply.text = vk::FormatDateTime("dd.mm.yyyy hh:nn:ss", Now()) + "\r\n";
            return reply;
        }
    }
    const TLinkRequest req = CheckRequestFrame(t, vk::Utf8ToCp1251(Config.ServerLinkPrefix));
    switch (req.check) {
    case TFrameCheck::Drop:
        return reply;
    case TFrameCheck::BadCrc:
    case TFrameCheck::BadCmd:
        ++LinkErrors;
        if (!tcp && req.check == TFrameCheck::BadCrc) ++ServedRequests;
        reply.kind = tcp ? TLinkReply::Bare : TLinkReply::Framed;
        reply.text = req.check == TFrameCheck::BadCrc ? "Error:BAD CRC" : "Error:Cmd";
        return reply;
    case TFrameCheck::Accepted:
        break;
    }
    if (!tcp) ++ServedRequests;
    std::string answer;
    try {
        answer = DispatchCommand(vk::Cp1251ToUtf8(req.command), vk::Cp1251ToUtf8(req.data));
    } catch (...) {
        if (tcp) {
            vk::MessageBeep();
            return reply;
        }
        ++LinkErrors;
        answer = "Error:internal error";
    }
    if (tcp && answer.empty()) return reply;
    reply.kind = TLinkReply::Framed;
    reply.text = std::move(answer);
    return reply;
}
