#pragma once
// The network client's main window: the shared MDI main window with the client's database
// connections, its receiving thread over puf_state, the set-point road into control_vector,
// its print, log and browser actions, and the program entry.
#include <QPointer>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/core/DbReader.h"
#include "platform/ui/Program.h"
#include "platform/ui/WindowThreadPost.h"
#include "platform/core/Sql.h"
#include "windows/MainFormBase.h"
#include "windows/client/SetPointWriter.h"
#include "windows/client/StateReceiver.h"

namespace vk::client {

class TFormControlSet;
class TFormLogView;
class TFormBaseView;

// The client's own windows: the control-log view and the database browser.
extern QPointer<TFormLogView> FormLogView;
extern QPointer<TFormBaseView> FormBaseView;

// The clock rule: the PC takes the server's clock when the two differ by more than 5 whole
// seconds. Both sides are instants (milliseconds since 1970-01-01 UTC), so a server in another
// time zone never shifts the PC by hours.
bool ClockNeedsSetting(int64_t serverUnixMs, int64_t pcUnixMs);
// A UTC wall-clock moment as the server's UTC_TIMESTAMP() gives it, as an instant.
int64_t UtcMomentToUnixMs(vk::TDateTime utcMoment);

// What the operator is told of a set point (window thread): the texts of the message boxes.
extern const char* const SetPointBusyText;
extern const char* const SetPointNoServerText;
extern const char* const SetPointRefusedText;
extern const char* const SetPointBrokenText;
extern const char* const SetPointStoredAfterBreakText;
extern const char* const SetPointNotStoredAfterBreakText;

class TFormMain : public vk::windows::TMainFormBase {
public:
    explicit TFormMain(QWidget* owner);
    ~TFormMain() override;

    // --- connections (SQLConnection1 is the base's) ---
    // The receiving loop, its row parsing and the values it read (non-visual).
    TStateReceiver Receiver;
    vk::windows::TDbConnection& SQLConnectionWork = Receiver.Connection;  // the receiving thread's own
    vk::windows::TDbConnection SQLConnectionUpdate;  // the tank-level graph and the summary table
    vk::windows::TDbConnection& GraphLevelConnection() override { return SQLConnectionUpdate; }

    // --- set points kept across restarts: index kind * 2 + section (TRRS1, TRRS2, ... ZRFL2) ---
    float LastSet[LastSetCount];
    void ResetLastSet();
    void LoadLastSet();

    // --- the client's own actions ---
    TAction* ActionControlLog = nullptr;
    TAction* ActionBaseView = nullptr;
    TAction* ActionPrintGraphFlot1 = nullptr;
    TAction* ActionPrintGraphFlot2 = nullptr;
    TAction* ActionPrintGraphFlok = nullptr;
    TAction* ActionPrintGraphLevel = nullptr;
    TAction* ActionPrintTable = nullptr;
    TAction* ActionPrintLog = nullptr;

    // Created empty; the client never fills it (the graph windows read it when the database
    // is closed).
    std::deque<TMinuteRecord> MinuteList;

    // --- values written by the receiving thread, read as copies (forwarded to Receiver) ---
    TStateValues GetStateValues() const override;
    TMinuteRecord GetCurrentRecord() const;
    vk::TDateTime CurrentRecordMoment() const override;

    bool ConnectDatabase(std::function<void(bool connected)> done = {}) override;
    // Whether a connect of SQLConnection1 runs.
    bool ConnectBusy() const { return connectReader_.Busy(); }
    // Shows the set-point dialog and writes what it gives; while an earlier set point is still
    // being written it says so instead.
    void ActionControlFormExecute() override;
    // Writes a set point on SetPointWriter with SQLConnection1's parameters (the writer keeps
    // its own connection and opens it again when the server dropped it), then the delete of
    // day-old rows. The operator is told when it was not stored, when the connection broke
    // during the insert, and then whether it was stored after all; a plain success shows
    // nothing. `done` runs on the window thread after that. False (nothing written, nothing
    // shown) while an earlier set point is still being written or for no items.
    bool RunSetPointRoad(const std::vector<TSetPointItem>& items, TSetPointWriter::TDone done = {});
    bool SetPointBusy() const { return SetPointWriter.Busy(); }

    // The receiving loop on the window's worker: Receiver.Run with SQLConnection1's parameters.
    void PollLoop() override;
    // After SQLConnection1 has connected (again): the receiving loop takes its parameters, and
    // one that ended by itself (its connection refused, the server down) starts again, so the
    // lamp and the mimic come back without a restart. A loop never started, or stopped, stays so.
    void ReceiveWithConnection();
    // Receiver.ReadStateRow.
    void ReadStateRow(const vk::TSqlResult& result);

    void FormDestroy();

    // Where the clock rule reads the PC's time and how it sets it (tests replace them).
    std::function<int64_t()> PcClockUnixMs;
    std::function<bool(vk::TDateTime localMoment, std::string& error)> SetPcClock;

protected:
    // The first tick starts the receiving thread when [System] AutoStartControl is set.
    void AutoStart() override;

private:
    void BuildClientActions();
    void BuildMenu();
    // The server's UTC clock read on SQLConnection1 (worker), and the computer's clock set from
    // it when they differ (window thread).
    static bool ReadServerClock(vk::TSqlConnection& sql, int64_t& serverUtcMs, std::string& error);
    void CheckServerClock(int64_t serverUtcMs);

    // The set-point messages in the order they came: one box at a time, so the answer found
    // after a broken connection never hides under the notice of the break.
    struct TSetPointMessage {
        std::string text, caption;
        unsigned flags;
    };
    void ShowSetPointMessage(const std::string& text, const std::string& caption, unsigned flags);
    std::deque<TSetPointMessage> setPointMessages_;
    bool showingSetPointMessage_ = false;

    bool destroyed_ = false;
    // Connects SQLConnection1 and SQLConnectionUpdate; declared last, so it ends its job before
    // the connections go.
    vk::TDbReader connectReader_{vk::ui::WindowThreadPost()};

public:
    // Writes the operators' set points (after the connections: it ends its job before they go).
    TSetPointWriter SetPointWriter{vk::ui::WindowThreadPost()};
};

extern QPointer<TFormMain> FormMain;  // null again once the window is gone

// What the program's start runs (the client's daily log naming set first): the single-instance
// test and the creation of its windows.
vk::ui::TProgramStart ProgramStart();
// The program entry of the network client.
int WinMain(int argc, char** argv);

}  // namespace vk::client
