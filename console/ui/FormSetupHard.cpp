/*
 * The console's hardware set-up dialog: a page of port and speed boxes for the link, input and
 * output serial lines, and one page each for the I-7017 input and I-7024 output module signals
 * with address, channel, averaging and a two-column calibration grid. On show, every field is
 * filled from AppConfig. The apply buttons write the fields back through engine_.ChangeConfig and
 * then save the settings file that settings_ yields. One routine builds both signal pages from a
 * TSignalPage, whose `input` flag picks names, labels and the ADC or DAC signal list. Each page
 * keeps the cell texts it showed with their exact values in `shown`, so untouched cells read back
 * unchanged.
 */
#include "console/ui/FormSetupHard.h"

#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

#include "console/ConsoleEngine.h"
#include "console/ModuleCommands.h"
#include "foundation/Config.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "windows/DialogParts.h"

namespace vk::console {

// The dialog parts the client and the console share are the program's own names here.
using namespace vk::windows;

namespace {
constexpr unsigned kErrorBox = vk::MB_OK | vk::MB_ICONERROR;
const std::vector<std::string> kPorts = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9"};
const std::vector<std::string> kSpeeds = {"9600", "14400", "19200", "38400", "57600", "115200"};

// A combo box with the given items at the given place, always 22 pixels high.
TComboBox* MakeCombo(QWidget* parent, const std::string& name, const std::vector<std::string>& items, int left, int top,
                     int width) {
    auto* c = new TComboBox(parent);
    c->SetName(name);
    c->SetItems(items);
    c->SetBounds(left, top, width, 22);
    return c;
}

// Both ends are included: Numbers(0, 3) gives "0", "1", "2", "3"; a `from` above `to` gives an
// empty list.
std::vector<std::string> Numbers(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back(std::to_string(i));
    return v;
}

void Fail(const std::string& text) { vk::MessageBox(text, "Ошибка", kErrorBox); }

// The dialog's size and places as designed: a port box widens for a long port name (a device
// path), and the speed column and the dialog's width move out with it.
constexpr int kClientWidth = 520;
constexpr int kClientHeight = 380;
constexpr int kPortLeft = 250;
constexpr int kPortWidth = 110;
constexpr int kSpeedLeft = 380;
constexpr int kSpeedWidth = 110;
constexpr int kOkLeft = 150;  // the bottom buttons, centred
constexpr int kCancelLeft = 270;

// The width `box` needs to show all of `text` in its edit field.
int BoxWidthFor(const QComboBox& box, const std::string& text) {
    QStyleOptionComboBox option;
    // The option is taken from the box's own state, so the style measures this box's frame and
    // editability, not a default one.
    option.initFrom(&box);
    option.editable = box.isEditable();
    option.frame = box.hasFrame();
    // The edit field's line edit keeps two pixels free at each side of its text.
    const QSize field(box.fontMetrics().horizontalAdvance(vk::ui::QStr(text)) + 4, box.height());
    // The style adds its frame and drop-down arrow around the text field; the result is the whole
    // box's width.
    return box.style()->sizeFromContents(QStyle::CT_ComboBox, &option, field, &box).width();
}
}  // namespace

TFormSetupHard::TFormSetupHard(QWidget* owner, TConsoleEngine& engine, std::function<vk::TIniFile*()> settings)
    : TForm(owner), engine_(engine), settings_(std::move(settings)) {
    SetUpDialog(*this, "FormSetupHard", "Подключение аппаратуры", kClientWidth, kClientHeight);
    PanelBottom = MakeBottomPanel(*this);
    ButOk = MakeButton(PanelBottom, "ButOk", "Продолжить", kOkLeft, 9, 100);
    ButOk->SetModalResult(mrOk);
    ButOk->SetDefault(true);
    ButCancel = MakeButton(PanelBottom, "ButCancel", "Отеменить", kCancelLeft, 9, 100);
    ButCancel->SetModalResult(mrCancel);
    ButCancel->SetCancel(true);

    PageControl1 = new TPageControl(Client());
    PageControl1->SetName("PageControl1");
    PageControl1->SetAlign(alClient);
    BuildLinkPage();
    // BuildSignalPage reads `input` for every name and label it makes, so the flag is set before
    // each call.
    Adc.input = true;
    BuildSignalPage(Adc, "Аналоговый ввод", "I-7017");
    Dac.input = false;
    BuildSignalPage(Dac, "Аналоговый вывод", "I-7024");
    PageControl1->SetActivePageIndex(0);

    // The dialog's named fields point at the same widgets the two pages hold.
    Edit7017DevNum = Adc.DevNum;
    ComboBoxSignalName = Adc.SignalName;
    ComboBoxChanel = Adc.Chanel;
    ComboBoxAverageLen = Adc.AverageLen;
    StringGridCalibrEdit = Adc.Grid;
    ButSaveCalibr = Adc.Save;
    Edit7024DevNum = Dac.DevNum;
    ComboBoxDacSignalName = Dac.SignalName;
    ComboBoxDacChanel = Dac.Chanel;
    StringGridDacCalibrEdit = Dac.Grid;
    ButSaveDacCalibr = Dac.Save;

    // Both section buttons of a page share one handler, which reads the section from the page
    // again.
    Adc.Section1->OnClick = [this] { RadioButtonSection1Click(); };
    Adc.Section2->OnClick = [this] { RadioButtonSection1Click(); };
    Adc.SignalName->OnChange = [this] { ComboBoxSignalNameChange(); };
    Adc.Add->OnClick = [this] { ButAddRecordClick(); };
    Adc.Del->OnClick = [this] { ButDelRecordClick(); };
    Adc.Save->OnClick = [this] { ButSaveCalibrClick(); };
    Dac.Section1->OnClick = [this] { RadioButtonDAC_section1Click(); };
    Dac.Section2->OnClick = [this] { RadioButtonDAC_section1Click(); };
    Dac.SignalName->OnChange = [this] { ComboBoxDacSignalNameChange(); };
    Dac.Add->OnClick = [this] { ButAddDacRecordClick(); };
    Dac.Del->OnClick = [this] { ButDelDacRecordClick(); };
    Dac.Save->OnClick = [this] { ButSaveDacCalibrClick(); };

    OnShow = [this] { FormShow(); };
}

void TFormSetupHard::BuildLinkPage() {
    TabSheetLink = PageControl1->AddPage("&1 Параметры связи");
    TabSheetLink->SetName("TabSheetLink");
    QWidget* p = TabSheetLink;
    MakeNavyLabel(p, "Порт", kPortLeft, 20);
    LabelSpeed = MakeNavyLabel(p, "Скорость", kSpeedLeft, 20);
    // The lambda sets the named port and speed members through its reference parameters, one row
    // per serial line.
    auto row = [&](int top, const std::string& caption, const std::string& portName, const std::string& speedName,
                   TComboBox*& port, TComboBox*& speed) {
        MakeNavyLabel(p, caption, 16, top + 4);
        port = MakeCombo(p, portName, kPorts, kPortLeft, top, kPortWidth);
        speed = MakeCombo(p, speedName, kSpeeds, kSpeedLeft, top, kSpeedWidth);
    };
    row(44, "Связь с главным компьютером", "ComboBoxPortCSB", "ComboBoxSpeedCSB", ComboBoxPortCSB, ComboBoxSpeedCSB);
    row(78, "Устройства ввода", "ComboBoxPortRead", "ComboBoxPortReadSpeed", ComboBoxPortRead, ComboBoxPortReadSpeed);
    row(112, "Устройства вывода", "ComboBoxPortWrite", "ComboBoxPortWriteSpeed", ComboBoxPortWrite,
        ComboBoxPortWriteSpeed);
    // Right-aligned with the speed column: 380 + 110 - 100 puts its left edge at 390.
    ButApplyLink = MakeButton(p, "ButApplyLink", "Применить", kSpeedLeft + kSpeedWidth - 100, 270, 100);
    ButApplyLink->OnClick = [this] { ButApplyLinkClick(); };
}

void TFormSetupHard::BuildSignalPage(TSignalPage& page, const std::string& caption, const std::string& module) {
    // The suffix turns the shared names into pairs such as ComboBoxSignalName and
    // ComboBoxDacSignalName.
    const std::string dac = page.input ? "" : "Dac";
    page.Sheet = PageControl1->AddPage(caption);
    page.Sheet->SetName(page.input ? "TabSheetAdc" : "TabSheetDac");
    QWidget* p = page.Sheet;
    page.Section1 = new TRadioButton(p);
    page.Section1->SetName(page.input ? "RadioButtonSection1" : "RadioButtonDAC_section1");
    page.Section1->SetCaption("Секция №1");
    page.Section1->SetFontColor(vk::clNavy);
    page.Section1->SetBounds(16, 12, 100, 20);
    // Section №1 is checked at the start, so a page first shows the first section's module and
    // signals.
    page.Section1->SetChecked(true);
    page.Section2 = new TRadioButton(p);
    page.Section2->SetName(page.input ? "RadioButtonSection2" : "RadioButtonDAC_section2");
    page.Section2->SetCaption("Секция №2");
    page.Section2->SetFontColor(vk::clNavy);
    page.Section2->SetBounds(130, 12, 100, 20);

    MakeNavyLabel(p, "№ устройства " + module + ": ", 16, 48);
    page.DevNum = new TEdit(p);
    page.DevNum->SetName(page.input ? "Edit7017DevNum" : "Edit7024DevNum");
    page.DevNum->SetBounds(170, 44, 60, 22);
    MakeNavyLabel(p, "Название сигнала:", 16, 80);
    page.SignalName = MakeCombo(p, "ComboBox" + dac + "SignalName", {}, 170, 76, 110);
    MakeNavyLabel(p, page.input ? "Канал ввода:" : "Канал вывода:", 16, 112);
    // Both pages list channels 0 to ModuleChannels - 1; saving an output signal narrows this to
    // OutputModuleChannels.
    page.Chanel = MakeCombo(p, "ComboBox" + dac + "Chanel", Numbers(0, ModuleChannels - 1), 170, 108, 60);
    // Only the input page gets an averaging box; on the output page AverageLen stays null, and
    // ShowSignal checks for that.
    if (page.input) {
        MakeNavyLabel(p, "Усреднение, сек:", 16, 144);
        page.AverageLen = MakeCombo(p, "ComboBoxAverageLen", {"1", "5", "10", "15", "30", "60", "120"}, 170, 140, 60);
    }

    MakeNavyLabel(p, "Калибровка:", 300, 14);
    page.Grid = new TStringGrid(p);
    page.Grid->SetName(page.input ? "StringGridCalibrEdit" : "StringGridDacCalibrEdit");
    page.Grid->SetColCount(2);
    page.Grid->SetRowCount(2);
    page.Grid->SetFixedRows(1);
    page.Grid->SetFixedCols(0);
    page.Grid->SetDefaultRowHeight(20);
    page.Grid->SetEditable(true);
    page.Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page.Grid->SetBounds(300, 32, 204, 228);
    page.Grid->SetColWidths(0, 92);
    page.Grid->SetColWidths(1, 92);
    // The two pages have their header texts in opposite columns.
    page.Grid->SetCells(0, 0, page.input ? "Апп. значение" : "Физ. величина");
    page.Grid->SetCells(1, 0, page.input ? "Физ. величина" : "Апп. значение");
    page.Add = MakeButton(p, page.input ? "ButAddRecord" : "ButAddDacRecord", "Добавить", 300, 270, 66);
    page.Del = MakeButton(p, page.input ? "ButDelRecord" : "ButDelDacRecord", "Удалить", 369, 270, 66);
    page.Save = MakeButton(p, page.input ? "ButSaveCalibr" : "ButSaveDacCalibr", "Применить", 438, 270, 66);
}

// Arrays of MaxSignals pointers; a null entry is an empty slot that every loop here skips.
TSignalSet* const* TFormSetupHard::Signals(const TSignalPage& page) const {
    return page.input ? AppConfig.ADC_signals : AppConfig.DAC_signals;
}

// Each page's name list is filled before its signal is shown, because ShowSignal looks the signal
// up by the name the combo now holds.
void TFormSetupHard::FormShow() {
    ShowLinkSettings();
    FillAdcSignalNames(Section(Adc));
    ShowAdcSignal();
    FillDacSignalNames(Section(Dac));
    ShowDacSignal();
}

void TFormSetupHard::ShowLinkSettings() {
    ComboBoxPortCSB->SetText(AppConfig.ServerLinkPort);
    ComboBoxPortRead->SetText(AppConfig.HardReadPort);
    ComboBoxPortWrite->SetText(AppConfig.HardWritePort);
    ComboBoxSpeedCSB->SetText(std::to_string(AppConfig.LinkPortSpeed));
    ComboBoxPortReadSpeed->SetText(std::to_string(AppConfig.ReadPortSpeed));
    ComboBoxPortWriteSpeed->SetText(std::to_string(AppConfig.WritePortSpeed));
    FitPortBoxes();
}

// Every port box takes the widest needed width, never below 110. Example: a port name needing 150
// pixels gives shift 40, so the speeds move to 420, OK to 170, Cancel to 290, and the dialog
// becomes 560 wide.
void TFormSetupHard::FitPortBoxes() {
    TComboBox* const ports[3] = {ComboBoxPortCSB, ComboBoxPortRead, ComboBoxPortWrite};
    TComboBox* const speeds[3] = {ComboBoxSpeedCSB, ComboBoxPortReadSpeed, ComboBoxPortWriteSpeed};
    int width = kPortWidth;
    for (TComboBox* port : ports) width = std::max(width, BoxWidthFor(*port, port->Text()));
    const int shift = width - kPortWidth;
    for (int i = 0; i < 3; ++i) {
        ports[i]->SetWidth(width);
        speeds[i]->SetLeft(kSpeedLeft + shift);
    }
    LabelSpeed->SetLeft(kSpeedLeft + shift);
    ButApplyLink->SetLeft(kSpeedLeft + shift + kSpeedWidth - ButApplyLink->Width());
    ButOk->SetLeft(kOkLeft + shift / 2);
    ButCancel->SetLeft(kCancelLeft + shift / 2);
    SetClientSize(kClientWidth + shift, kClientHeight);
}

// Lists the names of the signals in this section in list order and selects the first one; an empty
// list leaves nothing selected (-1).
void TFormSetupHard::FillSignalNames(TSignalPage& page, int section) {
    std::vector<std::string> names;
    TSignalSet* const* list = Signals(page);
    for (int i = 0; i < MaxSignals; ++i)
        if (list[i] != nullptr && list[i]->Section == section) names.push_back(list[i]->SignalName);
    page.SignalName->SetItems(names);
    page.SignalName->SetItemIndex(names.empty() ? -1 : 0);
}

void TFormSetupHard::ShowSignal(TSignalPage& page) {
    const int section = Section(page);
    // The module address comes from the section's own module, so both sections of a page can show
    // different device numbers.
    const int address = page.input ? (section == 0 ? AppConfig.I7017_1_addr : AppConfig.I7017_2_addr)
                                   : (section == 0 ? AppConfig.I7024_1_addr : AppConfig.I7024_2_addr);
    page.DevNum->SetText(std::to_string(address));
    int& index = SignalIndex(page);
    // Reset first, so a name that matches no signal leaves the index at -1 and Save disabled; with
    // duplicate names, the first match wins.
    index = -1;
    TSignalSet* const* list = Signals(page);
    const std::string name = page.SignalName->Text();
    for (int i = 0; i < MaxSignals; ++i)
        if (list[i] != nullptr && list[i]->SignalName == name) {
            index = i;
            break;
        }
    page.Save->SetEnabled(index >= 0);
    // Cleared so that texts shown for the previous signal never stand in for this one's values.
    page.shown.clear();
    if (index < 0) {
        page.Chanel->SetText("");
        if (page.AverageLen) page.AverageLen->SetText("");
        // With no signal, the grid is the header plus one blank row.
        page.Grid->SetRowCount(2);
        page.Grid->SetCells(0, 1, "");
        page.Grid->SetCells(1, 1, "");
        return;
    }
    const TSignalSet& s = *list[index];
    page.Chanel->SetText(std::to_string(s.Chanel));
    if (page.AverageLen) page.AverageLen->SetText(std::to_string(s.AverageSize));
    const TCalibrateTable& t = s.CalibrateTable;
    // The point count is clamped to 0 through MaxCalibratePoints - 1. A negative Size shows only
    // the header row, and ReadTable would then refuse that grid.
    const int points = t.Size < 0 ? 0 : t.Size > MaxCalibratePoints - 1 ? MaxCalibratePoints - 1 : t.Size;
    page.Grid->SetRowCount(points + 1);
    for (int i = 0; i < points; ++i) {
        for (int col = 0; col < 2; ++col) {
            const double v = col == 0 ? t.AVal[i] : t.FVal[i];
            const std::string text = vk::FloatToStr(v);
            page.Grid->SetCells(col, i + 1, text);
            // Each shown text is paired with its exact double, so ReadTable gives an untouched
            // cell the stored value instead of reparsing the text.
            page.shown.emplace_back(text, v);
        }
    }
}

void TFormSetupHard::AddRecord(TSignalPage& page) {
    // Appends an empty row at the end; ReadTable refuses the table until that row is filled.
    page.Grid->SetRowCount(page.Grid->RowCount() + 1);
}

void TFormSetupHard::DelRecord(TSignalPage& page) {
    if (vk::MessageBox("Удалить текущую строку из калибровочной таблицы.", "Внимание",
                       vk::MB_YESNO | vk::MB_ICONQUESTION) != vk::IDYES)
        return;
    TStringGrid* g = page.Grid;
    // With a single data row, Delete only blanks it, so the grid keeps its header plus one row.
    if (g->RowCount() <= 2) {
        g->SetCells(0, 1, "");
        g->SetCells(1, 1, "");
        return;
    }
    const int row = g->currentRow();
    // A data row has to be current and selected; the header row or no selection gets an error box
    // instead.
    if (row < g->FixedRows() || g->selectedItems().isEmpty()) {
        Fail("Строка для удаления не выбрана.");
        return;
    }
    g->removeRow(row);
}

void TFormSetupHard::ButApplyLinkClick() {
    // Port names are stored exactly as typed, with no check.
    const std::string ports[3] = {ComboBoxPortCSB->Text(), ComboBoxPortRead->Text(), ComboBoxPortWrite->Text()};
    const std::string speedTexts[3] = {ComboBoxSpeedCSB->Text(), ComboBoxPortReadSpeed->Text(),
                                       ComboBoxPortWriteSpeed->Text()};
    // Field by field in the page's order: a speed that is no number stops there, and what was
    // stored before it stays stored and is saved with the rest of the file.
    bool badSpeed = false;
    engine_.ChangeConfig([&](TConfig& c) {
        c.ServerLinkPort = ports[0];
        c.HardReadPort = ports[1];
        c.HardWritePort = ports[2];
        int* speeds[3] = {&c.LinkPortSpeed, &c.ReadPortSpeed, &c.WritePortSpeed};
        // With the texts "9600", "x", "19200", the loop stops at the second speed, and the write
        // speed is never read.
        for (int i = 0; i < 3 && !badSpeed; ++i) badSpeed = !vk::TryStrToInt(speedTexts[i], *speeds[i]);
    });
    if (badSpeed) Fail("Скоротсь связи одного или нескольких портов указана неверно.");
    // The file is saved even after a bad speed.
    SaveSettingsFile();
}

void TFormSetupHard::SaveSignal(TSignalPage& page) {
    // Each field is taken before the next is read. The table alone is read whole before it is
    // taken, its size with its points: a new size over old points, or a few new points among
    // old ones, would calibrate wrongly.
    const std::string module = page.input ? "I-7017" : "I-7024";
    const bool input = page.input;
    const int section = Section(page);
    const int index = SignalIndex(page);
    // The signal is looked up by index on each call; every call comes after the `index < 0`
    // return.
    const auto signal = [&](TConfig& c) -> TSignalSet& { return *(input ? c.ADC_signals : c.DAC_signals)[index]; };

    int address = 0;
    if (!vk::TryStrToInt(page.DevNum->Text(), address)) {
        Fail("Номер устройства " + module + " указан неверно.");
        return;
    }
    // The address belongs to the section's module, not to the signal, so it is stored before the
    // signal name is checked.
    if (address < 0 || address > MaxModuleAddress) {
        Fail("Номер устройства " + module + " должен быть от 0 до " + std::to_string(MaxModuleAddress) + ".");
        return;
    }
    engine_.ChangeConfig([&](TConfig& c) {
        (input ? (section == 0 ? c.I7017_1_addr : c.I7017_2_addr) : (section == 0 ? c.I7024_1_addr : c.I7024_2_addr)) =
            address;
    });
    if (index < 0) {
        Fail("Имя сигнала " + module + " указано неверно.");
        return;
    }
    int channel = 0;
    // For input, the channel must be 0 to ModuleChannels - 1; for output, any number passes here
    // and is checked next.
    if (!vk::TryStrToInt(page.Chanel->Text(), channel) || (input && (channel < 0 || channel >= ModuleChannels))) {
        Fail("Номер канала указан неверно.");
        return;
    }
    // The output worker skips a signal on a channel it does not drive: that doser would stop
    // with no word on the screen.
    if (!input && (channel < 0 || channel >= OutputModuleChannels)) {
        Fail("Номер канала " + module + " должен быть от 0 до " + std::to_string(OutputModuleChannels - 1) + ".");
        return;
    }
    engine_.ChangeConfig([&](TConfig& c) { signal(c).Chanel = channel; });
    if (input) {
        // A length below 1 is taken as 1 when the averages are made at the next start.
        int average = 0;
        if (!vk::TryStrToInt(page.AverageLen->Text(), average)) {
            Fail("Размер скользящего среднего указан неверно.");
            return;
        }
        // Only an upper bound is checked here.
        if (average > MaxAverageSize) {
            Fail("Размер скользящего среднего должен быть не больше " + std::to_string(MaxAverageSize) + ".");
            return;
        }
        engine_.ChangeConfig([&](TConfig& c) { signal(c).AverageSize = average; });
    }
    TCalibrateTable table;
    // A refused table never reaches ChangeConfig, so the stored table is not touched.
    const bool tableRead = ReadTable(page, table);
    if (tableRead)
        engine_.ChangeConfig([&](TConfig& c) { signal(c).CalibrateTable = table; });
    else
        Fail("Калибровочная таблица заполнена неверно.");  // the old table stays whole
    // The file is saved even when the table was refused, keeping the fields already taken.
    SaveSettingsFile();
    // What the page shows is now what the settings hold; a refused table stays on the page as
    // typed, to be mended.
    if (tableRead) ShowSignal(page);
}

bool TFormSetupHard::ReadTable(const TSignalPage& page, TCalibrateTable& table) const {
    // The size is the number of data rows: a header and 3 rows give 3, and only 1 to
    // MaxCalibratePoints - 1 is accepted.
    table.Size = page.Grid->RowCount() - 1;
    if (table.Size < 1 || table.Size > MaxCalibratePoints - 1) return false;
    for (int i = 0; i < table.Size; ++i) {
        for (int col = 0; col < 2; ++col) {
            const std::string text = page.Grid->Cells(col, i + 1);
            double v = 0;
            bool found = false;
            // A text found in `shown` keeps its exact shown value. If two stored values displayed
            // the same text, both read back as the first one's value.
            for (const auto& [shownText, value] : page.shown)
                if (shownText == text) {
                    v = value;
                    found = true;
                    break;
                }
            // Any other text must parse as a number; one bad cell refuses the whole table.
            if (!found && !vk::TryStrToFloat(text, v)) return false;
            (col == 0 ? table.AVal : table.FVal)[i] = v;
        }
    }
    return true;
}

void TFormSetupHard::SaveSettingsFile() {
    // With no settings source, or one that gives null, nothing is written and no message appears.
    vk::TIniFile* ini = settings_ ? settings_() : nullptr;
    if (ini != nullptr && !AppConfig.SaveToIni(ini))
        Fail("Не удалось записать файл настроек " + ini->FileName() + ".");
}

}  // namespace vk::console
