#include "windows/client/FormMain.h"

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <stdexcept>

#include "foundation/Config.h"
#include "foundation/Eventlog.h"
#include "foundation/Utils.h"
#include "foundation/ui/ShowErr.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "platform/core/Process.h"
#include "platform/core/Tick.h"
#include "platform/ui/Application.h"
#include "platform/ui/Program.h"
#include "windows/FlokGraph.h"
#include "windows/FlotGraph.h"
#include "windows/FormSetupMain.h"
#include "windows/GraphBakLevel.h"
#include "windows/SvodTable.h"
#include "windows/WebPrint.h"
#include "windows/client/BaseView.h"
#include "windows/client/FormControlSet.h"
#include "windows/client/LogView.h"

namespace vk::client {

QPointer<TFormMain> FormMain;
QPointer<TFormLogView> FormLogView;
QPointer<TFormBaseView> FormBaseView;

namespace {
const char* const kConnectFailed = "Не могу подключиться к MySQL серверу.";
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
    // Without it no graph can be printed; the print says so again when it is tried.
    if (ec || !std::filesystem::is_directory(TempDir))
        EventPost("Не удалось создать папку " + TempDir + (ec ? ": " + ec.message() : std::string()), 0);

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
    auto printGraphs = [](TGraphWindow* w) {
        if (w != nullptr) w->PrintGraphs();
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
        if (FormSvodTable != nullptr) FormSvodTable->PrintTable();
    };
    ActionPrintLog = print("ActionPrintLog", "Журнал управления");
    ActionPrintLog->OnExecute = [] {
        if (FormLogView != nullptr) FormLogView->PrintPreview();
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

TStateValues TFormMain::GetStateValues() const { return Receiver.GetStateValues(); }
TMinuteRecord TFormMain::GetCurrentRecord() const { return Receiver.GetCurrentRecord(); }
vk::TDateTime TFormMain::CurrentRecordMoment() const { return Receiver.CurrentRecordMoment(); }

// --- database ---------------------------------------------------------------------------------

bool TFormMain::ConnectDatabase(std::function<void(bool connected)> done) {
    if (SQLConnection1.Connected() || AppConfig.Disabled) {
        if (done) done(SQLConnection1.Connected());
        return SQLConnection1.Connected();
    }
    if (connectReader_.Busy()) return false;
    SetConnectionParam("HostName", AppConfig.Host, SQLConnection1);
    SetConnectionParam("User_Name", AppConfig.Login, SQLConnection1);
    SetConnectionParam("Password", AppConfig.Password, SQLConnection1);
    SQLConnection1.Driver = DriverTripleForVersion(AppConfig.Version);
    SQLConnectionUpdate.Driver = SQLConnection1.Driver;
    SQLConnectionUpdate.SetParams(SQLConnection1.Params());
    struct TOutcome {
        std::string error;  // empty: both open and the clock read
        int64_t serverUtcMs = 0;
    };
    auto outcome = std::make_shared<TOutcome>();
    // Both connections belong to the reader until the completion runs; the window asks only
    // Connected() meanwhile.
    connectReader_.Run(
        [this, outcome] {
            if (!SQLConnection1.Open()) {
                outcome->error = SQLConnection1.LastErrorText();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (!SQLConnectionUpdate.Open()) {
                outcome->error = SQLConnectionUpdate.LastErrorText();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ReadServerClock(SQLConnection1.Sql(), outcome->serverUtcMs, outcome->error);
        },
        [this, outcome, done] {
            try {
                if (!outcome->error.empty()) throw std::runtime_error(outcome->error);
                CheckServerClock(outcome->serverUtcMs);
            } catch (const std::exception& e) {
                AddLogLine(kConnectFailed);
                // The reason goes to the daily log only; the operator sees the connect button.
                EventPost(std::string(kConnectFailed) + " " + e.what(), 0);
            }
            if (done) done(SQLConnection1.Connected());
        });
    return false;
}

bool TFormMain::ReadServerClock(vk::TSqlConnection& sql, int64_t& serverUtcMs, std::string& error) {
    vk::TSqlResult r;
    if (!sql.Query("select Now() as rez, UTC_TIMESTAMP() as utc", {}, r) || r.Empty() || r.Cell(0, "utc").IsNull()) {
        error = sql.LastError().Describe();
        return false;
    }
    serverUtcMs = UtcMomentToUnixMs(r.Cell(0, "utc").AsDateTime());
    return true;
}

void TFormMain::CheckServerClock(int64_t server) {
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
    // The connection belongs to the connect that runs; the operator tries again once it ends.
    if (connectReader_.Busy()) throw std::runtime_error("Идёт подключение к серверу базы данных.");
    vk::TSqlConnection& sql = SQLConnection1.Sql();
    if (!sql.Execute(setPointSql)) throw std::runtime_error(SQLConnection1.LastErrorText());
    if (!sql.Execute(DeleteOldSetPointsSql)) throw std::runtime_error(SQLConnection1.LastErrorText());
}

// --- receiving thread ---------------------------------------------------------------------------

void TFormMain::ReadStateRow(const vk::TSqlResult& result) { Receiver.ReadStateRow(result); }

// The driver names of SQLConnectionWork stay those of the form; only the parameters follow.
void TFormMain::PollLoop() { Receiver.Run(SQLConnection1.Params(), PollStop, PollCycleCount); }

// --- start and end -------------------------------------------------------------------------------

void TFormMain::AutoStart() { StartPolling(); }

void TFormMain::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    StopPolling();
    SaveSettingsAndEnd([this](vk::TIniFile& ini) { SaveLastSetSection(ini, LastSet); });
}

int WinMain(int argc, char** argv) {
    SetDailyLogNaming(TLogNaming::YearFirst);
    vk::ui::TProgramStart start;
    start.Title = "Сетевой клиент Velskar";
    start.ApplicationName = "Velskar";
    start.AnotherCopyRuns = [] { return CountProcesses(vk::ProgramPath()) >= 2; };
    start.AlreadyRunningText = "Клиент Velskar уже загружен.";
    start.CreateWindows = [] {
        auto* form = new TFormMain(nullptr);
        FormMain = form;
        TForm::SetMainForm(form);
        // The program's windows, owned by the main window (the summary table reads through
        // SQLConnectionUpdate).
        FormSetupMain = new TFormSetupMain(form, form->SettingsSource());  // the client only stores LanServer
        CreateShowErrorForm(nullptr);
        form->CreateSharedWindows(false);
        FormWebPrint = new TFormWebPrint(form);
        FormControlSet = new TFormControlSet(form);
        FormControlSet->ValuesSource = [form] { return form->GetStateValues(); };
        FormLogView = new TFormLogView(form, &form->SQLConnection1);
        FormBaseView = new TFormBaseView(form, &form->SQLConnection1);
        // The MDI children open from the start, as they were designed.
        form->ShowWithChildren({FormSvodTable, FormLogView, FormBaseView});
    };
    start.LoopRunning = [](bool running) { AppRunning = running ? 1 : 0; };
    // The main window's destroy handler stops the thread and saves the settings.
    start.DestroyWindows = [] {
        delete ShowErrorForm;
        ShowErrorForm = nullptr;
        // The other windows are the main window's and go with it.
        delete FormMain;
    };
    return vk::ui::RunProgram(argc, argv, start);
}

}  // namespace vk::client
