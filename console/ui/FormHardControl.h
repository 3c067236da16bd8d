#pragma once
// "Контроль аппаратуры", the console's hardware monitor: the state of the three workers (input
// polling, output writing, console link) with a start and a stop button each, their start
// moments and counters, the TCP server's client count, and on a second page the current input
// and output values and the input modules' last answers. Its 500 ms timer refreshes it while
// it is shown. Everything it shows is read from the engine as copies under the engine's locks
// (values, module answers) or from its atomics (flags, counters, moments); its buttons start
// and stop the workers through the main window at once. Window thread only.
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"

class TConsoleEngine;

namespace vk::console {

// A value as the monitor's grids show it: "### ### ##0.00".
std::string MonitorValueText(double v);

class TFormHardControl : public TForm {
public:
    // `engine` is the console's engine the dialog reads and drives; it outlives the dialog.
    TFormHardControl(QWidget* owner, TConsoleEngine& engine);

    // One worker's group box.
    struct TWorkerGroup {
        TGroupBox* Box = nullptr;
        TButton* Start = nullptr;
        TButton* Stop = nullptr;
        TLabel* State = nullptr;
        TLabel* StartMoment = nullptr;
        TLabel* Count1 = nullptr;  // cycles, or served requests
        TLabel* Count2 = nullptr;  // errors, or the TCP client count (LabelClientCount)
    };
    enum { WorkerRead = 0, WorkerWrite = 1, WorkerLink = 2 };
    TWorkerGroup Workers[3];

    // --- controls ---
    TPageControl* PageControl1 = nullptr;
    TButton* ButHardReadStart = nullptr;
    TButton* ButHardReadStop = nullptr;
    TButton* ButDigOutStart = nullptr;
    TButton* ButDigOutStop = nullptr;
    TButton* ButCSB_LinkStart = nullptr;
    TButton* ButCSB_LinkStop = nullptr;
    TLabel* LabelClientCount = nullptr;
    TRadioButton* RadioButtonInstant = nullptr;
    TRadioButton* RadioButtonAverage = nullptr;
    TStringGrid* StringGridState7017 = nullptr;
    TStringGrid* StringGridState7024 = nullptr;
    TStringGrid* StringGridLastAnswer = nullptr;
    TPanel* PanelBottom = nullptr;
    TButton* ButClose = nullptr;
    TTimer* TimerUpdate = nullptr;

    // --- handlers ---
    void FormCreate();
    void TimerUpdateTimer();
    void ButHardReadStartClick();
    void ButHardReadStopClick();
    void ButDigOutStartClick();
    void ButDigOutStopClick();
    void ButCSB_LinkStartClick();
    void ButCSB_LinkStopClick();
    void ShowWorkerStates();
    void ShowValueGrids();

private:
    void BuildWorkerPage();
    void BuildValuePage();
    TConsoleEngine& engine_;
};

}  // namespace vk::console
