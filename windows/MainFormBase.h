#pragma once
// The MDI main window both operator programs share: the network client's main window and,
// with the plant I/O added, the control console's. It holds the settings file, the tool bar
// with the info panel (connect button, link lamp, clock), the actions every operator window is
// opened by, the window's database connection, the control log, and the start and stop
// routines of the main window's worker thread. What differs between the programs (their own
// actions and menu, the database connection rule, the worker's body, what the first tick starts,
// where the current values live, the set-point road) is left to the subclass.
//
// Threads: everything here runs on the window thread except PollLoop (the worker thread) and
// AddLogLine, which any thread may call (the log has its own lock). The worker's flags and
// counter are atomics. The values a worker writes are read through copies (GetStateValues,
// CurrentRecordMoment), so a window never sees a half-written block.
#include <QPixmap>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/StateValues.h"
#include "platform/core/DateTime.h"
#include "platform/core/IniFile.h"
#include "platform/core/Worker.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"
#include "windows/DbConnection.h"
#include "windows/OperatorForms.h"
#include "windows/ToolPictures.h"

namespace vk {
class TDbReader;
}

namespace vk::windows {

class TMainFormBase;
struct TGraphDataSource;

// The source a main window gives its graph windows: SQLConnection1 (or, with `levelConnection`,
// the main window's GraphLevelConnection) gives the parameters of the read, which the window's
// reader uses for a connection of its own; SQLConnection1 decides whether the database is used;
// the minute list is the main window's. Every function answers "nothing" once `main` is gone.
TGraphDataSource MainWindowSource(TMainFormBase* main, bool levelConnection = false);

// The age of a moment against now in whole seconds, absolute and cut toward zero.
int64_t SecondsBetween(vk::TDateTime a, vk::TDateTime b);

// The lamp's colour for a record `ageSeconds` old: green below `greenBelow`, yellow below
// `yellowBelow`, red from there on; `alive` is true below `yellowBelow`.
TColor LinkColorForAge(int64_t ageSeconds, int greenBelow, int yellowBelow, bool& alive);

class TMainFormBase : public TForm {
public:
    explicit TMainFormBase(QWidget* owner);
    ~TMainFormBase() override;

    // --- settings ---------------------------------------------------------------------
    // <program path>.INI, opened by the constructor, freed by the subclass's FormDestroy.
    std::unique_ptr<vk::TIniFile> SettingsFile;
    // The settings file as the settings dialogs save into it (null once it is freed).
    std::function<vk::TIniFile*()> SettingsSource() {
        return [this] { return SettingsFile.get(); };
    }

    // --- components --------------------------------------------------------------------
    TMainMenu* MainMenu1 = nullptr;
    TImageList ImageList32{32, 32};
    TImageList ImageList64{64, 32};
    TToolBar* ToolBar1 = nullptr;
    TPanel* PanelInfo = nullptr;
    TSpeedButton* SpeedButtonTryConnect = nullptr;
    TShape* ShapeLinkPuf = nullptr;
    TLabel* LabelClock = nullptr;
    TTimer* TimerGetLog = nullptr;       // 500 ms
    TTimer* TimerUpdateState = nullptr;  // 1000 ms
    // The window's own connection: graph windows, the summary table; the client's set-point
    // writer takes its parameters.
    TDbConnection SQLConnection1;

    // The actions both programs have (the subclass adds its own and builds the menu).
    TAction* ActionMainMenu = nullptr;
    TAction* ActionExit = nullptr;
    TAction* ActionAbout = nullptr;
    TAction* ActionMnemo = nullptr;
    TAction* ActionSetupColors = nullptr;
    TAction* ActionSetupMain = nullptr;
    TAction* ActionTimeSet = nullptr;
    TAction* ActionGraphFlot1 = nullptr;
    TAction* ActionGraphFlot2 = nullptr;
    TAction* ActionGraphFlok = nullptr;
    TAction* ActionGraphLevel = nullptr;
    TAction* ActionControlForm = nullptr;
    TAction* ActionSvodTable = nullptr;
    TAction* ActionTryToConnect = nullptr;

    // Makes an action of this window with its picture from ImageList64.
    TAction* MakeAction(const std::string& name, const std::string& category, const std::string& caption,
                        const std::string& shortCut, TToolPicture picture, const std::string& hint = "");

    // The MDI child ShowChild showed last (the cursor-value windows read it); null again once
    // that child is gone.
    QPointer<TForm> LastShownChild;

    // The windows both programs create after their main window, owned by it and stored in their
    // variables, in this order: the mimic, the main menu, the about box, the colour settings,
    // the element editors, the flocculant and tank-level graph windows (which live from program
    // start; their timers load them) and the summary table, which reads through
    // GraphLevelConnection(); `console` makes the console's table.
    void CreateSharedWindows(bool console);
    // Shows the frame maximised, then the MDI children that are open from the start.
    void ShowWithChildren(std::initializer_list<TForm*> children);

    // Shows an MDI child maximised and remembers it; null does nothing. Creates the folder
    // "config" in the program folder first, where the windows keep their appearance files.
    void ShowChild(TForm* form);

    // --- database -------------------------------------------------------------------------
    // Connects SQLConnection1 (and what the program connects with it) on the window's database
    // reader, never on the window thread. `done(connected)` runs on the window thread when the
    // outcome is known: at once when already connected or the database is switched off (a
    // connect asked for while one runs gets no call). Returns whether SQLConnection1 is
    // connected at the call: false when a connect has just started.
    virtual bool ConnectDatabase(std::function<void(bool connected)> done = {}) = 0;
    // The message box text ActionTryToConnectExecute prepares (it shows nothing).
    std::string ConnectResultText;
    unsigned ConnectResultFlags = 0;

    // --- control log ------------------------------------------------------------------------
    static constexpr size_t MaxLogLines = 500;
    // Appends "tick TAB yyyy-mm-dd hh:nn:ss TAB text", dropping the oldest line beyond 500.
    // Any thread. The console forwards this to its engine's log.
    virtual void AddLogLine(const std::string& text);
    std::vector<std::string> GetLogList() const;

    // --- the current values -----------------------------------------------------------------
    // Copies of what the worker wrote last (the mimic, the lamp and the set-point dialog read
    // these).
    virtual TStateValues GetStateValues() const = 0;
    virtual vk::TDateTime CurrentRecordMoment() const = 0;
    // The values and the link state as the mimic reads them (it lives no longer than this window).
    std::function<TStateValues()> ValuesSource() {
        return [this] { return GetStateValues(); };
    }
    std::function<bool()> LinkAliveSource() {
        return [this] { return PufLinkAlive.load(); };
    }
    // A copy of the minute records the graph windows read when the database is not connected
    // (oldest first); only the console keeps such a list.
    virtual std::vector<TMinuteRecord> GetMinuteList() const { return {}; }
    // The connection the tank-level graph reads through (the client has a second one).
    virtual TDbConnection& GraphLevelConnection() { return SQLConnection1; }
    // The graph windows' periodic update in ms.
    unsigned GraphUpdateInterval = 31000;

    // Recolours the mimic by the sections' states (forced: whether or not they changed); the
    // console also logs a change.
    virtual void UpdateSectionColors(bool forced);

    // --- link lamp ----------------------------------------------------------------------------
    // Thresholds in whole seconds of the record's age (the client's: 81 and 121).
    int LinkGreenBelow = 81;
    int LinkYellowBelow = 121;
    std::atomic<bool> PufLinkAlive{false};
    // The lamp colour for a record moment; sets PufLinkAlive.
    TColor GetLinkColor(vk::TDateTime moment);

    // --- the worker thread --------------------------------------------------------------------
    std::atomic<vk::TDateTime> PollStartMoment{0};
    std::atomic<bool> PollRunning{false};
    std::atomic<bool> PollStop{false};
    std::atomic<int32_t> PollCycleCount{0};
    std::thread::id PollThreadId;
    // False when the worker runs (or an earlier one has not ended yet) or cannot be created.
    virtual bool StartPolling();
    // Asks the worker to stop and waits at most 1000 ms; false only when that wait ran out
    // (the thread is then left to end on its own and is joined later, never abandoned).
    virtual bool StopPolling();
    // The worker's body (the client's receiving loop); runs on the worker thread under the
    // worker helper's rule (vk::TWorker): every exception is caught and ends the thread.
    virtual void PollLoop() {}
    // Sets PollStop and waits, without limit, until a worker that outlived StopPolling has
    // ended. A subclass whose PollLoop uses its own members calls this in its destructor.
    void WaitPollThreadEnd();

    // --- handlers both programs share -----------------------------------------------------------
    void FormCreate() {}
    void ActionMainMenuExecute();
    void ActionMnemoExecute();
    void ActionExitExecute();
    void ActionAboutExecute();
    void ActionTryToConnectExecute();
    void ActionTimeSetExecute();
    void ActionSetupMainExecute();
    void ActionSetupColorsExecute();
    void SpeedButtonTryConnectClick() { ActionTryToConnectExecute(); }
    void ActionGraphFlot1Execute();
    void ActionGraphFlot2Execute();
    void ActionGraphFlokExecute();
    void ActionGraphLevelExecute();
    void ActionSvodTableExecute();
    void ActionSvodTableUpdate();
    virtual void ActionControlFormExecute() = 0;

    // Every 500 ms: the clock, the connect controls, the info panel; once the message loop
    // runs, the first tick's work (FirstTick, once) and then the event drain.
    void TimerGetLogTimer();
    // Every 1000 ms: the lamp by the current record's age.
    void TimerUpdateStateTimer();
    // How many ticks have passed the running-flag test (the first tick is the one at 0).
    int GetLogTicks() const { return getLogTicks_; }

protected:
    // The first tick's work, once per program run, after AppRunning is set: recolours the
    // mimic (forced), creates both flotation graph windows, shows the main menu, lets the
    // window system catch up and, when [System] AutoStartControl is set, runs AutoStart.
    void FirstTick();
    // What the program starts by itself on its first tick.
    virtual void AutoStart() = 0;
    // Creates the flotation graph window of a section (index 0 or 1) when the variable is null.
    void CreateFlotGraph(QPointer<TFormFlotGraph>& variable, int sectionIndex);
    // The end of FormDestroy both programs share, after their workers have stopped: saves the
    // settings and, through `saveLastSet`, the [LastSet] section in one write of the file, hands
    // the events still waiting to the daily log, and shuts the system down when
    // [System] ShutdownOnExit is set.
    void SaveSettingsAndEnd(const std::function<void(vk::TIniFile&)>& saveLastSet);
    // The menus both programs open their menu bar with, in this order: "Главное",
    // "Мнемосхемы", "Графики", "Таблицы", "Задания". The subclass adds its own menus after.
    void BuildSharedMenus();
    // The "Настройки" submenu of `service` with the settings actions both programs have;
    // returned for the subclass's own additions.
    TMenuItem AddSetupSubmenu(TMenuItem& service);
    // The start every connect of SQLConnection1 shares: false when there is nothing to begin
    // (already connected, or [MySQL] Disabled: `done` hears the state at once; or a connect
    // still runs on `reader`); else the connection has taken the settings' host, login,
    // password and driver, and true.
    bool PrepareConnectDatabase(const vk::TDbReader& reader, const std::function<void(bool connected)>& done);

private:
    void BuildComponents();
    void BuildToolBar();

    mutable std::mutex logLock_;
    std::deque<std::string> logList_;

    vk::TWorker pollWorker_{PollRunning, PollStop};

    int getLogTicks_ = 0;
};

}  // namespace vk::windows
