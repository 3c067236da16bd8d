/*
 * Builds and runs the general settings dialog. The constructor lays out three tab pages. FormShow
 * refills every control from AppConfig and the shift globals each time the dialog opens. Each
 * page's apply handler reads its controls into plain values and passes one closure to RunChange,
 * which hands it to ChangeConfig when that is set and otherwise applies it to AppConfig directly.
 * The constants page reaches TConfig fields only through the kConstRows table, so table row r,
 * grid row r + 1, ConstKeyName(r) and ConstField(r) all name the same field. The connection test
 * runs its connect on testReader_ and reports the result in the completion closure.
 */
#include "windows/FormSetupMain.h"

#include <memory>
#include <utility>

#include "foundation/Utils.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "platform/core/Process.h"
#include "windows/DialogParts.h"
#include "windows/SessionShell.h"

namespace vk::windows {

namespace {
// One [CONST] entry. It pairs the key shown in the grid with a captureless lambda that returns a
// reference to its field, so the same table serves both reading for display and writing on apply.
struct TConstRow {
    const char* key;
    double& (*field)(TConfig&);
};
// Sized by ConstRowCount, so this table and that constant must change together. Its order is the
// grid's row order, with entry r shown on grid row r + 1.
const TConstRow kConstRows[ConstRowCount] = {
    {"KVF_1", [](TConfig& c) -> double& { return c.KVF[0]; }},
    {"KVF_2", [](TConfig& c) -> double& { return c.KVF[1]; }},
    {"KGF_1", [](TConfig& c) -> double& { return c.KGF[0]; }},
    {"KGF_2", [](TConfig& c) -> double& { return c.KGF[1]; }},
    {"KVRRS_1", [](TConfig& c) -> double& { return c.KVRRS[0]; }},
    {"KVRRS_2", [](TConfig& c) -> double& { return c.KVRRS[1]; }},
    {"KVRRP_1", [](TConfig& c) -> double& { return c.KVRRP[0]; }},
    {"KVRRP_2", [](TConfig& c) -> double& { return c.KVRRP[1]; }},
    {"KVRRFL_1", [](TConfig& c) -> double& { return c.KVRRFL[0]; }},
    {"KVRRFL_2", [](TConfig& c) -> double& { return c.KVRRFL[1]; }},
    {"MAX_TRRS", [](TConfig& c) -> double& { return c.MAX_TRRS; }},
    {"MAX_TRRP", [](TConfig& c) -> double& { return c.MAX_TRRP; }},
    {"MAX_TRFL", [](TConfig& c) -> double& { return c.MAX_TRFL; }},
    {"MAX_ZRRS", [](TConfig& c) -> double& { return c.MAX_ZRRS; }},
    {"MAX_ZRRP", [](TConfig& c) -> double& { return c.MAX_ZRRP; }},
    {"MAX_ZRFL", [](TConfig& c) -> double& { return c.MAX_ZRFL; }},
    {"MIN_RVF", [](TConfig& c) -> double& { return c.MIN_RVF; }},
};

constexpr unsigned kErrorBox = vk::MB_OK | vk::MB_ICONERROR;

// Every check box gets the same fixed 380x20 size and navy font; only name, caption and position
// differ.
TCheckBox* MakeCheckBox(QWidget* parent, const std::string& name, const std::string& caption, int left, int top) {
    auto* c = new TCheckBox(parent);
    c->SetName(name);
    c->SetCaption(caption);
    c->SetFontColor(vk::clNavy);
    c->SetBounds(left, top, 380, 20);
    return c;
}
}  // namespace

// A row outside 0 .. ConstRowCount-1 yields an empty string instead of indexing the table; for
// example, row 17 or -1 gives "".
const char* ConstKeyName(int row) { return row >= 0 && row < ConstRowCount ? kConstRows[row].key : ""; }
// No range check here, so row must be 0 .. ConstRowCount-1. Each caller in this file loops over
// exactly that range.
double& ConstField(TConfig& config, int row) { return kConstRows[row].field(config); }

TFormSetupMain::TFormSetupMain(QWidget* owner, std::function<vk::TIniFile*()> settings)
    : TForm(owner), settings_(std::move(settings)) {
    SetUpDialog(*this, "FormSetupMain", "Общие настройки", 460, 330);
    PanelBottom = MakeBottomPanel(*this);
    ButSetup = MakeButton(PanelBottom, "ButSetup", "Закрыть", 180, 9, 100, 27);
    // Default and Cancel on one button let both Enter and Escape close the dialog with mrOk.
    // Closing takes no page values; only each page's own apply button does.
    ButSetup->SetDefault(true);
    ButSetup->SetCancel(true);
    ButSetup->SetModalResult(mrOk);

    PageControl1 = new TPageControl(Client());
    PageControl1->SetName("PageControl1");
    PageControl1->SetAlign(alClient);
    BuildMySQLPage();
    BuildSystemPage();
    BuildConstPage();
    // Index 0 is the database page, the first one added.
    PageControl1->SetActivePageIndex(0);

    // FormShow reloads every control on each showing, so edits left unapplied from an earlier
    // opening are dropped.
    OnShow = [this] { FormShow(); };
}

void TFormSetupMain::BuildMySQLPage() {
    TabSheetMySQL = PageControl1->AddPage("Связь с MySQL сервером");
    TabSheetMySQL->SetName("TabSheetMySQL");
    QWidget* p = TabSheetMySQL;
    auto edit = [p](const std::string& name, const std::string& caption, int top) {
        MakeNavyLabel(p, caption, 16, top + 4);
        auto* e = new TEdit(p);
        e->SetName(name);
        e->SetFontColor(vk::clNavy);
        e->SetBounds(150, top, 280, 22);
        return e;
    };
    // Rows are 30 pixels apart, and each label sits 4 pixels lower than its edit so the texts line
    // up.
    EditMySQL_Host = edit("EditMySQL_Host", "Адрес сервера:", 16);
    EditMySQL_Login = edit("EditMySQL_Login", "Имя пользователя:", 46);
    EditMySQL_Password = edit("EditMySQL_Password", "Пароль:", 76);
    EditMySQL_Password->SetPasswordChar('$');
    CheckBoxSavePassword = MakeCheckBox(p, "CheckBoxSavePassword", "Запоминать пароль", 150, 106);
    CheckBoxLanServer = MakeCheckBox(p, "CheckBoxLanServer", "Разрешить доступ по локальной сети", 150, 130);
    ButMySQL_Test = MakeButton(p, "ButMySQL_Test", "Протестировать параметры MySQL соединения", 16, 168, 414);
    ButMySQL_Test->OnClick = [this] { ButMySQL_TestClick(); };
    ButApplyMySQLPage = MakeButton(p, "ButApplyMySQLPage", "Принять изменения", 290, 210, 140);
    ButApplyMySQLPage->OnClick = [this] { ButApplyMySQLPageClick(); };
}

void TFormSetupMain::BuildSystemPage() {
    TabSheetSystem = PageControl1->AddPage("Системные");
    TabSheetSystem->SetName("TabSheetSystem");
    QWidget* p = TabSheetSystem;
    GroupBoxShift = new TGroupBox(p);
    GroupBoxShift->SetName("GroupBoxShift");
    GroupBoxShift->SetCaption("Начало смены");
    GroupBoxShift->SetFontColor(vk::clNavy);
    GroupBoxShift->SetBounds(16, 10, 414, 92);
    auto row = [this](int top, const std::string& caption, TButton*& dec, TLabel*& display, TButton*& inc,
                      const std::string& decName, const std::string& labelName, const std::string& incName) {
        MakeNavyLabel(GroupBoxShift, caption, 16, top + 5);
        dec = MakeButton(GroupBoxShift, decName, "-", 80, top, 28);
        display = new TLabel(GroupBoxShift);
        display->SetName(labelName);
        display->SetAutoSize(false);
        display->SetAlignment(taCenter);
        display->SetFont("MS Sans Serif", -13, true);
        display->SetFontColor(vk::clNavy);
        display->SetBounds(112, top + 4, 60, 18);
        inc = MakeButton(GroupBoxShift, incName, "+", 176, top, 28);
    };
    row(24, "Часы:", ButDecHour, StartChangeLabel, ButIncHout, "ButDecHour", "StartChangeLabel", "ButIncHout");
    row(56, "Дни:", ButDecDay, StartChangeDayLabel, ButIncDay, "ButDecDay", "StartChangeDayLabel", "ButIncDay");
    ButDecHour->OnClick = [this] { ButDecHourClick(); };
    ButIncHout->OnClick = [this] { ButIncHoutClick(); };
    ButDecDay->OnClick = [this] { ButDecDayClick(); };
    ButIncDay->OnClick = [this] { ButIncDayClick(); };
    CheckBoxShutdownOnExit = MakeCheckBox(p, "CheckBoxShutdownOnExit", "Выключать компьютер при выходе", 16, 116);
    CheckBoxReplaceShell = MakeCheckBox(p, "CheckBoxReplaceShell", "Заменять собой оболочку", 16, 140);
    ButApplySystemPage = MakeButton(p, "ButApplySystemPage", "Принять изменения", 290, 210, 140);
    ButApplySystemPage->OnClick = [this] { ButApplySystemPageClick(); };
}

void TFormSetupMain::BuildConstPage() {
    TabSheetConst = PageControl1->AddPage("Константы для расчетов");
    TabSheetConst->SetName("TabSheetConst");
    StringGridConst = new TStringGrid(TabSheetConst);
    StringGridConst->SetName("StringGridConst");
    StringGridConst->SetColCount(2);
    StringGridConst->SetRowCount(ConstRowCount + 1);
    StringGridConst->SetFixedRows(1);
    StringGridConst->SetFixedCols(1);
    StringGridConst->SetDefaultRowHeight(20);
    StringGridConst->SetEditable(true);
    StringGridConst->SetFontColor(vk::clNavy);
    StringGridConst->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StringGridConst->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGridConst->SetBounds(8, 8, 422, 192);
    StringGridConst->SetColWidths(0, 200);
    StringGridConst->SetColWidths(1, 198);
    ButApplyConstPage = MakeButton(TabSheetConst, "ButApplyConstPage", "Принять изменения", 290, 210, 140);
    ButApplyConstPage->OnClick = [this] { ButApplyConstPageClick(); };
}

// When the owner sets ChangeConfig, it decides how the closure runs; without it, the closure edits
// AppConfig at once on the calling thread.
void TFormSetupMain::RunChange(const std::function<void(TConfig&)>& change) {
    if (ChangeConfig) ChangeConfig(change);
    else change(AppConfig);
}

void TFormSetupMain::FormShow() {
    // Until apply, the caption is the only store of the day being edited; ShownDay reads it back
    // from here.
    StartChangeDayLabel->SetCaption(std::to_string(ShiftDayOffset));
    // ShiftHour is reset from the stored start hour, which discards any +/- clicks that were not
    // applied.
    ShiftHour = ShiftStartHour;
    StartChangeLabel->SetCaption(std::to_string(ShiftHour) + ":00");

    CheckBoxSavePassword->SetChecked(AppConfig.SavePassword);
    CheckBoxLanServer->SetChecked(AppConfig.LanServer);
    CheckBoxReplaceShell->SetChecked(AppConfig.ReplaceShell);
    CheckBoxShutdownOnExit->SetChecked(AppConfig.ShutdownOnExit);
    EditMySQL_Host->SetText(AppConfig.Host);
    EditMySQL_Login->SetText(AppConfig.Login);
    EditMySQL_Password->SetText("");  // the stored password is never shown

    // The grid needs a header row plus one row per constant. The row count is raised back if it
    // has shrunk.
    if (StringGridConst->RowCount() < ConstRowCount + 1) StringGridConst->SetRowCount(ConstRowCount + 1);
    StringGridConst->SetCells(0, 0, "Константа");
    StringGridConst->SetCells(1, 0, "Значение");
    for (int r = 0; r < ConstRowCount; ++r) {
        // The exact text shown is kept so that apply can tell an untouched cell from an edited one
        // by string comparison. For example, 1234.56789 shows as 1234.5679 and, left alone, keeps
        // all its digits.
        shownConst_[r] = vk::FormatFloat("###0.####", ConstField(AppConfig, r));
        StringGridConst->SetCells(0, r + 1, kConstRows[r].key);
        StringGridConst->SetCells(1, r + 1, shownConst_[r]);
    }
}

void TFormSetupMain::ButMySQL_TestClick() {
    // One test at a time: a click while it runs is not repeated.
    if (testReader_.Busy()) return;
    // Closing first drops any connection left from an earlier test before the new login parameters
    // are set.
    SQLConnectionTest.Close();
    SetConnectionLogin(SQLConnectionTest, EditMySQL_Host->Text(), EditMySQL_Login->Text(), EditMySQL_Password->Text(),
                       AppConfig.Version);
    // The connect waits on the network: it runs on the dialog's reader, the answer comes back.
    auto opened = std::make_shared<bool>(false);
    testReader_.Run([this, opened] { *opened = SQLConnectionTest.Open(); },
                    [this, opened] {
                        if (!*opened) {
                            vk::MessageBox("Не удалось подключиться к MySQL серверу.", "Ошибка", kErrorBox);
                            return;
                        }
                        vk::MessageBox("Подключение к серверу успешно установлено.", "Тест подключения",
                                       vk::MB_OK | vk::MB_ICONINFORMATION);
                        // Closed only after a success. After a failure nothing was opened, and the
                        // next test closes first anyway.
                        SQLConnectionTest.Close();
                    });
}

void TFormSetupMain::ButApplyMySQLPageClick() {
    // All control values are read into locals before RunChange, so the closure touches only
    // TConfig and plain values, never widgets, however ChangeConfig runs it.
    const std::string host = EditMySQL_Host->Text();
    // An edit the operator never typed in keeps the password the program runs with (its next
    // reconnect needs it); typed and cleared, it sets it empty.
    const bool typed = EditMySQL_Password->Modified();
    const std::string password = EditMySQL_Password->Text();
    const bool lanServer = CheckBoxLanServer->Checked();
    const bool savePassword = CheckBoxSavePassword->Checked();
    const std::string login = EditMySQL_Login->Text();
    RunChange([&](TConfig& c) {
        c.LanServer = lanServer;
        c.SavePassword = savePassword;
        c.Host = host;
        c.Login = login;
        if (typed) c.Password = password;
    });
    // An empty password is not written, so the file keeps the stored one.
    vk::TIniFile* ini = settings_ ? settings_() : nullptr;
    // Saves from AppConfig after the change. The file carries the new values only if the change
    // has reached AppConfig by the time RunChange returns.
    if (ini != nullptr && !AppConfig.SaveToIni(ini))
        vk::MessageBox("Не удалось записать файл настроек " + ini->FileName() + ".", "Ошибка", kErrorBox);
    // Runs even when the save failed, and passes the operator's choice from the check box rather
    // than re-reading it from the config.
    if (OnLanServerApplied) OnLanServerApplied(lanServer);
}

// A caption that does not read as an integer counts as 0.
int TFormSetupMain::ShownDay() const { return vk::StrToIntDef(StartChangeDayLabel->Caption(), 0); }

void TFormSetupMain::ButDecHourClick() {
    // Wraps: 0 minus one gives 23, and any value at or below 0 also lands on 23.
    ShiftHour = ShiftHour <= 0 ? 23 : ShiftHour - 1;
    StartChangeLabel->SetCaption(std::to_string(ShiftHour) + ":00");
}

void TFormSetupMain::ButIncHoutClick() {
    // Wraps: 23 plus one gives 0, and any value at or above 23 also lands on 0.
    ShiftHour = ShiftHour >= 23 ? 0 : ShiftHour + 1;
    StartChangeLabel->SetCaption(std::to_string(ShiftHour) + ":00");
}

void TFormSetupMain::ButDecDayClick() {
    const int day = ShownDay();
    // Clamped to 0 .. 3, not wrapped; at 0 a decrement stays at 0.
    StartChangeDayLabel->SetCaption(std::to_string(day > 0 ? day - 1 : 0));
}

void TFormSetupMain::ButIncDayClick() {
    const int day = ShownDay();
    // At 3 an increment stays at 3; for example, 2 goes to 3, then stays at 3.
    StartChangeDayLabel->SetCaption(std::to_string(day < 3 ? day + 1 : 3));
}

void TFormSetupMain::ButApplySystemPageClick() {
    // The shift globals change directly here, outside RunChange; only the two flags below go
    // through it.
    ShiftDayOffset = ShownDay();
    // Values produced by the +/- buttons stay within 0 .. 23.
    ShiftStartHour = static_cast<uint16_t>(ShiftHour);
    const bool shutdown = CheckBoxShutdownOnExit->Checked();
    const bool replace = CheckBoxReplaceShell->Checked();
    RunChange([&](TConfig& c) {
        c.ShutdownOnExit = shutdown;
        c.ReplaceShell = replace;
    });
    // The session file on every apply, as the setting stands now; the settings file follows
    // when the main window closes.
    std::string error, notice;
    // A false return shows the error text. Success with a non-empty notice shows it as a warning,
    // and success without a notice shows nothing.
    if (!ApplySessionShell(replace, vk::ProgramPath(), error, notice)) vk::MessageBox(error, "Ошибка", kErrorBox);
    else if (!notice.empty()) vk::MessageBox(notice, "Внимание", vk::MB_OK | vk::MB_ICONWARNING);
}

void TFormSetupMain::ButApplyConstPageClick() {
    // Row by row in table order; the first value that does not read stops there, and the rows
    // before it keep their new values.
    double values[ConstRowCount];
    // Only rows marked here are written. Entries of values for unmarked rows stay unset and are
    // never read.
    bool edited[ConstRowCount] = {};
    bool bad = false;
    // The loop ends after the first row that fails to parse, so later rows are not parsed at all.
    // For example, with rows 0, 1 and 2 edited and row 1 unreadable, only row 0 is written.
    for (int r = 0; r < ConstRowCount && !bad; ++r) {
        const std::string text = StringGridConst->Cells(1, r + 1);
        if (text == shownConst_[r]) continue;  // untouched: the full value stays
        bad = !vk::TryStrToFloat(text, values[r]);
        edited[r] = !bad;
    }
    // One RunChange writes all parsed rows together, so a valid prefix still lands even when a
    // later row is bad.
    RunChange([&](TConfig& c) {
        for (int r = 0; r < ConstRowCount; ++r)
            if (edited[r]) ConstField(c, r) = values[r];
    });
    // What the grid shows now is what the constants hold.
    for (int r = 0; r < ConstRowCount; ++r)
        if (edited[r]) shownConst_[r] = StringGridConst->Cells(1, r + 1);
    if (bad) vk::MessageBox("Одна или несколько констант указаны неверно.", "Ошибка", kErrorBox);
}

}  // namespace vk::windows
