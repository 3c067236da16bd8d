/*
 * Builds the main MDI frame that the client and the console share: the global child-window
 * pointers, the actions, the tool bar and menus, the shared child windows, and two timers. One
 * timer drives the clock, the connect offer and the event drain; the other drives the link
 * indicator. MainWindowSource gives graph windows lambdas that reach the frame through a QPointer,
 * so once the frame is gone they report no connection, an empty list or no child. The first
 * TimerGetLog tick after AppRunning leaves 0 runs FirstTick, which builds both flotation graph
 * windows and opens the main menu. Polling runs on pollWorker_, which the destructor joins.
 */
#include "windows/MainFormBase.h"

#include "platform/core/DbReader.h"
#include "windows/EditorDialogs.h"
#include "windows/FlokGraph.h"
#include "windows/FlotGraph.h"
#include "windows/FormColorConfig.h"
#include "windows/FormMainMenu.h"
#include "windows/FormMnemo.h"
#include "windows/FormSetupMain.h"
#include "windows/GraphBakLevel.h"
#include "windows/GraphWindow.h"
#include "windows/SvodTable.h"

#include <QLayout>
#include <QPointer>
#include <QProcess>

#include <chrono>
#include <filesystem>

#include "foundation/Config.h"
#include "foundation/Eventlog.h"
#include "foundation/Utils.h"
#include "foundation/ui/ShowErr.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "platform/core/Process.h"
#include "platform/core/Tick.h"
#include "platform/ui/Application.h"

namespace vk::windows {

// QPointer globals become null when their window is destroyed, so the null tests before ShowModal
// and ShowChild hold after a child is gone.
QPointer<TFormMnemo> FormMnemo;
QPointer<TFormMainMenu> FormMainMenu;
QPointer<TFormFlotGraph> FormFlotGraph1;
QPointer<TFormFlotGraph> FormFlotGraph2;
QPointer<TFormFlokGraph> FormFlokGraph;
QPointer<TFormGraphBakLevel> FormGraphBakLevel;
QPointer<TFormSvodTable> FormSvodTable;
QPointer<TFormAbout> FormAbout;
QPointer<TFormSetupMain> FormSetupMain;
QPointer<TFormColorConfig> FormColorConfig;
// While this is 0, TimerGetLogTimer only updates the clock, the connect offer and the
// summary-table action.
std::atomic<int> AppRunning{0};
bool EditMode = false;

// The absolute difference, truncated to whole seconds: 1999 ms apart gives 1, and the order of the
// arguments does not matter.
int64_t SecondsBetween(vk::TDateTime a, vk::TDateTime b) {
    const int64_t ms = vk::DateTimeToMs(a) - vk::DateTimeToMs(b);
    return (ms < 0 ? -ms : ms) / 1000;
}

// alive depends only on yellowBelow. Example with 10 and 30: age 9 is green and alive, 10 to 29 is
// yellow and alive, 30 or more is red and not alive.
TColor LinkColorForAge(int64_t ageSeconds, int greenBelow, int yellowBelow, bool& alive) {
    alive = ageSeconds < yellowBelow;
    if (ageSeconds < greenBelow) return vk::clGreen;
    if (ageSeconds < yellowBelow) return vk::clYellow;
    return vk::clRed;
}

// levelConnection changes only where Params come from (GraphLevelConnection); Connected always
// tests SQLConnection1. With a null frame, UpdateInterval keeps the source's default.
TGraphDataSource MainWindowSource(TMainFormBase* main, bool levelConnection) {
    TGraphDataSource s;
    QPointer<TMainFormBase> mainPtr(main);
    s.Connected = [mainPtr] { return mainPtr != nullptr && mainPtr->SQLConnection1.Connected(); };
    s.Params = [mainPtr, levelConnection](vk::TSqlConnectParams& params) {
        if (mainPtr == nullptr) return false;
        return (levelConnection ? mainPtr->GraphLevelConnection() : mainPtr->SQLConnection1).ConnectParams(params);
    };
    s.MinuteList = [mainPtr] { return mainPtr != nullptr ? mainPtr->GetMinuteList() : std::vector<TMinuteRecord>{}; };
    s.LastShownChild = [mainPtr]() -> TForm* { return mainPtr != nullptr ? mainPtr->LastShownChild : nullptr; };
    if (main != nullptr) s.UpdateInterval = main->GraphUpdateInterval;
    return s;
}

TMainFormBase::TMainFormBase(QWidget* owner) : TForm(owner, fsMDIForm) {
    SetName("FormMain");
    // The settings file is the program path with ".INI" appended.
    SettingsFile = std::make_unique<vk::TIniFile>(vk::ProgramPath() + ".INI");
    BuildComponents();
}

// The two flotation graph windows are not built here; CreateFlotGraph builds each on its first
// action or on the first timer tick. The level graph window reads with the level connection's
// parameters.
void TMainFormBase::CreateSharedWindows(bool console) {
    FormMnemo = new TFormMnemo(this, ValuesSource(), LinkAliveSource());
    FormMainMenu = new TFormMainMenu(this,
                                     {ActionMnemo, ActionGraphFlot1, ActionGraphFlot2, ActionGraphFlok, ActionGraphLevel,
                                      ActionControlForm, ActionSvodTable},
                                     &ImageList64);
    FormAbout = new TFormAbout(this);
    FormColorConfig = new TFormColorConfig(this, SettingsSource());
    CreateEditorDialogs(this);
    FormFlokGraph = new TFormFlokGraph(this, MainWindowSource(this));
    FormGraphBakLevel = new TFormGraphBakLevel(this, MainWindowSource(this, true));
    FormSvodTable = new TFormSvodTable(this, &GraphLevelConnection(), &SQLConnection1, console);
}

void TMainFormBase::ShowWithChildren(std::initializer_list<TForm*> children) {
    SetWindowState(wsMaximized);
    Show();
    for (TForm* child : children) ShowChild(child);
    // These children open as designed, not by an operator's ShowChild: the cursor-value windows,
    // which follow the last child shown, find none until one is opened.
    LastShownChild = nullptr;
}

void TMainFormBase::UpdateSectionColors(bool forced) {
    if (FormMnemo != nullptr) FormMnemo->UpdateSectionColors(forced);
}

TMainFormBase::~TMainFormBase() {
    // A subclass whose worker uses its own members has waited already; this catches the rest.
    WaitPollThreadEnd();
}

// Every call adds one 32x32 picture to ImageList32 and one 64x32 picture to ImageList64. The index
// returned for ImageList64 therefore names the same action's picture in ImageList32, which the
// main menu uses.
TAction* TMainFormBase::MakeAction(const std::string& name, const std::string& category, const std::string& caption,
                                   const std::string& shortCut, TToolPicture picture, const std::string& hint) {
    auto* a = new TAction(this);
    a->SetName(name);
    a->SetCategory(category);
    a->SetCaption(caption);
    // Without a hint of its own, the action's hint is its caption.
    a->SetHint(hint.empty() ? caption : hint);
    if (!shortCut.empty()) a->SetShortCut(shortCut);
    ImageList32.Add(ToolPicture(picture, 32, 32));
    a->SetImageIndex(ImageList64.Add(ToolPicture(picture, 64, 32)), &ImageList64);
    addAction(a);  // short cuts work wherever the focus is inside the frame
    return a;
}

void TMainFormBase::BuildComponents() {
    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetImages(&ImageList32);

    ActionMainMenu = MakeAction("ActionMainMenu", "Главное", "Главное меню", "F1", TToolPicture::MainMenu);
    ActionMainMenu->OnExecute = [this] { ActionMainMenuExecute(); };
    ActionExit = MakeAction("ActionExit", "Главное", "Вы&xод", "", TToolPicture::Exit);
    ActionExit->OnExecute = [this] { ActionExitExecute(); };
    ActionAbout = MakeAction("ActionAbout", "Справка", "О программе", "Alt+F1", TToolPicture::About);
    ActionAbout->OnExecute = [this] { ActionAboutExecute(); };
    ActionMnemo = MakeAction("ActionMnemo", "Мнемосхемы", "Мнемосхема  обогащения  флотацией", "F2", TToolPicture::Mnemo);
    ActionMnemo->OnExecute = [this] { ActionMnemoExecute(); };
    ActionSetupColors = MakeAction("ActionSetupColors", "Настройки", "Оформление", "", TToolPicture::SetupColors);
    ActionSetupColors->OnExecute = [this] { ActionSetupColorsExecute(); };
    ActionSetupMain = MakeAction("ActionSetupMain", "Настройки", "Общие", "", TToolPicture::SetupMain);
    ActionSetupMain->OnExecute = [this] { ActionSetupMainExecute(); };
    ActionTimeSet = MakeAction("ActionTimeSet", "Настройки", "Установка даты и времени", "", TToolPicture::TimeSet);
    ActionTimeSet->OnExecute = [this] { ActionTimeSetExecute(); };
    ActionGraphFlot1 = MakeAction("ActionGraphFlot1", "Графики", "Графики параметров флотации секции 1", "F3",
                                  TToolPicture::GraphFlot1);
    ActionGraphFlot1->OnExecute = [this] { ActionGraphFlot1Execute(); };
    ActionGraphFlot2 = MakeAction("ActionGraphFlot2", "Графики", "Графики параметров флотации секции 2", "F4",
                                  TToolPicture::GraphFlot2);
    ActionGraphFlot2->OnExecute = [this] { ActionGraphFlot2Execute(); };
    ActionGraphFlok = MakeAction("ActionGraphFlok", "Графики",
                                 "Графики параметров процесса флокуляции флотоконцентрата", "F5", TToolPicture::GraphFlok);
    ActionGraphFlok->OnExecute = [this] { ActionGraphFlokExecute(); };
    ActionGraphLevel = MakeAction("ActionGraphLevel", "Графики", "Графики  изменения уровней в баках флотоконцентрата",
                                  "F6", TToolPicture::GraphLevel);
    ActionGraphLevel->OnExecute = [this] { ActionGraphLevelExecute(); };
    ActionControlForm = MakeAction("ActionControlForm", "Окно", "Задания режимов управления и расхода реагентов", "F7",
                                   TToolPicture::ControlForm);
    ActionControlForm->OnExecute = [this] { ActionControlFormExecute(); };
    ActionSvodTable = MakeAction("ActionSvodTable", "Таблицы", "Сводная таблица показателей работы", "F8",
                                 TToolPicture::SvodTable);
    ActionSvodTable->OnExecute = [this] { ActionSvodTableExecute(); };
    // This is the only action with an OnUpdate. TimerGetLogTimer calls Update every tick, so the
    // action is hidden and disabled whenever AppConfig.Disabled is set.
    ActionSvodTable->OnUpdate = [this] { ActionSvodTableUpdate(); };
    ActionTryToConnect = MakeAction("ActionTryToConnect", "Сервис", "Подключиться к серверу", "",
                                    TToolPicture::TryToConnect, "Установить подключение к MySQL thdthe");
    ActionTryToConnect->OnExecute = [this] { ActionTryToConnectExecute(); };

    BuildToolBar();

    TimerGetLog = new TTimer(this, 500);
    TimerGetLog->SetName("TimerGetLog");
    TimerGetLog->OnTimer = [this] { TimerGetLogTimer(); };
    TimerUpdateState = new TTimer(this, 1000);
    TimerUpdateState->SetName("TimerUpdateState");
    TimerUpdateState->OnTimer = [this] { TimerUpdateStateTimer(); };
}

void TMainFormBase::BuildToolBar() {
    ToolBar1 = new TToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->SetButtonSize(71, 40);
    ToolBar1->SetShowHint(true);
    ToolBar1->AddButton(ActionMainMenu);
    ToolBar1->AddSeparator();
    ToolBar1->AddButton(ActionMnemo);
    ToolBar1->AddSeparator();
    ToolBar1->AddButton(ActionGraphFlot1);
    ToolBar1->AddButton(ActionGraphFlot2);
    ToolBar1->AddButton(ActionGraphFlok);
    ToolBar1->AddButton(ActionGraphLevel);
    ToolBar1->AddSeparator();
    ToolBar1->AddButton(ActionSvodTable);
    ToolBar1->AddSeparator();
    ToolBar1->AddButton(ActionControlForm);
    ToolBar1->AddSeparator();
    ToolBar1->AddButton(ActionAbout);
    ToolBar1->AddSeparator();

    // The panel holds, from left to right, the connect button, the link indicator and the clock,
    // all placed in panel coordinates.
    PanelInfo = new TPanel(ToolBar1);
    PanelInfo->SetName("PanelInfo");
    PanelInfo->SetBevelOuter(bvLowered);
    PanelInfo->setFixedHeight(40);
    PanelInfo->setMinimumWidth(0);
    // The panel takes whatever the bar leaves, less a 10-pixel margin on the right: the bar's own
    // layout hands out that space, so it holds at any window width and the panel never drops
    // into the bar's overflow menu.
    PanelInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QMargins bar = ToolBar1->contentsMargins();
    ToolBar1->setContentsMargins(bar.left(), bar.top(), 10, bar.bottom());
    // Into the bar first: the bar's palette reaches its controls when they join it.
    ToolBar1->AddControl(PanelInfo);

    SpeedButtonTryConnect = new TSpeedButton(PanelInfo);
    SpeedButtonTryConnect->SetName("SpeedButtonTryConnect");
    SpeedButtonTryConnect->SetHint("Установить подключение к серверу");
    SpeedButtonTryConnect->SetGlyph(ToolPicture(TToolPicture::TryToConnect, 36, 36));
    SpeedButtonTryConnect->setIconSize(QSize(36, 18));
    SpeedButtonTryConnect->SetFlat(true);
    SpeedButtonTryConnect->SetBounds(2, 0, 40, 40);
    SpeedButtonTryConnect->OnClick = [this] { SpeedButtonTryConnectClick(); };

    ShapeLinkPuf = new TShape(PanelInfo);
    ShapeLinkPuf->SetName("ShapeLinkPuf");
    ShapeLinkPuf->SetShape(stCircle);
    ShapeLinkPuf->SetBrushColor(vk::clSilver);
    ShapeLinkPuf->SetHint("Индикатор связи с ПУФ");
    // A 15-pixel circle at y 12 sits nearly centred in the 40-pixel panel; it stays silver until
    // the first link-state tick colours it.
    ShapeLinkPuf->SetBounds(48, 12, 15, 15);

    LabelClock = new TLabel(PanelInfo);
    LabelClock->SetName("LabelClock");
    LabelClock->SetAutoSize(false);
    LabelClock->SetFont("Arial", -19, true);
    LabelClock->SetFontColor(vk::clLime);
    LabelClock->SetColor(vk::clBlack);
    LabelClock->SetTransparent(false);
    LabelClock->setAlignment(Qt::AlignCenter);
    // A placeholder only: every TimerGetLog tick overwrites it with the current time.
    LabelClock->SetCaption("12:30:59");
    LabelClock->SetWidth(93);
    LabelClock->SetAlign(alRight);
    // The tool bar hands its palette to its controls again when it is shown; a style sheet
    // keeps the clock's colours.
    LabelClock->setStyleSheet(QStringLiteral("QLabel { background-color: black; color: lime; }"));
}

// The menu items common to both programs; the settings submenu is added separately under a service
// item the caller supplies.
void TMainFormBase::BuildSharedMenus() {
    TMenuItem main = MainMenu1->AddItem("Главное");
    main.Add(ActionMainMenu);
    main.AddSeparator();
    main.Add(ActionExit);
    MainMenu1->AddItem("Мнемосхемы").Add(ActionMnemo);
    TMenuItem graphs = MainMenu1->AddItem("Графики");
    graphs.Add(ActionGraphFlot1);
    graphs.Add(ActionGraphFlot2);
    graphs.AddSeparator();
    graphs.Add(ActionGraphFlok);
    graphs.AddSeparator();
    graphs.Add(ActionGraphLevel);
    MainMenu1->AddItem("Таблицы").Add(ActionSvodTable);
    MainMenu1->AddItem("Задания").Add(ActionControlForm);
}

TMenuItem TMainFormBase::AddSetupSubmenu(TMenuItem& service) {
    TMenuItem setup = service.AddSubmenu("Настройки");
    setup.Add(ActionSetupMain);
    setup.Add(ActionSetupColors);
    setup.Add(ActionTimeSet);
    return setup;
}

// SettingsFile is reset after the save, so a second call writes nothing and only drains events.
// The caller's saveLastSet writes into the same open update as AppConfig.
void TMainFormBase::SaveSettingsAndEnd(const std::function<void(vk::TIniFile&)>& saveLastSet) {
    if (SettingsFile) {
        try {
            // One write of the whole file: settings and set points land together.
            SettingsFile->BeginUpdate();
            // A std::exception from any of these steps is posted as an event and the file is still
            // released below.
            AppConfig.SaveToIni(SettingsFile.get());
            saveLastSet(*SettingsFile);
            SettingsFile->EndUpdate();
        } catch (const std::exception& e) {
            EventPost(std::string("Не удалось сохранить настройки: ") + e.what(), 0);
        }
        SettingsFile.reset();
    }
    // No timer drains the ring any more: what it still holds (a failed save, a worker that did
    // not stop) goes to the daily log.
    for (int pass = 0; pass < 40 && EventFIFO.Count() > 0; ++pass) DrainEvents(AppConfig.SaveLogFlag, nullptr);
    if (AppConfig.ShutdownOnExit) ShutdownWindows();
}

// A null form is ignored. The config directory is created on every show, with errors ignored
// through the error code, because child windows keep their files under config.
void TMainFormBase::ShowChild(TForm* form) {
    if (form == nullptr) return;
    std::error_code ec;
    std::filesystem::create_directories(vk::ProgramDir() + "/config", ec);
    // Set before Show, so anything reacting to the show already sees this child as the last one
    // shown.
    LastShownChild = form;
    form->SetWindowState(wsMaximized);
    form->Show();
}

void TMainFormBase::AddLogLine(const std::string& text) {
    const uint32_t t = vk::GetTickCount();
    const vk::TDateTime m = vk::Now();
    // The line is built outside the lock: the tick count, a tab, the local time, a tab, then the
    // text.
    std::string line = std::to_string(t) + "\t" + vk::FormatDateTime("yyyy-mm-dd hh:nn:ss", m) + "\t" + text;
    std::lock_guard<std::mutex> lock(logLock_);
    logList_.push_back(std::move(line));
    // Keeps at most MaxLogLines, dropping the oldest; GetLogList copies under the same mutex.
    if (logList_.size() > MaxLogLines) logList_.pop_front();
}

std::vector<std::string> TMainFormBase::GetLogList() const {
    std::lock_guard<std::mutex> lock(logLock_);
    return {logList_.begin(), logList_.end()};
}

TColor TMainFormBase::GetLinkColor(vk::TDateTime moment) {
    bool alive = false;
    const TColor c = LinkColorForAge(SecondsBetween(moment, vk::Now()), LinkGreenBelow, LinkYellowBelow, alive);
    // A side effect: the link-alive flag follows every colour query.
    PufLinkAlive = alive;
    return c;
}

// PollThreadId and PollStartMoment change only when the worker actually started.
bool TMainFormBase::StartPolling() {
    if (!pollWorker_.Start([this] { PollLoop(); })) return false;
    PollThreadId = pollWorker_.Id();
    PollStartMoment = vk::Now();
    return true;
}

// Waits up to one second for the worker and returns whether it stopped.
bool TMainFormBase::StopPolling() { return pollWorker_.Stop(std::chrono::milliseconds(1000)); }

void TMainFormBase::WaitPollThreadEnd() { pollWorker_.Join(); }

void TMainFormBase::ActionMainMenuExecute() { ShowChild(FormMainMenu); }
void TMainFormBase::ActionMnemoExecute() { ShowChild(FormMnemo); }

void TMainFormBase::ActionExitExecute() {
    if (vk::ui::ShowMessageBox("Завершить работу с программой?", "Выход из программы",
                               vk::MB_YESNO | vk::MB_ICONQUESTION) == vk::IDYES)
        Close();
}

void TMainFormBase::ActionAboutExecute() {
    if (FormAbout != nullptr) FormAbout->ShowModal();
}

void TMainFormBase::ActionTryToConnectExecute() {
    // The callback only stores the message text and box flags for the result; nothing is shown
    // here.
    ConnectDatabase([this](bool connected) {
        if (connected) {
            ConnectResultText = "Соединение установлено успешно.";
            ConnectResultFlags = vk::MB_OK | vk::MB_ICONINFORMATION;
        } else {
            ConnectResultText = "Соединение установить не удалось.";
            ConnectResultFlags = vk::MB_OK | vk::MB_ICONERROR;
        }
    });
}

void TMainFormBase::ActionTimeSetExecute() {
    // The desktop's own date and time settings, started with a fixed argument list.
    static const std::pair<const char*, const char*> panels[] = {
        {"gnome-control-center", "datetime"}, {"systemsettings", "kcm_clock"}, {"xfce4-datetime-settings", nullptr}};
    // Each program is tried in turn and the first one that starts ends the search; arguments go
    // straight to the process, not through a shell.
    for (const auto& [program, arg] : panels) {
        QStringList args;
        if (arg != nullptr) args << QString::fromUtf8(arg);
        if (QProcess::startDetached(QString::fromUtf8(program), args)) return;
    }
    // The operator asked for a window: say why none comes, and keep the line in the daily log.
    const std::string text = "Не удалось открыть установку даты и времени: на компьютере нет окна её настройки.";
    EventPost(text, 0);
    vk::ui::ShowMessageBox(text, "Ошибка", vk::MB_OK | vk::MB_ICONERROR);
}

void TMainFormBase::ActionSetupMainExecute() { FormSetupMain->ShowModal(); }

void TMainFormBase::ActionSetupColorsExecute() {
    if (FormColorConfig != nullptr) FormColorConfig->ShowModal();
}

// Returns true only when a connect should start. If already connected or disabled, done gets the
// current state and the result is false. If the reader is busy, the result is false and done is
// not called. The login is set just before returning true.
bool TMainFormBase::PrepareConnectDatabase(const vk::TDbReader& reader,
                                           const std::function<void(bool connected)>& done) {
    if (SQLConnection1.Connected() || AppConfig.Disabled) {
        if (done) done(SQLConnection1.Connected());
        return false;
    }
    if (reader.Busy()) return false;
    SetConnectionLogin(SQLConnection1, AppConfig.Host, AppConfig.Login, AppConfig.Password, AppConfig.Version);
    return true;
}

void TMainFormBase::CreateFlotGraph(QPointer<TFormFlotGraph>& variable, int sectionIndex) {
    // Builds the window once; later calls keep the existing one. Sections 0 and 1 belong to the
    // two flotation windows.
    if (variable != nullptr) return;
    variable = new TFormFlotGraph(this, "", sectionIndex, MainWindowSource(this));
}

void TMainFormBase::ActionGraphFlot1Execute() {
    CreateFlotGraph(FormFlotGraph1, 0);
    ShowChild(FormFlotGraph1);
    // Every open shows all charts again, so a window left zoomed on one chart opens unzoomed.
    FormFlotGraph1->ShowAllGraphs();
}

void TMainFormBase::ActionGraphFlot2Execute() {
    CreateFlotGraph(FormFlotGraph2, 1);
    ShowChild(FormFlotGraph2);
    FormFlotGraph2->ShowAllGraphs();
}

void TMainFormBase::ActionGraphFlokExecute() { ShowChild(FormFlokGraph); }
void TMainFormBase::ActionGraphLevelExecute() { ShowChild(FormGraphBakLevel); }
void TMainFormBase::ActionSvodTableExecute() { ShowChild(FormSvodTable); }

void TMainFormBase::ActionSvodTableUpdate() {
    ActionSvodTable->SetEnabled(!AppConfig.Disabled);
    ActionSvodTable->SetVisible(!AppConfig.Disabled);
}

void TMainFormBase::TimerGetLogTimer() {
    LabelClock->SetCaption(vk::FormatDateTime("hh:nn:ss", vk::Now()));
    // Connecting is offered only while the database is closed and not disabled by configuration.
    const bool offer = !SQLConnection1.Connected() && !AppConfig.Disabled;
    ActionTryToConnect->SetVisible(offer);
    SpeedButtonTryConnect->SetVisible(offer);
    ActionSvodTable->Update();
    if (AppRunning.load() == 0) return;
    // The counter leaves 0 before the work runs, so a failing first tick is not repeated.
    const bool first = getLogTicks_ == 0;
    // The cap keeps the counter from overflowing; here only whether it is 0 matters.
    if (getLogTicks_ < 1000000) ++getLogTicks_;
    if (first) FirstTick();
    // Events are drained every tick after start, shown through the frame's hook as well as logged
    // as SaveLogFlag allows.
    DrainEvents(AppConfig.SaveLogFlag, EventShowHook(this));
}

void TMainFormBase::FirstTick() {
    UpdateSectionColors(true);
    CreateFlotGraph(FormFlotGraph1, 0);
    CreateFlotGraph(FormFlotGraph2, 1);
    ActionMainMenuExecute();
    // Lets the main menu's pending events run before any automatic start begins.
    vk::ui::ProcessMessages();
    if (AppConfig.AutoStartControl) AutoStart();
}

void TMainFormBase::TimerUpdateStateTimer() {
    try {
        // An exception while reading the moment or picking the colour only beeps; the indicator
        // keeps its previous colour and the timer goes on.
        ShapeLinkPuf->SetBrushColor(GetLinkColor(CurrentRecordMoment()));
    } catch (...) {
        vk::MessageBeep(0xFFFFFFFFu);
    }
}

}  // namespace vk::windows
