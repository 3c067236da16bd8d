#pragma once
// The control console's main window: the operators' shared MDI main window with the plant I/O
// added. It owns the console engine (value blocks, live set points, records, control log, the
// three workers, the link dispatcher and its TCP server), loads and saves the settings file
// with its [LastSet] section, starts the workers on its first tick when the settings say so,
// colours the link lamp by the age of the current record, writes a control-log line when a
// flotation section starts or stops, and applies the operator's set points from its dialog.
//
// Everything here runs on the window thread; the engine's workers never touch a widget.
#include <QPointer>

#include <memory>
#include <string>

#include "console/ConsoleEngine.h"
#include "platform/core/DbReader.h"
#include "platform/ui/Program.h"
#include "platform/ui/WindowThreadPost.h"
#include "windows/MainFormBase.h"

namespace vk::windows {
class TFormMnemo;
}

namespace vk::console {

class TFormControlSet;
class TFormSetupHard;
class TFormHardControl;
class TFormEmul;

// The console's own dialogs (hardware set-up, hardware monitor, module emulation), made by
// TFormMain::CreateDialogs.
extern QPointer<TFormSetupHard> FormSetupHard;
extern QPointer<TFormHardControl> FormHardControl;
extern QPointer<TFormEmul> FormEmul;

class TFormMain : public vk::windows::TMainFormBase {
public:
    // Loads the settings file <program path>.INI into AppConfig, reads [LastSet] and connects
    // the database (a failure is a control-log line, never a stop).
    explicit TFormMain(QWidget* owner);
    // Runs FormDestroy when nothing has yet, then lets the engine stop what is left.
    ~TFormMain() override;

    // The console's engine; the window forwards its worker and log routines to it.
    std::unique_ptr<TConsoleEngine> Engine;

    // The console's own actions.
    TAction* ActionSetupHardConnect = nullptr;
    TAction* ActionHardControl = nullptr;
    TAction* ActionEmulControl = nullptr;

    // The console's set-point dialog (created by WinMain; null leaves F7 without effect).
    TFormControlSet* ControlSetDialog = nullptr;

    // The TCP server's port on the first tick (7777; tests choose a free one with 0).
    int LanServerPort = 7777;

    // --- database ---
    bool ConnectDatabase(std::function<void(bool connected)> done = {}) override;
    // Whether a connect of SQLConnection1 runs.
    bool ConnectBusy() const { return connectReader_.Busy(); }

    // --- TCP server ---
    // The general settings' "Разрешить доступ по локальной сети": allowed starts the server on
    // LanServerPort when it does not listen, refused stops it. A server that cannot listen is
    // reported in a message box; false then.
    bool ApplyLanServer(bool allowed);

    // Creates the console's dialogs (general settings, hardware set-up, hardware monitor,
    // module emulation) owned by this window, wires them to the engine and stores them in
    // their variables; the destructor removes them before the engine goes.
    void CreateDialogs();

    // --- values and log (forwarded to the engine) ---
    void AddLogLine(const std::string& text) override;
    TStateValues GetStateValues() const override;
    vk::TDateTime CurrentRecordMoment() const override;
    std::vector<TMinuteRecord> GetMinuteList() const override;

    // --- workers: input polling, output writing, console link ---
    bool StartPolling() override;
    bool StopPolling() override;
    bool StartDigOut();
    bool StopDigOut();
    bool StartCSB_Link();
    bool StopCSB_Link();

    // --- section state ---
    // The last state shown per section (running: averaged pulp flow above [CONST] MIN_RVF).
    bool SectionRunning[SectionCount] = {false, false};
    // Compares each section's state with the one shown; a change (when not forced) writes
    // "ФЛОТАЦИЯ СЕКЦИИ n ВКЛЮЧЕНА" or "... ВЫКЛЮЧЕНА" to the control log; then recolours the
    // mimic when it exists.
    void UpdateSectionColors(bool forced) override;
    // The logging half of it alone; the main timer runs it every 500 ms after the first tick
    // while there is no mimic.
    void LogSectionChanges(bool forced);
    // The mimic takes over the recolouring and its control-log lines.
    void AttachMnemo(vk::windows::TFormMnemo* mnemo);
    // "ФЛОТАЦИЯ СЕКЦИИ n ВКЛЮЧЕНА" / "... ВЫКЛЮЧЕНА" into the control log.
    void LogSectionChange(int sectionIndex, bool running);

    // --- handlers ---
    void ActionControlFormExecute() override;
    void ActionSetupHardConnectExecute();
    void ActionHardControlExecute();
    void ActionEmulControlExecute();
    // Stops the link, output and input workers (each at most 1000 ms), saves AppConfig and
    // [LastSet], closes the settings file, and powers the machine off when [System]
    // ShutdownOnExit is set. Runs once.
    void FormDestroy();

protected:
    // The first tick starts the three workers, then the TCP server when [System] LanServer is
    // set, and logs "Автозапуск контроля аппаратуры.".
    void AutoStart() override;

private:
    vk::windows::TFormMnemo* mnemo_ = nullptr;
    void BuildMenu();
    bool destroyed_ = false;
    // Connects SQLConnection1 off the window thread; declared last, so it ends its job first.
    vk::TDbReader connectReader_{vk::ui::WindowThreadPost()};
};

extern QPointer<TFormMain> FormMain;  // null again once the window is gone

// What the program's start runs: the single-instance test and the creation of its windows.
vk::ui::TProgramStart ProgramStart();
// The program entry: refuses a second copy, makes the program folder current, creates the
// windows and runs the message loop.
int WinMain(int argc, char** argv);

}  // namespace vk::console
