#pragma once
// "Подключение аппаратуры": the console's plant connections on three pages: the three serial
// ports with their speeds; per flotation section the input module's address and each input
// signal's channel, averaging length and calibration table; the same for the output modules
// without averaging. Every "Применить" takes its page into AppConfig through the engine's
// settings lock and saves the settings file at once. Ports and speeds take effect when a
// worker is next started, addresses, channels and tables from the next cycle, an averaging
// length when the console is next started.
//
// The link page is taken field by field: a speed that is no number is named in a message box,
// what came before it stays taken, and the file is saved in either case. A signal page is taken
// field by field too (address, channel, averaging length): the first that does not read, or
// that the engines cannot use (an address beyond two hexadecimal digits, an input channel
// outside 0..7, an output channel outside 0..4, the channels the output worker drives, an
// averaging length beyond MaxAverageSize; one below 1 is taken and counts as 1), is named in
// a message box, what came before it stays taken, and the file is not saved. The
// calibration table is taken whole or not at all (a part of a table would calibrate wrongly):
// a cell that does not read, or a table of 0 or more than 511 points, is named in a message
// box, the old table stays, and the file is saved with the fields taken before it. A point
// whose cell still shows what the dialog put there keeps its full value. Window thread only.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/StateValues.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

class TSignalSet;
struct TCalibrateTable;

class TConsoleEngine;

namespace vk::console {

// The longest moving average the dialog accepts, in input cycles (one an hour of seconds).
constexpr int MaxAverageSize = 3600;
// The highest module address: the module commands carry it as two hexadecimal digits.
constexpr int MaxModuleAddress = 255;

class TFormSetupHard : public TForm {
public:
    // `engine` takes the settings the pages apply; `settings` gives the settings file they are
    // saved into (null: nothing is saved). Both outlive the dialog.
    TFormSetupHard(QWidget* owner, TConsoleEngine& engine, std::function<vk::TIniFile*()> settings);

    // The signal each page edits: its index in the input or output list, -1 when the chosen
    // name is not found.
    int AdcSignalIndex = -1;
    int DacSignalIndex = -1;

    // One analogue page (input or output): what the two pages have in common.
    struct TSignalPage {
        bool input = true;
        TTabSheet* Sheet = nullptr;
        TRadioButton* Section1 = nullptr;
        TRadioButton* Section2 = nullptr;
        TEdit* DevNum = nullptr;
        TComboBox* SignalName = nullptr;
        TComboBox* Chanel = nullptr;
        TComboBox* AverageLen = nullptr;  // input page only
        TStringGrid* Grid = nullptr;
        TButton* Add = nullptr;
        TButton* Del = nullptr;
        TButton* Save = nullptr;
        // The points as the page showed them: a cell still showing this text keeps this value.
        std::vector<std::pair<std::string, double>> shown;
    };

    // --- controls ---
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheetLink = nullptr;
    TComboBox* ComboBoxPortCSB = nullptr;
    TComboBox* ComboBoxSpeedCSB = nullptr;
    TComboBox* ComboBoxPortRead = nullptr;
    TComboBox* ComboBoxPortReadSpeed = nullptr;
    TComboBox* ComboBoxPortWrite = nullptr;
    TComboBox* ComboBoxPortWriteSpeed = nullptr;
    TButton* ButApplyLink = nullptr;
    TLabel* LabelSpeed = nullptr;  // the speed column's heading
    TSignalPage Adc;
    TSignalPage Dac;
    // The signal pages' controls under names of their own (each page's device edit, signal
    // box, channel box, grid and apply button), for code that addresses one page's control.
    TEdit* Edit7017DevNum = nullptr;
    TComboBox* ComboBoxSignalName = nullptr;
    TComboBox* ComboBoxChanel = nullptr;
    TComboBox* ComboBoxAverageLen = nullptr;
    TStringGrid* StringGridCalibrEdit = nullptr;
    TButton* ButSaveCalibr = nullptr;
    TEdit* Edit7024DevNum = nullptr;
    TComboBox* ComboBoxDacSignalName = nullptr;
    TComboBox* ComboBoxDacChanel = nullptr;
    TStringGrid* StringGridDacCalibrEdit = nullptr;
    TButton* ButSaveDacCalibr = nullptr;
    TPanel* PanelBottom = nullptr;
    TButton* ButOk = nullptr;
    TButton* ButCancel = nullptr;

    // --- handlers ---
    void FormShow();
    void ButApplyLinkClick();
    void RadioButtonSection1Click() { FillAdcSignalNames(Section(Adc)); ShowAdcSignal(); }
    void ComboBoxSignalNameChange() { ShowAdcSignal(); }
    void ButAddRecordClick() { AddRecord(Adc); }
    void ButDelRecordClick() { DelRecord(Adc); }
    void ButSaveCalibrClick() { SaveSignal(Adc); }
    void RadioButtonDAC_section1Click() { FillDacSignalNames(Section(Dac)); ShowDacSignal(); }
    void ComboBoxDacSignalNameChange() { ShowDacSignal(); }
    void ButAddDacRecordClick() { AddRecord(Dac); }
    void ButDelDacRecordClick() { DelRecord(Dac); }
    void ButSaveDacCalibrClick() { SaveSignal(Dac); }

    void ShowLinkSettings();
    void FillAdcSignalNames(int section) { FillSignalNames(Adc, section); }
    void ShowAdcSignal() { ShowSignal(Adc); }
    void FillDacSignalNames(int section) { FillSignalNames(Dac, section); }
    void ShowDacSignal() { ShowSignal(Dac); }

private:
    void BuildLinkPage();
    // The port boxes as wide as the longest port name they show, the speed column and the
    // dialog moved out by as much, the bottom buttons kept in the middle.
    void FitPortBoxes();
    void BuildSignalPage(TSignalPage& page, const std::string& caption, const std::string& module);
    int Section(const TSignalPage& page) const { return page.Section2->Checked() ? 1 : 0; }
    int& SignalIndex(const TSignalPage& page) { return page.input ? AdcSignalIndex : DacSignalIndex; }
    TSignalSet* const* Signals(const TSignalPage& page) const;
    void FillSignalNames(TSignalPage& page, int section);
    void ShowSignal(TSignalPage& page);
    void AddRecord(TSignalPage& page);
    void DelRecord(TSignalPage& page);
    void SaveSignal(TSignalPage& page);
    // The grid's points and their count; false when a cell does not read or the count is not
    // 1..511.
    bool ReadTable(const TSignalPage& page, TCalibrateTable& table) const;
    void SaveSettingsFile();

    TConsoleEngine& engine_;
    std::function<vk::TIniFile*()> settings_;
};

}  // namespace vk::console
