#pragma once
// "Общие настройки", the general settings of both operator programs, on three pages: the
// database connection with a connection test on a connection of its own, the system
// behaviour (shift start, shutdown on exit, the program in place of the desktop), and the
// calculation constants of [CONST]. Each page's "Принять изменения" takes that page into
// AppConfig (or the shift settings); the database page also saves the settings file at once,
// the other two leave that to the main window's end.
//
// The constants are read row by row: at the first that does not read a message names the
// failure and the rows before it keep their new values. A constant whose cell still shows what the dialog put there keeps its full value
// (the grid shows "###0.####", so 1/60 would come back as 0.0167); a password edit the
// operator never typed in keeps the password in memory. Window thread only.
#include <functional>
#include <string>

#include "foundation/Config.h"
#include "platform/core/IniFile.h"
#include "platform/core/DbReader.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowThreadPost.h"
#include "platform/ui/Form.h"
#include "windows/DbConnection.h"

namespace vk::windows {

// The [CONST] rows of the constants grid, in the grid's order (rows 1 .. 17).
constexpr int ConstRowCount = 17;
const char* ConstKeyName(int row);     // "KVF_1" ... "MIN_RVF"; row 0 .. 16
double& ConstField(TConfig& config, int row);

class TFormSetupMain : public TForm {
public:
    // `owner` is the main window; `settings` gives the settings file the database page saves
    // into (null: nothing is saved), as the main window holds it.
    TFormSetupMain(QWidget* owner, std::function<vk::TIniFile*()> settings);

    // The shift start hour being edited.
    int ShiftHour = 7;

    // What the program adds once the database page is taken: the console switches its TCP
    // server by the new LanServer; the client only stores it (nothing set).
    std::function<void(bool lanServer)> OnLanServerApplied;
    // How a page's values reach AppConfig: the console runs the change under its engine's
    // settings lock, so a worker's cycle never sees half a page; by default it runs as it is.
    std::function<void(const std::function<void(TConfig&)>& change)> ChangeConfig;

    // --- controls ---
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheetMySQL = nullptr;
    TTabSheet* TabSheetSystem = nullptr;
    TTabSheet* TabSheetConst = nullptr;
    TPanel* PanelBottom = nullptr;
    TButton* ButSetup = nullptr;
    // page 1
    TEdit* EditMySQL_Host = nullptr;
    TEdit* EditMySQL_Login = nullptr;
    TEdit* EditMySQL_Password = nullptr;
    TCheckBox* CheckBoxSavePassword = nullptr;
    TCheckBox* CheckBoxLanServer = nullptr;
    TButton* ButMySQL_Test = nullptr;
    TButton* ButApplyMySQLPage = nullptr;
    TDbConnection SQLConnectionTest;
    // page 2
    TGroupBox* GroupBoxShift = nullptr;
    TButton* ButDecHour = nullptr;
    TLabel* StartChangeLabel = nullptr;
    TButton* ButIncHout = nullptr;
    TButton* ButDecDay = nullptr;
    TLabel* StartChangeDayLabel = nullptr;
    TButton* ButIncDay = nullptr;
    TCheckBox* CheckBoxShutdownOnExit = nullptr;
    TCheckBox* CheckBoxReplaceShell = nullptr;
    TButton* ButApplySystemPage = nullptr;
    // page 3
    TStringGrid* StringGridConst = nullptr;
    TButton* ButApplyConstPage = nullptr;

    // --- handlers ---
    void FormShow();
    void ButMySQL_TestClick();
    void ButApplyMySQLPageClick();
    void ButApplySystemPageClick();
    void ButDecHourClick();
    void ButIncHoutClick();
    void ButDecDayClick();
    void ButIncDayClick();
    void ButApplyConstPageClick();

private:
    void BuildMySQLPage();
    void BuildSystemPage();
    void BuildConstPage();
    void RunChange(const std::function<void(TConfig&)>& change);
    int ShownDay() const;

    std::function<vk::TIniFile*()> settings_;
    // What each constant row showed at FormShow: a cell that still shows it was not edited.
    std::string shownConst_[ConstRowCount];
    // The connection test's connect (declared last: it ends before SQLConnectionTest goes).
    vk::TDbReader testReader_{vk::ui::WindowThreadPost()};

public:
    bool TestRunning() const { return testReader_.Busy(); }
};

}  // namespace vk::windows
