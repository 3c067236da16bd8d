// The console link's acceptance rules and command dispatcher, shared by the serial line and TCP.

#include "console/ConsoleEngine.h"
#include "foundation/ControlItems.h"
#include "foundation/StateText.h"
#include "platform/core/Cp1251.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"

namespace {

// The control-log texts of the link's set commands, by TSetKind and by TModeGroup; the line
// goes on with the section digit and the value.
const char* const SetPointLogTexts[6] = {
    "Новое задание c ЦСБ: текущий расход собирателя ",
    "Новое задание c ЦСБ: текущий расход пенообразователя ",
    "Новое задание c ЦСБ: текущий расход флокулянта ",
    "Новое задание c ЦСБ: удельный расход собирателя ",
    "Новое задание c ЦСБ: удельный расход пенообразователя ",
    "Новое задание c ЦСБ: удельный расход флокулянта ",
};
// ModeLogTexts is indexed by a mode item's Kind and SetPointLogTexts by a set-point item's Kind,
// so a mode item's Kind must be 0 or 1 and a set-point item's Kind 0 to 5.
const char* const ModeLogTexts[2] = {
    "Новое задание c ЦСБ: режим управления дозатором реагента секции №",
    "Новое задание c ЦСБ: режим управления дозатором флокулянта секции №",
};

}  // namespace

// Answers with the item's Answer name followed by "_OK:" or "_Error:..."; each refusal counts one
// link error and leaves LastSet and the control log untouched.
std::string TConsoleEngine::SetPointCommand(const TControlItem& item, const std::string& data) {
    const std::string name = item.Answer;
    if (data.empty()) {
        ++LinkErrors;
        return name + "_Error:no data";
    }
    double number = 0;
    // A number a float32 set point cannot hold would be stored as infinity: bad data too.
    if (!ParseNumber(data, number) || !FitsFloat32(number)) {
        ++LinkErrors;
        return name + "_Error:bad data";
    }
    // The number is narrowed to float once, so LastSet and the log line show the same value; typed
    // "12,5" is logged as that float's text, not as typed.
    const float stored = static_cast<float>(number);
    LastSet[LastSetIndex(item.Kind, item.Section)] = stored;
    // Section 0 is written as digit '1' and section 1 as '2'; the digit is a single character, so
    // this holds only for sections 0 to 8.
    AddLogLine(std::string(SetPointLogTexts[item.Kind]) + char('1' + item.Section) + " = " +
               vk::FloatToStr(static_cast<double>(stored)));
    return name + "_OK:";
}

std::string TConsoleEngine::ModeCommand(const TControlItem& item, const std::string& data) {
    const std::string name = item.Answer;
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
    SetModeFlags(item.Kind, item.Section, automatic != 0, manual != 0);
    AddLogLine(std::string(ModeLogTexts[item.Kind]) + char('1' + item.Section) + " = " + vk::IntToStr(m));
    return name + "_OK:";
}

// Tries the fixed record and log commands first, then the control table. Only SetSaveFlag,
// DeleteLogRec and the control commands read the data.
std::string TConsoleEngine::DispatchCommand(const std::string& command, const std::string& data) {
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

    // Copies the first unsaved record under the lock and formats it after releasing it. Repeated
    // calls return the same record until SetSaveFlag marks it.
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
        // This refusal and SetSaveFlag's carry no command name before "Error:".
        if (!found) return "Error:no records";
        return "GetUnsavedRecord_OK:" + MakeStateText(rec, true);
    }

    if (command == "SetSaveFlag") {
        std::lock_guard<std::mutex> g(RecordsLock);
        for (auto& r : MinuteList) {
            // The data must equal the record's minute text exactly. Only the first match is
            // marked, and a record already saved still answers OK.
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

    // The first line is read but not removed; the client removes it with DeleteLogRec. An empty
    // log gives an empty answer: over TCP nothing is sent, over the serial line an empty framed
    // answer is sent.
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
                // A prefix match: the first line that begins with the data is removed, so data
                // "12" also removes a line beginning "123".
                if (it->compare(0, data.size(), data) == 0) {
                    LogList.erase(it);
                    return "DeleteLogRec_OK:1";
                }
            }
        }
        // Nothing removed still answers OK, with count 0.
        return "DeleteLogRec_OK:0";
    }

    // A mode item goes to ModeCommand, any other control item to SetPointCommand.
    if (const TControlItem* item = FindControlCommand(command))
        return item->IsMode() ? ModeCommand(*item, data) : SetPointCommand(*item, data);
    return ":)\r\n";
}

std::string TConsoleEngine::FrameLinkAnswer(const std::string& answerUtf8) const {
    return FrameLinkBytes(vk::Utf8ToCp1251(Config.ServerLinkPrefix), vk::Utf8ToCp1251(answerUtf8));
}

// The transports differ here. TCP counts every non-empty line as served, and answers frame errors
// and "GetTimeA" bare. The serial line counts only accepted and bad-CRC frames, and frames its
// error answers. On an exception, TCP beeps and answers nothing, while serial counts a link error
// and answers "Error:internal error".
TLinkReply TConsoleEngine::HandleRequestLine(const std::string& line, TLinkTransport transport) {
    TLinkReply reply;
    // The frame and its check code are judged on the line's bytes; only the accepted command and
    // its data are decoded, once.
    const std::string t = TrimLinkLine(line);
    // A blank line is neither answered nor counted.
    if (t.empty()) return reply;
    const bool tcp = transport == TLinkTransport::Tcp;
    if (tcp) {
        ++ServedRequests;
        // Matched against the whole trimmed line before any frame check, so this request carries
        // no prefix or check code.
        if (t == "GetTimeA") {
            reply.kind = TLinkReply::Bare;
            reply.text = vk::FormatDateTime("dd.mm.yyyy hh:nn:ss", Now()) + "\r\n";
            return reply;
        }
    }
    // The prefix is converted to cp1251 so that it compares byte for byte with the raw line.
    const TLinkRequest req = CheckRequestFrame(t, vk::Utf8ToCp1251(Config.ServerLinkPrefix));
    switch (req.check) {
    case TFrameCheck::Drop: return reply;
    case TFrameCheck::BadCrc:
    case TFrameCheck::BadCmd:
        ++LinkErrors;
        if (!tcp && req.check == TFrameCheck::BadCrc) ++ServedRequests;
        reply.kind = tcp ? TLinkReply::Bare : TLinkReply::Framed;
        reply.text = req.check == TFrameCheck::BadCrc ? "Error:BAD CRC" : "Error:Cmd";
        return reply;
    case TFrameCheck::Accepted: break;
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
    // Over TCP an empty answer, such as GetLogRec on an empty log, sends nothing.
    if (tcp && answer.empty()) return reply;
    reply.kind = TLinkReply::Framed;
    reply.text = std::move(answer);
    return reply;
}
