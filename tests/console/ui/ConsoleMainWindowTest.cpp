// The console's main window and its set-point dialog, offscreen: settings and [LastSet], the
// first tick's autostart, the database connection rule, the link lamp, the section log lines
// and the operator's set points. The workers run against the simulated modules on
// pseudo-terminals; the connection rule against the private MariaDB.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/ui/FormControlSet.h"
#include "console/ui/FormMain.h"
#include "components/ConusBox.h"
#include "windows/FlokGraph.h"
#include "windows/FlotGraph.h"
#include "windows/FormMainMenu.h"
#include "windows/FormMnemo.h"
#include "windows/GraphBakLevel.h"
#include "windows/SvodTable.h"
#include "foundation/Config.h"
#include "foundation/FlyAverage.h"
#include "foundation/WinSockServer.h"
#include "platform/core/Cp1251.h"
#include "platform/core/DateTime.h"
#include "platform/core/Hooks.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "platform/ui/Application.h"
#include "support/Screenshot.h"
#include "support/Ports.h"
#include "support/Pty.h"
#include "support/TempDir.h"
#include "support/TestDb.h"
#include "support/Wait.h"
#include "support/GuiWait.h"
#include "support/ProgramWindows.h"
#include "support/LoopbackPeer.h"
#include "support/SilentServer.h"
#include "tools/ModuleLine.h"

using vktest::WaitFor;
using namespace std::chrono_literals;
using namespace vk::console;
using namespace vk::windows;

namespace {

// The text part of each control-log line ("tick TAB moment TAB text").
std::vector<std::string> LogTexts(const TFormMain& form) {
    std::vector<std::string> out;
    for (const std::string& line : form.Engine->GetLogList()) {
        const size_t second = line.find('\t', line.find('\t') + 1);
        out.push_back(second == std::string::npos ? line : line.substr(second + 1));
    }
    return out;
}

int CountOf(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const auto& l : lines) n += l == text;
    return n;
}

class ConsoleWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vk::ui::InitApplication(); }

    void SetUp() override {
        vk::SetProgramPathForTests(dir.file("Velskar_Local"));
        AppRunning = 0;
        boxes.clear();
        vk::ui::SetMessageBoxInterceptor([this](const std::string& text, const std::string& caption, unsigned) {
            boxes.push_back(caption + ": " + text);
            return vk::IDOK;
        });
    }
    void TearDown() override {
        form.reset();
        AppRunning = 0;
        vk::ui::SetMessageBoxInterceptor({});
    }

    // The settings file as an installation holds it (cp1251, CR LF): every key the tests
    // depend on is written, since the settings object is shared by the whole process.
    void WriteSettings(const std::string& extra, bool disabled = true,
                       const std::string& host = vktest::RefusingHost()) {
        std::string text = "[MySQL]\r\nHost=" + host + "\r\nLogin=fnvr_llxcqk\r\nPassword=\r\nDisabled=" +
                           (disabled ? "1" : "0") +
                           "\r\n[System]\r\nAutoStartControl=0\r\nLanServer=0\r\nShutdownOnExit=0\r\nSaveLogFlag=0\r\n"
                           "[CONST]\r\nMIN_RVF=40\r\n" +
                           extra;
        vktest::WriteFileBytes(IniPath(), vk::Utf8ToCp1251(text));
    }
    std::string IniPath() const { return dir.file("Velskar_Local.INI"); }

    TFormMain& MakeForm() {
        form = std::make_unique<TFormMain>(nullptr);
        form->LanServerPort = 0;  // a free port: the tests never take 7777
        // The connect runs off the window thread: its outcome is waited for.
        EXPECT_TRUE(vktest::PumpUntil([this] { return !form->ConnectBusy(); }));
        return *form;
    }
    // One tick of the 500 ms main timer once the message loop runs.
    void Tick() {
        AppRunning = 1;
        form->TimerGetLog->OnTimer();
    }

    vktest::TempDir dir;
    std::unique_ptr<TFormMain> form;
    std::vector<std::string> boxes;
};

// ---------------------------------------------------------------------------- [LastSet]

const char* const kKeys[12] = {"TRRS1", "TRRP1", "TRFL1", "ZRRS1", "ZRRP1", "ZRFL1",
                               "TRRS2", "TRRP2", "TRFL2", "ZRRS2", "ZRRP2", "ZRFL2"};
constexpr int kKinds[6] = {KindTRRS, KindTRRP, KindTRFL, KindZRRS, KindZRRP, KindZRFL};

TEST_F(ConsoleWindow, LastSetStartsFromTheDefaultsAndIsWrittenOnExit) {
    WriteSettings("");
    MakeForm();
    const float defaults[6] = {30, 70, 10, 40, 90, 10};
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 6; ++k) EXPECT_EQ(form->Engine->LastSet[LastSetIndex(kKinds[k], j)].load(), defaults[k]);
    form.reset();  // FormDestroy

    vk::TIniFile ini(IniPath());
    const std::vector<std::string> keys = ini.ReadSection("LastSet");
    ASSERT_EQ(keys.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(keys[i], kKeys[i]);  // section 1 first, in the kind order
        EXPECT_EQ(ini.ReadFloat("LastSet", kKeys[i], -1), defaults[i % 6]) << kKeys[i];
    }
}

TEST_F(ConsoleWindow, LastSetRoundTrip) {
    struct Case {
        const char* stored;  // the value text in the file ("" leaves the key out)
        float loaded;        // what the engine doses with
    } cases[12] = {
        {"12.5", 12.5f}, {"0", 0}, {"", 10}, {"55.25", 55.25f}, {"abc", 90}, {"1e60", 10},
        {"31", 31}, {"", 70}, {"7.75", 7.75f}, {"", 40}, {"inf", 90}, {"-0.5", -0.5f},
    };
    std::string section = "[LastSet]\r\n";
    for (int i = 0; i < 12; ++i)
        if (*cases[i].stored) section += std::string(kKeys[i]) + "=" + cases[i].stored + "\r\n";
    WriteSettings(section);
    MakeForm();
    for (int i = 0; i < 12; ++i) {
        const int j = i / 6, kind = kKinds[i % 6];
        EXPECT_EQ(form->Engine->LastSet[LastSetIndex(kind, j)].load(), cases[i].loaded) << kKeys[i];
        // The operator changes every set point; they must come back after a restart.
        form->Engine->LastSet[LastSetIndex(kind, j)] = 100.0f + static_cast<float>(i) + 0.25f;
    }
    form.reset();
    MakeForm();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(form->Engine->LastSet[LastSetIndex(kKinds[i % 6], i / 6)].load(), 100.0f + i + 0.25f) << kKeys[i];
    // Modes are not kept: every doser is off after a start.
    const TStateValues v = form->GetStateValues();
    EXPECT_EQ(v.F1AR + v.F2AR + v.F1RR + v.F2RR + v.F1AFL + v.F2AFL + v.F1RFL + v.F2RFL, 0);
}

TEST_F(ConsoleWindow, AverageSizeBelowOneGivesAnAverageOfOne) {
    WriteSettings("[PLF_1]\r\nAverageSize=0\r\n[RVF_1]\r\nAverageSize=-3\r\n[URFK_1]\r\nAverageSize=5\r\n");
    MakeForm();
    EXPECT_EQ(AppConfig.ADC_signals[0]->AverageSize, 0);
    ASSERT_TRUE(form->Engine->FlyAverages[0] && form->Engine->FlyAverages[1] && form->Engine->FlyAverages[2]);
    EXPECT_EQ(form->Engine->FlyAverages[0]->GetSize(), 1);
    EXPECT_EQ(form->Engine->FlyAverages[1]->GetSize(), 1);
    EXPECT_EQ(form->Engine->FlyAverages[2]->GetSize(), 5);
}

// ---------------------------------------------------------------------------- first tick

TEST_F(ConsoleWindow, FirstTickStartsWhatTheSettingsAsk) {
    modsim::TPlantModel model;
    modsim::TModuleAddresses addresses;
    modsim::TModuleLine in(model, addresses), out(model, addresses);
    vktest::Pty link;
    std::string inPath, outPath, err;
    ASSERT_TRUE(in.CreatePty(inPath, err)) << err;
    ASSERT_TRUE(out.CreatePty(outPath, err)) << err;
    in.Start();
    out.Start();

    struct Case {
        bool autoStart, lanServer;
        bool workers, listening;
    } cases[] = {
        {false, false, false, false},
        {false, true, false, false},
        {true, false, true, false},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("AutoStartControl=") + (c.autoStart ? "1" : "0") +
                     " LanServer=" + (c.lanServer ? "1" : "0"));
        WriteSettings("[COM]\r\nHardReadPort=" + inPath + "\r\nHardWritePort=" + outPath + "\r\nServerLinkPort=" +
                      link.SlavePath() + "\r\n");
        vk::TIniFile ini(IniPath());
        ini.WriteBool("System", "AutoStartControl", c.autoStart);
        ini.WriteBool("System", "LanServer", c.lanServer);
        MakeForm();

        // Nothing starts before the message loop runs.
        AppRunning = 0;
        form->TimerGetLog->OnTimer();
        EXPECT_FALSE(form->Engine->HardReadRunning);
        EXPECT_EQ(form->GetLogTicks(), 0);

        Tick();
        Tick();  // the first tick's work is done once
        EXPECT_EQ(form->Engine->HardReadRunning.load(), c.workers);
        EXPECT_EQ(form->Engine->DigOutRunning.load(), c.workers);
        EXPECT_EQ(form->Engine->CSB_LinkRunning.load(), c.workers);
        EXPECT_EQ(form->Engine->LanServerActive(), c.listening);
        if (c.listening) {
            linktest::Socket client;  // a client of the local network gets in
            EXPECT_TRUE(client.Connect(form->Engine->WinSockServer->BoundPort()));
        }
        EXPECT_EQ(CountOf(LogTexts(*form), "Автозапуск контроля аппаратуры."), c.workers ? 1 : 0);
        if (c.workers) {
            // The workers really run: the input cycle renews the current record (the window's
            // messages are pumped while the test waits).
            EXPECT_TRUE(WaitFor([&] { return form->Engine->HardReadCycles.load() >= 1; }, 30s, 20ms,
                                vk::ui::ProcessMessages));
            EXPECT_TRUE(
                WaitFor([&] { return form->CurrentRecordMoment() != 0; }, 30s, 20ms, vk::ui::ProcessMessages));
        }
        form.reset();  // FormDestroy stops the workers
    }
    in.Stop();
    out.Stop();
}

// The program's start as WinMain makes it: the shared MDI children designed open appear in the
// order they are made, the last on top. The first tick of the message loop recolours the mimic
// whatever the sections' state (writing no section line), makes both flotation graph windows
// (hidden) and brings the main menu up over the others; without [System] AutoStartControl it
// starts no worker and no TCP server.
TEST_F(ConsoleWindow, StartShowsTheDesignedChildrenAndTheFirstTickDoesItsWorkOnce) {
    WriteSettings("[System]\r\nLanServer=1\r\n");
    const vktest::ProgramWindows windows(ProgramStart());
    TFormMain* main = FormMain;
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->LanServerPort, 7777);
    main->LanServerPort = 0;                    // a free port, should anything start it
    main->TimerGetLog->SetEnabled(false);       // the test ticks
    FormMnemo->TimerUpdate->SetEnabled(false);  // the mimic's own recolouring stays out
    auto shown = [main] { return vktest::ShownMdiChildren(*main); };
    const std::vector<TForm*> designed = {FormMnemo, FormMainMenu, FormFlokGraph, FormGraphBakLevel, FormSvodTable};
    EXPECT_EQ(shown(), designed);
    for (TForm* child : designed) EXPECT_EQ(child->WindowState(), wsMaximized) << child->Name();
    EXPECT_EQ(main->LastShownChild, nullptr);
    // Colours the forced recolouring replaces although neither section changed its state.
    for (TMnemoSection& section : FormMnemo->Sections) section.Pulp->SetWaterColor(vk::clFuchsia);

    main->TimerGetLog->OnTimer();  // before the message loop: nothing
    EXPECT_EQ(main->GetLogTicks(), 0);
    EXPECT_EQ(FormFlotGraph1, nullptr);
    EXPECT_EQ(FormMnemo->Sections[0].Pulp->WaterColor(), vk::clFuchsia);

    AppRunning = 1;
    main->TimerGetLog->OnTimer();
    EXPECT_EQ(main->GetLogTicks(), 1);
    for (TMnemoSection& section : FormMnemo->Sections) EXPECT_EQ(section.Pulp->WaterColor(), AppConfig.OffColors[0]);
    ASSERT_NE(FormFlotGraph1, nullptr);
    ASSERT_NE(FormFlotGraph2, nullptr);
    EXPECT_EQ(FormFlotGraph1->Section, 0);
    EXPECT_EQ(FormFlotGraph2->Section, 1);
    const std::vector<TForm*> menuOnTop = {FormMnemo, FormFlokGraph, FormGraphBakLevel, FormSvodTable, FormMainMenu};
    EXPECT_EQ(shown(), menuOnTop);
    EXPECT_EQ(main->LastShownChild, FormMainMenu);
    EXPECT_FALSE(main->Engine->HardReadRunning);
    EXPECT_FALSE(main->Engine->DigOutRunning);
    EXPECT_FALSE(main->Engine->CSB_LinkRunning);
    EXPECT_FALSE(main->Engine->LanServerActive());
    EXPECT_TRUE(LogTexts(*main).empty());  // no section line, no autostart line
    vk::ui::ProcessMessages();
    vktest::SaveShot(main->grab().toImage(), "console_start.png");

    // The next tick does none of it again: the colours, the graph windows and the child on top
    // stay as they were left.
    for (TMnemoSection& section : FormMnemo->Sections) section.Pulp->SetWaterColor(vk::clFuchsia);
    TFormFlotGraph* const flot1 = FormFlotGraph1;
    TFormFlotGraph* const flot2 = FormFlotGraph2;
    main->ActionMnemo->Execute();
    main->TimerGetLog->OnTimer();
    EXPECT_EQ(main->GetLogTicks(), 2);
    for (TMnemoSection& section : FormMnemo->Sections) EXPECT_EQ(section.Pulp->WaterColor(), vk::clFuchsia);
    EXPECT_EQ(FormFlotGraph1, flot1);
    EXPECT_EQ(FormFlotGraph2, flot2);
    EXPECT_EQ(main->LastShownChild, FormMnemo);
    EXPECT_TRUE(LogTexts(*main).empty());
}

// ---------------------------------------------------------------------------- database

TEST_F(ConsoleWindow, ConnectionRule) {
    ASSERT_TRUE(vktest::TestDbConfigured());
    struct Case {
        const char* name;
        bool disabled;
        std::string host;
        bool connected;
        bool logged;
    } cases[] = {
        {"disabled", true, vktest::TestDbHostSetting(), false, false},
        {"nobody listens", false, vktest::RefusingHost(), false, true},
        {"the database", false, vktest::TestDbHostSetting(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings("[MySQL]\r\nVersion=5\r\n", c.disabled, c.host);
        MakeForm();
        EXPECT_EQ(form->SQLConnection1.Connected(), c.connected) << form->SQLConnection1.LastErrorText();
        EXPECT_EQ(CountOf(LogTexts(*form), "Не могу подключиться к MySQL серверу."), c.logged ? 1 : 0);
        // The reconnect controls are offered exactly while a connection is wanted and missing.
        form->TimerGetLog->OnTimer();
        EXPECT_EQ(form->ActionTryToConnect->Visible(), !c.disabled && !c.connected);
        if (c.connected) {
            EXPECT_TRUE(form->ConnectDatabase());
        }
        form.reset();
    }
}

// ---------------------------------------------------------------------------- link lamp

TEST_F(ConsoleWindow, LampFollowsTheAgeOfTheCurrentRecord) {
    WriteSettings("");
    MakeForm();
    struct Case {
        double ageSeconds;  // negative: a moment in the future
        TColor colour;
        bool alive;
    } cases[] = {
        {0.3, vk::clGreen, true},   {40.3, vk::clGreen, true},  {41.3, vk::clYellow, true},
        {45.3, vk::clYellow, true}, {60.3, vk::clYellow, true}, {61.3, vk::clRed, false},
        {3600, vk::clRed, false},   {-61.3, vk::clRed, false},  {-10.3, vk::clGreen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ageSeconds);
        {
            std::lock_guard<std::mutex> g(form->Engine->RecordsLock);
            form->Engine->CurrentRecord.RecMoment = vk::Now() - c.ageSeconds / 86400.0;
        }
        form->TimerUpdateStateTimer();
        EXPECT_EQ(form->ShapeLinkPuf->BrushColor(), c.colour);
        EXPECT_EQ(form->PufLinkAlive.load(), c.alive);
    }
    // No record yet: red at the first tick.
    {
        std::lock_guard<std::mutex> g(form->Engine->RecordsLock);
        form->Engine->CurrentRecord.RecMoment = 0;
    }
    form->TimerUpdateStateTimer();
    EXPECT_EQ(form->ShapeLinkPuf->BrushColor(), vk::clRed);
}

// ---------------------------------------------------------------------------- sections

TEST_F(ConsoleWindow, SectionStartsAndStopsAreLogged) {
    WriteSettings("");
    MakeForm();
    auto setFlows = [&](float rvf1, float rvf2) {
        std::lock_guard<std::mutex> g(form->Engine->ValuesLock);
        form->Engine->StateValues.RVF(0) = rvf1;
        form->Engine->StateValues.RVF(1) = rvf2;
    };
    struct Step {
        float rvf1, rvf2;
        bool forced;
        std::vector<std::string> lines;  // written by this step
    } steps[] = {
        {30, 0, true, {}},
        {50, 0, false, {"ФЛОТАЦИЯ СЕКЦИИ 1 ВКЛЮЧЕНА"}},
        {50, 0, false, {}},
        {40, 0, false, {"ФЛОТАЦИЯ СЕКЦИИ 1 ВЫКЛЮЧЕНА"}},  // the limit itself is not running
        {45, 41, false, {"ФЛОТАЦИЯ СЕКЦИИ 1 ВКЛЮЧЕНА", "ФЛОТАЦИЯ СЕКЦИИ 2 ВКЛЮЧЕНА"}},
        {0, 0, true, {}},  // a forced call follows the state without a line
        {0, 0, false, {}},
        {0, NAN, false, {}},
        {0, 60, false, {"ФЛОТАЦИЯ СЕКЦИИ 2 ВКЛЮЧЕНА"}},
    };
    size_t before = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.rvf1) + " " + std::to_string(s.rvf2));
        setFlows(s.rvf1, s.rvf2);
        form->UpdateSectionColors(s.forced);
        const std::vector<std::string> all = LogTexts(*form);
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), s.lines);
        before = all.size();
    }

    // The main timer logs a change by itself once the first tick has run.
    setFlows(0, 0);
    Tick();
    const size_t afterFirst = LogTexts(*form).size();
    setFlows(80, 0);
    Tick();
    const std::vector<std::string> all = LogTexts(*form);
    ASSERT_EQ(all.size(), afterFirst + 1);
    EXPECT_EQ(all.back(), "ФЛОТАЦИЯ СЕКЦИИ 1 ВКЛЮЧЕНА");
}

TEST_F(ConsoleWindow, WithTheMimicItsRecolouringWritesTheLinesAndTheMainTimerNoLonger) {
    WriteSettings("");
    MakeForm();
    auto* mnemo = new vk::windows::TFormMnemo(form.get(), form->ValuesSource(), form->LinkAliveSource());
    mnemo->TimerUpdate->SetEnabled(false);
    form->AttachMnemo(mnemo);
    auto setFlow = [&](float rvf1) {
        std::lock_guard<std::mutex> g(form->Engine->ValuesLock);
        form->Engine->StateValues.RVF(0) = rvf1;
    };
    setFlow(0);
    Tick();  // the first tick: a forced recolouring, no line
    const size_t before = LogTexts(*form).size();
    setFlow(80);
    Tick();
    Tick();
    EXPECT_EQ(LogTexts(*form).size(), before);  // the main timer leaves it to the mimic
    mnemo->TimerUpdateTimer();
    mnemo->TimerUpdateTimer();
    const std::vector<std::string> all = LogTexts(*form);
    ASSERT_EQ(all.size(), before + 1);
    EXPECT_EQ(all.back(), "ФЛОТАЦИЯ СЕКЦИИ 1 ВКЛЮЧЕНА");
    EXPECT_EQ(mnemo->Find<TArrow>("ArrowPulp1_1")->Color(), AppConfig.OnColors[0]);
}

// ---------------------------------------------------------------------------- set points

struct DialogCase {
    const char* name;
    // Before opening: the engine's modes and values.
    std::function<void(TStateValues&)> state;
    // What the operator does in the open dialog.
    std::function<void(TFormControlSet&)> act;
    bool pressSet;                        // "Установить" (else "Отменить")
    std::string logLine;                  // "" when none is expected
    std::function<void(const TFormMain&)> check;  // what the dosing uses afterwards
};

void Type(TFormControlSet& d, const std::string& edit, const std::string& text) {
    TEdit* e = d.EditByName(edit);
    ASSERT_NE(e, nullptr) << edit;
    e->SetText(text);
    e->SetModified(true);
}
void Click(TFormControlSet& d, const std::string& box) {
    TCheckBox* b = d.BoxByName(box);
    ASSERT_NE(b, nullptr) << box;
    b->click();
}
float Set(const TFormMain& f, int kind, int j) { return f.Engine->LastSet[LastSetIndex(kind, j)].load(); }

TEST_F(ConsoleWindow, SetPointDialogLogsAndApplies) {
    const DialogCase cases[] = {
        {"automatic, no change",
         [](TStateValues& v) {
             v.F1AR = 1;
             v.TRRS[0] = 8.5f;  // the flow being dosed
             v.TRRP[0] = 3.25f;
             v.ZRRS[0] = 45;
         },
         nullptr, true, "",
         [](const TFormMain& f) {
             const TStateValues v = f.GetStateValues();
             EXPECT_EQ(v.F1AR, 1);
             EXPECT_EQ(v.F1RR, 0);
             EXPECT_EQ(Set(f, KindTRRS, 0), 8.5f);
             EXPECT_EQ(Set(f, KindTRRP, 0), 3.25f);
             EXPECT_EQ(Set(f, KindZRRS, 0), 45.0f);
         }},
        {"manual of section 1", nullptr, [](TFormControlSet& d) { Click(d, "CheckBoxControlF1R"); }, true,
         "Новое задание от оператора => Режим флотации 1: РУЧНОЙ",
         [](const TFormMain& f) {
             const TStateValues v = f.GetStateValues();
             EXPECT_EQ(v.F1RR, 1);
             EXPECT_EQ(v.F1AR, 0);
         }},
        {"a flow and a flocculant mode",
         [](TStateValues& v) { v.F1RR = 1; },
         [](TFormControlSet& d) {
             Type(d, "EditTRRS1", "12.5");
             Click(d, "CheckBoxControlFL2A");
         },
         true, "Новое задание от оператора => TRRS1 = 12.5, Режим флокуляции 2: АВТОМАТ",
         [](const TFormMain& f) {
             const TStateValues v = f.GetStateValues();
             EXPECT_EQ(Set(f, KindTRRS, 0), 12.5f);
             EXPECT_EQ(v.F1RR, 1);
             EXPECT_EQ(v.F2AFL, 1);
         }},
        {"edits in the form's order",
         nullptr,
         [](TFormControlSet& d) {
             Type(d, "EditTRRP2", "4");
             Type(d, "EditZRFL1", "11");
             Type(d, "EditZRRS2", "38.5");
         },
         true, "Новое задание от оператора => ZRFL1 = 11, ZRRS2 = 38.5, TRRP2 = 4",
         [](const TFormMain& f) {
             EXPECT_EQ(Set(f, KindZRFL, 0), 11.0f);
             EXPECT_EQ(Set(f, KindZRRS, 1), 38.5f);
             EXPECT_EQ(Set(f, KindTRRP, 1), 4.0f);
         }},
        {"automatic clicked twice ends off",
         [](TStateValues& v) { v.F2RR = 1; },
         [](TFormControlSet& d) {
             Click(d, "CheckBoxControlF2A");
             Click(d, "CheckBoxControlF2A");
         },
         true, "Новое задание от оператора => Режим флотации 2: ОТКЛЮЧЕНО",
         [](const TFormMain& f) {
             const TStateValues v = f.GetStateValues();
             EXPECT_EQ(v.F2AR, 0);
             EXPECT_EQ(v.F2RR, 0);
         }},
        {"cancel changes nothing",
         [](TStateValues& v) { v.F1AR = 1; },
         [](TFormControlSet& d) {
             Type(d, "EditZRRS1", "99");
             Click(d, "CheckBoxControlF1Z");
         },
         false, "",
         [](const TFormMain& f) {
             EXPECT_EQ(f.GetStateValues().F1AR, 1);
             EXPECT_EQ(Set(f, KindZRRS, 0), 40.0f);
         }},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings("");
        MakeForm();
        // Owned by the main window, as WinMain makes it.
        TFormControlSet& dialog = *new TFormControlSet(form.get());
        form->ControlSetDialog = &dialog;
        {
            std::lock_guard<std::mutex> g(form->Engine->ValuesLock);
            TStateValues& v = form->Engine->StateValues;
            for (int j = 0; j < 2; ++j)
                for (int kind = 0; kind < 6; ++kind) v.Pair(kind, j) = form->Engine->LastSet[LastSetIndex(kind, j)];
            if (c.state) c.state(v);
        }
        bool acted = false;
        QTimer::singleShot(0, [&] {
            acted = true;
            if (c.act) c.act(dialog);
            (c.pressSet ? dialog.ButSet : dialog.BitBtn2)->click();
        });
        const size_t before = LogTexts(*form).size();
        form->ActionControlFormExecute();
        ASSERT_TRUE(acted);
        const std::vector<std::string> all = LogTexts(*form);
        const std::vector<std::string> added(all.begin() + static_cast<long>(before), all.end());
        if (c.logLine.empty())
            EXPECT_TRUE(added.empty()) << added.front();
        else
            EXPECT_EQ(added, std::vector<std::string>{c.logLine});
        if (c.check) c.check(*form);
        EXPECT_TRUE(boxes.empty());
        form->ControlSetDialog = nullptr;
        form.reset();
    }
}

TEST_F(ConsoleWindow, SetPointDialogRefusesNumbersThatAreNotFinite) {
    for (const char* typed : {"abc", "inf", "-inf", "nan", "1e39", "", "12..5"}) {
        SCOPED_TRACE(typed);
        WriteSettings("");
        MakeForm();
        // Owned by the main window, as WinMain makes it.
        TFormControlSet& dialog = *new TFormControlSet(form.get());
        form->ControlSetDialog = &dialog;
        boxes.clear();
        bool stayedOpen = false;
        QTimer::singleShot(0, [&] {
            Click(dialog, "CheckBoxControlF1R");
            Type(dialog, "EditTRRS1", typed);
            dialog.ButSet->click();
            stayedOpen = dialog.isVisible();
            dialog.BitBtn2->click();
        });
        const size_t before = LogTexts(*form).size();
        form->ActionControlFormExecute();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(boxes, std::vector<std::string>{"Ошибка: Одно или несколько чисел указаны неверно."});
        EXPECT_EQ(LogTexts(*form).size(), before);
        EXPECT_EQ(Set(*form, KindTRRS, 0), 30.0f);
        EXPECT_EQ(form->GetStateValues().F1RR, 0);
        form->ControlSetDialog = nullptr;
        form.reset();
    }
}

// ---------------------------------------------------------------------------- pictures

// Samples a control's centre in a picture of the whole window.
QRgb CentreOf(const QImage& picture, QWidget* window, QWidget* control) {
    const QPoint p = control->mapTo(window, control->rect().center());
    return picture.pixel(p);
}

TEST_F(ConsoleWindow, RenderedMainWindowAndDialog) {
    WriteSettings("");
    MakeForm();
    TFormControlSet& dialog = *new TFormControlSet(form.get());
    form->ControlSetDialog = &dialog;
    form->resize(1280, 720);
    form->Show();
    {
        std::lock_guard<std::mutex> g(form->Engine->RecordsLock);
        form->Engine->CurrentRecord.RecMoment = vk::Now();
    }
    Tick();
    form->TimerUpdateStateTimer();
    vk::ui::ProcessMessages();
    const QImage main = form->grab().toImage();
    vktest::SaveShot(main, "console_main_window.png");
    EXPECT_EQ(QColor(CentreOf(main, form.get(), form->ShapeLinkPuf)), QColor(0, 0x80, 0));  // green
    EXPECT_EQ(form->Caption(), "SENKAR-Velskar ЛОКАЛЬНАЯ");

    {
        std::lock_guard<std::mutex> g(form->Engine->ValuesLock);
        TStateValues& v = form->Engine->StateValues;
        v.F1AR = 1, v.F2RR = 1, v.F1AFL = 1;
        v.TRRS[0] = 8.5f, v.TRRP[0] = 3.25f, v.ZRRS[0] = 40, v.ZRRP[0] = 90, v.ZRFL[0] = 10, v.TRFL[0] = 2.5f;
    }
    QImage picture;
    QTimer::singleShot(0, [&] {
        vk::ui::ProcessMessages();
        picture = dialog.grab().toImage();
        dialog.BitBtn2->click();
    });
    form->ActionControlFormExecute();
    ASSERT_FALSE(picture.isNull());
    vktest::SaveShot(picture, "console_set_point_dialog.png");
    EXPECT_EQ(dialog.HeadingFlot[0]->Caption(), "Ф Л О Т А Ц И Я   С Е К Ц И Я   №1");
    EXPECT_EQ(dialog.HeadingFloc[1]->Caption(), "Ф Л О К У Л Я Ц И Я   С Е К Ц И Я   №2");
    // The heading panels are navy.
    EXPECT_EQ(QColor(picture.pixel(dialog.HeadingFlot[0]->mapTo(&dialog, QPoint(4, 4)))), QColor(0, 0, 0x80));
    form->ControlSetDialog = nullptr;
}

}  // namespace
