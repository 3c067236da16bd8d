// The module side of the console: input answers, output commands, and the two workers against
// the simulated modules on real pseudo-terminals.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "PtyPeer.h"
#include "console/ConsoleEngine.h"
#include "console/ModuleCommands.h"
#include "foundation/Eventlog.h"
#include "foundation/ICPLink.h"
#include "platform/core/Cp1251.h"
#include "platform/core/FloatFormat.h"
#include "support/Events.h"
#include "support/Wait.h"
#include "tools/ModuleLine.h"

using vktest::WaitFor;
using namespace std::chrono_literals;

namespace {

// Empties the event ring; true when `text` was among the events.
bool EventPosted(const std::string& text) {
    const std::vector<std::string> texts = vktest::DrainEventTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(HexWordToIntTest, ReadsSixteenBitGroups) {
    struct Case {
        const char* text;
        bool clip;
        int16_t value;
    } cases[] = {{"8000", true, 0},     {"8000", false, -32768}, {"7FFF", true, 32767}, {"00FF", true, 255},
                 {"ffff", false, -1},  {"", true, 0},           {"1", true, 1},        {"12345", false, 0x2345},
                 {"0247", true, 583}};
    for (const auto& c : cases) EXPECT_EQ(HexWordToInt(c.text, c.clip), c.value) << c.text;
    for (const char* bad : {"G", "12G4", " 12", "-1", "+1", "0x1"})
        EXPECT_THROW(HexWordToInt(bad, true), std::invalid_argument) << bad;
}

TEST(I7017Answer, GroupsShortLongAndBadAnswers) {
    double v[ModuleChannels];
    ASSERT_TRUE(ParseI7017Answer("!02471111222233334444555566667777", v));
    const double expect[] = {583, 4369, 8738, 13107, 17476, 21845, 26214, 30583};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(v[c], expect[c]) << c;
    ASSERT_TRUE(ParseI7017Answer("?01", v));
    EXPECT_EQ(v[0], 1);
    for (int c = 1; c < 8; ++c) EXPECT_EQ(v[c], 0);
    ASSERT_TRUE(ParseI7017Answer("!0247111122223333444455556666777789ABCDEF", v));  // too long: tail unread
    EXPECT_EQ(v[7], 30583);
    ASSERT_TRUE(ParseI7017Answer("", v));
    // Positions count the bytes on the line: a first character outside ASCII takes one byte there.
    ASSERT_TRUE(ParseI7017Answer("\xDF" "02471111222233334444555566667777", v));  // "Я" in cp1251
    for (int c = 0; c < 8; ++c) EXPECT_EQ(v[c], expect[c]) << c;
    for (const char* bad : {"!0247111122223333444455556666777G", "!G247", "!02471111 2223333"}) {
        double keep[ModuleChannels] = {5, 5, 5, 5, 5, 5, 5, 5};
        EXPECT_FALSE(ParseI7017Answer(bad, keep)) << bad;
        EXPECT_EQ(keep[0], 5) << bad;
    }
}

TEST(I7024Command, FormatsAndLimitsTheValue) {
    struct Case {
        int address, channel;
        double value;
        const char* command;
    } cases[] = {
        {3, 0, 8, "#030+08.000"},     {3, 1, 12.5, "#031+12.500"}, {4, 2, 3, "#042+03.000"},
        {4, 0, 99.999, "#040+99.999"}, {3, 0, 100, "#030+99.999"}, {3, 0, 1e9, "#030+99.999"},
        {3, 0, -0.5, "#030+00.000"},  {3, 0, NAN, "#030+00.000"},  {3, 0, 99.9996, "#030+99.999"},
        {26, 3, 0.25, "#1A3+00.250"},
    };
    for (char sep : {'.', ','}) {
        vk::SetDecimalSeparator(sep);
        for (const auto& c : cases)
            EXPECT_EQ(I7024WriteCommand(c.address, c.channel, c.value), c.command) << c.value << " " << sep;
    }
    vk::SetDecimalSeparator('.');
    EXPECT_EQ(I7017ReadCommand(1), "$01A");
    EXPECT_EQ(I7017ReadCommand(0x2B), "$2BA");
}

TEST(ModuleEmulation, StoredAnswersGiveTheDeviceCounts) {
    TConfig config;
    config.emul_I7017_flag[0] = config.emul_I7017_flag[1] = true;
    TConsoleEngine engine(config);
    ASSERT_TRUE(engine.ReadI7017());
    ASSERT_TRUE(engine.TranslateIn());
    const TStateValues raw = engine.GetRawValues();
    const float s1[] = {583, 4369, 8738, 13107}, s2[] = {583, 30583, 26214, 21845};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(raw.In[0][k], s1[k]) << k;
        EXPECT_EQ(raw.In[1][k], s2[k]) << k;
    }
    // The default tables (0,0)-(100,100) leave the counts as they are.
    EXPECT_EQ(engine.GetInstantValues().In[1][SlotRVF], 30583);
    vk::TDateTime moment;
    std::string answer;
    engine.GetModuleAnswer(1, moment, answer);
    EXPECT_EQ(answer, "!02477777666655554444333322221111");
    EXPECT_GT(moment, 0);

    engine.ApplyEmulation(true, "!0247G111", "?01");
    EXPECT_TRUE(engine.ReadI7017Module(1));
    EXPECT_FALSE(engine.ReadI7017Module(0));  // not hexadecimal: the module counts as silent...
    engine.GetModuleAnswer(0, moment, answer);
    EXPECT_EQ(answer, "!0247G111");  // ...but its answer is still shown
    EXPECT_EQ(engine.GetRawValues().In[0][SlotRVF], 4369);  // and its values are kept
    EXPECT_EQ(engine.GetRawValues().In[1][SlotPLF], 1);
    EXPECT_EQ(engine.GetRawValues().In[1][SlotRVF], 0);
    EXPECT_FALSE(engine.ReadI7017Module(2));
}

TEST(ModuleEmulation, ASignalOnAMissingChannelIsSkippedWithOneEvent) {
    TConfig config;
    config.emul_I7017_flag[0] = true;
    config.ADC_signals[1]->Chanel = 8;  // RVF_1
    TConsoleEngine engine(config);
    EventPosted("");  // drain
    ASSERT_TRUE(engine.ReadI7017Module(0));
    ASSERT_TRUE(engine.ReadI7017Module(0));
    EXPECT_EQ(engine.GetRawValues().In[0][SlotRVF], 0);
    EXPECT_EQ(engine.GetRawValues().In[0][SlotPLF], 583);
    int events = 0;
    for (const std::string& t : vktest::DrainEventTexts())
        if (t.find("RVF_1") != std::string::npos) ++events;
    EXPECT_EQ(events, 1);
}

class SimulatedModules : public ::testing::Test {
protected:
    SimulatedModules() : readLine(model, addresses), writeLine(model, addresses), engine(config) {
        std::string err;
        EXPECT_TRUE(readLine.CreatePty(readPath, err)) << err;
        EXPECT_TRUE(writeLine.CreatePty(writePath, err)) << err;
        readLine.Start();
        writeLine.Start();
        config.HardReadPort = readPath;
        config.HardWritePort = writePath;
    }
    bool Open(TICPLink& link, const std::string& path) {
        link.SetPortName(path);
        link.SetSpeed(38400);
        link.SetActive(true);
        return link.GetActive();
    }

    // Collector, frother and flocculant flows 8, 16, 2 l/h in section 1 and 10, 20, 3 in section 2.
    static void SetFlows(TConsoleEngine& e) {
        std::lock_guard<std::mutex> g(e.ValuesLock);
        const float flows[2][3] = {{8, 16, 2}, {10, 20, 3}};
        for (int j = 0; j < 2; ++j) {
            e.StateValues.TRRS[j] = flows[j][0];
            e.StateValues.TRRP[j] = flows[j][1];
            e.StateValues.TRFL[j] = flows[j][2];
        }
    }

    modsim::TPlantModel model;
    modsim::TModuleAddresses addresses;
    modsim::TModuleLine readLine, writeLine;
    std::string readPath, writePath;
    TConfig config;
    TConsoleEngine engine;
};

TEST_F(SimulatedModules, ASilentModuleKeepsItsSectionsValues) {
    ASSERT_TRUE(Open(*engine.ICPLinkRead, readPath));
    model.SetDensity(0, 500);
    model.SetPulpFlow(1, 420);
    ASSERT_TRUE(engine.ReadI7017());
    EXPECT_EQ(engine.GetRawValues().In[0][SlotPLF], 500);
    EXPECT_EQ(engine.GetRawValues().In[1][SlotRVF], 420);
    model.SetSilent(2, true);
    model.SetDensity(0, 510);
    model.SetPulpFlow(1, 99);
    ASSERT_TRUE(engine.ReadI7017());  // one module answering is enough
    EXPECT_EQ(engine.GetRawValues().In[0][SlotPLF], 510);
    EXPECT_EQ(engine.GetRawValues().In[1][SlotRVF], 420);
    model.SetSilent(1, true);
    EXPECT_FALSE(engine.ReadI7017());
}

TEST_F(SimulatedModules, FlowsGoToTheOutputModulesInSignalOrder) {
    ASSERT_TRUE(Open(*engine.ICPLinkWrite, writePath));
    SetFlows(engine);
    ASSERT_TRUE(engine.TranslateOut());
    ASSERT_TRUE(engine.WriteI7024());
    EXPECT_EQ(model.CommandLog(), "#030+08.000\n#031+16.000\n#032+02.000\n#040+10.000\n#041+20.000\n#042+03.000");
    EXPECT_EQ(engine.GetRawValues().Out[1][SlotOAFL], 3);

    model.ClearCommandLog();
    config.disable_dac_write_flag[1] = true;
    ASSERT_TRUE(engine.WriteI7024());
    EXPECT_EQ(model.CommandLog(), "#030+08.000\n#031+16.000\n#032+02.000");

    model.SetSilent(3, true);
    EXPECT_FALSE(engine.WriteI7024());
}

// An output signal whose place lies outside its row or its module is left out with one event,
// rather than taken as a place at the edge: that would send its flow to another signal's
// channel, or another signal's flow to its channel. The other signals go out as ever.
TEST_F(SimulatedModules, AnOutputSignalWithAPlaceOutsideItsModuleIsSkippedWithItsEvent) {
    struct Case {
        const char* name;
        int signal;
        int TSignalSet::*place;
        int value;
        const char* commands;
        const char* event;
    } cases[] = {
        {"OARP_1 at place 3 of its row", 1, &TSignalSet::RecIndex, 3,
         "#030+08.000\n#032+02.000\n#040+10.000\n#041+20.000\n#042+03.000",
         "Сигнал OARP_1 пропущен: секция 0, индекс 3, канал 1 вне допустимых пределов."},
        {"OAFL_2 at place -1", 5, &TSignalSet::RecIndex, -1,
         "#030+08.000\n#031+16.000\n#032+02.000\n#040+10.000\n#041+20.000",
         "Сигнал OAFL_2 пропущен: секция 1, индекс -1, канал 2 вне допустимых пределов."},
        {"OARS_1 on channel 5", 0, &TSignalSet::Chanel, 5,
         "#031+16.000\n#032+02.000\n#040+10.000\n#041+20.000\n#042+03.000",
         "Сигнал OARS_1 пропущен: секция 0, индекс 0, канал 5 вне допустимых пределов."},
        {"OARS_2 on channel -1", 3, &TSignalSet::Chanel, -1,
         "#030+08.000\n#031+16.000\n#032+02.000\n#041+20.000\n#042+03.000",
         "Сигнал OARS_2 пропущен: секция 1, индекс 0, канал -1 вне допустимых пределов."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TConfig signals;
        signals.DAC_signals[c.signal]->*c.place = c.value;
        TConsoleEngine writer(signals);
        ASSERT_TRUE(Open(*writer.ICPLinkWrite, writePath));
        SetFlows(writer);
        vktest::DrainEventTexts();
        model.ClearCommandLog();
        for (int cycle = 0; cycle < 2; ++cycle) {
            ASSERT_TRUE(writer.TranslateOut());
            ASSERT_TRUE(writer.WriteI7024());
        }
        EXPECT_EQ(model.CommandLog(), std::string(c.commands) + "\n" + c.commands);
        EXPECT_EQ(vktest::DrainEventTexts(), std::vector<std::string>{c.event}) << "one event, not one a cycle";
    }
}

TEST(ModuleAnswers, MalformedAnswersOnTheLineFailTheModule) {
    struct Case {
        const char* answer;
        bool ok;
        float plf;
    } cases[] = {
        {"!01F4000000000000000000000000000000", true, 500},  // long: the tail is not read
        {"!01F4", true, 500},                                 // short: missing groups read 0
        {"!01G4000000000000000000000000000000", false, 7},   // not hexadecimal
        {"\xDF" "01F4000000000000000000000000000000", true, 500},  // a first byte outside ASCII
    };
    for (const auto& c : cases) {
        PtyPeer peer;
        const std::string answer = c.answer;
        peer.Respond([answer](const std::string& line) { return line == "$01A" ? answer : std::string(); });
        TConfig config;
        TConsoleEngine engine(config);
        {
            std::lock_guard<std::mutex> g(engine.ValuesLock);
            engine.RawValues.In[0][SlotPLF] = 7;
        }
        engine.ICPLinkRead->SetPortName(peer.SlavePath());
        engine.ICPLinkRead->SetSpeed(38400);
        engine.ICPLinkRead->SetActive(true);
        ASSERT_TRUE(engine.ICPLinkRead->GetActive());
        EXPECT_EQ(engine.ReadI7017Module(0), c.ok) << c.answer;
        EXPECT_EQ(engine.GetRawValues().In[0][SlotPLF], c.plf) << c.answer;
        // The monitor shows the answer as text, whatever the module sent.
        vk::TDateTime moment = 0;
        std::string shown;
        engine.GetModuleAnswer(0, moment, shown);
        EXPECT_EQ(shown, vk::Cp1251ToUtf8(c.answer)) << c.answer;
        peer.StopResponding();
    }
}

// A worker whose port does not open (and no emulation) ends at once and says so in the daily
// log only (flags 0): each names its own thread and the port, as the operators know the texts.
TEST(Workers, APortThatDoesNotOpenEndsTheWorkerWithItsOwnText) {
    struct Case {
        const char* name;
        std::string TConfig::*port;
        bool (TConsoleEngine::*start)();
        std::atomic<bool> TConsoleEngine::*running;
        const char* text;
    } cases[] = {
        {"input", &TConfig::HardReadPort, &TConsoleEngine::StartPolling, &TConsoleEngine::HardReadRunning,
         "Поток приема: Не могу подключить порт /nonexistent/ttyR"},
        {"output", &TConfig::HardWritePort, &TConsoleEngine::StartDigOut, &TConsoleEngine::DigOutRunning,
         "Поток записи: Не могу подключить порт./nonexistent/ttyW"},
        {"service line", &TConfig::ServerLinkPort, &TConsoleEngine::StartCSB_Link, &TConsoleEngine::CSB_LinkRunning,
         "Поток связи: Не могу подключить порт/nonexistent/ttyL"},
    };
    TConfig config;
    const char* ports[] = {"/nonexistent/ttyR", "/nonexistent/ttyW", "/nonexistent/ttyL"};
    for (int i = 0; i < 3; ++i) config.*cases[i].port = ports[i];
    TConsoleEngine engine(config);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vktest::DrainEventTexts();
        ASSERT_TRUE((engine.*c.start)());
        ASSERT_TRUE(WaitFor([&] { return !(engine.*c.running).load(); }, 20s));
        std::string text;
        vk::TDateTime moment;
        int seconds = 0, flags = -1;
        ASSERT_TRUE(EventFIFO.Pop(text, moment, seconds, flags));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(flags, 0);
        EXPECT_FALSE(EventFIFO.Pop(text, moment, seconds, flags)) << "one event only: " << text;
    }
}

TEST(Workers, StartStopAndPortFailures) {
    TConfig config;
    config.HardReadPort = "/nonexistent/tty";
    config.HardWritePort = "/nonexistent/tty";
    config.ServerLinkPort = "/nonexistent/tty";
    TConsoleEngine engine(config);
    EventPosted("");

    // Without emulation a port that does not open ends the worker with an event.
    ASSERT_TRUE(engine.StartPolling());
    ASSERT_TRUE(WaitFor([&] { return !engine.HardReadRunning; }, 20s));
    EXPECT_TRUE(EventPosted("Поток приема: Не могу подключить порт /nonexistent/tty"));
    ASSERT_TRUE(engine.StartCSB_Link());
    ASSERT_TRUE(WaitFor([&] { return !engine.CSB_LinkRunning; }, 20s));
    EXPECT_TRUE(EventPosted("Поток связи: Не могу подключить порт/nonexistent/tty"));

    // With emulation the input worker runs on its stored answers and the output worker runs
    // without a port, every cycle failing.
    engine.ApplyEmulation(true, config.emul_I7017_rez[0], config.emul_I7017_rez[1]);
    ASSERT_TRUE(engine.StartPolling());
    EXPECT_FALSE(engine.StartPolling());  // already running
    ASSERT_TRUE(engine.StartDigOut());
    EXPECT_GT(engine.HardReadStartMoment.load(), 0);
    ASSERT_TRUE(WaitFor([&] { return engine.MinuteCount() == 1 && engine.DigOutErrors > 0; }, 20s));
    EXPECT_EQ(engine.GetStateValues().RVF(1), 30583);
    EXPECT_TRUE(engine.StopPolling());
    EXPECT_TRUE(engine.StopDigOut());
    EXPECT_FALSE(engine.HardReadRunning);
    EXPECT_FALSE(engine.DigOutRunning);
    EXPECT_EQ(engine.HardReadErrors.load(), 0);
    // Every cycle that got as far as writing failed (the last may have seen the stop first).
    EXPECT_GE(engine.DigOutErrors.load(), engine.DigOutCycles.load() - 1);
    // A stopped worker starts again.
    ASSERT_TRUE(engine.StartPolling());
    EXPECT_TRUE(engine.StopPolling());
}

}  // namespace
