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
#include "platform/ui/WindowThreadPost.h"
#include "platform/core/Sql.h"
#include "windows/MainFormBase.h"
#include "windows/client/StateReceiver.h"

namespace vk::client {

// The windows the client and the console share are the program's own names here.
using namespace vk::windows;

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

// The clean-up after each set point: rows older than one day less half a second, on the
// database server's clock.
extern const char* const DeleteOldSetPointsSql;

class TFormMain : public TMainFormBase {
public:
    explicit TFormMain(QWidget* owner);
    ~TFormMain() override;

    // --- connections (SQLConnection1 is the base's) ---
    // The receiving loop, its row parsing and the values it read (non-visual).
    TStateReceiver Receiver;
    TDbConnection& SQLConnectionWork = Receiver.Connection;  // the receiving thread's own
    TDbConnection SQLConnectionUpdate;  // the tank-level graph and the summary table
    TDbConnection& GraphLevelConnection() override { return SQLConnectionUpdate; }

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
    void ActionControlFormExecute() override;
    // Runs a set-point statement on SQLConnection1, then the delete of day-old rows. A failure
    // raises the server's error text (the default error box shows it).
    void RunSetPointRoad(const std::string& setPointSql);

    // The receiving loop on the window's worker: Receiver.Run with SQLConnection1's parameters.
    void PollLoop() override;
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

    bool destroyed_ = false;
    // Connects SQLConnection1 and SQLConnectionUpdate; declared last, so it ends its job before
    // the connections go.
    vk::TDbReader connectReader_{vk::ui::WindowThreadPost()};
};

extern QPointer<TFormMain> FormMain;

// The program entry of the network client.
int WinMain(int argc, char** argv);

}  // namespace vk::client
