#include "console/ui/FormMain.h"

#include <QApplication>

#include <filesystem>

#include "console/ui/FormControlSet.h"
#include "console/ui/FormEmul.h"
#include "console/ui/FormHardControl.h"
#include "console/ui/FormSetupHard.h"
#include "foundation/Config.h"
#include "foundation/Eventlog.h"
#include "foundation/Utils.h"
#include "foundation/WinSockServer.h"
#include "foundation/ui/ShowErr.h"
#include "platform/core/Hooks.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "platform/ui/Application.h"
#include "platform/ui/Program.h"
#include "windows/FlokGraph.h"
#include "windows/FormMainMenu.h"
#include "windows/FormMnemo.h"
#include "windows/FormSetupMain.h"
#include "windows/GraphBakLevel.h"
#include "windows/SvodTable.h"

namespace vk::console {

// The windows the client and the console share are the program's own names here.
using namespace vk::windows;

QPointer<TFormMain> FormMain;
QPointer<TFormSetupHard> FormSetupHard;
QPointer<TFormHardControl> FormHardControl;
QPointer<TFormEmul> FormEmul;

TFormMain::TFormMain(QWidget* owner) : TMainFormBase(owner) {
    SetCaption("SENKAR-Velskar ЛОКАЛЬНАЯ");
    // The console judges its own input cycle: green up to 40 s, yellow up to 60 s, then red;
    // the record counts as alive up to 60 s.
    LinkGreenBelow = 41;
    LinkYellowBelow = 61;
    GraphUpdateInterval = 30000;

    ActionSetupHardConnect = MakeAction("ActionSetupHardConnect", "Настройки", "Подключение аппаратуры", "",
                                        TToolPicture::Hardware);
    ActionSetupHardConnect->OnExecute = [this] { ActionSetupHardConnectExecute(); };
    ActionHardControl = MakeAction("ActionHardControl", "Сервис", "Контроль аппаратуры", "", TToolPicture::Monitor);
    ActionHardControl->OnExecute = [this] { ActionHardControlExecute(); };
    ActionEmulControl = MakeAction("ActionEmulControl", "Сервис", "Эмулятор", "", TToolPicture::Emulator);
    ActionEmulControl->OnExecute = [this] { ActionEmulControlExecute(); };
    // The set point's second short cut.
    auto* f12 = new TAction(this);
    f12->SetName("ActionControlFormF12");
    f12->SetShortCut("F12");
    f12->OnExecute = [this] { ActionControlFormExecute(); };
    addAction(f12);
    BuildMenu();
    // Section starts and stops are logged on the main timer's cadence, whether or not the
    // mimic (whose recolouring shows them) is open.
    TimerGetLog->OnTimer = [this] {
        TimerGetLogTimer();
        // Once the mimic exists, its own recolouring every 500 ms writes these lines.
        if (GetLogTicks() > 1 && mnemo_ == nullptr) LogSectionChanges(false);
    };

    // The engine starts with every value block cleared (all dosers off), the default set
    // points, an empty record list and log, and no worker running.
    Engine = std::make_unique<TConsoleEngine>(AppConfig);
    AppConfig.LoadFromIni(SettingsFile.get());
    Engine->LoadLastSet(*SettingsFile);
    Engine->CreateFlyAverages();
    ConnectDatabase();
}

TFormMain::~TFormMain() {
    FormDestroy();
    // The dialogs read the engine: they go before it.
    for (TForm* dialog : std::initializer_list<TForm*>{FormSetupMain, FormSetupHard, FormHardControl, FormEmul})
        if (dialog != nullptr && dialog->parentWidget() == this) delete dialog;
}

void TFormMain::BuildMenu() {
    BuildSharedMenus();
    TMenuItem service = MainMenu1->AddItem("Сервис");
    AddSetupSubmenu(service).Add(ActionSetupHardConnect);
    service.Add(ActionHardControl);
    service.Add(ActionEmulControl);
    service.AddSeparator();
    service.Add(ActionTryToConnect);
    MainMenu1->AddItem("Справка").Add(ActionAbout);
}

bool TFormMain::ConnectDatabase(std::function<void(bool connected)> done) {
    if (!PrepareConnectDatabase(connectReader_, done)) return SQLConnection1.Connected();
    // Unlike the network client, the console never sets the computer's clock from the server.
    // The connection belongs to the reader until the completion runs.
    auto opened = std::make_shared<bool>(false);
    connectReader_.Run([this, opened] { *opened = SQLConnection1.Open(); },
                              [this, opened, done] {
                                  if (!*opened) AddLogLine("Не могу подключиться к MySQL серверу.");
                                  if (done) done(*opened);
                              });
    return false;
}

bool TFormMain::ApplyLanServer(bool allowed) {
    if (!allowed) {
        Engine->StopLanServer();
        return true;
    }
    if (Engine->LanServerActive() || Engine->StartLanServer(LanServerPort)) return true;
    std::string reason = Engine->WinSockServer->GetLastMessage();
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    vk::MessageBox("Не удалось открыть доступ по локальной сети: " + reason, "Ошибка", vk::MB_OK | vk::MB_ICONERROR);
    return false;
}

void TFormMain::CreateDialogs() {
    auto* setupMain = new TFormSetupMain(this, SettingsSource());
    setupMain->OnLanServerApplied = [this](bool allowed) { ApplyLanServer(allowed); };
    setupMain->ChangeConfig = [this](const std::function<void(TConfig&)>& change) { Engine->ChangeConfig(change); };
    FormSetupMain = setupMain;
    FormSetupHard = new TFormSetupHard(this, *Engine, SettingsSource());
    FormHardControl = new TFormHardControl(this, *Engine);
    FormEmul = new TFormEmul(this, *Engine);
}

void TFormMain::AddLogLine(const std::string& text) { Engine->AddLogLine(text); }

TStateValues TFormMain::GetStateValues() const { return Engine->GetStateValues(); }

vk::TDateTime TFormMain::CurrentRecordMoment() const { return Engine->CurrentRecordMoment(); }

// A copy taken under the engine's records lock: the input worker goes on changing its list.
std::vector<TMinuteRecord> TFormMain::GetMinuteList() const { return Engine->GetMinuteList(); }

bool TFormMain::StartPolling() { return Engine->StartPolling(); }
bool TFormMain::StopPolling() { return Engine->StopPolling(); }
bool TFormMain::StartDigOut() { return Engine->StartDigOut(); }
bool TFormMain::StopDigOut() { return Engine->StopDigOut(); }
bool TFormMain::StartCSB_Link() { return Engine->StartCSB_Link(); }
bool TFormMain::StopCSB_Link() { return Engine->StopCSB_Link(); }

void TFormMain::LogSectionChanges(bool forced) {
    const TStateValues v = GetStateValues();
    for (int s = 0; s < SectionCount; ++s) {
        const bool running = v.RVF(s) > AppConfig.MIN_RVF;
        if (running == SectionRunning[s]) continue;
        if (!forced) LogSectionChange(s, running);
        SectionRunning[s] = running;
    }
}

void TFormMain::LogSectionChange(int s, bool running) {
    AddLogLine("ФЛОТАЦИЯ СЕКЦИИ " + std::to_string(s + 1) + " " + (running ? "ВКЛЮЧЕНА" : "ВЫКЛЮЧЕНА"));
}

void TFormMain::UpdateSectionColors(bool forced) {
    if (mnemo_ != nullptr)
        mnemo_->UpdateSectionColors(forced);
    else
        LogSectionChanges(forced);
}

void TFormMain::AttachMnemo(TFormMnemo* mnemo) {
    mnemo_ = mnemo;
    mnemo->OnSectionChange = [this](int s, bool running) { LogSectionChange(s, running); };
}

void TFormMain::AutoStart() {
    StartPolling();
    StartDigOut();
    StartCSB_Link();
    if (AppConfig.LanServer && !Engine->LanServerActive()) Engine->StartLanServer(LanServerPort);
    AddLogLine("Автозапуск контроля аппаратуры.");
}

void TFormMain::ActionControlFormExecute() {
    if (ControlSetDialog == nullptr) return;
    ControlSetDialog->ValuesSource = [this] { return GetStateValues(); };
    ControlSetDialog->LogLine = [this](const std::string& line) { AddLogLine(line); };
    if (ControlSetDialog->ShowModal() != mrOk) return;
    // The dialog's choice of modes and all twelve values, changed or not: an edit left as
    // shown keeps the value in use at opening (for the flows, the flow being dosed).
    const TStateValues& d = ControlSetDialog->Values;
    const uint8_t flags[8] = {d.F1AR, d.F2AR, d.F1RR, d.F2RR, d.F1AFL, d.F2AFL, d.F1RFL, d.F2RFL};
    Engine->SetAllModeFlags(flags);
    for (int kind = 0; kind < 6; ++kind)
        for (int j = 0; j < SectionCount; ++j) Engine->LastSet[LastSetIndex(kind, j)] = d.Pair(kind, j);
}

void TFormMain::ActionSetupHardConnectExecute() { FormSetupHard->ShowModal(); }

void TFormMain::ActionHardControlExecute() { FormHardControl->ShowModal(); }

void TFormMain::ActionEmulControlExecute() { FormEmul->Show(); }

void TFormMain::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    StopCSB_Link();
    StopDigOut();
    StopPolling();
    SaveSettingsAndEnd([this](vk::TIniFile& ini) { Engine->SaveLastSet(ini); });
}

vk::ui::TProgramStart ProgramStart() {
    vk::ui::TProgramStart start;
    start.Title = "Пульт управления флотацией Velskar";
    start.ApplicationName = "Velskar_Local";
    start.AnotherCopyRuns = [] { return CountProcesses(vk::ProgramPath()) >= 2; };
    start.AlreadyRunningText = "Программа Velskar уже загружена.";
    start.CreateWindows = [] {
        auto* form = new TFormMain(nullptr);
        FormMain = form;
        TForm::SetMainForm(form);
        // The windows of this program in their order.
        form->CreateDialogs();
        CreateShowErrorForm(form);
        form->CreateSharedWindows(true);
        form->AttachMnemo(FormMnemo);
        FormControlSet = new TFormControlSet(form);
        form->ControlSetDialog = FormControlSet;
        // The shared MDI children designed open appear in the order they were made, the last on
        // top; the first tick brings the main menu up over them.
        form->ShowWithChildren({FormMnemo, FormMainMenu, FormFlokGraph, FormGraphBakLevel, FormSvodTable});
    };
    start.LoopRunning = [](bool running) { AppRunning = running ? 1 : 0; };
    // FormDestroy stops the workers and saves the settings; the event window, the set-point
    // dialog and the summary table are the main window's.
    start.DestroyWindows = [] {
        delete FormMain;
    };
    return start;
}

int WinMain(int argc, char** argv) { return vk::ui::RunProgram(argc, argv, ProgramStart()); }

}  // namespace vk::console
