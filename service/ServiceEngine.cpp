#include "service/ServiceEngine.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "foundation/ControlItems.h"
#include "foundation/Eventlog.h"
#include "foundation/LinkFrame.h"
#include "foundation/Utils.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Hooks.h"
#include "platform/core/Tick.h"
#include "service/AnswerContent.h"
#include "service/LinkAnswer.h"

using vk::TDateTime;
using vk::TSqlValue;

namespace {

// The SET list or column list of a statement: names come from the known list only.
std::string QuotedColumn(const std::string& known) { return "`" + known + "`"; }

}  // namespace

// ---------------------------------------------------------------------------------------------

void TCommandQueue::Add(const std::string& command) {
    std::lock_guard<std::mutex> lock(mu_);
    items_.push_back(command);
}

bool TCommandQueue::First(std::string& command) const {
    std::lock_guard<std::mutex> lock(mu_);
    if (items_.empty()) return false;
    command = items_.front();
    return true;
}

void TCommandQueue::RemoveFirst() {
    std::lock_guard<std::mutex> lock(mu_);
    if (!items_.empty()) items_.pop_front();
}

size_t TCommandQueue::Count() const {
    std::lock_guard<std::mutex> lock(mu_);
    return items_.size();
}

std::vector<std::string> TCommandQueue::Items() const {
    std::lock_guard<std::mutex> lock(mu_);
    return {items_.begin(), items_.end()};
}

void TCommandQueue::Clear() {
    std::lock_guard<std::mutex> lock(mu_);
    items_.clear();
}

const TManualCommand ManualCommands[12] = {
    {"Текущий расход собирателя секции №1", SetPointItem(KindTRRS, 0).Column},
    {"Текущий расход пенообразователя секции №1", SetPointItem(KindTRRP, 0).Column},
    {"Удельный расход собирателя секции №1", SetPointItem(KindZRRS, 0).Column},
    {"Удельный расход пенообразователя секции №1", SetPointItem(KindZRRP, 0).Column},
    {"Текущий расход собирателя секции №2", SetPointItem(KindTRRS, 1).Column},
    {"Текущий расход пенообразователя секции №2", SetPointItem(KindTRRP, 1).Column},
    {"Удельный расход собирателя секции №2", SetPointItem(KindZRRS, 1).Column},
    {"Удельный расход пенообразователя секции №2", SetPointItem(KindZRRP, 1).Column},
    {"Режим дозатора реагента-собирателя секции №1", ModeItem(GroupReagent, 0).Column},
    {"Режим дозатора реагента-собирателя секции №2", ModeItem(GroupReagent, 1).Column},
    {"Режим дозатора реагента-флокулянта секции №1", ModeItem(GroupFlocculant, 0).Column},
    {"Режим дозатора реагента-флокулянта секции №2", ModeItem(GroupFlocculant, 1).Column},
};

// ---------------------------------------------------------------------------------------------

TServiceEngine::TServiceEngine() : constructed_(std::chrono::steady_clock::now()) {
    LastSetMoment = vk::Now();
    winSock_.SetLinkPort(7777);
    winSock_.SetTryCount(3);
    winSock_.SetDoubleThreadMode(true);
}

TServiceEngine::~TServiceEngine() {
    worker_.Join();
    if (winSock_.GetConnected()) winSock_.Disconnect();
}

TServiceSettings TServiceEngine::GetSettings() const {
    std::lock_guard<std::mutex> lock(settingsMu_);
    return settings_;
}

void TServiceEngine::SetSettings(const TServiceSettings& settings) {
    std::lock_guard<std::mutex> lock(settingsMu_);
    settings_ = settings;
}

bool TServiceEngine::OpenDb(vk::TSqlConnection& db) const {
    // The service's statements are given 30 s, where the windows' are given 10.
    constexpr vk::TSqlTimeouts timeouts{5, 30, 30};
    const TServiceSettings s = GetSettings();
    vk::TSqlConnectParams p;
    if (!vk::SettingsConnectParams(s.HostName, s.Login, s.Password, p, timeouts)) {
        db.Close();
        return false;
    }
    return db.Open(p);
}

std::string TServiceEngine::LastMessage() const {
    std::lock_guard<std::mutex> lock(messageMu_);
    return lastMessage_;
}

std::string TServiceEngine::MakeSetCommand(const TControlItem& item, double value) {
    return std::string(item.Command) + ":" + FloatToStrDot(value);
}

bool TServiceEngine::QueueSetCommand(const std::string& name, double value) {
    const TControlItem* item = FindControlColumn(name);
    return item != nullptr && QueueSetCommand(*item, value);
}

bool TServiceEngine::QueueSetCommand(const TControlItem& item, double value) {
    if (!FitsFloat32(value)) {
        char text[40];
        std::snprintf(text, sizeof text, "%.15g", value);
        EventPost(std::string("Задание ") + item.Column + " = " + text + " вне допустимого диапазона и не отправлено на ПУФ.", 1);
        return false;
    }
    CommandQueue.Add(MakeSetCommand(item, value));
    return true;
}

// --- the window's database jobs ---------------------------------------------------------------

bool TServiceEngine::ConnectSqlServer() {
    controlDb_.Close();
    userDb_.Close();
    if (!OpenDb(controlDb_) || !OpenDb(userDb_)) {
        EventPost("Не могу подключиться к SQL серверу.", 1);
        windowDbOpened_ |= userDb_.Connected();
        return userDb_.Connected();
    }
    windowDbOpened_ = true;
    return true;
}

void TServiceEngine::ReopenLostWindowDatabase() {
    if (!windowDbOpened_) return;
    auto lost = [](const vk::TSqlConnection& c) {
        return !c.Connected() || c.LastError().kind == vk::TSqlErrorKind::Connection;
    };
    if (!lost(userDb_) && !lost(controlDb_)) return;
    const uint32_t now = vk::GetTickCount();
    if (lastWindowReopenTick_ != 0 && now - lastWindowReopenTick_ < 5000) return;
    // Both meet the same server: what dropped one has dropped the other, and a server that
    // does not answer the first is not asked twice.
    if (!OpenDb(userDb_))
        NoteSetCheckDb(false, userDb_.LastError());
    else if (!OpenDb(controlDb_))
        NoteSetCheckDb(false, controlDb_.LastError());
    // Spaced from the end of the try: a try that waited out its time-outs is not followed at once.
    lastWindowReopenTick_ = vk::GetTickCount();
    if (lastWindowReopenTick_ == 0) lastWindowReopenTick_ = 1;
}

// One shown event when the set-point check loses the database, one when it reaches it again.
void TServiceEngine::NoteSetCheckDb(bool reached, const vk::TSqlError& error) {
    if (reached) {
        if (setCheckDbLost_.exchange(false))
            EventPost("Связь с сервером базы данных восстановлена, задания операторов снова передаются на ПУФ.", 0);
    } else if (error.kind == vk::TSqlErrorKind::Connection && !setCheckDbLost_.exchange(true)) {
        EventPost("Нет связи с сервером базы данных: задания операторов не передаются на ПУФ. " + error.Describe(), 1);
    }
}

bool TServiceEngine::StartReception() {
    // The database is connected only when no thread runs; a refused connection refuses the start.
    if (!worker_.Start([this] { ReceptionLoop(); }, [this] { return ConnectSqlServer(); })) return false;
    ThreadStartMoment = vk::Now();
    return true;
}

bool TServiceEngine::StopReception() { return worker_.Stop(std::chrono::milliseconds(1000)); }

bool TServiceEngine::ReadPufState(vk::TSqlResult& result) {
    if (!userDb_.Connected()) return false;
    return userDb_.Query("select * from puf_state order by RecMoment DESC", {}, result);
}

void TServiceEngine::CheckNewSetPoints() {
    if (!userDb_.Connected()) return;
    vk::TSqlResult r;
    auto fail = [this]() {
        NoteSetCheckDb(false, controlDb_.LastError());
        return std::runtime_error(controlDb_.LastError().Describe());
    };
    if (!lastSetOnServerClock_) {
        // The service's start, placed on the server's clock: control_vector moments are the
        // server's, and a service clock that runs ahead must not hide rows written after it
        // started, nor a clock that lags let older rows through.
        if (!controlDb_.Query("select NOW() ServerNow", {}, r) || r.Empty()) throw fail();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - constructed_)
                                 .count();
        const int64_t serverNowMs = vk::DateTimeToMs(r.Cell(0, "ServerNow").AsDateTime());
        LastSetMoment = vk::MsToDateTime(serverNowMs - elapsed);
        lastSetOnServerClock_ = true;
    }
    if (!controlDb_.Query("select max(RecMoment)  MaxMoment from control_vector", {}, r)) throw fail();
    NoteSetCheckDb(true, {});
    const TDateTime maxMoment = r.Cell(0, "MaxMoment").AsDateTime(0);
    if (vk::DateTimeToMs(maxMoment) <= vk::DateTimeToMs(LastSetMoment)) return;
    if (!controlDb_.Query("select * from control_vector where RecMoment = ? order by RecMoment",
                          {TSqlValue::Moment(maxMoment)}, r))
        throw fail();
    // Handled only now that the row is read: a read that fails leaves the moment behind it, and
    // the next check reads the row again instead of skipping an operator's set point.
    LastSetMoment = maxMoment;
    if (r.Empty()) return;
    // In the row's column order; RecMoment and UserName are no item's column.
    for (size_t c = 0; c < r.Columns().size(); ++c) {
        const TControlItem* item = FindControlColumn(r.Columns()[c]);
        if (item == nullptr) continue;
        const TSqlValue& v = r.Cell(0, c);
        if (v.IsNull()) continue;
        QueueSetCommand(*item, v.AsDouble(NAN));
    }
}

void TServiceEngine::CheckNewSetTimerTick() {
    ReopenLostWindowDatabase();
    if (!userDb_.Connected()) return;
    if (checkTicks_ < 15) {
        ++checkTicks_;
        return;
    }
    try {
        CheckNewSetPoints();
    } catch (...) {
        vk::MessageBeep();
        EventPost("Ошибка проверки нового задания.", 0);
    }
}

// --- console link client -----------------------------------------------------------------------

std::string TServiceEngine::CommandChecksum(const std::string& text) {
    return ::CommandChecksum(vk::Utf8ToCp1251(text));
}

void TServiceEngine::CountLinkError() {
    ++ErrorCount;
    ++LinkErrorCount;
}

TPufTransport& TServiceEngine::CurrentLink() {
    if (UseTcpLink) return tcpLink_;
    return serialLink_;
}

bool TServiceEngine::SendPufCommand(const std::string& command) {
    TPufTransport& link = CurrentLink();
    if (!link.IsOpen()) return false;
    const bool sent = link.SendLine(MakeRequestFrame(GetSettings().link_prefix, command));
    if (sent) ++CycleCount;
    return sent;
}

// The answer is judged on its bytes and only its data is decoded to text.
std::string TServiceEngine::ReadPufAnswer(const std::string& name, std::string* refusal) {
    const uint32_t start = vk::GetTickCount();
    const std::string wanted = vk::Utf8ToCp1251(name);
    do {
        std::string line, data;
        const TAnswerCheck check =
            CurrentLink().ReadLine(wanted, line) ? CheckAnswerFrame(line, wanted, data) : TAnswerCheck::Other;
        switch (check) {
        case TAnswerCheck::ErrorAnswer:
            if (refusal) *refusal = vk::Cp1251ToUtf8(data);
            return "";
        case TAnswerCheck::Refused: return "";
        case TAnswerCheck::Accepted: return data.empty() ? "OK" : vk::Cp1251ToUtf8(data);
        case TAnswerCheck::Other: break;
        }
        // Only a failure that returns at once is read again, for at most 4 ms: a line that
        // waited for the console has used its time.
    } while (vk::GetTickCount() - start < 4);
    return "";
}

// --- reception loop ----------------------------------------------------------------------------

void TServiceEngine::Pause(uint32_t ms) {
    PacingMs += ms;
    LoopSleep(ms);
}

void TServiceEngine::ReceptionLoop() {
    ErrorCount = 0;
    linkDb_.Close();
    if (!OpenDb(linkDb_)) {
        EventPost("Не могу подключиться к серверу базы данных.", 1);
        return;
    }
    TServiceSettings s = GetSettings();
    // Without TCP allowed a start goes back to the serial line: a TCP link kept from an earlier
    // run would otherwise never be left, and with the console's network access off the data
    // would stop for good.
    if (!s.enable_ip_link) SetLink(false);
    // Without the serial line the loop still starts when TCP is allowed: the errors switch to it.
    if (!serialLink_.IsOpen() && !serialLink_.Open(s) && !s.enable_ip_link) {
        EventPost("Поток связи c ПУФ: Не могу подключить порт " + s.port_name, 1);
        linkDb_.Close();
        return;
    }
    RaiseWorkerPriority(vk::TThreadPriority::AboveNormal, "Поток связи c ПУФ");
    ThreadStartMoment = vk::Now();
    CycleCount = 0;
    ErrorCount = 0;
    LinkErrorCount = 0;
    keptStreak_ = false;

    uint32_t lastStateTick = LoopTickCount() - 1000;  // the first cycle copies the state
    while (!StopRequested) {
        const uint32_t t0 = LoopTickCount();
        bool workMoved = false;
        bool pace = true;
        try {
            ++CycleCount;
            s = GetSettings();
            ReopenLostDatabase();
            SwitchLinkOnErrors(s);
            SendQueuedCommand(workMoved);
            if (StopRequested) break;
            Pause(50);
            CopyLogRecord(workMoved);
            if (StopRequested) break;
            Pause(50);
            CopyStateRecord(lastStateTick);
            if (StopRequested) break;
            Pause(50);
            pace = CopyUnsavedRecord(workMoved);
        } catch (...) {
            vk::MessageBeep();
            pace = true;
        }
        if (!pace) continue;
        const uint32_t elapsed = LoopTickCount() - t0;  // unsigned: right across the wrap
        if (elapsed < 100 || workMoved) {
            Pause(150);
        } else {
            // Until 980 ms after the cycle began, in WaitUntil's slices, leaving early on stop.
            for (uint32_t slice : WaitSlices(elapsed, 980)) {
                if (StopRequested) break;
                Pause(slice);
            }
        }
    }
    serialLink_.Close();
    linkDb_.Close();
}

// After the server went away (restart, network) the connection is opened again, at most every
// five seconds, so storing resumes by itself; until then everything stays on the console.
void TServiceEngine::ReopenLostDatabase() {
    if (linkDb_.Connected() && linkDb_.LastError().kind != vk::TSqlErrorKind::Connection) return;
    const uint32_t now = vk::GetTickCount();
    if (lastReopenTick_ != 0 && now - lastReopenTick_ < 5000) return;
    lastReopenTick_ = now;
    if (OpenDb(linkDb_)) keptStreak_ = false;
}

void TServiceEngine::SetLink(bool tcp) {
    if (UseTcpLink == tcp) return;
    UseTcpLink = tcp;
    EventPost(tcp ? "Связь с ПУФ переключена на TCP/IP." : "Связь с ПУФ переключена на RS-485.", 0);
}

bool TServiceEngine::SwitchLinkOnErrors(const TServiceSettings& s) {
    if (LinkErrorCount > 10) {
        // While TCP is allowed the errors toggle the link; without it they only bring a TCP
        // link back to the serial line.
        if (s.enable_ip_link || UseTcpLink) SetLink(!UseTcpLink);
        LinkErrorCount = 0;
    }
    // The serial port is not reopened here: it stays as the loop's start left it.
    if (UseTcpLink) {
        if (!tcpLink_.IsOpen()) tcpLink_.Open(s);
    } else if (tcpLink_.IsOpen()) {
        tcpLink_.Close();
    }
    return UseTcpLink;
}

void TServiceEngine::SendQueuedCommand(bool& workMoved) {
    std::string item;
    if (!CommandQueue.First(item)) return;
    workMoved = true;
    if (!SendPufCommand(item)) return;
    // The item's answer name: SetTRRS1:12.5 waits for SetTRRS.
    const size_t p = item.find(':');
    const TControlItem* control = p == std::string::npos ? nullptr : FindControlCommand(item.substr(0, p));
    if (control == nullptr) {
        // Only the items' commands are queued; anything else has no answer to wait for.
        EventPost("Bad command in FIFO!", 0);
        return;
    }
    std::string refusal;
    const std::string answer = ReadPufAnswer(control->Answer, &refusal);
    if (answer == "OK") {
        CommandQueue.RemoveFirst();
    } else if (!refusal.empty()) {
        // The console cannot use this value: sent again it would be refused again and hold up
        // every command behind it. The link itself works, so no link error is counted.
        CommandQueue.RemoveFirst();
        EventPost("ПУФ отклонил задание " + item + ": " + refusal, 1);
        std::lock_guard<std::mutex> lock(messageMu_);
        lastMessage_ = refusal;
    } else {
        CountLinkError();
        std::lock_guard<std::mutex> lock(messageMu_);
        lastMessage_ = answer;
    }
}

void TServiceEngine::CopyLogRecord(bool& workMoved) {
    if (!SendPufCommand("GetLogRecCount")) {
        CountLinkError();
        return;
    }
    const std::string countText = ReadPufAnswer("GetLogRecCount");
    if (countText.empty()) {
        CountLinkError();
        return;
    }
    if (ParseCount(countText) == 0) return;
    workMoved = true;
    if (!SendPufCommand("GetLogRec")) return;
    const std::string line = ReadPufAnswer("GetLogRec");
    if (line.empty()) return;
    TConsoleLogLine log;
    if (!ParseConsoleLogLine(line, log)) return;  // stays on the console
    const std::string& id = log.id;
    const std::string& momentText = log.momentText;
    const std::string& text = log.text;
    TDateTime moment;
    if (!ParseConsoleMoment(momentText, moment)) {
        // No moment the table can hold (2026-02-30, a garbled one): kept, it would hold up every
        // line behind it for good, like a line the database rejects.
        EventPost("Строка журнала " + momentText + " не сохранена: неверный момент времени: " + text, 1);
    } else if (!linkDb_.Execute("INSERT INTO puf_log (RecMoment, NPP, Message) VALUES (?, ?, ?)",
                                {TSqlValue::Moment(moment), vk::DecodeDateTime(vk::Now()).msec, text})) {
        // A line the server rejects for its own content would come back every cycle and hold up
        // every line behind it: report it with its text and let the console drop it. Any other
        // failure keeps it on the console for a later cycle.
        if (linkDb_.LastError().kind != vk::TSqlErrorKind::Content) return;
        EventPost("Строка журнала " + momentText + " отклонена базой данных: " + linkDb_.LastError().Describe() +
                      ": " + text,
                  1);
    }
    if (SendPufCommand("DeleteLogRec:" + id)) ReadPufAnswer("DeleteLogRec");
}

void TServiceEngine::CopyStateRecord(uint32_t& lastStateTick) {
    if (LoopTickCount() - lastStateTick <= 990) return;
    lastStateTick = LoopTickCount();
    std::string state;
    if (!SendPufCommand("GetStateRec:") || (state = ReadPufAnswer("GetStateRec")).empty()) {
        CountLinkError();
        return;
    }
    const std::vector<TStateItem> items = ParseStateItems(state);
    if (items.empty()) {
        vk::MessageBeep();
        return;
    }
    std::string sql = "UPDATE puf_state SET ";
    vk::TSqlParams params;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) sql += ", ";
        sql += QuotedColumn(items[i].column) + " = ?";
        if (items[i].isMoment)
            params.push_back(TSqlValue::Moment(items[i].moment));
        else
            params.emplace_back(items[i].number);
    }
    if (linkDb_.Execute(sql, params))
        LastStateMoment = vk::Now();
    else
        vk::MessageBeep();
}

bool TServiceEngine::CopyUnsavedRecord(bool& workMoved) {
    int n = 0;
    if (!SendPufCommand("GetUnsavedCount:")) {
        CountLinkError();
    } else {
        const std::string countText = ReadPufAnswer("GetUnsavedCount");
        if (countText.empty())
            CountLinkError();
        else
            n = ParseCount(countText);
    }
    if (n <= 0) return true;
    workMoved = true;
    SendPufCommand("GetUnsavedRecord:");
    const std::string record = ReadPufAnswer("GetUnsavedRecord");
    if (record.empty()) {
        CountLinkError();
        return true;
    }
    if (record.find(',') == std::string::npos) return false;
    LinkErrorCount = 0;  // a minute record has arrived
    TConsoleMinuteRecord minute;
    if (!ParseConsoleMinuteRecord(record, minute)) return false;  // neither stored nor confirmed
    const std::string& value = minute.momentText;
    const TDateTime moment = minute.moment;
    const std::vector<TStateItem>& items = minute.items;

    bool confirm = false;
    if (!WriteMinuteRecord(value, moment, items, confirm)) {
        vk::MessageBeep();
        return true;  // a failed count: the record stays unsaved on the console
    }
    if (confirm && SendPufCommand("SetSaveFlag:" + value)) ReadPufAnswer("SetSaveFlag");
    return true;
}

// Writes one minute row. Returns false when the row count itself failed. `confirm` tells
// whether the console may mark the record saved: after the row was written, or when the
// server rejected the values themselves (so one bad record never blocks the ones behind it);
// not when the database was unreachable, refused the rights or was busy, so nothing is lost.
bool TServiceEngine::WriteMinuteRecord(const std::string& momentText, TDateTime moment,
                                       const std::vector<TStateItem>& items, bool& confirm) {
    confirm = false;
    vk::TSqlResult r;
    if (!linkDb_.Query("SELECT COUNT(*) AS n FROM puf_data WHERE RecMoment = ?", {TSqlValue::Moment(moment)}, r)) {
        ReportKeptRecord(momentText, linkDb_.LastError());
        return false;
    }
    const bool exists = r.Cell(0, "n").AsInt() > 0;

    auto insert = [&] {
        std::string cols = "RecMoment", marks = "?";
        vk::TSqlParams params{TSqlValue::Moment(moment)};
        for (const TStateItem& it : items) {
            cols += ", " + QuotedColumn(it.column);
            marks += ", ?";
            params.emplace_back(it.number);
        }
        return linkDb_.Execute("INSERT INTO puf_data (" + cols + ") VALUES (" + marks + ")", params);
    };
    auto update = [&] {
        if (items.empty()) return true;  // nothing but the moment: the row already says it all
        std::string sql = "UPDATE puf_data SET ";
        vk::TSqlParams params;
        for (size_t i = 0; i < items.size(); ++i) {
            if (i) sql += ", ";
            sql += QuotedColumn(items[i].column) + " = ?";
            params.emplace_back(items[i].number);
        }
        sql += " WHERE RecMoment = ?";
        params.push_back(TSqlValue::Moment(moment));
        return linkDb_.Execute(sql, params);
    };

    bool ok = exists ? update() : insert();
    // Another writer stored the minute between the count and the insert: update it instead.
    if (!ok && !exists && linkDb_.LastError().code == 1062) ok = update();
    if (ok) {
        confirm = true;
        keptStreak_ = false;
        ++MinutesStored;
        return true;
    }
    const vk::TSqlError& e = linkDb_.LastError();
    if (e.kind == vk::TSqlErrorKind::Content) {
        EventPost("Минутная запись " + momentText + " отклонена базой данных и не сохранена: " + e.Describe(), 1);
        confirm = true;
        ++MinutesRejected;
        return true;
    }
    ReportKeptRecord(momentText, e);
    return true;
}

void TServiceEngine::ReportKeptRecord(const std::string& momentText, const vk::TSqlError& error) {
    ++MinutesKept;
    // One event per spell of failures, not one per cycle.
    if (keptStreak_) return;
    keptStreak_ = true;
    EventPost("Минутная запись " + momentText +
                  " не записана в базу данных и остается на ПУФ до следующей попытки: " + error.Describe(),
              1);
}
