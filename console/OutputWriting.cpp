// The output worker: sends the computed flows to the two output modules once a second.
#include "console/ConsoleEngine.h"
#include "console/ModuleCommands.h"
#include "foundation/Eventlog.h"
#include "foundation/ICPLink.h"
#include "foundation/Utils.h"
#include "platform/core/Hooks.h"
#include "platform/core/Tick.h"

void TConsoleEngine::DigOutLoop() {
    TICPLink& link = *ICPLinkWrite;
    if (!link.GetActive()) {
        const auto [port, speed] = PortSetting(&TConfig::HardWritePort, &TConfig::WritePortSpeed);
        link.SetPortName(port);
        link.SetSpeed(speed);
        link.SetStatus("");
        link.SetActive(true);
        if (!link.GetActive() && !IcpEmulation) {
            EventPost("Поток записи: Не могу подключить порт." + port, 0);
            return;
        }
    }
    RaiseWorkerPriority(vk::TThreadPriority::AboveNormal, "Поток записи");
    while (!DigOutStop) {
        const uint32_t t0 = vk::GetTickCount();
        ++DigOutCycles;
        if (DigOutStop) break;
        try {
            const bool translated = TranslateOut();
            const bool written = translated && WriteI7024();
            if (!written) ++DigOutErrors;
        } catch (...) {
            vk::MessageBeep();
        }
        vk::Sleep(50);
        WaitUntil(t0, 980, &DigOutStop);
    }
    link.SetActive(false);
}

bool TConsoleEngine::TranslateOut() {
    std::lock_guard<std::mutex> g(ValuesLock);
    std::lock_guard<std::mutex> c(ConfigLock);
    for (int j = 0; j < SectionCount; ++j) {
        InstantValues.Out[j][SlotOARS] = StateValues.TRRS[j];
        InstantValues.Out[j][SlotOARP] = StateValues.TRRP[j];
        InstantValues.Out[j][SlotOAFL] = StateValues.TRFL[j];
    }
    for (int i = 0; i < MaxSignals; ++i) {
        const TSignalSet* s = Config.DAC_signals[i];
        if (!s || !OutputSignalUsable(s)) continue;
        RawValues.Out[s->Section][s->RecIndex] = static_cast<float>(InterpolateCalibration(
            static_cast<double>(InstantValues.Out[s->Section][s->RecIndex]), &s->CalibrateTable, false));
    }
    return true;
}

bool TConsoleEngine::WriteI7024() {
    const TStateValues raw = GetRawValues();
    // The commands are built under the settings' lock and sent outside it.
    std::vector<std::string> commands;
    {
        std::lock_guard<std::mutex> g(ConfigLock);
        for (int i = 0; i < MaxSignals; ++i) {
            const TSignalSet* s = Config.DAC_signals[i];
            // A signal whose places lie outside the rows or the module is skipped (with an
            // event) rather than sending some other signal's flow to some other channel.
            if (!s || !OutputSignalUsable(s)) continue;
            const int j = s->Section;
            if (Config.disable_dac_write_flag[j]) continue;
            const int address = j == 0 ? Config.I7024_1_addr : Config.I7024_2_addr;
            commands.push_back(I7024WriteCommand(address, s->Chanel, static_cast<double>(raw.Out[j][s->RecIndex])));
        }
    }
    TICPLink& link = *ICPLinkWrite;
    bool failed = false;
    for (const std::string& command : commands) {
        if (!link.GetActive()) {
            failed = true;
            continue;
        }
        link.SetCmdString(command);
        std::string answer;  // not examined: only whether one came
        if (!link.SendCommandBytes(answer)) failed = true;
    }
    return !failed;
}
