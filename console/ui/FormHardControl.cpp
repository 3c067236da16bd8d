/*
 * Monitors the hardware workers and values. One page shows the input-reading, output-writing and
 * link workers with start and stop buttons, state, last start moment and counters. The other shows
 * input values (instant or averaged), raw output values, and the two input modules' last answers
 * with their moments. A 500 ms timer, enabled only while the dialog is shown, redraws both pages
 * from the engine; each start or stop button calls the engine and redraws the worker page at once.
 * Grid cells are written only for signals that fit the grids, so other cells keep whatever text
 * they last held.
 */
#include "console/ui/FormHardControl.h"

#include <algorithm>

#include "console/ConsoleEngine.h"
#include "foundation/Config.h"
#include "foundation/Utils.h"
#include "platform/core/FloatFormat.h"
#include "windows/DialogParts.h"

namespace vk::console {

// The dialog parts the client and the console share are the program's own names here.
using namespace vk::windows;

namespace {
// Three columns and no fixed rows or columns; the height is 20 px per row plus 4, with scrollbars
// off, so every row shows without scrolling.
TStringGrid* MakeGrid(QWidget* parent, const std::string& name, int rows, int left, int top, int width) {
    auto* g = new TStringGrid(parent);
    g->SetName(name);
    g->SetColCount(3);
    g->SetRowCount(rows);
    g->SetFixedRows(0);
    g->SetFixedCols(0);
    g->SetDefaultRowHeight(20);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->SetBounds(left, top, width, rows * 20 + 4);
    return g;
}

// The name of a signal up to its "_" (URFK12_1 gives URFK12).
std::string ShortName(const std::string& name) { return name.substr(0, name.find('_')); }
}  // namespace

// Two decimal places, in the pattern the value columns use.
std::string MonitorValueText(double v) { return vk::FormatFloat("### ### ##0.00", v); }

// The single close button is OK, default and cancel, so both Enter and Esc close the dialog.
TFormHardControl::TFormHardControl(QWidget* owner, TConsoleEngine& engine) : TForm(owner), engine_(engine) {
    SetUpDialog(*this, "FormHardControl", "Контроль аппаратуры", 540, 420);
    PanelBottom = MakeBottomPanel(*this);
    ButClose = MakeButton(PanelBottom, "ButClose", "Закрыть", 220, 9, 100);
    ButClose->SetModalResult(mrOk);
    ButClose->SetDefault(true);
    ButClose->SetCancel(true);

    PageControl1 = new TPageControl(Client());
    PageControl1->SetName("PageControl1");
    PageControl1->SetAlign(alClient);
    BuildWorkerPage();
    BuildValuePage();
    PageControl1->SetActivePageIndex(0);

    TimerUpdate = new TTimer(this, 500, false);
    TimerUpdate->SetName("TimerUpdate");
    TimerUpdate->OnTimer = [this] { TimerUpdateTimer(); };
    // It refreshes only while it is shown.
    OnShow = [this] {
        TimerUpdateTimer();
        TimerUpdate->SetEnabled(true);
    };
    OnHide = [this] { TimerUpdate->SetEnabled(false); };
    // Must follow BuildValuePage, since it sizes and labels StringGridLastAnswer.
    FormCreate();
}

// Three group boxes are stacked 112 px apart in the order read, write, link. Workers is indexed by
// this order, which must match WorkerRead, WorkerWrite, WorkerLink and the states in
// ShowWorkerStates.
void TFormHardControl::BuildWorkerPage() {
    TTabSheet* sheet = PageControl1->AddPage("Контроль потоков");
    sheet->SetName("TabSheetWorkers");
    struct WorkerRow {
        const char* caption;
        const char* start;
        const char* stop;
        const char* count1;
        const char* count2;
    } rows[3] = {
        {"Чтение АЦП:", "ButHardReadStart", "ButHardReadStop", "Количество циклов чтения:", "Количество ошибок:"},
        {"Запись в ЦАП:", "ButDigOutStart", "ButDigOutStop", "Количество циклов записи:", "Количество ошибок:"},
        {"Связь с главным компьютером:", "ButCSB_LinkStart", "ButCSB_LinkStop", "Обслужено запросов:", nullptr},
    };
    for (int w = 0; w < 3; ++w) {
        TWorkerGroup& g = Workers[w];
        g.Box = new TGroupBox(sheet);
        g.Box->SetCaption(rows[w].caption);
        g.Box->SetFontColor(vk::clNavy);
        g.Box->SetBounds(8, 6 + w * 112, 516, 106);
        g.Start = MakeButton(g.Box, rows[w].start, "Пуск", 12, 22, 80);
        g.Stop = MakeButton(g.Box, rows[w].stop, "Стоп", 12, 54, 80);
        MakeNavyLabel(g.Box, "Состояние: ", 110, 24);
        g.State = MakeNavyLabel(g.Box, "", 290, 24);
        g.State->SetFont("MS Sans Serif", -11, true);
        MakeNavyLabel(g.Box, "Момент последнего запуска:", 110, 46);
        g.StartMoment = MakeNavyLabel(g.Box, "", 290, 46);
        MakeNavyLabel(g.Box, rows[w].count1, 110, 68);
        g.Count1 = MakeNavyLabel(g.Box, "0", 290, 68);
        if (rows[w].count2 != nullptr) MakeNavyLabel(g.Box, rows[w].count2, 110, 86);
        // The link row has no second caption, so its second label sits on the first counter's line
        // at x 340 and becomes LabelClientCount.
        g.Count2 = MakeNavyLabel(g.Box, "", rows[w].count2 != nullptr ? 290 : 340, rows[w].count2 != nullptr ? 86 : 68);
    }
    ButHardReadStart = Workers[WorkerRead].Start;
    ButHardReadStop = Workers[WorkerRead].Stop;
    ButDigOutStart = Workers[WorkerWrite].Start;
    ButDigOutStop = Workers[WorkerWrite].Stop;
    ButCSB_LinkStart = Workers[WorkerLink].Start;
    ButCSB_LinkStop = Workers[WorkerLink].Stop;
    LabelClientCount = Workers[WorkerLink].Count2;
    LabelClientCount->SetName("LabelClientCount");
    LabelClientCount->SetHint("Подключено клиентов по локальной сети");
    ButHardReadStart->OnClick = [this] { ButHardReadStartClick(); };
    ButHardReadStop->OnClick = [this] { ButHardReadStopClick(); };
    ButDigOutStart->OnClick = [this] { ButDigOutStartClick(); };
    ButDigOutStop->OnClick = [this] { ButDigOutStopClick(); };
    ButCSB_LinkStart->OnClick = [this] { ButCSB_LinkStartClick(); };
    ButCSB_LinkStop->OnClick = [this] { ButCSB_LinkStopClick(); };
}

void TFormHardControl::BuildValuePage() {
    TTabSheet* sheet = PageControl1->AddPage("Состояние аппаратуры");
    sheet->SetName("TabSheetValues");
    RadioButtonInstant = new TRadioButton(sheet);
    RadioButtonInstant->SetName("RadioButtonInstant");
    RadioButtonInstant->SetCaption("Мгновенное");
    RadioButtonInstant->SetFontColor(vk::clNavy);
    RadioButtonInstant->SetBounds(12, 8, 120, 20);
    RadioButtonInstant->SetChecked(true);
    RadioButtonAverage = new TRadioButton(sheet);
    RadioButtonAverage->SetName("RadioButtonAverage");
    RadioButtonAverage->SetCaption("Усредненное");
    RadioButtonAverage->SetFontColor(vk::clNavy);
    RadioButtonAverage->SetBounds(140, 8, 120, 20);
    // Switching between instant and averaged redraws the grids at once instead of waiting for the
    // timer.
    RadioButtonInstant->OnClick = [this] { ShowValueGrids(); };
    RadioButtonAverage->OnClick = [this] { ShowValueGrids(); };

    auto headings = [sheet](const std::string& kind, int top) {
        MakeNavyLabel(sheet, kind, 12, top + 22);
        MakeNavyLabel(sheet, "Сигнал", 70, top);
        MakeNavyLabel(sheet, "Секция 1", 220, top);
        MakeNavyLabel(sheet, "Секция 2", 370, top);
    };
    headings("АЦП:", 36);
    // Rows follow the signal's RecIndex; column 0 holds the signal name and columns 1 and 2 the
    // two sections.
    StringGridState7017 = MakeGrid(sheet, "StringGridState7017", 4, 66, 54, 458);
    headings("ЦАП:", 146);
    StringGridState7024 = MakeGrid(sheet, "StringGridState7024", 3, 66, 164, 458);
    for (TStringGrid* g : {StringGridState7017, StringGridState7024})
        for (int c = 0; c < 3; ++c) g->SetColWidths(c, 150);
    // A fixed header row and a fixed module-name column.
    StringGridLastAnswer = MakeGrid(sheet, "StringGridLastAnswer", 3, 12, 240, 512);
    StringGridLastAnswer->setTextElideMode(Qt::ElideNone);
    StringGridLastAnswer->SetFixedRows(1);
    StringGridLastAnswer->SetFixedCols(1);
}

void TFormHardControl::FormCreate() {
    TStringGrid* g = StringGridLastAnswer;
    g->SetColWidths(0, 90);
    g->SetColWidths(1, 170);
    // Subtracts 4 px for the border and the two fixed column widths, keeping at least 40 px; with
    // a grid 512 px wide that leaves 248.
    g->SetColWidths(2, std::max(40, g->Width() - 4 - 90 - 170));  // the rest of the grid
    g->SetCells(0, 0, "Контроллер");
    g->SetCells(1, 0, "Время опроса");
    g->SetCells(2, 0, "Ответ");
    g->SetCells(0, 1, "I-7017 №1");
    g->SetCells(0, 2, "I-7017 №2");
}

void TFormHardControl::TimerUpdateTimer() {
    ShowWorkerStates();
    ShowValueGrids();
}

// The link row's second counter is the LAN client count, not an error count.
void TFormHardControl::ShowWorkerStates() {
    TConsoleEngine& e = engine_;
    struct State {
        bool running;
        vk::TDateTime started;
        int32_t count1;
        std::string count2;
    } states[3] = {
        {e.HardReadRunning, e.HardReadStartMoment, e.HardReadCycles, std::to_string(e.HardReadErrors.load())},
        {e.DigOutRunning, e.DigOutStartMoment, e.DigOutCycles, std::to_string(e.DigOutErrors.load())},
        {e.CSB_LinkRunning, e.CSB_LinkStartMoment, e.ServedRequests, std::to_string(e.LanClientCount())},
    };
    for (int w = 0; w < 3; ++w) {
        TWorkerGroup& g = Workers[w];
        const State& s = states[w];
        g.Start->SetEnabled(!s.running);
        g.Stop->SetEnabled(s.running);
        g.State->SetCaption(s.running ? "Активен" : "Остановлен");
        g.State->SetFontColor(s.running ? vk::clLime : vk::clRed);
        g.StartMoment->SetCaption(DateTimeText(s.started));
        g.Count1->SetCaption(std::to_string(s.count1));
        g.Count2->SetCaption(s.count2);
    }
}

void TFormHardControl::ShowValueGrids() {
    TConsoleEngine& e = engine_;
    // Inputs follow the radio choice, while the outputs always show raw device values.
    const TStateValues inputs = RadioButtonAverage->Checked() ? e.GetStateValues() : e.GetInstantValues();
    const TStateValues raw = e.GetRawValues();
    // A signal whose places lie outside the rows is not shown (the workers skip it too).
    for (int i = 0; i < MaxSignals; ++i) {
        const TSignalSet* s = AppConfig.ADC_signals[i];
        if (s == nullptr || s->Section < 0 || s->Section >= SectionCount || s->RecIndex < 0 || s->RecIndex >= InputSlots)
            continue;
        // When both sections use the same slot, the name written last stays in column 0.
        StringGridState7017->SetCells(0, s->RecIndex, ShortName(s->SignalName));
        StringGridState7017->SetCells(s->Section + 1, s->RecIndex, MonitorValueText(inputs.In[s->Section][s->RecIndex]));
    }
    for (int i = 0; i < MaxSignals; ++i) {
        const TSignalSet* s = AppConfig.DAC_signals[i];
        if (s == nullptr || s->Section < 0 || s->Section >= SectionCount || s->RecIndex < 0 ||
            s->RecIndex >= OutputSlots)
            continue;
        StringGridState7024->SetCells(0, s->RecIndex, ShortName(s->SignalName));
        StringGridState7024->SetCells(s->Section + 1, s->RecIndex, MonitorValueText(raw.Out[s->Section][s->RecIndex]));
    }
    for (int m = 0; m < 2; ++m) {
        vk::TDateTime moment = 0;
        std::string answer;
        // Module m fills row m + 1, below the header row.
        e.GetModuleAnswer(m, moment, answer);
        StringGridLastAnswer->SetCells(1, m + 1, DateTimeText(moment));
        StringGridLastAnswer->SetCells(2, m + 1, answer);
    }
}

// Each button calls the engine and redraws the worker page at once rather than waiting for the
// timer.
void TFormHardControl::ButHardReadStartClick() {
    engine_.StartPolling();
    ShowWorkerStates();
}
void TFormHardControl::ButHardReadStopClick() {
    engine_.StopPolling();
    ShowWorkerStates();
}
void TFormHardControl::ButDigOutStartClick() {
    engine_.StartDigOut();
    ShowWorkerStates();
}
void TFormHardControl::ButDigOutStopClick() {
    engine_.StopDigOut();
    ShowWorkerStates();
}
void TFormHardControl::ButCSB_LinkStartClick() {
    engine_.StartCSB_Link();
    ShowWorkerStates();
}
void TFormHardControl::ButCSB_LinkStopClick() {
    engine_.StopCSB_Link();
    ShowWorkerStates();
}

}  // namespace vk::console
