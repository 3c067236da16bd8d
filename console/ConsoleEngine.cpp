/*
 * Holds the engine's shared state and the code around it. The constructor wires the links, set
 * points, averages and TCP query handler, and the destructor stops the server and then the
 * workers. The getters, setters and record and log methods each take their own lock just long
 * enough to copy or change their data. The workers start through StartWorker. The signal checks
 * skip a misplaced signal and report it once per worker start.
 */
#include "console/ConsoleEngine.h"
#include "foundation/ControlItems.h"

#include <chrono>
#include <cmath>

#include "console/ModuleCommands.h"
#include "foundation/Eventlog.h"
#include "foundation/FlyAverage.h"
#include "foundation/ICPLink.h"
#include "foundation/WinSockServer.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "platform/core/IniFile.h"
#include "platform/core/Tick.h"

// The body runs after every member is built, so HardReadRunning is still false and
// CreateFlyAverages cannot be refused here.
TConsoleEngine::TConsoleEngine(TConfig& config)
    : Config(config),
      NowSource([] { return vk::Now(); }),
      TickSource([] { return vk::GetTickCount(); }),
      ICPLinkRead(std::make_unique<TICPLink>()),
      ICPLinkWrite(std::make_unique<TICPLink>()),
      ICPLinkServer(std::make_unique<TICPLink>()),
      WinSockServer(std::make_unique<TWinSockServer>()) {
    // The links' ports as the console is laid out; each worker sets the configured port and
    // speed before it opens its link.
    ICPLinkRead->SetPortName("COM2");
    ICPLinkRead->SetSpeed(9600);
    ICPLinkWrite->SetPortName("COM3");
    ICPLinkWrite->SetSpeed(9600);
    ICPLinkServer->SetPortName("COM1");
    ICPLinkServer->SetSpeed(57600);
    ResetLastSet();
    CreateFlyAverages();
    // The handler captures this, which is why the destructor stops the server before anything
    // else.
    WinSockServer->SetOnQuery([this](TWinSockServer* sender, std::string& query, std::string& answer) {
        WinSockServerQuery(sender, query, answer);
    });
}

TConsoleEngine::~TConsoleEngine() {
    // Stop the network side first: its connection threads run the dispatcher on this engine.
    if (WinSockServer) WinSockServer->Stop();
    // All three stop flags are raised before any join, so the workers wind down together rather
    // than one after another.
    CSB_LinkStop = true;
    DigOutStop = true;
    HardReadStop = true;
    // The workers touch this object until they end; wait for them however long that takes.
    CSB_LinkWorker.Join();
    DigOutWorker.Join();
    HardReadWorker.Join();
}

// The change runs while ConfigLock is held; since std::mutex is not recursive, a change that calls
// PortSetting or anything else taking ConfigLock would deadlock.
void TConsoleEngine::ChangeConfig(const std::function<void(TConfig&)>& change) {
    std::lock_guard<std::mutex> g(ConfigLock);
    change(Config);
}

// The member pointers pick which port and speed to read; copies are returned so the lock is not
// held while the worker opens its port.
std::pair<std::string, int32_t> TConsoleEngine::PortSetting(std::string TConfig::*port,
                                                            int32_t TConfig::*speed) const {
    std::lock_guard<std::mutex> g(ConfigLock);
    return {Config.*port, Config.*speed};
}

// ---------------------------------------------------------------- value blocks and set points

TStateValues TConsoleEngine::GetRawValues() const {
    // Each getter returns a whole copy taken under ValuesLock, so a reader never sees a block half
    // written by the input thread.
    std::lock_guard<std::mutex> g(ValuesLock);
    return RawValues;
}

TStateValues TConsoleEngine::GetInstantValues() const {
    std::lock_guard<std::mutex> g(ValuesLock);
    return InstantValues;
}

TStateValues TConsoleEngine::GetStateValues() const {
    std::lock_guard<std::mutex> g(ValuesLock);
    return StateValues;
}

void TConsoleEngine::GetModuleAnswer(int module, vk::TDateTime& moment, std::string& text) const {
    moment = 0;
    text.clear();
    // A module number outside 0 and 1 gives moment 0 and empty text.
    if (module < 0 || module > 1) return;
    std::lock_guard<std::mutex> g(ValuesLock);
    moment = ModuleAnswerMoment[module];
    text = ModuleAnswer[module];
}

// Each element is stored on its own, so a reader on another thread may briefly see old and new set
// points mixed.
void TConsoleEngine::ResetLastSet() {
    float values[LastSetCount];
    DefaultLastSet(values);
    for (int i = 0; i < LastSetCount; ++i) LastSet[i] = values[i];
}

void TConsoleEngine::LoadLastSet(vk::TIniFile& ini) {
    float values[LastSetCount];
    // The atomics are copied into a plain array for the section reader, and stored back one by one
    // afterwards.
    for (int i = 0; i < LastSetCount; ++i) values[i] = LastSet[i].load();
    LoadLastSetSection(ini, values);
    for (int i = 0; i < LastSetCount; ++i) LastSet[i] = values[i];
}

void TConsoleEngine::SaveLastSet(vk::TIniFile& ini) const {
    float values[LastSetCount];
    for (int i = 0; i < LastSetCount; ++i) values[i] = LastSet[i].load();
    SaveLastSetSection(ini, values);
}

void TConsoleEngine::SetModeFlags(int group, int j, bool automatic, bool manual) {
    // An out-of-range section is ignored silently; group is passed on unchecked.
    if (j < 0 || j >= SectionCount) return;
    std::lock_guard<std::mutex> g(ValuesLock);
    StateValues.AutoFlag(group, j) = automatic ? 1 : 0;
    StateValues.ManualFlag(group, j) = manual ? 1 : 0;
}

void TConsoleEngine::SetAllModeFlags(const uint8_t f[8]) {
    std::lock_guard<std::mutex> g(ValuesLock);
    // Any nonzero byte counts as set and is stored as 1.
    StateValues.F1AR = f[0] ? 1 : 0;
    StateValues.F2AR = f[1] ? 1 : 0;
    StateValues.F1RR = f[2] ? 1 : 0;
    StateValues.F2RR = f[3] ? 1 : 0;
    StateValues.F1AFL = f[4] ? 1 : 0;
    StateValues.F2AFL = f[5] ? 1 : 0;
    StateValues.F1RFL = f[6] ? 1 : 0;
    StateValues.F2RFL = f[7] ? 1 : 0;
}

void TConsoleEngine::ApplyEmulation(bool on, const std::string& answer1, const std::string& answer2) {
    // EmulLock, not ConfigLock, guards these Config fields, because ReadI7017Module reads them
    // under EmulLock.
    std::lock_guard<std::mutex> g(EmulLock);
    IcpEmulation = on;
    Config.emul_I7017_flag[0] = on;
    Config.emul_I7017_flag[1] = on;
    Config.emul_I7017_rez[0] = answer1;
    Config.emul_I7017_rez[1] = answer2;
}

bool TConsoleEngine::CreateFlyAverages() {
    // The input thread uses FlyAverages without a lock, so replacing them while it runs is
    // refused.
    if (HardReadRunning) return false;
    for (int i = 0; i < MaxSignals; ++i) {
        // Every slot is cleared first, so a signal removed from Config loses its average; an
        // AverageSize of 0 or below becomes 1.
        FlyAverages[i].reset();
        const TSignalSet* s = Config.ADC_signals[i];
        if (!s) continue;
        FlyAverages[i] = std::make_unique<TFlyAverage>();
        FlyAverages[i]->SetSize(s->AverageSize < 1 ? 1 : s->AverageSize);
    }
    return true;
}

// ---------------------------------------------------------------- records

TMinuteRecord TConsoleEngine::GetCurrentRecord() const {
    std::lock_guard<std::mutex> g(RecordsLock);
    return CurrentRecord;
}

vk::TDateTime TConsoleEngine::CurrentRecordMoment() const {
    std::lock_guard<std::mutex> g(RecordsLock);
    return CurrentRecord.RecMoment;
}

std::vector<TMinuteRecord> TConsoleEngine::GetMinuteList() const {
    std::lock_guard<std::mutex> g(RecordsLock);
    return {MinuteList.begin(), MinuteList.end()};
}

size_t TConsoleEngine::MinuteCount() const {
    std::lock_guard<std::mutex> g(RecordsLock);
    return MinuteList.size();
}

bool TConsoleEngine::UpdateStateRecord() {
    try {
        TMinuteRecord rec;
        {
            // ValuesLock is released before RecordsLock is taken, so the two locks never nest
            // here.
            std::lock_guard<std::mutex> g(ValuesLock);
            rec.Values = StateValues;
        }
        rec.RecMoment = Now();
        rec.Saved = 0;
        // A MaxMinuteRecords of 0 or below gives limit 0.
        const size_t limit = Config.MaxMinuteRecords > 0 ? static_cast<size_t>(Config.MaxMinuteRecords) : 0;
        std::lock_guard<std::mutex> g(RecordsLock);
        CurrentRecord = rec;
        // A new record is due when the whole minute (date, hour and minute) changed: a pause
        // of exactly an hour must not overwrite an unsaved record.
        if (MinuteList.empty() || WholeMinute(MinuteList.back().RecMoment) != WholeMinute(rec.RecMoment)) {
            while (MinuteList.size() > limit) MinuteList.pop_front();
            MinuteList.push_back(rec);
        } else {
            // Within the same minute the last record is replaced, so the list keeps each minute's
            // latest state, with Saved reset to 0.
            MinuteList.back() = rec;
        }
        return true;
    } catch (...) {
        // The error is posted and false returned, which HardReadLoop counts as a failed cycle.
        PostCaughtError("Error in UpdateStateRecord()");
        return false;
    }
}

// ---------------------------------------------------------------- control log

void TConsoleEngine::AddLogLine(const std::string& text) {
    // The whole line is built before LogLock is taken, so formatting never runs under the lock.
    const int32_t tick = static_cast<int32_t>(Tick());
    std::string line = vk::IntToStr(tick);
    line += '\t';
    line += vk::FormatDateTime("yyyy-mm-dd hh:nn:ss", Now());
    line += '\t';
    line += text;
    std::lock_guard<std::mutex> g(LogLock);
    // Trimming after the push keeps the newest MaxLogLines lines.
    LogList.push_back(std::move(line));
    while (LogList.size() > MaxLogLines) LogList.pop_front();
}

std::vector<std::string> TConsoleEngine::GetLogList() const {
    std::lock_guard<std::mutex> g(LogLock);
    return {LogList.begin(), LogList.end()};
}

// ---------------------------------------------------------------- workers

bool TConsoleEngine::StartWorker(vk::TWorker& w, std::atomic<vk::TDateTime>& startMoment,
                                 void (TConsoleEngine::*loop)()) {
    // The second function clears ReportedSignals, so after a worker start each misplaced signal is
    // reported again once.
    const bool started = w.Start([this, loop] { (this->*loop)(); }, [this] {
        std::lock_guard<std::mutex> r(ReportedLock);
        ReportedSignals.clear();
        return true;
    });
    // The start moment changes only when the worker reports it started.
    if (started) startMoment = Now();
    return started;
}

// Each stop waits at most 1000 ms; a worker still ending is collected by its next start or
// the destructor.
bool TConsoleEngine::StartPolling() {
    return StartWorker(HardReadWorker, HardReadStartMoment, &TConsoleEngine::HardReadLoop);
}
bool TConsoleEngine::StopPolling() { return HardReadWorker.Stop(std::chrono::milliseconds(1000)); }
bool TConsoleEngine::StartDigOut() { return StartWorker(DigOutWorker, DigOutStartMoment, &TConsoleEngine::DigOutLoop); }
bool TConsoleEngine::StopDigOut() { return DigOutWorker.Stop(std::chrono::milliseconds(1000)); }
bool TConsoleEngine::StartCSB_Link() {
    return StartWorker(CSB_LinkWorker, CSB_LinkStartMoment, &TConsoleEngine::CSB_LinkLoop);
}
bool TConsoleEngine::StopCSB_Link() { return CSB_LinkWorker.Stop(std::chrono::milliseconds(1000)); }

// ---------------------------------------------------------------- signal places

bool TConsoleEngine::SignalUsable(const TSignalSet* s, const char* kind, int slots, int channels) {
    if (!s) return false;
    // Each place has an exclusive upper limit. For example, with channels 8 a Chanel of 7 passes
    // and 8 fails, and a negative value fails too.
    if (s->Section >= 0 && s->Section < SectionCount && s->RecIndex >= 0 && s->RecIndex < slots &&
        s->Chanel >= 0 && s->Chanel < channels)
        return true;
    std::lock_guard<std::mutex> g(ReportedLock);
    // Prefixing the direction lets a signal name be reported once as input and once as output.
    const std::string key = std::string(kind) + ":" + s->SignalName;
    // The search is linear over the reported keys and runs under ReportedLock, so threads checking
    // at once post at most one event per key.
    for (const auto& r : ReportedSignals)
        if (r == key) return false;
    ReportedSignals.push_back(key);
    EventPost("Сигнал " + s->SignalName + " пропущен: секция " + vk::IntToStr(s->Section) + ", индекс " +
                  vk::IntToStr(s->RecIndex) + ", канал " + vk::IntToStr(s->Chanel) + " вне допустимых пределов.",
              0);
    return false;
}

bool TConsoleEngine::InputSignalUsable(const TSignalSet* s) {
    return SignalUsable(s, "in", InputSlots, ModuleChannels);
}

bool TConsoleEngine::OutputSignalUsable(const TSignalSet* s) {
    return SignalUsable(s, "out", OutputSlots, OutputModuleChannels);
}
