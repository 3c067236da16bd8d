// The console's settings file: TConfig reads the bytes as its file, the engine takes its
// [LastSet] section and its signal lists, and one input cycle runs on the emulated module
// answers, as the console would run with that file.
//
// Invariants: no table holds more points than its slots; no set point or limit read is a
// non-finite number; whatever the signals say, nothing outside the value rows is touched and
// what the link, the records and the output commands carry stays finite and well formed.
#include <string>

#include "ConsoleChecks.h"
#include "FuzzSupport.h"
#include "console/ConsoleEngine.h"
#include "console/ModuleCommands.h"
#include "foundation/Config.h"
#include "platform/core/IniFile.h"

namespace {

void CheckTables(const TConfig& config) {
    for (const TSignalSet* const* list : {config.ADC_signals, config.DAC_signals}) {
        for (int i = 0; i < MaxSignals; ++i) {
            if (!list[i]) continue;
            const TCalibrateTable& t = list[i]->CalibrateTable;
            VK_FUZZ_CHECK(t.Size <= MaxCalibratePoints, list[i]->SignalName);
            for (int k = 0; k < MaxCalibratePoints; ++k)
                VK_FUZZ_CHECK(vkfuzz::Finite(t.AVal[k]) && vkfuzz::Finite(t.FVal[k]), list[i]->SignalName);
        }
    }
    for (double v : {config.KVF[0], config.KVF[1], config.KGF[0], config.KGF[1], config.KVRRS[0], config.KVRRS[1],
                     config.KVRRP[0], config.KVRRP[1], config.KVRRFL[0], config.KVRRFL[1], config.MAX_TRRS,
                     config.MAX_TRRP, config.MAX_TRFL, config.MAX_ZRRS, config.MAX_ZRRP, config.MAX_ZRFL,
                     config.MIN_RVF})
        VK_FUZZ_CHECK(vkfuzz::Finite(v), "a factor or limit");
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    vkfuzz::WriteScratch(data, size);
    vk::TIniFile ini(vkfuzz::ScratchFile());
    TConfig config;
    config.LoadFromIni(&ini);
    CheckTables(config);

    TConsoleEngine engine(config);
    engine.NowSource = [] { return vk::EncodeDateTime(2024, 3, 15, 10, 20, 30, 0); };
    engine.LoadLastSet(ini);
    for (int i = 0; i < LastSetCount; ++i) VK_FUZZ_CHECK(std::isfinite(engine.LastSet[i].load()), "LastSet");
    engine.CreateFlyAverages();
    engine.ApplyEmulation(true, config.emul_I7017_rez[0], config.emul_I7017_rez[1]);
    // Every mode in turn, so the flows are computed in each.
    for (int mode = 0; mode < 3; ++mode) {
        const uint8_t flags[8] = {uint8_t(mode == 2), uint8_t(mode == 2), uint8_t(mode == 1), uint8_t(mode == 1),
                                  uint8_t(mode == 2), uint8_t(mode == 2), uint8_t(mode == 1), uint8_t(mode == 1)};
        engine.SetAllModeFlags(flags);
        if (engine.ReadI7017() && engine.TranslateIn()) {
            engine.UpdateStateRecord();
            engine.CalcWorks();
        }
        engine.TranslateOut();
        vkfuzz::CheckValues(engine.GetStateValues(), "state");
        vkfuzz::CheckValues(engine.GetCurrentRecord().Values, "record");
        const TStateValues raw = engine.GetRawValues();
        for (int j = 0; j < SectionCount; ++j) {
            for (float x : raw.Out[j]) {
                const std::string command = I7024WriteCommand(config.I7024_1_addr & 0xFF, 0, x);
                VK_FUZZ_CHECK(command.size() == 11 && command[7] == '.', command);
            }
        }
    }
    vkfuzz::DrainEventRing();
    return 0;
}
