// The input worker: polls the two input modules once a second, calibrates, updates the records
// and runs the dosing computation.
#include <cmath>

#include "console/ConsoleEngine.h"
#include "console/ModuleCommands.h"
#include "foundation/Eventlog.h"
#include "foundation/ICPLink.h"
#include "foundation/Utils.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Hooks.h"
#include "platform/core/Tick.h"

void TConsoleEngine::HardReadLoop() {
    TICPLink& link = *ICPLinkRead;
    if (!link.GetActive()) {
        const auto [port, speed] = PortSetting(&TConfig::HardReadPort, &TConfig::ReadPortSpeed);
        link.SetPortName(port);
        link.SetSpeed(speed);
        link.SetStatus("");
        link.SetActive(true);
        if (!link.GetActive() && !IcpEmulation) {
            EventPost("Поток приема: Не могу подключить порт " + port, 0);
            return;
        }
    }
    RaiseWorkerPriority(vk::TThreadPriority::Highest, "Поток приема");
    while (!HardReadStop) {
        const uint32_t t0 = vk::GetTickCount();
        ++HardReadCycles;
        try {
            const bool ok = ReadI7017() && TranslateIn() && UpdateStateRecord() && CalcWorks();
            if (!ok) ++HardReadErrors;
        } catch (...) {
            vk::MessageBeep();
        }
        vk::Sleep(50);
        WaitUntil(t0, 980, &HardReadStop);
    }
    link.SetActive(false);
}

bool TConsoleEngine::ReadI7017() {
    const bool first = ReadI7017Module(0);
    const bool second = ReadI7017Module(1);
    return first || second;
}

bool TConsoleEngine::ReadI7017Module(int module) {
    if (module < 0 || module > 1) return false;
    int address;
    {
        std::lock_guard<std::mutex> g(ConfigLock);
        address = module == 0 ? Config.I7017_1_addr : Config.I7017_2_addr;
    }
    TICPLink& link = *ICPLinkRead;
    link.SetCmdString(I7017ReadCommand(address));

    // The answer is read on its bytes, as the module sends them, and shown as text; an emulated
    // answer is the stored text, read as the bytes the module would send for it.
    bool emulated;
    std::string shown, bytes;
    {
        std::lock_guard<std::mutex> g(EmulLock);
        emulated = Config.emul_I7017_flag[module];
        if (emulated) shown = Config.emul_I7017_rez[module];
    }
    if (emulated) {
        bytes = vk::Utf8ToCp1251(shown);
    } else {
        if (!link.GetActive() || !link.SendCommandBytes(bytes)) return false;
        shown = vk::Cp1251ToUtf8(bytes);
    }
    {
        std::lock_guard<std::mutex> g(ValuesLock);
        ModuleAnswerMoment[module] = Now();
        ModuleAnswer[module] = std::move(shown);
    }
    double values[ModuleChannels];
    if (!ParseI7017Answer(bytes, values)) return false;

    std::lock_guard<std::mutex> g(ValuesLock);
    std::lock_guard<std::mutex> c(ConfigLock);
    for (int i = 0; i < MaxSignals; ++i) {
        const TSignalSet* s = Config.ADC_signals[i];
        if (!s || s->Section != module || !InputSignalUsable(s)) continue;
        RawValues.In[module][s->RecIndex] = static_cast<float>(values[s->Chanel]);
    }
    return true;
}

bool TConsoleEngine::TranslateIn() {
    try {
        const TStateValues raw = GetRawValues();
        float calibrated[SectionCount][InputSlots];
        bool have[SectionCount][InputSlots] = {};
        // The tables are read under the settings' lock: at most 8 tables of 511 points.
        std::unique_lock<std::mutex> c(ConfigLock);
        for (int i = 0; i < MaxSignals; ++i) {
            const TSignalSet* s = Config.ADC_signals[i];
            if (!s || !InputSignalUsable(s)) continue;
            const double v = InterpolateCalibration(static_cast<double>(raw.In[s->Section][s->RecIndex]),
                                                    &s->CalibrateTable, false);
            const float f = static_cast<float>(v);
            // A table that yields no number (or none a float holds) fails the cycle rather than
            // sending "NAN" or "INF" down the line.
            if (!std::isfinite(f)) throw std::domain_error("the calibration of " + s->SignalName + " gives no number");
            calibrated[s->Section][s->RecIndex] = f;
            have[s->Section][s->RecIndex] = true;
        }
        c.unlock();
        std::lock_guard<std::mutex> g(ValuesLock);
        for (int j = 0; j < SectionCount; ++j)
            for (int k = 0; k < InputSlots; ++k)
                if (have[j][k]) InstantValues.In[j][k] = calibrated[j][k];
        return true;
    } catch (...) {
        PostCaughtError("Error in TranslateIn()");
        return false;
    }
}
