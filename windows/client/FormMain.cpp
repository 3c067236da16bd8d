#include "windows/client/FormMain.h"

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "foundation/Config.h"
#include "foundation/ControlItems.h"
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
#include "windows/FormMainMenu.h"
#include "windows/FormMnemo.h"
#include "windows/FormSetupMain.h"
#include "windows/GraphBakLevel.h"
#include "windows/SvodTable.h"
#include "windows/WebPrint.h"
#include "windows/client/BaseView.h"
#include "windows/client/FormControlSet.h"
#include "windows/client/LogView.h"

namespace vk::client {

// The windows the client and the console share are the program's own names here.
using namespace vk::windows;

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

const char* const SetPointBusyText = "Предыдущее задание ещё записывается. Повторите позже.";
const char* const SetPointNoServerText = "Задание не записано: нет связи с сервером базы данных.";
const char* const SetPointRefusedText = "Задание не записано: сервер базы данных отказал в записи.";
const char* const SetPointBrokenText =
    "Связь с сервером базы данных прервалась во время записи задания. Записано ли оно, будет сообщено, "
    "когда сервер ответит.";
const char* const SetPointStoredAfterBreakText = "Связь с сервером восстановлена. Задание записано.";
const char* const SetPointNotStoredAfterBreakText = "Связь с сервером восстановлена. Задание не записано, повторите его.";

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
    if (!PrepareConnectDatabase(connectReader_, done)) return SQLConnection1.Connected();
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
            if (outcome->error.empty()) {
                CheckServerClock(outcome->serverUtcMs);
            } else {
                AddLogLine(kConnectFailed);
                // The reason goes to the daily log only; the operator sees the connect button.
                EventPost(std::string(kConnectFailed) + " " + outcome->error, 0);
            }
            if (SQLConnection1.Connected()) ReceiveWithConnection();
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
    if (SetPointWriter.Busy()) {
        ShowSetPointMessage(SetPointBusyText, "Внимание", vk::MB_OK | vk::MB_ICONWARNING);
        return;
    }
    if (FormControlSet->ShowModal() != mrOk || FormControlSet->SetPointItems.empty()) return;
    RunSetPointRoad(FormControlSet->SetPointItems);
}

bool TFormMain::RunSetPointRoad(const std::vector<TSetPointItem>& items, TSetPointWriter::TDone done) {
    vk::TSqlConnectParams params;
    if (SetPointWriter.Busy() || items.empty()) return false;
    if (AppConfig.Disabled || !SQLConnection1.ConnectParams(params)) {
        ShowSetPointMessage(SetPointNoServerText, "Ошибка", vk::MB_OK | vk::MB_ICONERROR);
        if (done) done({TSetPointOutcome::NotStoredNoServer, "", ""});
        return true;
    }
    auto broken = [this] { ShowSetPointMessage(SetPointBrokenText, "Внимание", vk::MB_OK | vk::MB_ICONWARNING); };
    auto finished = [this, done](const TSetPointResult& r) {
        // What the operator reads of each outcome; a plain success and a program that ends before
        // the server answers say nothing. The reasons go to the daily log.
        static const struct {
            TSetPointOutcome outcome;
            const char* text;
            const char* caption;
            unsigned icon;
        } said[] = {
            {TSetPointOutcome::NotStoredNoServer, SetPointNoServerText, "Ошибка", vk::MB_ICONERROR},
            {TSetPointOutcome::NotStoredRefused, SetPointRefusedText, "Ошибка", vk::MB_ICONERROR},
            {TSetPointOutcome::StoredAfterBreak, SetPointStoredAfterBreakText, "Внимание", vk::MB_ICONINFORMATION},
            {TSetPointOutcome::NotStoredAfterBreak, SetPointNotStoredAfterBreakText, "Ошибка", vk::MB_ICONERROR},
        };
        for (const auto& s : said) {
            if (s.outcome != r.outcome) continue;
            EventPost(std::string(s.text) + " " + r.error, 0);
            ShowSetPointMessage(s.text, s.caption, vk::MB_OK | s.icon);
        }
        if (!r.cleanUpError.empty()) EventPost("Не удалось удалить устаревшие задания: " + r.cleanUpError, 0);
        if (done) done(r);
    };
    return SetPointWriter.Write(params, items, broken, finished);
}

void TFormMain::ShowSetPointMessage(const std::string& text, const std::string& caption, unsigned flags) {
    setPointMessages_.push_back({text, caption, flags});
    if (showingSetPointMessage_) return;  // the box on screen shows this one when it is closed
    showingSetPointMessage_ = true;
    // A session end closes the box on screen and asks no more questions.
    while (!setPointMessages_.empty() && !vk::ui::SessionEndRequested()) {
        const TSetPointMessage m = setPointMessages_.front();
        setPointMessages_.pop_front();
        vk::MessageBox(m.text, m.caption, m.flags);
    }
    showingSetPointMessage_ = false;
}

// --- receiving thread ---------------------------------------------------------------------------

void TFormMain::ReadStateRow(const vk::TSqlResult& result) { Receiver.ReadStateRow(result); }

// The driver names of SQLConnectionWork stay those of the form; only the parameters follow.
void TFormMain::PollLoop() { Receiver.Run(SQLConnection1.Params(), PollStop, PollCycleCount); }

void TFormMain::ReceiveWithConnection() {
    if (destroyed_) return;
    if (Receiver.HandOverParams(SQLConnection1.Params()) != TStateReceiver::THandOver::LoopEnded) return;
    // The ended thread may still be on its way out: wait for it (at most 1000 ms), then start
    // anew; the new loop copies SQLConnection1's parameters as it begins.
    StopPolling();
    StartPolling();
}

// --- start and end -------------------------------------------------------------------------------

void TFormMain::AutoStart() { StartPolling(); }

void TFormMain::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    StopPolling();
    SaveSettingsAndEnd([this](vk::TIniFile& ini) { SaveLastSetSection(ini, LastSet); });
}

vk::ui::TProgramStart ProgramStart() {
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
        // The MDI children designed open appear in the order they were made, the last on top;
        // the first tick brings the main menu up over them.
        form->ShowWithChildren(
            {FormMnemo, FormMainMenu, FormFlokGraph, FormGraphBakLevel, FormSvodTable, FormLogView, FormBaseView});
    };
    start.LoopRunning = [](bool running) { AppRunning = running ? 1 : 0; };
    // The main window's destroy handler stops the thread and saves the settings.
    start.DestroyWindows = [] {
        delete ShowErrorForm;
        ShowErrorForm = nullptr;
        // The other windows are the main window's and go with it.
        delete FormMain;
    };
    return start;
}

int WinMain(int argc, char** argv) { return vk::ui::RunProgram(argc, argv, ProgramStart()); }

}  // namespace vk::client
