#include "windows/client/FormMain.h"

#include <QApplication>

#include <filesystem>
#include <stdexcept>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "foundation/Config.h"
#include "foundation/Eventlog.h"
#include "foundation/Utils.h"
#include "foundation/ui/ShowErr.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "platform/core/Process.h"
#include "platform/core/Tick.h"
#include "platform/ui/Application.h"
#include "windows/SvodTable.h"
#include "windows/WebPrint.h"
#include "windows/client/BaseView.h"
#include "windows/client/FormControlSet.h"
#include "windows/EditorDialogs.h"
#include "windows/FormColorConfig.h"
#include "windows/FormMainMenu.h"
#include "windows/FormMnemo.h"
#include "windows/client/LogView.h"

namespace vk::client {

TFormMain* FormMain = nullptr;

const char* const StateQuerySql = "select * from puf_state where RecMoment > '2008-01-01' order by RecMoment";

namespace {
const char* const kConnectFailed = "Не могу подключиться к MySQL серверу.";

// Above normal where the system lets us; an unprivileged process keeps its priority.
void RaiseThreadPriority() {
    const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), -5);
}
}  // namespace

bool ClockNeedsSetting(int64_t serverUnixMs, int64_t pcUnixMs) {
    int64_t d = serverUnixMs - pcUnixMs;
    if (d < 0) d = -d;
    return d / 1000 > 5;
}

int64_t UtcMomentToUnixMs(vk::TDateTime utcMoment) {
    static const int64_t epoch = vk::DateTimeToMs(vk::EncodeDate(1970, 1, 1));
    return vk::DateTimeToMs(utcMoment) - epoch;
}

// On the server's clock, as the rows' moments are: with the PC in another time zone the PC's
// clock would keep rows a day plus or minus the difference.
const char* const DeleteOldSetPointsSql =
    "delete from control_vector where RecMoment < NOW() - INTERVAL 86399.5 SECOND";

TFormMain::TFormMain(QWidget* owner) : TMainFormBase(owner) {
    SetCaption("SENKAR-Velskar Клиент");
    PcClockUnixMs = [] { return vk::DateTimeToUnixMs(vk::Now()); };
    SetPcClock = [](vk::TDateTime t, std::string& error) { return vk::SetSystemClock(t, error); };
    BuildClientActions();
    BuildMenu();

    TemplateDir = vk::ProgramDir() + "/Template";
    TempDir = vk::ProgramDir() + "/Temp";
    std::error_code ec;
    std::filesystem::create_directories(TemplateDir, ec);
    std::filesystem::create_directories(TempDir, ec);

    ResetLastSet();
    // The settings file was opened by the shared part; a missing file gives the defaults.
    AppConfig.LoadFromIni(SettingsFile.get());
    LoadLastSet();
    ConnectDatabase();  // a failed connection does not stop the start
}

TFormMain::~TFormMain() {
    FormDestroy();
    WaitPollThreadEnd();  // the loop uses this window's connection
    if (FormMain == this) FormMain = nullptr;
}

void TFormMain::BuildClientActions() {
    ActionControlLog = MakeAction("ActionControlLog", "Сервис", "Журнал управления", "", TToolPicture::ControlLog);
    ActionControlLog->OnExecute = [this] { ShowChild(FormLogView); };
    ActionBaseView = MakeAction("ActionBaseView", "Сервис", "Просмотр базы данных", "", TToolPicture::BaseView);
    ActionBaseView->OnExecute = [this] { ShowChild(FormBaseView); };

    auto print = [this](const std::string& name, const std::string& caption) {
        return MakeAction(name, "Печать", caption, "", TToolPicture::Print);
    };
    auto printGraphs = [](TForm* w) {
        if (w != nullptr && WindowHooks.PrintGraphs) WindowHooks.PrintGraphs(w);
    };
    ActionPrintGraphFlot1 = print("ActionPrintGraphFlot1", "Графики параметров флотации секции 1");
    ActionPrintGraphFlot1->OnExecute = [printGraphs] { printGraphs(FormFlotGraph1); };
    ActionPrintGraphFlot2 = print("ActionPrintGraphFlot2", "Графики параметров флотации секции 2");
    ActionPrintGraphFlot2->OnExecute = [printGraphs] { printGraphs(FormFlotGraph2); };
    ActionPrintGraphFlok = print("ActionPrintGraphFlok", "Графики параметров процесса флокуляции флотоконцентрата");
    ActionPrintGraphFlok->OnExecute = [printGraphs] { printGraphs(FormFlokGraph); };
    ActionPrintGraphLevel = print("ActionPrintGraphLevel", "Графики  изменения уровней в баках флотоконцентрата");
    ActionPrintGraphLevel->OnExecute = [printGraphs] { printGraphs(FormGraphBakLevel); };
    ActionPrintTable = print("ActionPrintTable", "Сводная таблица показателей работы");
    ActionPrintTable->OnExecute = [] {
        if (auto* table = dynamic_cast<TFormSvodTable*>(FormSvodTable)) table->PrintTable();
    };
    ActionPrintLog = print("ActionPrintLog", "Журнал управления");
    ActionPrintLog->OnExecute = [] {
        if (auto* log = dynamic_cast<TFormLogView*>(FormLogView)) log->PrintPreview();
    };
}

void TFormMain::BuildMenu() {
    BuildSharedMenus();
    TMenuItem printing = MainMenu1->AddItem("Печать");
    printing.Add(ActionPrintGraphFlot1);
    printing.Add(ActionPrintGraphFlot2);
    printing.AddSeparator();
    printing.Add(ActionPrintGraphFlok);
    printing.AddSeparator();
    printing.Add(ActionPrintGraphLevel);
    printing.AddSeparator();
    printing.Add(ActionPrintTable);
    printing.AddSeparator();
    printing.Add(ActionPrintLog);
    TMenuItem service = MainMenu1->AddItem("Сервис");
    AddSetupSubmenu(service);
    service.Add(ActionControlLog);
    service.Add(ActionBaseView);
    service.AddSeparator();
    service.Add(ActionTryToConnect);
    MainMenu1->AddItem("Справка").Add(ActionAbout);
}

// --- set points kept across restarts -------------------------------------------------------

void TFormMain::ResetLastSet() { DefaultLastSet(LastSet); }

void TFormMain::LoadLastSet() { LoadLastSetSection(*SettingsFile, LastSet); }

// --- values ---------------------------------------------------------------------------------

TStateValues TFormMain::GetStateValues() const {
    std::lock_guard<std::mutex> lock(stateLock_);
    return stateValues_;
}

TMinuteRecord TFormMain::GetCurrentRecord() const {
    std::lock_guard<std::mutex> lock(stateLock_);
    return currentRecord_;
}

vk::TDateTime TFormMain::CurrentRecordMoment() const {
    std::lock_guard<std::mutex> lock(stateLock_);
    return currentRecord_.RecMoment;
}

// --- database ---------------------------------------------------------------------------------

bool TFormMain::ConnectDatabase() {
    if (SQLConnection1.Connected()) return true;
    if (AppConfig.Disabled) return false;
    SetConnectionParam("HostName", AppConfig.Host, SQLConnection1);
    SetConnectionParam("User_Name", AppConfig.Login, SQLConnection1);
    SetConnectionParam("Password", AppConfig.Password, SQLConnection1);
    SQLConnection1.Driver = DriverTripleForVersion(AppConfig.Version);
    SQLConnectionUpdate.Driver = SQLConnection1.Driver;
    SQLConnectionUpdate.SetParams(SQLConnection1.Params());
    try {
        if (!SQLConnection1.Open()) throw std::runtime_error(SQLConnection1.LastErrorText());
        vk::ui::SleepProcessing(500);
        if (!SQLConnectionUpdate.Open()) throw std::runtime_error(SQLConnectionUpdate.LastErrorText());
        vk::ui::SleepProcessing(500);
        CheckServerClock();
    } catch (const std::exception& e) {
        AddLogLine(kConnectFailed);
        // The reason goes to the daily log only; the operator sees the connect button.
        EventPost(std::string(kConnectFailed) + " " + e.what(), 0);
    }
    return SQLConnection1.Connected();
}

void TFormMain::CheckServerClock() {
    vk::TSqlResult r;
    if (!SQLConnection1.Sql().Query("select Now() as rez, UTC_TIMESTAMP() as utc", {}, r) || r.Empty() ||
        r.Cell(0, "utc").IsNull())
        throw std::runtime_error(SQLConnection1.LastErrorText());
    const int64_t server = UtcMomentToUnixMs(r.Cell(0, "utc").AsDateTime());
    if (!ClockNeedsSetting(server, PcClockUnixMs())) return;
    std::string error;
    if (!SetPcClock(vk::UnixMsToDateTime(server), error))
        EventPost("Не удалось установить время компьютера по серверу MySQL: " + error, 0);
}

void TFormMain::ActionControlFormExecute() {
    if (FormControlSet == nullptr) return;
    if (FormControlSet->ShowModal() != mrOk || FormControlSet->SetPointSql.empty()) return;
    RunSetPointRoad(FormControlSet->SetPointSql);
}

void TFormMain::RunSetPointRoad(const std::string& setPointSql) {
    vk::TSqlConnection& sql = SQLConnection1.Sql();
    if (!sql.Execute(setPointSql)) throw std::runtime_error(SQLConnection1.LastErrorText());
    if (!sql.Execute(DeleteOldSetPointsSql)) throw std::runtime_error(SQLConnection1.LastErrorText());
}

// --- receiving thread ---------------------------------------------------------------------------

void TFormMain::ReadStateRow(const vk::TSqlResult& result) {
    TStateValues v = GetStateValues();
    auto cell = [&result](const std::string& column) -> const vk::TSqlValue& {
        if (result.ColumnIndex(column) < 0) throw std::runtime_error("Field '" + column + "' not found");
        return result.Cell(0, column);
    };
    auto real = [&cell](const std::string& column) { return static_cast<float>(cell(column).AsDouble()); };
    vk::TDateTime moment = 0;
    try {
        static const char* const inputs[InputSlots] = {"PLF", "RVF", "URFK", "URFK12_"};
        static const char* const outputs[OutputSlots] = {"OARS", "OARP", "OAFL"};
        for (int j = 0; j < SectionCount; ++j) {
            const std::string n = std::to_string(j + 1);
            for (int s = 0; s < InputSlots; ++s) v.In[j][s] = real(inputs[s] + n);
            for (int s = 0; s < OutputSlots; ++s) v.Out[j][s] = real(outputs[s] + n);
            v.RGF[j] = real("RGF" + n);
            for (int kind = 0; kind < 6; ++kind) v.Pair(kind, j) = real(SetKindName(kind) + n);
        }
        struct ModeColumn {
            const char* name;
            uint8_t TStateValues::*field;
        };
        static const ModeColumn modes[8] = {
            {"F1AR", &TStateValues::F1AR},   {"F2AR", &TStateValues::F2AR},   {"F1RR", &TStateValues::F1RR},
            {"F2RR", &TStateValues::F2RR},   {"F1AFL", &TStateValues::F1AFL}, {"F2AFL", &TStateValues::F2AFL},
            {"F1RFL", &TStateValues::F1RFL}, {"F2RFL", &TStateValues::F2RFL}};
        for (const auto& m : modes) v.*(m.field) = static_cast<uint8_t>(cell(m.name).AsInt());
        moment = cell("RecMoment").AsDateTime();
    } catch (...) {
        std::lock_guard<std::mutex> lock(stateLock_);
        stateValues_ = v;  // what was read before the failure stays
        throw;
    }
    std::lock_guard<std::mutex> lock(stateLock_);
    stateValues_ = v;
    currentRecord_.RecMoment = moment;
    currentRecord_.Values = v;
    currentRecord_.Saved = 1;
}

void TFormMain::PollLoop() {
    SQLConnectionWork.Close();
    // The driver names of this connection stay those of the form; only the parameters follow.
    SQLConnectionWork.SetParams(SQLConnection1.Params());
    if (!SQLConnectionWork.Open()) {
        EventPost("Поток приема: Не могу подключиться к SQL серверу.", 0);
        return;
    }
    RaiseThreadPriority();
    while (!PollStop) {
        const uint32_t t0 = vk::GetTickCount();
        ++PollCycleCount;
        try {
            vk::TSqlResult r;
            if (!SQLConnectionWork.Sql().Query(StateQuerySql, {}, r))
                throw std::runtime_error(SQLConnectionWork.LastErrorText());
            if (r.Empty()) {
                EventPost("Поток приема: таблица puf_state пуста.", 0);
                break;
            }
            ReadStateRow(r);
        } catch (...) {
            vk::MessageBeep(0xFFFFFFFFu);
        }
        vk::Sleep(50);
        WaitUntil(t0, 980, &PollStop);
    }
    SQLConnectionWork.Close();
}

// --- start and end -------------------------------------------------------------------------------

void TFormMain::FirstTick() {
    if (WindowHooks.UpdateSectionColors) WindowHooks.UpdateSectionColors(true);
    CreateFlotGraph(FormFlotGraph1, 0);
    CreateFlotGraph(FormFlotGraph2, 1);
    ActionMainMenuExecute();
    vk::ui::ProcessMessages();
    if (AppConfig.AutoStartControl) StartPolling();
}

void TFormMain::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    StopPolling();
    SaveSettingsAndEnd([this](vk::TIniFile& ini) { SaveLastSetSection(ini, LastSet); });
}

int WinMain(int argc, char** argv) {
    vk::ui::InitApplication(argc, argv);
    vk::SetCurrentDirToProgramDir();
    SetDailyLogNaming(TLogNaming::YearFirst);
    if (CountProcesses(vk::ProgramPath()) >= 2) {
        vk::ui::ShowMessageBox("Клиент Velskar уже загружен.", "Внимание", vk::MB_OK | vk::MB_ICONWARNING);
        return 0;
    }
    vk::ui::SetApplicationTitle("Сетевой клиент Velskar");
    QApplication::setApplicationName(QStringLiteral("Velskar"));

    auto* form = new TFormMain(nullptr);
    FormMain = form;
    TForm::SetMainForm(form);
    // The program's windows, owned by the main window. The graph windows and the dialogs not
    // built into this program yet stay null, and the actions that show them do nothing.
    CreateShowErrorForm(nullptr);
    auto* mnemo = new TFormMnemo(form, form);
    FormMnemo = mnemo;
    WindowHooks.UpdateSectionColors = [mnemo](bool forced) { mnemo->UpdateSectionColors(forced); };
    FormMainMenu = new TFormMainMenu(form, form);
    FormAbout = new TFormAbout(form);
    FormColorConfig = new TFormColorConfig(form, [form] { return form->SettingsFile.get(); });
    CreateEditorDialogs(form);
    FormSvodTable = new TFormSvodTable(form, &form->SQLConnectionUpdate, &form->SQLConnection1, false);
    FormWebPrint = new TFormWebPrint(form);
    FormControlSet = new TFormControlSet(form);
    FormControlSet->ValuesSource = [form] { return form->GetStateValues(); };
    FormLogView = new TFormLogView(form, &form->SQLConnection1);
    FormBaseView = new TFormBaseView(form, &form->SQLConnection1);
    form->SetWindowState(wsMaximized);
    form->Show();
    // The MDI children open from the start, as they were designed.
    for (TForm* child : {FormSvodTable, FormLogView, FormBaseView}) form->ShowChild(child);

    int code = 0;
    AppRunning = 1;
    try {
        code = vk::ui::RunMessageLoop();
    } catch (const std::exception& e) {
        vk::ui::ShowMessageBox(e.what(), vk::ui::ApplicationTitle(), vk::MB_OK | vk::MB_ICONERROR);
    } catch (...) {
        vk::ui::ShowMessageBox("", vk::ui::ApplicationTitle(), vk::MB_OK | vk::MB_ICONERROR);
    }
    AppRunning = 0;
    // Session end and "Выход" both come here: the windows go without questions, and the main
    // window's destroy handler stops the thread and saves the settings.
    delete ShowErrorForm;
    ShowErrorForm = nullptr;
    // Owned by the main window.
    WindowHooks.UpdateSectionColors = nullptr;
    FormMnemo = nullptr;
    FormMainMenu = nullptr;
    FormAbout = nullptr;
    FormColorConfig = nullptr;
    FormControlSet = nullptr;
    FormSvodTable = nullptr;
    FormWebPrint = nullptr;
    FormLogView = nullptr;
    FormBaseView = nullptr;
    delete form;
    return code;
}

}  // namespace vk::client
