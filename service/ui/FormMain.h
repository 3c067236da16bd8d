#pragma once
// The reception service's window: a dialog that lives mostly as a tray icon. It holds the
// service's settings (file <program>.INI, sections [main], [MySQL], [PUF]), owns the
// reception engine and shows its state: the thread status, the counters, the current link,
// and the console's state row from the database. Its timers drain the event ring, refresh the
// display and forward the operators' set points.
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/DateTime.h"
#include "platform/core/DbReader.h"
#include "platform/core/Sql.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Program.h"
#include "platform/ui/Timer.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowThreadPost.h"

#include "service/ServiceEngine.h"

namespace vk::service {

// True once WinMain has created both windows; the window's timers do nothing before.
extern bool FormsReady;

class TFormMain : public TForm {
public:
    // `settingsFile`: the settings file (the program path with ".INI" when empty).
    explicit TFormMain(QWidget* owner = nullptr, const std::string& settingsFile = std::string());
    ~TFormMain() override;

    // The settings the window loads, saves, edits and hands to the engine.
    TServiceSettings Settings;

    // Shows the window as the program starts: with [main] AutoHide and no notification area,
    // below the windows on screen and without the keyboard; otherwise on top with it.
    void ShowAtStart();

    bool LoadConfig();
    bool SaveConfig();
    void SettingsToControls();
    // Opens the window's connections at once (window thread; refused while a database job
    // runs). The window itself connects only through StartReception.
    bool ConnectSqlServer();
    // Starts the reception (its database connect included) on the window's database reader;
    // asked for while a job runs, it runs when that job ends. False when the thread runs.
    bool StartReception();
    bool StopReception();
    void ShowThreadStatus();
    // Reads the state row on the database reader (at most every 900 ms) and shows it when it
    // comes back.
    void ShowPufState();
    void CheckNewSetPoints();

    // Handlers.
    void FormCreate();
    void FormDestroy();
    void TimerGetLogTimer();
    void TimerUpdateTimer();
    void TimerCheckNewSetTimer();
    void ButStartClick();
    void ButStopClick();
    void ButHideClick();
    void ButCloseClick();
    void ButApplySetClick();
    void ButSetCmdClick();
    void TrayIcon1Restore();

    // What the window shows and owns.
    TServiceEngine& Engine() { return *engine_; }
    bool ThreadRunning() const { return engine_->ThreadRunning.load(); }
    // The state view's connection as the last database job left it.
    bool UserConnected() const { return userConnected_; }
    // Whether a database job of the window (reopen, set-point check, state read, start) runs.
    bool DbBusy() const { return dbReader_.Busy(); }
    int UpdateTickCount() const { return updateTick_; }

    // Components.
    TPanel* Panel1;
    TBitBtn* ButHide;
    TBitBtn* ButClose;
    TPageControl* PageControl1;
    TTabSheet* TabSheet1;
    TTabSheet* TabSheet2;
    TTabSheet* TabSheet4;
    TLabel* LabelThreadInfo;
    TLabel* LabelCycleCounter;
    TLabel* LabelErrorCounter;
    TLabel* LabelWorkTime;
    TLabel* LabelLinkName;
    TLabel* LabelLastMessage;
    TBitBtn* ButStart;
    TBitBtn* ButStop;
    TGroupBox* GroupBoxControl;
    TComboBox* ComboBoxSignalName;
    TEdit* EditNewVal;
    TBitBtn* ButSetCmd;
    TGroupBox* GroupBoxLink;
    TComboBox* ComboBoxPortName;
    TComboBox* ComboBoxPortSpeed;
    TCheckBox* CheckBoxEnableLAN;
    TEdit* EditLanIp;
    TGroupBox* GroupBoxMySQL;
    TEdit* EditMySQL_server_name;
    TEdit* EditMySQL_login;
    TEdit* EditMySQL_password;
    TBitBtn* ButApplySet;
    TStringGrid* StringGridPufState;
    TTimer* TimerGetLog;
    TTimer* TimerUpdate;
    TTimer* TimerCheckNewSet;
    TImageList ImageList1{32, 32};
    TTrayIcon* TrayIcon1;

    // ButCloseClick's pauses (500 ms before saving, 1500 ms before closing).
    unsigned ClosePauseMs[2] = {500, 1500};

private:
    void ShowPufStateRows(const vk::TSqlResult& r);
    void BuildControls();
    void BuildPageControl();
    void BuildPageSettings();
    void BuildPageState();
    void HideToTray();
    // Hands the settings to the engine (after loading and after applying).
    void PushSettings();

    std::string settingsFile_;
    std::unique_ptr<TServiceEngine> engine_;
    int updateTick_ = 0;
    uint32_t lastStateShowTick_ = 0;
    bool stateShownOnce_ = false;
    bool destroyed_ = false;
    bool userConnected_ = false;
    bool startPending_ = false;
    // Runs `work` on the database reader and `done` back on the window thread, then what was
    // kept for its end; false (nothing run) while a job runs.
    bool RunDbJob(std::function<void()> work, std::function<void()> done);
    // Every use of the engine's window connections (reopen, set-point check, state read, the
    // start's connect) runs here, one at a time, never on the window thread. Declared last: it
    // ends its job before the engine goes.
    vk::TDbReader dbReader_{vk::ui::WindowThreadPost()};
};

extern QPointer<TFormMain> FormMain;  // null again once the window is gone

// What the program's start runs (the service's daily log naming set first): the single-instance
// test and the creation of its windows.
vk::ui::TProgramStart ProgramStart();
// The program: single-instance test, the windows, the message loop. Returns the exit code.
int WinMain(int argc, char** argv);

}  // namespace vk::service
