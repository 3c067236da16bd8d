/*
 * The reception service's main window: it builds its controls in code, loads the settings file
 * into Settings and hands them to the engine, then drives the work from three timers. TimerUpdate
 * refreshes thread status, counters, tray icon and the state grid, and on its first tick applies
 * AutoHide and AutoStart. TimerGetLog drains posted events, and TimerCheckNewSet runs the engine's
 * check tick. Database work goes through dbReader_ by way of RunDbJob, one job at a time, and a
 * start that arrives while a job runs is deferred with startPending_. FormsReady gates every
 * timer, so none acts before the windows exist or after the loop stops.
 */
#include "service/ui/FormMain.h"

#include <QApplication>

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "foundation/Eventlog.h"
#include "foundation/Utils.h"
#include "foundation/ui/ShowErr.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "platform/core/Tick.h"
#include "platform/ui/Glyphs.h"
#include "platform/ui/Program.h"
#include "windows/DialogParts.h"

namespace vk::service {

// Set true only after all windows are created, changed by LoopRunning, and cleared before
// teardown; every timer handler returns at once while it is false.
bool FormsReady = false;
// A QPointer, so it reads null once the form it points to is deleted in DestroyWindows.
QPointer<TFormMain> FormMain;

namespace {

using vk::windows::MakeLabel;

TBitBtn* MakeButton(QWidget* parent, const std::string& name, int l, int t, int w, int h, const std::string& caption,
                    const QPixmap& glyph) {
    auto* b = new TBitBtn(parent);
    b->SetName(name);
    b->SetBounds(l, t, w, h);
    b->SetCaption(caption);
    b->SetGlyph(glyph);
    return b;
}

}  // namespace

// An empty settingsFile falls back to the program path plus ".INI". The order matters: controls
// must exist and Settings must be loaded before FormCreate copies Settings into the controls.
TFormMain::TFormMain(QWidget* owner, const std::string& settingsFile)
    : TForm(owner), engine_(std::make_unique<TServiceEngine>()) {
    settingsFile_ = settingsFile.empty() ? vk::ProgramPath() + ".INI" : settingsFile;
    BuildControls();
    LoadConfig();
    FormCreate();
}

TFormMain::~TFormMain() {
    FormDestroy();
    // engine_ goes next: its destructor waits for the reception thread however long the
    // exchange it is inside takes, so the thread never touches freed state.
}

// ---- layout

void TFormMain::BuildControls() {
    SetName("FormMain");
    SetCaption("Служба приема Velskar 1.21");
    SetBorderIcons(0);
    SetPosition(poScreenCenter);
    SetFont("Courier New", -16, true);
    SetFontColor(vk::clNavy);
    SetBorderStyle(bsDialog);
    SetClientSize(479, 467);

    Panel1 = new TPanel(Client());
    Panel1->SetName("Panel1");
    Panel1->SetHeight(41);
    Panel1->SetAlign(alBottom);
    ButHide = MakeButton(Panel1, "ButHide", 16, 5, 150, 31, "Скрыть", vk::ui::GlyphHideDown(16));
    ButHide->SetHint("Скрыть окно программы");
    ButHide->OnClick = [this] { ButHideClick(); };
    ButClose = MakeButton(Panel1, "ButClose", 313, 5, 150, 31, "Закрыть", vk::ui::GlyphCross(16));
    // The button keeps the cancel kind, but with mrNone a click does not end the form through a
    // modal result; ButCloseClick does the closing.
    ButClose->SetKind(bkCancel);
    ButClose->SetModalResult(mrNone);
    ButClose->SetHint("Завершить выполнение программы и разорвать соединение с интернет");
    ButClose->OnClick = [this] { ButCloseClick(); };

    PageControl1 = new TPageControl(Client());
    PageControl1->SetName("PageControl1");
    PageControl1->SetAlign(alClient);
    BuildPageControl();
    BuildPageSettings();
    BuildPageState();
    PageControl1->SetActivePageIndex(0);

    TimerGetLog = new TTimer(this, 250);
    TimerGetLog->SetName("TimerGetLog");
    TimerGetLog->OnTimer = [this] { TimerGetLogTimer(); };
    TimerUpdate = new TTimer(this, 250);
    TimerUpdate->SetName("TimerUpdate");
    TimerUpdate->OnTimer = [this] { TimerUpdateTimer(); };
    TimerCheckNewSet = new TTimer(this, 1000);
    TimerCheckNewSet->SetName("TimerCheckNewSet");
    TimerCheckNewSet->OnTimer = [this] { TimerCheckNewSetTimer(); };

    // Tray pictures: 0 stopped (grey), 1 and 2 running (green, blinking by the inner mark).
    ImageList1.Add(vk::ui::LampIcon(vk::clGray, 32, false));
    ImageList1.Add(vk::ui::LampIcon(vk::clLime, 32, false));
    ImageList1.Add(vk::ui::LampIcon(vk::clGreen, 32, true));
    TrayIcon1 = new TTrayIcon(this);
    TrayIcon1->SetIcons(&ImageList1);
    TrayIcon1->SetHint("Служба приема Velskar");
    TrayIcon1->SetRestoreOn(imDoubleClick);
    TrayIcon1->SetVisible(true);
    TrayIcon1->OnRestore = [this] { TrayIcon1Restore(); };
}

void TFormMain::BuildPageControl() {
    TabSheet1 = PageControl1->AddPage("Управление");
    TabSheet1->SetName("TabSheet1");
    QWidget* p = TabSheet1;
    const int valueLeft = 290;
    MakeLabel(p, "Поток контроля аппаратуры:", 12, 14);
    // The value labels at valueLeft start as placeholders and are rewritten by ShowThreadStatus
    // and ShowPufStateRows.
    LabelThreadInfo = MakeLabel(p, "", valueLeft, 14);
    LabelThreadInfo->SetName("LabelThreadInfo");
    MakeLabel(p, "Количество циклов опроса:", 12, 42);
    LabelCycleCounter = MakeLabel(p, "0", valueLeft, 42);
    LabelCycleCounter->SetName("LabelCycleCounter");
    MakeLabel(p, "Количество ошибок:", 12, 70);
    LabelErrorCounter = MakeLabel(p, "0", valueLeft, 70);
    LabelErrorCounter->SetName("LabelErrorCounter");
    MakeLabel(p, "Время работы потока:", 12, 98);
    LabelWorkTime = MakeLabel(p, "00:00:00", valueLeft, 98);
    LabelWorkTime->SetName("LabelWorkTime");
    MakeLabel(p, "Текущий канал связи:", 12, 126);
    LabelLinkName = MakeLabel(p, ".....", valueLeft, 126);
    LabelLinkName->SetName("LabelLinkName");

    ButStart = MakeButton(p, "ButStart", 12, 158, 150, 31, "Старт", vk::ui::GlyphPlay(16));
    ButStart->OnClick = [this] { ButStartClick(); };
    ButStop = MakeButton(p, "ButStop", 172, 158, 150, 31, "Стоп", vk::ui::GlyphStop(16));
    ButStop->OnClick = [this] { ButStopClick(); };

    GroupBoxControl = new TGroupBox(p);
    GroupBoxControl->SetName("GroupBoxControl");
    GroupBoxControl->SetCaption("Управление:");
    GroupBoxControl->SetBounds(6, 198, 457, 140);
    MakeLabel(GroupBoxControl, "Параметр:", 10, 24);
    ComboBoxSignalName = new TComboBox(GroupBoxControl);
    ComboBoxSignalName->SetName("ComboBoxSignalName");
    ComboBoxSignalName->SetStyle(csDropDownList);
    ComboBoxSignalName->SetBounds(10, 44, 437, 26);
    {
        QFont f = ComboBoxSignalName->font();
        f.setPixelSize(13);  // the longest item fits the box
        ComboBoxSignalName->setFont(f);
    }
    // Items follow ManualCommands in order, so the combo's ItemIndex is used directly as an index
    // into ManualCommands by ButSetCmdClick.
    std::vector<std::string> items;
    for (const TManualCommand& m : ManualCommands) items.emplace_back(m.text);
    ComboBoxSignalName->SetItems(items);
    MakeLabel(GroupBoxControl, "Новое значение:", 10, 84);
    EditNewVal = new TEdit(GroupBoxControl);
    EditNewVal->SetName("EditNewVal");
    EditNewVal->SetBounds(180, 80, 100, 26);
    ButSetCmd = MakeButton(GroupBoxControl, "ButSetCmd", 10, 110, 270, 26, "Отправить задание", vk::ui::GlyphSend(16));
    // These bounds replace the ones passed to MakeButton just above.
    ButSetCmd->SetBounds(10, 108, 270, 27);
    ButSetCmd->OnClick = [this] { ButSetCmdClick(); };

    LabelLastMessage = new TLabel(p);
    LabelLastMessage->SetName("LabelLastMessage");
    LabelLastMessage->SetAutoSize(false);
    LabelLastMessage->SetAlignment(taCenter);
    LabelLastMessage->SetBounds(6, 346, 457, 40);
    LabelLastMessage->SetWordWrap(true);
    LabelLastMessage->SetCaption("");
}

void TFormMain::BuildPageSettings() {
    TabSheet2 = PageControl1->AddPage("Настройки");
    TabSheet2->SetName("TabSheet2");
    QWidget* p = TabSheet2;
    const int editLeft = 220;
    const int editWidth = 225;

    GroupBoxLink = new TGroupBox(p);
    GroupBoxLink->SetName("GroupBoxLink");
    GroupBoxLink->SetCaption("Связь с ПУФ:");
    GroupBoxLink->SetBounds(6, 6, 457, 158);
    MakeLabel(GroupBoxLink, "Порт связи:", 10, 30);
    ComboBoxPortName = new TComboBox(GroupBoxLink);
    ComboBoxPortName->SetName("ComboBoxPortName");
    ComboBoxPortName->SetItems({"COM1", "COM2", "COM3", "COM4"});
    ComboBoxPortName->SetBounds(editLeft, 26, editWidth, 26);
    MakeLabel(GroupBoxLink, "Скорость обмена:", 10, 62);
    ComboBoxPortSpeed = new TComboBox(GroupBoxLink);
    ComboBoxPortSpeed->SetName("ComboBoxPortSpeed");
    // The list only offers values; ButApplySetClick parses whatever text the box holds, so any
    // integer typed in is accepted.
    ComboBoxPortSpeed->SetItems({"1200", "2400", "4800", "9600", "14400", "19200", "38400", "57600", "115200"});
    ComboBoxPortSpeed->SetBounds(editLeft, 58, editWidth, 26);
    CheckBoxEnableLAN = new TCheckBox(GroupBoxLink);
    CheckBoxEnableLAN->SetName("CheckBoxEnableLAN");
    CheckBoxEnableLAN->SetCaption("Разрешить связь по TCP/IP");
    CheckBoxEnableLAN->SetBounds(10, 92, 435, 24);
    MakeLabel(GroupBoxLink, "Сетевой адрес ПУФ:", 10, 124);
    EditLanIp = new TEdit(GroupBoxLink);
    EditLanIp->SetName("EditLanIp");
    EditLanIp->SetBounds(editLeft, 120, editWidth, 26);

    GroupBoxMySQL = new TGroupBox(p);
    GroupBoxMySQL->SetName("GroupBoxMySQL");
    GroupBoxMySQL->SetCaption("MySQL:");
    GroupBoxMySQL->SetBounds(6, 172, 457, 126);
    MakeLabel(GroupBoxMySQL, "Адрес сервера:", 10, 30);
    EditMySQL_server_name = new TEdit(GroupBoxMySQL);
    EditMySQL_server_name->SetName("EditMySQL_server_name");
    EditMySQL_server_name->SetBounds(editLeft, 26, editWidth, 26);
    MakeLabel(GroupBoxMySQL, "Имя пользователя:", 10, 62);
    EditMySQL_login = new TEdit(GroupBoxMySQL);
    EditMySQL_login->SetName("EditMySQL_login");
    EditMySQL_login->SetBounds(editLeft, 58, editWidth, 26);
    MakeLabel(GroupBoxMySQL, "Пароль:", 10, 94);
    EditMySQL_password = new TEdit(GroupBoxMySQL);
    EditMySQL_password->SetName("EditMySQL_password");
    EditMySQL_password->SetPasswordChar('$');
    EditMySQL_password->SetBounds(editLeft, 90, editWidth, 26);

    ButApplySet = MakeButton(p, "ButApplySet", 154, 312, 170, 31, "Установить", vk::ui::GlyphCheck(16));
    ButApplySet->OnClick = [this] { ButApplySetClick(); };
}

void TFormMain::BuildPageState() {
    TabSheet4 = PageControl1->AddPage("Состояние ПУФ");
    TabSheet4->SetName("TabSheet4");
    StringGridPufState = new TStringGrid(TabSheet4);
    StringGridPufState->SetName("StringGridPufState");
    // One fixed header row and two columns; ShowPufStateRows resizes the row count to the number
    // of result columns plus one.
    StringGridPufState->SetColCount(2);
    StringGridPufState->SetRowCount(2);
    StringGridPufState->SetFixedCols(0);
    StringGridPufState->SetFixedRows(1);
    StringGridPufState->SetColWidths(0, 200);
    StringGridPufState->SetColWidths(1, 200);
    StringGridPufState->SetAlign(alClient);
}

// ---- settings

void TFormMain::PushSettings() { engine_->SetSettings(Settings); }

// The settings are pushed to the engine even when Load fails, so the engine gets whatever Load
// left in Settings; the caller sees the failure only through the result.
bool TFormMain::LoadConfig() {
    const bool ok = TServiceSettingsFile(settingsFile_).Load(Settings);
    PushSettings();
    return ok;
}

// A password typed but not applied is stored in place of the one in use.
bool TFormMain::SaveConfig() {
    // The typed password goes to Save separately from Settings; an empty text is passed when the
    // edit does not exist.
    const std::string typed = EditMySQL_password != nullptr ? EditMySQL_password->Text() : std::string();
    return TServiceSettingsFile(settingsFile_).Save(Settings, typed);
}

void TFormMain::SettingsToControls() {
    ComboBoxPortName->SetText(Settings.port_name);
    ComboBoxPortSpeed->SetText(vk::IntToStr(Settings.port_speed));
    EditMySQL_server_name->SetText(Settings.HostName);
    EditMySQL_login->SetText(Settings.Login);
    CheckBoxEnableLAN->SetChecked(Settings.enable_ip_link);
    EditLanIp->SetText(Settings.PUF_ip);
}

void TFormMain::FormCreate() { SettingsToControls(); }

// The speed is parsed first, so a bad speed leaves Settings untouched. On success every field is
// copied and the whole set is pushed to the engine.
void TFormMain::ButApplySetClick() {
    int speed = 0;
    if (!vk::TryStrToInt(ComboBoxPortSpeed->Text(), speed)) {
        vk::MessageBox("Скорость обмена указана неверно.", "Ошибка", vk::MB_OK | vk::MB_ICONERROR);
        return;
    }
    Settings.port_speed = speed;
    Settings.port_name = ComboBoxPortName->Text();
    Settings.HostName = EditMySQL_server_name->Text();
    Settings.Login = EditMySQL_login->Text();
    if (!EditMySQL_password->Text().empty()) Settings.Password = EditMySQL_password->Text();
    Settings.enable_ip_link = CheckBoxEnableLAN->Checked();
    Settings.PUF_ip = EditLanIp->Text();
    PushSettings();
}

// ---- database and reception

bool TFormMain::ConnectSqlServer() {
    // Returns false without trying to connect while a reader job runs; on success userConnected_
    // follows the engine's answer.
    if (dbReader_.Busy()) return false;
    PushSettings();
    userConnected_ = engine_->ConnectSqlServer();
    return userConnected_;
}

// Runs work on the reader. After it ends, userConnected_ is refreshed from the engine, done runs,
// and a start deferred by StartReception is carried out once the reader is idle. The result is
// false when the reader refuses the job.
bool TFormMain::RunDbJob(std::function<void()> work, std::function<void()> done) {
    return dbReader_.Run(std::move(work), [this, done = std::move(done)] {
        userConnected_ = engine_->UserConnected();
        if (done) done();
        if (startPending_ && !dbReader_.Busy()) {
            startPending_ = false;
            StartReception();
        }
    });
}

bool TFormMain::StartReception() {
    // A running thread makes this a no-op that returns false.
    if (ThreadRunning()) return false;
    PushSettings();
    // The start connects the window's connections first, which may wait on the network.
    TServiceEngine* engine = engine_.get();
    // When the reader is busy, the start waits in startPending_ for the current job's completion.
    // True therefore means the start was accepted, not that reception runs yet.
    if (!RunDbJob([engine] { engine->StartReception(); }, nullptr)) startPending_ = true;
    return true;
}

bool TFormMain::StopReception() { return engine_->StopReception(); }

// ---- timers

void TFormMain::TimerGetLogTimer() {
    if (!FormsReady) return;
    DrainEvents(Settings.SaveLogFlag, EventShowHook(this));
}

void TFormMain::HideToTray() {
    // Only the tray icon brings a hidden window back. Without a notification area the window
    // stays on screen, behind the other windows, and gives the keyboard back: minimised, it
    // could not come back either where no window manager runs (the programs' own X session).
    if (!TTrayIcon::Available()) {
        // Without a tray the window only goes behind the others and keeps its normal state.
        SendToBack();
        return;
    }
    SetWindowState(wsMinimized);
    Hide();
}

void TFormMain::ShowAtStart() {
    // With AutoHide and no tray to go to, the window keeps out of the operator's way from the
    // start: the service may start, or start again after a fault, while the client is on screen.
    if (Settings.AutoHide && !TTrayIcon::Available())
        ShowBehind();
    else
        Show();
}

void TFormMain::TimerUpdateTimer() {
    if (!FormsReady) return;
    try {
        const bool first = updateTick_ == 0;
        // After the first tick the counter cycles 1..100 and never returns to 0, so the hide and
        // auto-start steps run only once: 0 becomes 1 (first), then ..., 100 becomes 1.
        updateTick_ = updateTick_ >= 100 ? 1 : updateTick_ + 1;
        if (first) {
            if (Settings.AutoHide) {
                EventPost("Скрытый режим", 0);
                HideToTray();
            }
            if (Settings.AutoStart) {
                EventPost("Автозапуск контроля аппаратуры.", 0);
                StartReception();
            }
        }
        ShowThreadStatus();
        ShowPufState();
        int index = 0;
        // Stopped shows image 0. Running alternates between images 1 and 2 on even and odd
        // seconds, which makes the tray lamp blink at the 250 ms refresh.
        if (ThreadRunning()) index = vk::DecodeDateTime(vk::Now()).second % 2 == 0 ? 1 : 2;
        TrayIcon1->SetIconIndex(index);
    } catch (...) {
        vk::MessageBeep();
    }
}

void TFormMain::ShowThreadStatus() {
    const bool running = ThreadRunning();
    LabelThreadInfo->SetCaption(running ? "Активен" : "Остановлен");
    LabelThreadInfo->SetFontColor(running ? vk::clGreen : vk::clRed);
    LabelCycleCounter->SetCaption(vk::FormatFloat("### ##0", engine_->CycleCount.load()));
    LabelErrorCounter->SetCaption(vk::FormatFloat("### ##0", engine_->ErrorCount.load()));
    if (running) {
        // The time values count in days, and elapsed is clamped at zero. The whole days are shown
        // as a number and the fraction as a clock: 1.5 shows "1 суток 12:00:00".
        const double elapsed = std::max(0.0, vk::Now() - engine_->ThreadStartMoment.load());
        const double days = std::floor(elapsed);
        LabelWorkTime->SetCaption(vk::IntToStr(static_cast<int64_t>(days)) + " суток " +
                                  vk::FormatDateTime("hh:nn:ss", elapsed - days));
    } else {
        LabelWorkTime->SetCaption("");
    }
    // Start is only possible while stopped; Stop and manual commands are only possible while
    // running.
    ButStart->SetEnabled(!running);
    ButStop->SetEnabled(running);
    ButSetCmd->SetEnabled(running);
    // Reception may run while forwarding is dead: the operator must see that.
    const bool noDb = engine_->SetCheckDbLost();
    const std::string msg = noDb ? "Нет связи с сервером базы данных: задания не передаются на ПУФ."
                                 : engine_->LastMessage();
    // Caption and colour are only set when they differ, so an unchanged message is not rewritten
    // every tick.
    if (msg != LabelLastMessage->Caption()) LabelLastMessage->SetCaption(msg);
    const vk::TColor color = noDb ? vk::clRed : vk::clWindowText;
    if (LabelLastMessage->FontColor() != color) LabelLastMessage->SetFontColor(color);
}

void TFormMain::ShowPufState() {
    const uint32_t now = vk::GetTickCount();
    // Limits the grid to one read per 900 ms. The unsigned subtraction stays right across a tick
    // wrap: with a last tick of 4294967000 and now 500, the difference is 796, so the read is
    // skipped.
    if (stateShownOnce_ && now - lastStateShowTick_ < 900) return;
    // The time stamp is not taken here, so a skipped read is tried again on the next tick.
    if (!userConnected_ || dbReader_.Busy()) return;  // the grid keeps what it shows
    stateShownOnce_ = true;
    lastStateShowTick_ = now;
    // The result and the success flag are shared by the job and its completion, which both outlive
    // this call.
    auto result = std::make_shared<vk::TSqlResult>();
    auto ok = std::make_shared<bool>(false);
    TServiceEngine* engine = engine_.get();
    RunDbJob([engine, result, ok] { *ok = engine->ReadPufState(*result); },
             [this, result, ok] {
                 // A failed read only beeps and leaves the grid as it was.
                 if (!*ok) {
                     vk::MessageBeep();
                     return;
                 }
                 ShowPufStateRows(*result);
             });
}

void TFormMain::ShowPufStateRows(const vk::TSqlResult& r) {
    const auto& cols = r.Columns();
    // Each result column becomes one grid row, below the header, and only the first result row is
    // shown.
    StringGridPufState->SetRowCount(static_cast<int>(cols.size()) + 1);
    StringGridPufState->SetCells(0, 0, "Поле");
    StringGridPufState->SetCells(1, 0, "Значение");
    for (size_t i = 0; i < cols.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        // A RecMoment column, matched without regard to case, is shown as a date and time; every
        // other column is shown as a number. An empty result, a null cell or a non-finite value
        // leaves the value cell empty.
        const bool moment = strcasecmp(cols[i].c_str(), "RecMoment") == 0;
        StringGridPufState->SetCells(0, row, moment ? "Дата, время" : cols[i]);
        std::string value;
        if (!r.Empty() && !r.Cell(0, i).IsNull()) {
            if (moment) {
                value = vk::FormatDateTime("dd.mm.yyyy hh:nn:ss", r.Cell(0, i).AsDateTime());
            } else {
                const double v = r.Cell(0, i).AsDouble();
                value = std::isfinite(v) ? vk::FormatFloat("### ##0", v) : std::string();
            }
        }
        StringGridPufState->SetCells(1, row, value);
    }
    // Shows the link the engine is using now, refreshed together with the state grid.
    LabelLinkName->SetCaption(engine_->UseTcpLink.load() ? "TCP/IP" : "RS-485");
}

void TFormMain::TimerCheckNewSetTimer() {
    if (!FormsReady) return;
    // A tick while the last job still runs (a silent server) is skipped: the window stays free.
    if (dbReader_.Busy()) return;
    // The engine's tick holds the start-up wait and the check's error event; it meets the
    // database, so it runs on the reader.
    TServiceEngine* engine = engine_.get();
    // The tick runs on the reader and ignores its result; its completion still refreshes
    // userConnected_ and may run a deferred start.
    RunDbJob([engine] { engine->CheckNewSetTimerTick(); }, nullptr);
}

// Unlike the timer path, this calls the engine directly on the caller's thread, not through the
// reader.
void TFormMain::CheckNewSetPoints() { engine_->CheckNewSetPoints(); }

// ---- buttons and window events

void TFormMain::ButSetCmdClick() {
    // Only the first ManualCommandSetPoints entries can be sent; no selection gives -1 and is
    // refused here.
    const int index = ComboBoxSignalName->ItemIndex();
    if (index < 0 || index >= ManualCommandSetPoints) {
        vk::MessageBox("Выберите имя переменной для отправки задания.", "Ошибка", vk::MB_OK | vk::MB_ICONERROR);
        return;
    }
    double value = 0;
    if (!vk::TryStrToFloat(EditNewVal->Text(), value)) {
        vk::MessageBox("Значение задания указано неверно.", "Ошибка", vk::MB_OK | vk::MB_ICONERROR);
        return;
    }
    // The command is only queued with the engine; nothing is sent from the window thread.
    engine_->QueueSetCommand(ManualCommands[index].name, value);
}

void TFormMain::ButStartClick() {
    EventPost("Прием запускается по команде оператора.", 0);
    StartReception();
}

void TFormMain::ButStopClick() {
    EventPost("Прием остановлен по команде оператора.", 0);
    StopReception();
}

void TFormMain::ButHideClick() { HideToTray(); }

void TFormMain::TrayIcon1Restore() {
    SetWindowState(wsNormal);
    Show();
}

void TFormMain::ButCloseClick() {
    EventPost("Завершение работы программы по команде оператора.", 0);
    // The close runs in a fixed order: pause, save settings, stop reception, pause again, then
    // close. The pauses use SleepProcessing with the two ClosePauseMs values.
    vk::ui::SleepProcessing(ClosePauseMs[0]);
    SaveConfig();
    if (!StopReception()) {
        // The thread is inside an exchange; the engine keeps everything it touches until it
        // has ended (its destructor waits), so closing goes on.
        EventPost("Поток приема не остановился за 1000 мс; завершение ждет его окончания.", 0);
    }
    vk::ui::SleepProcessing(ClosePauseMs[1]);
    Close();
}

// Runs from the destructor as well as from any earlier call; destroyed_ makes the save happen only
// once.
void TFormMain::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    SaveConfig();
}

// ---- program entry

vk::ui::TProgramStart ProgramStart() {
    // The daily log naming is set before any window exists, so events posted during start-up
    // follow it.
    SetDailyLogNaming(TLogNaming::DayFirst);
    vk::ui::TProgramStart start;
    start.Title = "Служба приема Velskar";
    start.ApplicationName = "Velskar_service";
    // The count includes this process, so two or more matching processes mean another copy is
    // running.
    start.AnotherCopyRuns = [] { return CountProcessesContaining(vk::ProgramPath()) >= 2; };
    start.AlreadyRunningText = "Служба приема Velskar уже запущена.";
    // The order matters: the form becomes the main form and the error form exists before
    // FormsReady lets the timers act, and the window is shown last.
    start.CreateWindows = [] {
        auto* form = new TFormMain(nullptr);
        FormMain = form;
        TForm::SetMainForm(form);
        CreateShowErrorForm(nullptr);
        FormsReady = true;
        form->ShowAtStart();
    };
    start.LoopRunning = [](bool running) { FormsReady = running; };
    // The main window's destroy handler saves the settings and the engine waits for its thread.
    start.DestroyWindows = [] {
        // FormsReady is cleared first so no timer tick acts during teardown; the error form is
        // deleted before the main form.
        FormsReady = false;
        delete ShowErrorForm;
        delete FormMain;
    };
    return start;
}

// The whole program start is described by ProgramStart and carried out by RunProgram.
int WinMain(int argc, char** argv) { return vk::ui::RunProgram(argc, argv, ProgramStart()); }

}  // namespace vk::service
