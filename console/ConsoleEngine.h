#pragma once
// The console's engine: the value blocks, live set points, records and control log, the three
// workers (input polling with calibration and dosing, output writing, serial link server), the
// request dispatcher of the console link and its TCP server. It knows no window: the main
// window owns one, forwards its handlers to it and reads its values on its timers.
//
// Guarding: the three value blocks and the module answers are guarded by ValuesLock,
// CurrentRecord and MinuteList by RecordsLock, LogList by LogLock, the plant settings the
// set-up dialogs change by ConfigLock (taken after ValuesLock where both are held); each lock
// is held only to read or change its data, never while waiting for a port. LastSet, the flags
// and counters are atomics. Readers on other threads use the copying getters below.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/PufLink.h"
#include "foundation/Config.h"
#include "foundation/ControlItems.h"
#include "foundation/StateValues.h"
#include "platform/core/DateTime.h"
#include "platform/core/Worker.h"

class TICPLink;
class TWinSockServer;
class TFlyAverage;
namespace vk {
class TIniFile;
}

enum class TLinkTransport { Serial, Tcp };

// What one request line gets back: nothing, an answer to frame, or bare bytes (TCP only).
struct TLinkReply {
    enum Kind { None, Framed, Bare } kind = None;
    std::string text;  // the answer text to frame (Framed) or to send as it is (Bare); UTF-8
};

class TConsoleEngine {
public:
    explicit TConsoleEngine(TConfig& config = AppConfig);
    ~TConsoleEngine();
    TConsoleEngine(const TConsoleEngine&) = delete;
    TConsoleEngine& operator=(const TConsoleEngine&) = delete;

    TConfig& Config;

    // The settings a running worker reads that the window thread may change: the ports and
    // speeds (read when a worker starts), the module addresses, each signal's channel,
    // averaging length and calibration table, and the [CONST] constants and limits. The window
    // thread changes them only through ChangeConfig; the workers read them under the same
    // lock, so a cycle sees a dialog's change whole or not at all.
    mutable std::mutex ConfigLock;
    void ChangeConfig(const std::function<void(TConfig&)>& change);

    // --- clock sources (set before any worker starts; tests replace them) ---
    std::function<vk::TDateTime()> NowSource;
    std::function<uint32_t()> TickSource;

    // --- value blocks (ValuesLock) ---
    mutable std::mutex ValuesLock;
    TStateValues RawValues;
    TStateValues InstantValues;
    TStateValues StateValues;
    vk::TDateTime ModuleAnswerMoment[2] = {0, 0};
    std::string ModuleAnswer[2];

    TStateValues GetRawValues() const;
    TStateValues GetInstantValues() const;
    TStateValues GetStateValues() const;
    void GetModuleAnswer(int module, vk::TDateTime& moment, std::string& text) const;

    // Live set points, index kind * 2 + section (TRRS1, TRRS2, TRRP1, ... ZRFL2).
    std::atomic<float> LastSet[LastSetCount];
    void ResetLastSet();  // the defaults: TRRS 30, TRRP 70, TRFL 10, ZRRS 40, ZRRP 90, ZRFL 10
    // [LastSet] of the settings file: keys TRRS1 .. ZRFL2 (section 1 first), the current value
    // as default.
    void LoadLastSet(vk::TIniFile& ini);
    void SaveLastSet(vk::TIniFile& ini) const;

    // Mode flags of StateValues for one group (reagent or flocculant) of section j.
    void SetModeFlags(int group, int j, bool automatic, bool manual);
    // All eight in the record's order: F1AR, F2AR, F1RR, F2RR, F1AFL, F2AFL, F1RFL, F2RFL.
    void SetAllModeFlags(const uint8_t flags[8]);

    // Module emulation switched on in the emulation dialog.
    std::atomic<bool> IcpEmulation{false};
    // The emulation dialog's apply: the switch, both modules' emulation flags and their stored
    // answers, changed together so the input thread never reads a half-changed answer.
    void ApplyEmulation(bool on, const std::string& answer1, const std::string& answer2);

    // --- moving averages (input thread only) ---
    std::unique_ptr<TFlyAverage> FlyAverages[MaxSignals];
    // (Re)creates one average per input signal with its AverageSize (1 when below 1); refused
    // (false) while the input worker runs.
    bool CreateFlyAverages();

    // --- records (RecordsLock) ---
    mutable std::mutex RecordsLock;
    TMinuteRecord CurrentRecord;
    std::deque<TMinuteRecord> MinuteList;  // oldest first, at most MaxMinuteRecords + 1

    TMinuteRecord GetCurrentRecord() const;
    vk::TDateTime CurrentRecordMoment() const;
    std::vector<TMinuteRecord> GetMinuteList() const;
    size_t MinuteCount() const;

    bool UpdateStateRecord();

    // --- control log (LogLock) ---
    mutable std::mutex LogLock;
    std::deque<std::string> LogList;  // "tick\tyyyy-mm-dd hh:nn:ss\ttext", oldest first, <= 500
    static constexpr size_t MaxLogLines = 500;
    void AddLogLine(const std::string& text);
    std::vector<std::string> GetLogList() const;

    // --- input worker ---
    std::atomic<bool> HardReadRunning{false};
    std::atomic<bool> HardReadStop{false};
    std::atomic<int32_t> HardReadCycles{0};
    std::atomic<int32_t> HardReadErrors{0};
    std::atomic<vk::TDateTime> HardReadStartMoment{0};
    bool StartPolling();
    bool StopPolling();
    void HardReadLoop();
    bool ReadI7017();
    bool ReadI7017Module(int module);
    bool TranslateIn();
    bool CalcWorks();

    // --- output worker ---
    std::atomic<bool> DigOutRunning{false};
    std::atomic<bool> DigOutStop{false};
    std::atomic<int32_t> DigOutCycles{0};
    std::atomic<int32_t> DigOutErrors{0};
    std::atomic<vk::TDateTime> DigOutStartMoment{0};
    bool StartDigOut();
    bool StopDigOut();
    void DigOutLoop();
    bool TranslateOut();
    bool WriteI7024();

    // --- console link ---
    std::atomic<bool> CSB_LinkRunning{false};
    std::atomic<bool> CSB_LinkStop{false};
    std::atomic<int32_t> ServedRequests{0};
    std::atomic<int32_t> LinkErrors{0};
    std::atomic<vk::TDateTime> CSB_LinkStartMoment{0};
    bool StartCSB_Link();
    bool StopCSB_Link();
    void CSB_LinkLoop();
    bool SendLinkAnswer(const std::string& answer);
    // The OnQuery handler of the TCP server: the trimmed request in, the bytes to send out.
    void WinSockServerQuery(TWinSockServer* sender, std::string& query, std::string& answer);
    // Starts the TCP server on the port when it is not active; false when it cannot listen.
    bool StartLanServer(int port = 7777);
    // Stops listening and shuts every connection down.
    void StopLanServer();
    bool LanServerActive() const;
    int LanClientCount() const;

    // The acceptance rules of one request line (blanks not yet removed) and the counters they
    // move. The line is the cp1251 bytes as the serial and TCP components hand them over; the
    // reply's text is UTF-8 (FrameLinkAnswer encodes it for the line).
    TLinkReply HandleRequestLine(const std::string& line, TLinkTransport transport);
    // The answer text (UTF-8) of one accepted command.
    std::string DispatchCommand(const std::string& command, const std::string& data);
    // prefix + ":" + answer + check code, as the bytes that travel (cp1251).
    std::string FrameLinkAnswer(const std::string& answerUtf8) const;

    // --- the serial and network components ---
    std::unique_ptr<TICPLink> ICPLinkRead;
    std::unique_ptr<TICPLink> ICPLinkWrite;
    std::unique_ptr<TICPLink> ICPLinkServer;
    std::unique_ptr<TWinSockServer> WinSockServer;

    vk::TDateTime Now() const { return NowSource(); }
    uint32_t Tick() const { return TickSource(); }

private:
    bool StartWorker(vk::TWorker& w, std::atomic<vk::TDateTime>& startMoment, void (TConsoleEngine::*loop)());

    // A signal whose places lie outside the value rows or the module is skipped with one event
    // per signal until a worker starts again.
    // `kind` ("in", "out") keeps the two directions' reports apart; `slots` and `channels`
    // are the exclusive upper limits of RecIndex and Chanel.
    bool SignalUsable(const TSignalSet* s, const char* kind, int slots, int channels);
    bool InputSignalUsable(const TSignalSet* s);
    bool OutputSignalUsable(const TSignalSet* s);
    // The set commands of the link, for the item the command names.
    std::string SetPointCommand(const TControlItem& item, const std::string& data);
    std::string ModeCommand(const TControlItem& item, const std::string& data);

    // A port and its speed, read under ConfigLock when a worker opens its link.
    std::pair<std::string, int32_t> PortSetting(std::string TConfig::*port, int32_t TConfig::*speed) const;

    std::mutex EmulLock;  // the emulation answers in Config, changed by the dialog
    vk::TWorker HardReadWorker{HardReadRunning, HardReadStop};
    vk::TWorker DigOutWorker{DigOutRunning, DigOutStop};
    vk::TWorker CSB_LinkWorker{CSB_LinkRunning, CSB_LinkStop};
    std::mutex ReportedLock;
    std::vector<std::string> ReportedSignals;
};

// Low when x is below it or not a number, high when above it, else x.
double ClampValue(double x, double low, double high);
