// The console's settings dialogs against its engine, offscreen: the general settings' network
// switch, the hardware set-up (ports, addresses, channels, averaging, calibration tables) and
// what the next cycle makes of it, the hardware monitor's worker states and buttons, and the
// module emulation reaching the input cycle. The modules are played on pseudo-terminals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/ui/FormEmul.h"
#include "console/ui/FormHardControl.h"
#include "console/ui/FormMain.h"
#include "console/ui/FormSetupHard.h"
#include "foundation/Config.h"
#include "foundation/WinSockServer.h"
#include "platform/core/Cp1251.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "platform/ui/Application.h"
#include "support/LoopbackPeer.h"
#include "support/Pty.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "windows/FormSetupMain.h"

using vktest::WaitFor;
using namespace std::chrono_literals;
using namespace vk::console;
using namespace vk::windows;

namespace {

const char* const kAnswer1 = "!02471111222233334444555566667777";
const char* const kAnswer2 = "!02477777666655554444333322221111";

// Plays the input modules on a pseudo-terminal: answers every "$AAA" line with a fixed answer
// and keeps the commands it got.
class ModulePlayer {
public:
    ModulePlayer() {
        thread_ = std::thread([this] {
            while (!stop_) {
                const std::string line = pty.ReadUntil('\r', 100);
                if (line.empty() || line.back() != '\r') continue;
                {
                    std::lock_guard<std::mutex> g(lock_);
                    commands_.push_back(line.substr(0, line.size() - 1));
                }
                pty.Write(std::string(kAnswer1) + "\r");
            }
        });
    }
    ~ModulePlayer() {
        stop_ = true;
        thread_.join();
    }
    bool Got(const std::string& command) const {
        std::lock_guard<std::mutex> g(lock_);
        for (const auto& c : commands_)
            if (c == command) return true;
        return false;
    }
    void Clear() {
        std::lock_guard<std::mutex> g(lock_);
        commands_.clear();
    }
    vktest::Pty pty;

private:
    mutable std::mutex lock_;
    std::vector<std::string> commands_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class ConsoleDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vk::ui::InitApplication(); }

    void SetUp() override {
        vk::SetProgramPathForTests(dir.file("Velskar_Local"));
        vk::SetDecimalSeparator('.');
        AppRunning = 0;
        vk::ui::SetMessageBoxInterceptor([this](const std::string& text, const std::string& caption, unsigned flags) {
            boxes.push_back(caption + ": " + text);
            return (flags & vk::MB_YESNO) ? answer : vk::IDOK;
        });
        // Every key the tests depend on: the settings object is shared by the whole process.
        std::string text =
            "[MySQL]\r\nDisabled=1\r\n[System]\r\nAutoStartControl=0\r\nLanServer=0\r\nSaveLogFlag=0\r\n"
            "[COM]\r\nHardReadPort=" + dir.file("no-port") + "\r\nHardWritePort=" + dir.file("no-port") +
            "\r\nServerLinkPort=" + dir.file("no-port") +
            "\r\nReadPortSpeed=38400\r\nWritePortSpeed=38400\r\nLinkPortSpeed=38400\r\n"
            "[ICP]\r\nI7017_1_addr=1\r\nI7017_2_addr=2\r\nI7024_1_addr=3\r\nI7024_2_addr=4\r\n"
            "[Emul]\r\nemul_I7017_1_flag=0\r\nemul_I7017_2_flag=0\r\nemul_I7017_1_rez=" + kAnswer1 +
            "\r\nemul_I7017_2_rez=" + kAnswer2 + "\r\n";
        const char* in[8] = {"PLF_1", "RVF_1", "URFK_1", "URFK12_1", "PLF_2", "RVF_2", "URFK_2", "URFK12_2"};
        for (int i = 0; i < 8; ++i)
            text += std::string("[") + in[i] + "]\r\nChanel=" + std::to_string(i % 4) + "\r\nAverageSize=1\r\n[" + in[i] +
                    "_CALIBR]\r\nSize=2\r\nAVal0=0\r\nFVal0=0\r\nAVal1=100\r\nFVal1=100\r\n";
        const char* out[6] = {"OARS_1", "OARP_1", "OAFL_1", "OARS_2", "OARP_2", "OAFL_2"};
        for (int i = 0; i < 6; ++i)
            text += std::string("[") + out[i] + "]\r\nChanel=" + std::to_string(i % 3) + "\r\n[" + out[i] +
                    "_CALIBR]\r\nSize=2\r\nAVal0=0\r\nFVal0=0\r\nAVal1=100\r\nFVal1=100\r\n";
        vktest::WriteFileBytes(dir.file("Velskar_Local.INI"), vk::Utf8ToCp1251(text));
        form = std::make_unique<TFormMain>(nullptr);
        form->LanServerPort = 0;
        form->CreateDialogs();
        setupHard = static_cast<TFormSetupHard*>(FormSetupHard);
        monitor = static_cast<TFormHardControl*>(FormHardControl);
        emul = static_cast<TFormEmul*>(FormEmul);
    }
    void TearDown() override {
        form.reset();
        EXPECT_EQ(FormSetupHard, nullptr);  // the window took its dialogs with it
        vk::ui::SetMessageBoxInterceptor({});
        AppConfig.emul_I7017_flag[0] = AppConfig.emul_I7017_flag[1] = false;
    }

    // Opens a modal dialog by its action, runs `act` in it, then closes it with `close`.
    void Modal(TAction* action, TButton* close, const std::function<void()>& act) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            vk::ui::ProcessMessages();
            act();
            close->click();
        });
        action->Execute();
        ASSERT_TRUE(ran);
    }
    void InSetupHard(const std::function<void()>& act) {
        Modal(form->ActionSetupHardConnect, setupHard->ButCancel, act);
    }
    std::string Ini() const { return vktest::ReadFileBytes(dir.file("Velskar_Local.INI")); }

    vktest::TempDir dir;
    std::unique_ptr<TFormMain> form;
    TFormSetupHard* setupHard = nullptr;
    TFormHardControl* monitor = nullptr;
    TFormEmul* emul = nullptr;
    std::vector<std::string> boxes;
    int answer = vk::IDYES;
};

TCalibrateTable Table(std::initializer_list<std::pair<double, double>> points) {
    TCalibrateTable t;
    t.Size = static_cast<int>(points.size());
    int i = 0;
    for (const auto& [a, f] : points) {
        t.AVal[i] = a;
        t.FVal[i] = f;
        ++i;
    }
    return t;
}

bool SameTable(const TCalibrateTable& a, const TCalibrateTable& b) {
    if (a.Size != b.Size) return false;
    for (int i = 0; i < a.Size; ++i)
        if (a.AVal[i] != b.AVal[i] || a.FVal[i] != b.FVal[i]) return false;
    return true;
}

// ---------------------------------------------------------------- general settings

TEST_F(ConsoleDialogs, LocalNetworkSwitchStartsAndStopsTheTcpServer) {
    auto* dialog = static_cast<TFormSetupMain*>(FormSetupMain);
    auto apply = [&](bool allowed) {
        Modal(form->ActionSetupMain, dialog->ButSetup, [&] {
            dialog->CheckBoxLanServer->SetChecked(allowed);
            dialog->ButApplyMySQLPage->click();
        });
    };
    ASSERT_FALSE(form->Engine->LanServerActive());
    apply(true);
    EXPECT_TRUE(form->Engine->LanServerActive());
    EXPECT_TRUE(AppConfig.LanServer);
    apply(true);  // already listening: stays so
    EXPECT_TRUE(form->Engine->LanServerActive());
    apply(false);
    EXPECT_FALSE(form->Engine->LanServerActive());
    EXPECT_FALSE(vk::TIniFile(dir.file("Velskar_Local.INI")).ReadBool("System", "LanServer", true));
    EXPECT_TRUE(boxes.empty());

    // A port another program holds: a clear message, nothing listens.
    const int busy = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(busy, 1), 0);
    socklen_t len = sizeof a;
    ::getsockname(busy, reinterpret_cast<sockaddr*>(&a), &len);
    form->LanServerPort = ntohs(a.sin_port);
    apply(true);
    ::close(busy);
    EXPECT_FALSE(form->Engine->LanServerActive());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Ошибка: Не удалось открыть доступ по локальной сети: Error bind", 0), 0u) << boxes[0];
}

// ---------------------------------------------------------------- hardware set-up

TEST_F(ConsoleDialogs, SetupHardShowsEachPagesOwnModule) {
    AppConfig.DAC_signals[3]->CalibrateTable = Table({{0, 0}, {1.0 / 3, 7.1}, {100, 99.99}});
    InSetupHard([&] {
        EXPECT_EQ(setupHard->Edit7017DevNum->Text(), "1");
        EXPECT_EQ(setupHard->Edit7024DevNum->Text(), "3");
        EXPECT_EQ(setupHard->ComboBoxSignalName->Items(), (std::vector<std::string>{"PLF_1", "RVF_1", "URFK_1", "URFK12_1"}));
        setupHard->Adc.Section2->click();
        EXPECT_EQ(setupHard->ComboBoxSignalName->Items(), (std::vector<std::string>{"PLF_2", "RVF_2", "URFK_2", "URFK12_2"}));
        EXPECT_EQ(setupHard->ComboBoxSignalName->Text(), "PLF_2");
        EXPECT_EQ(setupHard->Edit7017DevNum->Text(), "2");
        setupHard->Dac.Section2->click();
        EXPECT_EQ(setupHard->Edit7024DevNum->Text(), "4");
        EXPECT_EQ(setupHard->ComboBoxDacSignalName->Text(), "OARS_2");
        EXPECT_EQ(setupHard->StringGridDacCalibrEdit->RowCount(), 4);
        EXPECT_EQ(setupHard->StringGridDacCalibrEdit->Cells(0, 0), "Физ. величина");
        EXPECT_EQ(setupHard->StringGridDacCalibrEdit->Cells(1, 3), "99.99");
        // A name that is not in the list: no signal to apply.
        setupHard->ComboBoxSignalName->SetText("PLF_9");
        EXPECT_EQ(setupHard->AdcSignalIndex, -1);
        EXPECT_FALSE(setupHard->ButSaveCalibr->isEnabled());
        EXPECT_EQ(setupHard->ComboBoxChanel->Text(), "");
        EXPECT_EQ(setupHard->StringGridCalibrEdit->RowCount(), 2);
        // "Применить" without changes stores the same address and table, to the last bit.
        setupHard->ButSaveDacCalibr->click();
    });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(AppConfig.I7024_2_addr, 4);
    EXPECT_TRUE(SameTable(AppConfig.DAC_signals[3]->CalibrateTable, Table({{0, 0}, {1.0 / 3, 7.1}, {100, 99.99}})));
    EXPECT_EQ(vk::TIniFile(dir.file("Velskar_Local.INI")).ReadInteger("OARS_2_CALIBR", "Size", 0), 3);
}

TEST_F(ConsoleDialogs, SetupHardStoresAGrownTable) {
    AppConfig.ADC_signals[1]->CalibrateTable = Table({{0, 0}, {10, 5}, {20, 11}, {30, 18}, {40, 26}});
    InSetupHard([&] {
        setupHard->ComboBoxSignalName->SetText("RVF_1");
        TStringGrid* g = setupHard->StringGridCalibrEdit;
        EXPECT_EQ(g->RowCount(), 6);
        setupHard->Adc.Add->click();
        ASSERT_EQ(g->RowCount(), 7);
        g->SetCells(0, 6, "50.5");
        g->SetCells(1, 6, "35");
        setupHard->ComboBoxChanel->SetText("5");
        setupHard->ComboBoxAverageLen->SetText("30");
        setupHard->ButSaveCalibr->click();
    });
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const TSignalSet& s = *AppConfig.ADC_signals[1];
    EXPECT_TRUE(SameTable(s.CalibrateTable, Table({{0, 0}, {10, 5}, {20, 11}, {30, 18}, {40, 26}, {50.5, 35}})));
    EXPECT_EQ(s.Chanel, 5);
    EXPECT_EQ(s.AverageSize, 30);
    vk::TIniFile ini(dir.file("Velskar_Local.INI"));
    EXPECT_EQ(ini.ReadInteger("RVF_1_CALIBR", "Size", 0), 6);
    EXPECT_EQ(ini.ReadFloat("RVF_1_CALIBR", "AVal5", 0), 50.5);
    EXPECT_EQ(ini.ReadInteger("RVF_1", "Chanel", 0), 5);
    EXPECT_EQ(ini.ReadInteger("RVF_1", "AverageSize", 0), 30);
}

// A signal page is taken field by field in its order (address, channel, averaging length):
// a bad field stops there with its message, what came before it is kept, and the file is not
// saved. The calibration table is taken whole or not at all: a bad point keeps the old table,
// stays on the page to be mended, and the file is saved with the fields taken before it.
TEST_F(ConsoleDialogs, SetupHardKeepsWhatCameBeforeABadField) {
    struct Case {
        const char* name;
        bool input;
        std::function<void(TFormSetupHard&)> act;
        std::string message;
        int taken;   // fields taken before the bad one: address, channel, averaging (input)
        bool saved;  // the file is saved (a bad table)
    } cases[] = {
        {"address text", true, [](TFormSetupHard& d) { d.Edit7017DevNum->SetText("1a"); },
         "Номер устройства I-7017 указан неверно.", 0, false},
        {"address beyond two digits", false, [](TFormSetupHard& d) { d.Edit7024DevNum->SetText("256"); },
         "Номер устройства I-7024 должен быть от 0 до 255.", 0, false},
        {"a negative address", true, [](TFormSetupHard& d) { d.Edit7017DevNum->SetText("-1"); },
         "Номер устройства I-7017 должен быть от 0 до 255.", 0, false},
        {"channel beyond the input module", true, [](TFormSetupHard& d) { d.ComboBoxChanel->SetText("8"); },
         "Номер канала указан неверно.", 1, false},
        {"channel text on the output page", false, [](TFormSetupHard& d) { d.ComboBoxDacChanel->SetText("x"); },
         "Номер канала указан неверно.", 1, false},
        {"output channel the worker does not drive", false,
         [](TFormSetupHard& d) { d.ComboBoxDacChanel->SetText("5"); }, "Номер канала I-7024 должен быть от 0 до 4.", 1,
         false},
        {"averaging text", true, [](TFormSetupHard& d) { d.ComboBoxAverageLen->SetText("1 мин"); },
         "Размер скользящего среднего указан неверно.", 2, false},
        {"averaging beyond the bound", true,
         [](TFormSetupHard& d) { d.ComboBoxAverageLen->SetText(std::to_string(MaxAverageSize + 1)); },
         "Размер скользящего среднего должен быть не больше 3600.", 2, false},
        {"a point abc in row 3", true,
         [](TFormSetupHard& d) {
             d.StringGridCalibrEdit->SetRowCount(4);
             d.StringGridCalibrEdit->SetCells(0, 3, "abc");
             d.StringGridCalibrEdit->SetCells(1, 3, "5");
         },
         "Калибровочная таблица заполнена неверно.", 3, true},
        {"a point with the other separator", false,
         [](TFormSetupHard& d) { d.StringGridDacCalibrEdit->SetCells(1, 2, "1,5"); },
         "Калибровочная таблица заполнена неверно.", 2, true},
        {"more than 511 points", true,
         [](TFormSetupHard& d) {
             TStringGrid* g = d.StringGridCalibrEdit;
             g->SetRowCount(513);
             for (int r = 1; r < 513; ++r) {
                 g->SetCells(0, r, std::to_string(r));
                 g->SetCells(1, r, std::to_string(r));
             }
         },
         "Калибровочная таблица заполнена неверно.", 3, true},
        {"an empty table", false,
         [](TFormSetupHard& d) {
             d.StringGridDacCalibrEdit->SetRowCount(2);
             d.StringGridDacCalibrEdit->SetCells(0, 1, "");
             d.StringGridDacCalibrEdit->SetCells(1, 1, "");
         },
         "Калибровочная таблица заполнена неверно.", 2, true},
    };
    int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const std::string file = Ini();
        const TSignalSet before = c.input ? *AppConfig.ADC_signals[0] : *AppConfig.DAC_signals[0];
        const int addr = c.input ? AppConfig.I7017_1_addr : AppConfig.I7024_1_addr;
        // Every other field of the page is good and differs from what the settings hold.
        ++step;
        const int newAddr = 10 + step, newChannel = (before.Chanel + 1) % 4, newAverage = 100 + step;
        int rowsBefore = 0, rowsAfter = 0;
        QImage shot;
        InSetupHard([&] {
            if (c.input) {
                setupHard->PageControl1->SetActivePageIndex(1);
                setupHard->Edit7017DevNum->SetText(std::to_string(newAddr));
                setupHard->ComboBoxChanel->SetText(std::to_string(newChannel));
                setupHard->ComboBoxAverageLen->SetText(std::to_string(newAverage));
                setupHard->StringGridCalibrEdit->SetCells(1, 2, "250");
            } else {
                setupHard->PageControl1->SetActivePageIndex(2);
                setupHard->Edit7024DevNum->SetText(std::to_string(newAddr));
                setupHard->ComboBoxDacChanel->SetText(std::to_string(newChannel));
                setupHard->StringGridDacCalibrEdit->SetCells(1, 2, "50");
            }
            c.act(*setupHard);
            TStringGrid* grid = c.input ? setupHard->StringGridCalibrEdit : setupHard->StringGridDacCalibrEdit;
            rowsBefore = grid->RowCount();
            (c.input ? setupHard->ButSaveCalibr : setupHard->ButSaveDacCalibr)->Click();
            rowsAfter = grid->RowCount();
            vk::ui::ProcessMessages();
            shot = setupHard->grab().toImage();
        });
        vktest::SaveShot(shot, (std::string("setup_hard_refused_") + std::to_string(step) + ".png").c_str());
        EXPECT_EQ(boxes, std::vector<std::string>{"Ошибка: " + c.message});
        const TSignalSet& after = c.input ? *AppConfig.ADC_signals[0] : *AppConfig.DAC_signals[0];
        EXPECT_EQ(c.input ? AppConfig.I7017_1_addr : AppConfig.I7024_1_addr, c.taken >= 1 ? newAddr : addr);
        EXPECT_EQ(after.Chanel, c.taken >= 2 ? newChannel : before.Chanel);
        EXPECT_EQ(after.AverageSize, c.taken >= 3 ? newAverage : before.AverageSize);
        EXPECT_TRUE(SameTable(after.CalibrateTable, before.CalibrateTable)) << "the table is taken whole or not at all";
        EXPECT_EQ(rowsAfter, rowsBefore) << "the page keeps what was typed";
        if (!c.saved) {
            EXPECT_EQ(Ini(), file);
            continue;
        }
        vk::TIniFile ini(dir.file("Velskar_Local.INI"));
        const std::string name = after.SignalName;
        EXPECT_EQ(ini.ReadInteger("ICP", c.input ? "I7017_1_addr" : "I7024_1_addr", -1), newAddr);
        EXPECT_EQ(ini.ReadInteger(name, "Chanel", -1), newChannel);
        if (c.input) {
            EXPECT_EQ(ini.ReadInteger(name, "AverageSize", -1), newAverage);
        }
        EXPECT_EQ(ini.ReadInteger(name + "_CALIBR", "Size", -1), before.CalibrateTable.Size);
        EXPECT_EQ(ini.ReadFloat(name + "_CALIBR", "FVal1", -1), before.CalibrateTable.FVal[1]);
    }
}

// What the engines take as they stand is taken: an averaging length below 1 (the console's next
// start makes its average of length 1) and an output channel the output worker drives. The
// list offers the output page every channel of a module; one the worker does not drive is
// refused with its message and neither stored nor saved.
TEST_F(ConsoleDialogs, SetupHardTakesWhatTheEnginesHandle) {
    const std::string outputChannel = "Ошибка: Номер канала I-7024 должен быть от 0 до 4.";
    struct Case {
        const char* name;
        bool input;
        const char* channel;
        const char* average;
        bool taken;
    } cases[] = {
        {"averaging 0", true, "3", "0", true},
        {"a negative averaging", true, "2", "-5", true},
        {"output channel 4", false, "4", nullptr, true},
        {"output channel 0", false, "0", nullptr, true},
        {"output channel 5", false, "5", nullptr, false},
        {"output channel 7", false, "7", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const TSignalSet& s = c.input ? *AppConfig.ADC_signals[0] : *AppConfig.DAC_signals[0];
        const int before = s.Chanel;
        const std::string file = Ini();
        std::string shown;
        InSetupHard([&] {
            TComboBox* channel = c.input ? setupHard->ComboBoxChanel : setupHard->ComboBoxDacChanel;
            const std::vector<std::string> listed = {"0", "1", "2", "3", "4", "5", "6", "7"};
            EXPECT_EQ(channel->Items(), listed);
            channel->SetText(c.channel);
            if (c.average) setupHard->ComboBoxAverageLen->SetText(c.average);
            (c.input ? setupHard->ButSaveCalibr : setupHard->ButSaveDacCalibr)->Click();
            shown = channel->Text();
        });
        EXPECT_EQ(shown, c.channel) << "the page keeps what was typed";
        if (!c.taken) {
            EXPECT_EQ(boxes, std::vector<std::string>{outputChannel});
            EXPECT_EQ(s.Chanel, before);
            EXPECT_EQ(Ini(), file);
            continue;
        }
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_EQ(s.Chanel, std::stoi(c.channel));
        if (c.average) {
            EXPECT_EQ(s.AverageSize, std::stoi(c.average));
        }
        vk::TIniFile ini(dir.file("Velskar_Local.INI"));
        EXPECT_EQ(ini.ReadInteger(s.SignalName, "Chanel", -1), std::stoi(c.channel));
        if (c.average) {
            EXPECT_EQ(ini.ReadInteger(s.SignalName, "AverageSize", 99), std::stoi(c.average));
        }
    }
}

// A port box shows the whole name it holds: the device paths a local run gives the ports are
// long. The three rows' boxes keep clear of each other and of the page's edge.
TEST_F(ConsoleDialogs, SetupHardShowsWholePortNames) {
    AppConfig.ServerLinkPort = "/home/operator/velskar-checkout/run/dev/link_console";
    AppConfig.HardReadPort = "/home/operator/velskar-checkout/run/dev/modules_in";
    AppConfig.HardWritePort = "COM2";
    QImage shot;
    InSetupHard([&] {
        vk::ui::ProcessMessages();
        shot = setupHard->grab().toImage();
        const QRect page = setupHard->TabSheetLink->rect();
        TComboBox* rows[3][2] = {{setupHard->ComboBoxPortCSB, setupHard->ComboBoxSpeedCSB},
                                 {setupHard->ComboBoxPortRead, setupHard->ComboBoxPortReadSpeed},
                                 {setupHard->ComboBoxPortWrite, setupHard->ComboBoxPortWriteSpeed}};
        for (auto& [port, speed] : rows) {
            SCOPED_TRACE(port->Name());
            const QLineEdit* edit = port->lineEdit();
            ASSERT_NE(edit, nullptr);
            const QMargins margins = edit->textMargins();
            // QLineEdit keeps two pixels free at each side of its text.
            const int room = edit->width() - margins.left() - margins.right() - 4;
            EXPECT_GE(room, edit->fontMetrics().horizontalAdvance(edit->text())) << port->Text();
            EXPECT_LT(port->geometry().right(), speed->geometry().left());
            EXPECT_LE(speed->geometry().right(), page.right());
        }
        EXPECT_LE(setupHard->ButApplyLink->geometry().right(), page.right());
    });
    vktest::SaveShot(shot, "setup_hard_long_ports.png");
}

// The link page is taken field by field in its order (ports, then speeds): a speed that is no
// number stops there with its message, what came before it is kept, and the file is saved
// either way.
TEST_F(ConsoleDialogs, SetupHardLinkPageKeepsWhatCameBeforeABadSpeed) {
    struct Case {
        const char* name;
        std::string ports[3];   // server link, input, output
        std::string speeds[3];  // the same order
        int taken;              // speeds taken before the bad one (3: all)
    } cases[] = {
        {"all good", {"COM4", "COM5", "COM6"}, {"9600", "19200", "57600"}, 3},
        {"the input speed 9600a", {"COM7", "COM8", "COM9"}, {"14400", "9600a", "115200"}, 1},
        {"the first speed bad", {"COM1", "COM2", "COM3"}, {"", "38400", "38400"}, 0},
        {"the last speed bad", {"COM3", "COM2", "COM1"}, {"38400", "57600", "1.5"}, 2},
        {"any port text, any integer", {"LPT1", "/dev/ttyUSB0", ""}, {"0", "-1", "$2580"}, 3},
    };
    const std::string badSpeed = "Ошибка: Скоротсь связи одного или нескольких портов указана неверно.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const int before[3] = {AppConfig.LinkPortSpeed, AppConfig.ReadPortSpeed, AppConfig.WritePortSpeed};
        InSetupHard([&] {
            EXPECT_EQ(setupHard->ComboBoxPortReadSpeed->Text(), std::to_string(before[1]));
            setupHard->ComboBoxPortCSB->SetText(c.ports[0]);
            setupHard->ComboBoxPortRead->SetText(c.ports[1]);
            setupHard->ComboBoxPortWrite->SetText(c.ports[2]);
            setupHard->ComboBoxSpeedCSB->SetText(c.speeds[0]);
            setupHard->ComboBoxPortReadSpeed->SetText(c.speeds[1]);
            setupHard->ComboBoxPortWriteSpeed->SetText(c.speeds[2]);
            setupHard->ButApplyLink->click();
        });
        EXPECT_EQ(boxes, c.taken == 3 ? std::vector<std::string>{} : std::vector<std::string>{badSpeed});
        int expected[3];
        for (int i = 0; i < 3; ++i) expected[i] = i < c.taken ? vk::StrToIntDef(c.speeds[i], -7) : before[i];
        EXPECT_EQ(AppConfig.ServerLinkPort, c.ports[0]);
        EXPECT_EQ(AppConfig.HardReadPort, c.ports[1]);
        EXPECT_EQ(AppConfig.HardWritePort, c.ports[2]);
        EXPECT_EQ(AppConfig.LinkPortSpeed, expected[0]);
        EXPECT_EQ(AppConfig.ReadPortSpeed, expected[1]);
        EXPECT_EQ(AppConfig.WritePortSpeed, expected[2]);
        vk::TIniFile ini(dir.file("Velskar_Local.INI"));
        EXPECT_EQ(ini.ReadString("COM", "ServerLinkPort", "?"), c.ports[0]);
        EXPECT_EQ(ini.ReadString("COM", "HardReadPort", "?"), c.ports[1]);
        EXPECT_EQ(ini.ReadString("COM", "HardWritePort", "?"), c.ports[2]);
        EXPECT_EQ(ini.ReadInteger("COM", "LinkPortSpeed", -9), expected[0]);
        EXPECT_EQ(ini.ReadInteger("COM", "ReadPortSpeed", -9), expected[1]);
        EXPECT_EQ(ini.ReadInteger("COM", "WritePortSpeed", -9), expected[2]);
    }
}

TEST_F(ConsoleDialogs, SetupHardDeletesTheSelectedRow) {
    AppConfig.ADC_signals[0]->CalibrateTable = Table({{0, 0}, {10, 1}, {20, 2}});
    struct Case {
        const char* name;
        int answer;
        int select;  // -1: nothing selected
        std::vector<std::string> column0;
        bool noSelectionBox;
    } cases[] = {
        {"yes, row 2", vk::IDYES, 2, {"0", "20"}, false},
        {"no", vk::IDNO, 2, {"0", "10", "20"}, false},
        {"nothing selected", vk::IDYES, -1, {"0", "10", "20"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        answer = c.answer;
        InSetupHard([&] {
            TStringGrid* g = setupHard->StringGridCalibrEdit;
            g->setCurrentCell(c.select, 0);
            if (c.select < 0) g->clearSelection();
            setupHard->Adc.Del->click();
            std::vector<std::string> col;
            for (int r = 1; r < g->RowCount(); ++r) col.push_back(g->Cells(0, r));
            EXPECT_EQ(col, c.column0);
        });
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Внимание: Удалить текущую строку из калибровочной таблицы.");
        if (c.noSelectionBox) {
            EXPECT_EQ(boxes.back(), "Ошибка: Строка для удаления не выбрана.");
        }
    }
    // The one row left is emptied, not removed.
    AppConfig.ADC_signals[0]->CalibrateTable = Table({{5, 6}});
    answer = vk::IDYES;
    InSetupHard([&] {
        setupHard->Adc.Del->click();
        EXPECT_EQ(setupHard->StringGridCalibrEdit->RowCount(), 2);
        EXPECT_EQ(setupHard->StringGridCalibrEdit->Cells(0, 1), "");
    });
}

// The next cycle uses what the dialog applied: a port at the worker's next start, an address,
// a channel and a calibration table from the next cycle on.
TEST_F(ConsoleDialogs, SetupHardChangesReachTheNextCycle) {
    ModulePlayer modules;
    InSetupHard([&] {
        setupHard->ComboBoxPortRead->SetText(modules.pty.SlavePath());
        setupHard->ButApplyLink->click();
    });
    ASSERT_TRUE(form->StartPolling());
    const auto cycles = [&] { return form->Engine->HardReadCycles.load(); };
    ASSERT_TRUE(WaitFor([&] { return modules.Got("$01A") && modules.Got("$02A"); }, 30s, 20ms,
                        vk::ui::ProcessMessages));
    EXPECT_TRUE(WaitFor([&] { return form->Engine->GetInstantValues().RVF(0) == 100.0f * 0x1111 / 100; }));

    // Module 2 moves to address 0x1F; PLF_1 to channel 1 with a table of its own.
    InSetupHard([&] {
        setupHard->Adc.Section2->click();
        setupHard->Edit7017DevNum->SetText("31");
        setupHard->ButSaveCalibr->click();
        setupHard->Adc.Section1->click();
        setupHard->ComboBoxSignalName->SetText("PLF_1");
        setupHard->ComboBoxChanel->SetText("1");
        TStringGrid* g = setupHard->StringGridCalibrEdit;
        g->SetCells(0, 1, "0");
        g->SetCells(1, 1, "0");
        g->SetCells(0, 2, "4369");
        g->SetCells(1, 2, "1000");
        setupHard->ButSaveCalibr->click();
    });
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // A cycle already under way when the settings changed may still ask the old address: let it
    // end before listening for what the next cycles ask.
    const int32_t settling = cycles();
    ASSERT_TRUE(WaitFor([&] { return cycles() >= settling + 1; }, 30s, 20ms, vk::ui::ProcessMessages));
    modules.Clear();
    const int32_t at = cycles();
    ASSERT_TRUE(WaitFor([&] { return cycles() >= at + 2; }, 30s, 20ms, vk::ui::ProcessMessages));
    EXPECT_TRUE(modules.Got("$1FA"));
    EXPECT_FALSE(modules.Got("$02A"));
    EXPECT_EQ(form->Engine->GetRawValues().PLF(0), 0x1111);
    EXPECT_EQ(form->Engine->GetInstantValues().PLF(0), 1000.0f);
    EXPECT_TRUE(form->StopPolling());
}

// ---------------------------------------------------------------- monitor

TEST_F(ConsoleDialogs, MonitorShowsAndDrivesEachWorker) {
    vktest::Pty linkLine;
    AppConfig.ServerLinkPort = linkLine.SlavePath();
    form->Engine->ApplyEmulation(true, kAnswer1, kAnswer2);  // the I/O workers run without ports
    Modal(form->ActionHardControl, monitor->ButClose, [&] {
        TFormHardControl::TWorkerGroup* g = monitor->Workers;
        for (int w = 0; w < 3; ++w) {
            SCOPED_TRACE(w);
            EXPECT_TRUE(g[w].Start->isEnabled());
            EXPECT_FALSE(g[w].Stop->isEnabled());
            EXPECT_EQ(g[w].State->Caption(), "Остановлен");
            EXPECT_EQ(g[w].State->FontColor(), vk::clRed);
            EXPECT_EQ(g[w].StartMoment->Caption(), "");  // never started
        }
        TButton* starts[3] = {monitor->ButHardReadStart, monitor->ButDigOutStart, monitor->ButCSB_LinkStart};
        TButton* stops[3] = {monitor->ButHardReadStop, monitor->ButDigOutStop, monitor->ButCSB_LinkStop};
        const std::atomic<bool>* running[3] = {&form->Engine->HardReadRunning, &form->Engine->DigOutRunning,
                                               &form->Engine->CSB_LinkRunning};
        for (int w = 0; w < 3; ++w) {
            SCOPED_TRACE(w);
            starts[w]->click();
            EXPECT_TRUE(running[w]->load());
            monitor->TimerUpdate->Fire();
            EXPECT_FALSE(g[w].Start->isEnabled());
            EXPECT_TRUE(g[w].Stop->isEnabled());
            EXPECT_EQ(g[w].State->Caption(), "Активен");
            EXPECT_EQ(g[w].State->FontColor(), vk::clLime);
            EXPECT_NE(g[w].StartMoment->Caption(), "");
        }
        ASSERT_TRUE(WaitFor([&] { return form->Engine->HardReadCycles >= 2 && form->Engine->DigOutCycles >= 2; },
                            30s, 20ms, vk::ui::ProcessMessages));
        monitor->TimerUpdate->Fire();
        EXPECT_GE(std::stoi(g[0].Count1->Caption()), 2);
        EXPECT_EQ(g[0].Count2->Caption(), "0");
        EXPECT_EQ(monitor->LabelClientCount->Caption(), "0");
        for (int w = 0; w < 3; ++w) {
            SCOPED_TRACE(w);
            const std::string started = g[w].StartMoment->Caption();
            stops[w]->click();
            EXPECT_FALSE(running[w]->load());
            monitor->TimerUpdate->Fire();
            EXPECT_TRUE(g[w].Start->isEnabled());
            EXPECT_FALSE(g[w].Stop->isEnabled());
            EXPECT_EQ(g[w].State->Caption(), "Остановлен");
            EXPECT_EQ(g[w].StartMoment->Caption(), started);  // the last start stays shown
        }
        // Each group shows its own worker's counts, set apart here while the workers stand;
        // the link's error count is not shown, its second count is the local network's clients.
        TConsoleEngine& e = *form->Engine;
        e.HardReadCycles = 11;
        e.HardReadErrors = 12;
        e.DigOutCycles = 21;
        e.DigOutErrors = 22;
        e.ServedRequests = 31;
        e.LinkErrors = 32;
        ASSERT_TRUE(e.StartLanServer(0));
        linktest::Socket clients[2];
        for (linktest::Socket& client : clients) ASSERT_TRUE(client.Connect(e.WinSockServer->BoundPort()));
        ASSERT_TRUE(WaitFor([&] { return e.LanClientCount() == 2; }, 30s, 20ms, vk::ui::ProcessMessages));
        monitor->TimerUpdate->Fire();
        const char* counts[3][2] = {{"11", "12"}, {"21", "22"}, {"31", "2"}};
        for (int w = 0; w < 3; ++w) {
            SCOPED_TRACE(w);
            EXPECT_EQ(g[w].Count1->Caption(), counts[w][0]);
            EXPECT_EQ(g[w].Count2->Caption(), counts[w][1]);
        }
        EXPECT_EQ(monitor->LabelClientCount, g[TFormHardControl::WorkerLink].Count2);
        e.StopLanServer();
    });
    EXPECT_FALSE(monitor->TimerUpdate->Enabled());  // refreshes only while shown
}

// The values page with the workers running: the output grid shows each output's device value
// (not its flow) in its own row and section, and "Усредненное" shows the moving averages where "Мгновенное"
// shows the latest cycle's values. Section 1's pulp density is averaged over 10 cycles and its
// module's answer changes while the input worker runs, so the two views differ there.
TEST_F(ConsoleDialogs, MonitorShowsTheOutputsAndTheAveragedInputs) {
    form->Engine->ChangeConfig([](TConfig& c) {
        for (TSignalSet* s : c.ADC_signals)
            if (s != nullptr && s->SignalName == "PLF_1") s->AverageSize = 10;
        // Device value = flow * 10, so a grid that showed the flows would be seen.
        for (TSignalSet* s : c.DAC_signals)
            if (s != nullptr) s->CalibrateTable.FVal[1] = 1000;
    });
    ASSERT_TRUE(form->Engine->CreateFlyAverages());
    form->Engine->ApplyEmulation(true, kAnswer1, kAnswer2);  // the I/O workers run without ports
    const uint8_t manual[8] = {0, 0, 1, 1, 0, 0, 1, 1};      // every doser by hand: flow = set point
    form->Engine->SetAllModeFlags(manual);
    const float flows[2][3] = {{30, 70, 10}, {45, 85, 25}};  // TRRS, TRRP, TRFL of each section
    for (int j = 0; j < 2; ++j)
        for (int r = 0; r < 3; ++r) form->Engine->LastSet[LastSetIndex(KindTRRS + r, j)] = flows[j][r];
    ASSERT_TRUE(form->StartPolling());
    ASSERT_TRUE(form->StartDigOut());
    ASSERT_TRUE(WaitFor(
        [&] {
            const TStateValues raw = form->Engine->GetRawValues();
            return raw.Out[0][SlotOARS] == 300 && raw.Out[1][SlotOAFL] == 250 && form->Engine->HardReadCycles >= 2;
        },
        30s, 20ms, vk::ui::ProcessMessages));
    // Module 1's density channel goes from 0x0247 (583) to 0x0A47 (2631); the input worker is
    // stopped after the first cycle that read it, long before ten such cycles fill the average.
    form->Engine->ApplyEmulation(true, "!0A471111222233334444555566667777", kAnswer2);
    ASSERT_TRUE(
        WaitFor([&] { return form->Engine->GetInstantValues().PLF(0) == 2631; }, 30s, 20ms, vk::ui::ProcessMessages));
    EXPECT_TRUE(form->StopPolling());
    EXPECT_TRUE(form->StopDigOut());
    const float averaged = form->Engine->GetStateValues().PLF(0);
    ASSERT_GT(averaged, 583);
    ASSERT_LT(averaged, 2631);

    Modal(form->ActionHardControl, monitor->ButClose, [&] {
        monitor->PageControl1->SetActivePageIndex(1);
        monitor->TimerUpdate->Fire();
        TStringGrid* out = monitor->StringGridState7024;
        const char* names[3] = {"OARS", "OARP", "OAFL"};
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(names[r]);
            EXPECT_EQ(out->Cells(0, r), names[r]);
            EXPECT_EQ(out->Cells(1, r), MonitorValueText(flows[0][r] * 10));
            EXPECT_EQ(out->Cells(2, r), MonitorValueText(flows[1][r] * 10));
        }
        TStringGrid* in = monitor->StringGridState7017;
        struct View {
            const char* name;
            TRadioButton* button;
            double plf1;
        } views[] = {{"Усредненное", monitor->RadioButtonAverage, averaged},
                     {"Мгновенное", monitor->RadioButtonInstant, 2631}};
        for (const View& v : views) {
            SCOPED_TRACE(v.name);
            v.button->click();  // the grids follow the choice at once
            EXPECT_EQ(in->Cells(1, 0), MonitorValueText(v.plf1));
            EXPECT_EQ(in->Cells(2, 0), MonitorValueText(583));
            EXPECT_EQ(in->Cells(1, 1), MonitorValueText(4369));
            EXPECT_EQ(in->Cells(2, 1), MonitorValueText(30583));
        }
    });
}

// ---------------------------------------------------------------- emulation

TEST_F(ConsoleDialogs, EmulationAnswersReachTheInputCycle) {
    form->ActionEmulControl->Execute();  // shown without waiting
    ASSERT_TRUE(emul->Visible());
    EXPECT_FALSE(emul->CheckBoxICP_emul_flag->Checked());
    EXPECT_EQ(emul->Edit7017_1->Text(), kAnswer1);
    emul->CheckBoxICP_emul_flag->SetChecked(true);
    emul->ButApply->click();
    EXPECT_TRUE(form->Engine->IcpEmulation);
    EXPECT_TRUE(AppConfig.emul_I7017_flag[0] && AppConfig.emul_I7017_flag[1]);
    emul->ButClose->click();
    EXPECT_FALSE(emul->Visible());

    ASSERT_TRUE(form->StartPolling());
    ASSERT_TRUE(WaitFor([&] { return form->Engine->HardReadCycles >= 2; }, 30s, 20ms, vk::ui::ProcessMessages));
    QImage values;
    Modal(form->ActionHardControl, monitor->ButClose, [&] {
        monitor->PageControl1->SetActivePageIndex(1);
        monitor->TimerUpdate->Fire();
        TStringGrid* g = monitor->StringGridState7017;
        EXPECT_EQ(g->Cells(0, 0), "PLF");
        EXPECT_EQ(g->Cells(0, 3), "URFK12");
        EXPECT_EQ(g->Cells(1, 0), MonitorValueText(583));
        EXPECT_EQ(g->Cells(2, 0), MonitorValueText(583));
        EXPECT_EQ(g->Cells(1, 1), MonitorValueText(4369));
        EXPECT_EQ(g->Cells(2, 1), MonitorValueText(30583));
        EXPECT_EQ(monitor->StringGridLastAnswer->Cells(2, 1), kAnswer1);
        EXPECT_EQ(monitor->StringGridLastAnswer->Cells(0, 2), "I-7017 №2");
        vk::ui::ProcessMessages();
        values = monitor->grab().toImage();
    });
    vktest::SaveShot(values, "console_monitor_values.png");

    // Every answer is taken as it stands, and the next input cycle makes of it what it makes of
    // a real module's: a short answer gives short or empty groups, a group that is not
    // hexadecimal fails that module (its values stay, its answer is still shown).
    form->ActionEmulControl->Execute();
    struct Case {
        const char* name;
        std::string answer;
        float plf2, rvf2;  // module 2's raw values after the next cycles
    } cases[] = {
        {"the modules' form", "!0FFF7777666655554444333322221111", 0x0FFF, 0x7777},
        {"short", "!0123", 0x0123, 0},
        {"a short last group", "!01230", 0x0123, 0},
        {"too long", "!02227777666655554444333322221111FF", 0x0222, 0x7777},
        {"not hexadecimal: the values stay", "!0FFF7G77666655554444333322221111", 0x0222, 0x7777},
        {"empty", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        emul->Edit7017_2->SetText(c.answer);
        emul->CheckBoxICP_emul_flag->SetChecked(true);
        emul->ButApply->click();
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(AppConfig.emul_I7017_rez[1], c.answer);
        const int32_t at = form->Engine->HardReadCycles;
        ASSERT_TRUE(WaitFor([&] { return form->Engine->HardReadCycles >= at + 2; }, 30s, 20ms, vk::ui::ProcessMessages));
        vk::TDateTime moment = 0;
        std::string shown;
        form->Engine->GetModuleAnswer(1, moment, shown);
        EXPECT_EQ(shown, c.answer);
        EXPECT_EQ(form->Engine->GetRawValues().PLF(1), c.plf2);
        EXPECT_EQ(form->Engine->GetRawValues().RVF(1), c.rvf2);
    }
    // Switched off while a field holds an answer of another form: the next cycle asks the
    // modules again (there are none: the cycle fails).
    emul->Edit7017_1->SetText("!02");
    emul->CheckBoxICP_emul_flag->SetChecked(false);
    emul->ButApply->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(form->Engine->IcpEmulation);
    EXPECT_FALSE(AppConfig.emul_I7017_flag[0] || AppConfig.emul_I7017_flag[1]);
    EXPECT_EQ(AppConfig.emul_I7017_rez[0], "!02");
    const int32_t errors = form->Engine->HardReadErrors;
    EXPECT_TRUE(WaitFor([&] { return form->Engine->HardReadErrors > errors; }, 30s, 20ms, vk::ui::ProcessMessages));
    EXPECT_TRUE(form->StopPolling());
    emul->ButClose->click();
}

// ---------------------------------------------------------------- keys

TEST_F(ConsoleDialogs, DialogsAnswerEnterAndEscape) {
    // Presses `key` in `w` once the modal dialog is open and returns its modal result.
    auto press = [](TForm* dialog, QWidget* w, Qt::Key key) {
        QTimer::singleShot(0, [=] {
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            w->setFocus();
            QTest::keyClick(w, key);
            // A key that did not close it fails the test instead of hanging it.
            if (dialog->isVisible()) dialog->SetModalResult(mrAbort);
        });
        return dialog->ShowModal();
    };
    EXPECT_EQ(press(setupHard, setupHard->Edit7017DevNum, Qt::Key_Return), mrOk);
    EXPECT_EQ(press(setupHard, setupHard->Edit7017DevNum, Qt::Key_Escape), mrCancel);
    EXPECT_EQ(press(monitor, monitor->ButHardReadStart, Qt::Key_Escape), mrOk);
    EXPECT_FALSE(form->Engine->HardReadRunning);
    EXPECT_EQ(press(monitor, monitor->PageControl1, Qt::Key_Return), mrOk);
    EXPECT_FALSE(monitor->isVisible());

    // The emulation window: Enter applies, Escape hides it.
    form->ActionEmulControl->Execute();
    emul->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(emul));
    emul->Edit7017_1->setFocus();
    emul->CheckBoxICP_emul_flag->SetChecked(true);
    QTest::keyClick(emul->Edit7017_1, Qt::Key_Return);
    EXPECT_TRUE(form->Engine->IcpEmulation);
    EXPECT_TRUE(emul->Visible());
    // Tab leads from the first answer to the second; what is typed there is taken by Enter as
    // it stands, with the switch off.
    QApplication::setActiveWindow(emul);
    emul->Edit7017_1->setFocus();
    ASSERT_TRUE(emul->Edit7017_1->hasFocus());
    QTest::keyClick(emul->Edit7017_1, Qt::Key_Tab);
    EXPECT_TRUE(emul->Edit7017_2->hasFocus());
    emul->Edit7017_2->selectAll();
    QTest::keyClicks(emul->Edit7017_2, "!01");
    emul->CheckBoxICP_emul_flag->SetChecked(false);
    QTest::keyClick(emul->Edit7017_2, Qt::Key_Return);
    EXPECT_FALSE(form->Engine->IcpEmulation);
    EXPECT_EQ(AppConfig.emul_I7017_rez[1], "!01");
    vktest::SaveShot(emul->grab(), "console_emul_short_answer.png");
    QTest::keyClick(emul->Edit7017_1, Qt::Key_Escape);
    EXPECT_FALSE(emul->Visible());
    EXPECT_TRUE(boxes.empty());
}

// The calibration table is left with Ctrl+Tab: the operator types a point, leaves the table and
// reaches "Применить" with Tab, all from the keyboard.
TEST_F(ConsoleDialogs, SetupHardTableIsLeftByKeyboard) {
    AppConfig.ADC_signals[0]->CalibrateTable = Table({{0, 0}, {100, 100}});
    InSetupHard([&] {
        setupHard->PageControl1->SetActivePageIndex(1);
        setupHard->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(setupHard));
        TStringGrid* g = setupHard->StringGridCalibrEdit;
        g->setCurrentCell(2, 1);
        g->setFocus();
        QTest::keyClick(g, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(g->isAncestorOf(editor));
        editor = QApplication::focusWidget();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "120");
        QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), setupHard->Adc.Add);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), setupHard->ButSaveCalibr);
        QTest::keyClick(setupHard->ButSaveCalibr, Qt::Key_Space);
        // And back into the table from the button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QWidget* back = QApplication::focusWidget();
        EXPECT_TRUE(back == g || g->isAncestorOf(back));
    });
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(SameTable(AppConfig.ADC_signals[0]->CalibrateTable, Table({{0, 0}, {100, 120}})));
}

// Tab from the control before a calibration table lands on its first point, and Tab and
// Shift+Tab go round the points without stopping on the heading row.
TEST_F(ConsoleDialogs, SetupHardTableIsEnteredAtItsFirstPoint) {
    AppConfig.ADC_signals[0]->CalibrateTable = Table({{0, 0}, {100, 100}});
    AppConfig.DAC_signals[0]->CalibrateTable = Table({{0, 0}, {100, 100}});
    using Cell = std::pair<int, int>;  // row, column
    struct Case {
        const char* name;
        int page;
        std::function<QWidget*(TFormSetupHard&)> before;  // the control before the table
        std::function<TStringGrid*(TFormSetupHard&)> grid;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::vector<Cell> stops;  // on entering, then after each key
    } cases[] = {
        {"input page, Tab",
         1,
         [](TFormSetupHard& d) { return d.ComboBoxAverageLen; },
         [](TFormSetupHard& d) { return d.StringGridCalibrEdit; },
         Qt::Key_Tab,
         Qt::NoModifier,
         {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {1, 0}}},
        {"output page, Shift+Tab",
         2,
         [](TFormSetupHard& d) { return d.ComboBoxDacChanel; },
         [](TFormSetupHard& d) { return d.StringGridDacCalibrEdit; },
         Qt::Key_Backtab,
         Qt::ShiftModifier,
         {{1, 0}, {2, 1}, {2, 0}, {1, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Cell> stops;
        InSetupHard([&] {
            setupHard->PageControl1->SetActivePageIndex(c.page);
            setupHard->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(setupHard));
            // Shown again offscreen, the dialog passes the wait before the application makes it
            // the active window that gets the keys.
            QApplication::setActiveWindow(setupHard);
            TStringGrid* g = c.grid(*setupHard);
            c.before(*setupHard)->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            for (size_t i = 0; i < c.stops.size(); ++i) {
                if (i > 0) QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
                QWidget* focus = QApplication::focusWidget();
                ASSERT_TRUE(focus == g || g->isAncestorOf(focus)) << "the keys stay in the table";
                stops.emplace_back(g->currentRow(), g->currentColumn());
            }
        });
        EXPECT_EQ(stops, c.stops);
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// ---------------------------------------------------------------- pictures

TEST_F(ConsoleDialogs, RenderedDialogs) {
    QImage pages[3];
    InSetupHard([&] {
        for (int i = 0; i < 3; ++i) {
            setupHard->PageControl1->SetActivePageIndex(i);
            vk::ui::ProcessMessages();
            pages[i] = setupHard->grab().toImage();
        }
        setupHard->PageControl1->SetActivePageIndex(0);
    });
    for (int i = 0; i < 3; ++i) vktest::SaveShot(pages[i], ("setup_hard_page" + std::to_string(i + 1) + ".png").c_str());
    QImage workers;
    Modal(form->ActionHardControl, monitor->ButClose, [&] {
        monitor->PageControl1->SetActivePageIndex(0);
        vk::ui::ProcessMessages();
        workers = monitor->grab().toImage();
    });
    vktest::SaveShot(workers, "console_monitor_workers.png");
    // The state label of a stopped worker is red.
    QWidget* state = monitor->Workers[0].State;
    EXPECT_EQ(monitor->Workers[0].State->Caption(), "Остановлен");
    const QRect r(state->mapTo(monitor, QPoint(0, 0)), state->size());
    int red = 0;
    for (int y = r.top(); y <= r.bottom() && y < workers.height(); ++y)
        for (int x = r.left(); x <= r.right() && x < workers.width(); ++x) {
            const QColor c(workers.pixel(x, y));
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_GT(red, 10) << "red text on the label";
    form->ActionEmulControl->Execute();
    vk::ui::ProcessMessages();
    vktest::SaveShot(emul->grab(), "console_emul.png");
    emul->ButClose->click();
    EXPECT_EQ(setupHard->Caption(), "Подключение аппаратуры");
    EXPECT_EQ(monitor->Caption(), "Контроль аппаратуры");
    EXPECT_EQ(emul->Caption(), "Эмулятор");
}

}  // namespace
