#pragma once
// The reception service's engine: the console link client, the reception thread that copies
// the console's log, state and minute records into the database, and the forwarding of
// operators' set points from control_vector to the console. It knows no window: the service's
// main window owns one, hands it the settings, calls its start, stop and check routines from
// its buttons and timers, and reads its counters and texts for display.
//
// Threads: the window's database jobs (one at a time, on the window's reader, never on the
// window thread itself) call ConnectSqlServer, StartReception, ReopenLostWindowDatabase,
// ReadPufState and CheckNewSetPoints, the window's connections being theirs alone; the window
// thread calls StopReception and QueueSetCommand (CheckNewSetPoints queues through it too, on
// the reader); the reception thread runs ReceptionLoop and is the only user of the serial
// link, the TCP client and its own database connection. The counters and flags are atomics;
// the settings, CommandQueue and LastMessage have a lock each.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ControlItems.h"
#include "foundation/ICPLink.h"
#include "foundation/StateText.h"
#include "platform/core/DateTime.h"
#include "platform/core/Sql.h"
#include "platform/core/Tick.h"
#include "platform/core/Worker.h"
#include "service/PufTransport.h"
#include "service/ServiceSettings.h"
#include "service/WinSockClient.h"

// Console commands waiting to be sent, oldest first; one lock around every access.
class TCommandQueue {
public:
    void Add(const std::string& command);
    bool First(std::string& command) const;
    void RemoveFirst();
    size_t Count() const;
    std::vector<std::string> Items() const;
    void Clear();

private:
    mutable std::mutex mu_;
    std::deque<std::string> items_;
};

// The manual command list of the service window, by position: item text and the item's
// control_vector column (foundation/ControlItems.h).
struct TManualCommand {
    const char* text;
    const char* name;
};
extern const TManualCommand ManualCommands[12];
// How many leading entries the manual command accepts (the set points; the modes are not sent
// by hand).
constexpr int ManualCommandSetPoints = 8;

class TServiceEngine {
public:
    TServiceEngine();
    // Stops the reception thread and waits for it as long as it takes: nothing it may touch is
    // freed under it.
    ~TServiceEngine();
    TServiceEngine(const TServiceEngine&) = delete;
    TServiceEngine& operator=(const TServiceEngine&) = delete;

    TServiceSettings GetSettings() const;
    // Takes effect as the settings page says: database at the next ConnectSqlServer, port and
    // speed when the reception thread next opens the port, the address at the next switch.
    void SetSettings(const TServiceSettings& settings);

    // --- the window's database jobs ---
    // (Re)opens the window's two database connections; false, with the event "Не могу
    // подключиться к SQL серверу." (shown), when the user connection is not open afterwards.
    bool ConnectSqlServer();
    bool UserConnected() const { return userDb_.Connected(); }
    // Refuses while the thread runs; connects the database and starts the reception thread.
    bool StartReception();
    // Asks the thread to stop and waits at most 1000 ms; false when it has not ended by then.
    bool StopReception();
    // The state grid: every column of "select * from puf_state order by RecMoment DESC" (the
    // first row is current); false when the user connection is closed or the query fails.
    bool ReadPufState(vk::TSqlResult& result);
    // Set-point forwarding: reads control_vector and queues the newest row's commands. Throws
    // std::runtime_error when the database fails, for the caller's guard.
    void CheckNewSetPoints();
    // The window's set-point timer runs this on its database reader every 1000 ms: the lost
    // window connections are reopened when due; then nothing while the user connection is
    // closed, nothing on the first 15 such ticks (forwarding starts about 15 s after the
    // database became reachable), then CheckNewSetPoints inside a guard (a failure beeps and
    // posts "Ошибка проверки нового задания.").
    void CheckNewSetTimerTick();
    // The item's link command + ":" + the value with '.' as decimal separator.
    static std::string MakeSetCommand(const TControlItem& item, double value);
    // Appends the set command for `item` when the console can take the value (finite and within
    // its 32-bit float range); otherwise one event naming the column and value, and false. A
    // value the console refuses would otherwise stay first in the queue for ever.
    bool QueueSetCommand(const TControlItem& item, double value);
    // The same for the item of the control_vector column `name`; false, queueing nothing, when
    // no item has that column.
    bool QueueSetCommand(const std::string& name, double value);
    // The refused answer of the last queued command, for the window's status line.
    std::string LastMessage() const;
    // The window's connections (state view and set-point check) dropped by the server are
    // opened again, five seconds after the last try ended at the earliest; called by the
    // set-point timer's job before its check.
    void ReopenLostWindowDatabase();
    // True while the set-point check cannot reach the database: no operator's set point is
    // forwarded then.
    bool SetCheckDbLost() const { return setCheckDbLost_; }

    // --- console link client (reception thread) ---
    // Frames `command` and sends it on the current line (RS-485 or TCP, by UseTcpLink); false,
    // counting nothing, when that line is not open or the request did not leave.
    bool SendPufCommand(const std::string& command);
    // The data of the answer to the request just sent ("OK" when it carries none), "" when no
    // valid answer came. `refusal` (when given) receives the console's definite refusal of the
    // command's content ("<name>_Error:bad data" or "<name>_Error:no data", check code right);
    // the answer is empty then, as for any error answer.
    std::string ReadPufAnswer(const std::string& name, std::string* refusal = nullptr);
    static std::string CommandChecksum(const std::string& text);
    void CountLinkError();
    // The reception thread's body; runs until StopRequested or a failed start.
    void ReceptionLoop();

    TICPLink& ICPLinkPUF() { return icpLink_; }
    TWinSockClient& WinSockClient() { return winSock_; }

    // --- state shared with the window (read freely) ---
    TCommandQueue CommandQueue;
    // The current link (false: the serial line), kept across runs of the thread while TCP is
    // allowed; the reception thread alone changes it.
    std::atomic<bool> UseTcpLink{false};
    std::atomic<int32_t> LinkErrorCount{0};
    std::atomic<vk::TDateTime> LastStateMoment{0};
    // The newest control_vector moment handled, on the database server's clock once the first
    // check has run (until then the service's own start moment).
    std::atomic<vk::TDateTime> LastSetMoment{0};
    std::atomic<bool> StopRequested{false};
    std::atomic<bool> ThreadRunning{false};
    std::atomic<int32_t> CycleCount{0};
    std::atomic<int32_t> ErrorCount{0};
    std::atomic<vk::TDateTime> ThreadStartMoment{0};
    // Milliseconds the loop spent in its own pauses (for measuring the pacing alone).
    std::atomic<uint64_t> PacingMs{0};
    // The reception loop's clock: the tick count it paces its cycles and state copies by, and
    // the sleep of its pauses (the system's). Set before the loop starts, never while it runs.
    std::function<uint32_t()> LoopTickCount = vk::GetTickCount;
    std::function<void(uint32_t ms)> LoopSleep = vk::Sleep;
    // Minute records stored and confirmed, rejected and confirmed, kept for a later cycle.
    std::atomic<int32_t> MinutesStored{0};
    std::atomic<int32_t> MinutesRejected{0};
    std::atomic<int32_t> MinutesKept{0};

private:
    // Opens `db` on the settings' server (closing it first); a host setting that names no
    // usable host opens nothing, as in the windows.
    bool OpenDb(vk::TSqlConnection& db) const;
    void Pause(uint32_t ms);

    // Puts the requests on TCP (true) or on the serial line; each change of the link leaves one
    // line in the daily log.
    void SetLink(bool tcp);
    bool SwitchLinkOnErrors(const TServiceSettings& s);
    // The line the requests go on now.
    TPufTransport& CurrentLink();
    void ReopenLostDatabase();
    void SendQueuedCommand(bool& workMoved);
    void CopyLogRecord(bool& workMoved);
    void CopyStateRecord(uint32_t& lastStateTick);
    // false: end the cycle at once, without pacing.
    bool CopyUnsavedRecord(bool& workMoved);
    bool WriteMinuteRecord(const std::string& momentText, vk::TDateTime moment,
                           const std::vector<TStateItem>& items, bool& confirm);
    void ReportKeptRecord(const std::string& momentText, const vk::TSqlError& error);

    mutable std::mutex settingsMu_;
    TServiceSettings settings_;

    TICPLink icpLink_;
    TWinSockClient winSock_;
    // The reception loop reaches the console through these two only.
    TSerialPufLink serialLink_{icpLink_};
    TTcpPufLink tcpLink_{winSock_};
    vk::TSqlConnection linkDb_;     // the reception thread's own
    // The window's connections, opened by ConnectSqlServer and reopened by
    // ReopenLostWindowDatabase; only the window's database jobs use them (Threads, above).
    vk::TSqlConnection userDb_;     // the state grid; while it is closed no set point is checked
    vk::TSqlConnection controlDb_;  // the set-point check's reads of control_vector

    // The service's start on a steady clock, to place it on the server's clock later.
    std::chrono::steady_clock::time_point constructed_;
    bool lastSetOnServerClock_ = false;
    int checkTicks_ = 0;
    bool windowDbOpened_ = false;        // the window's connections were open once
    uint32_t lastWindowReopenTick_ = 0;  // when the last attempt to reopen them ended
    std::atomic<bool> setCheckDbLost_{false};
    void NoteSetCheckDb(bool reached, const vk::TSqlError& error);

    mutable std::mutex messageMu_;
    std::string lastMessage_;

    bool keptStreak_ = false;  // reception thread: an event already reports the kept records
    uint32_t lastReopenTick_ = 0;  // reception thread: last attempt to reopen a lost database

    vk::TWorker worker_{ThreadRunning, StopRequested};  // the reception thread
};
