#pragma once
// Settings of the network client and the control console, and the fixed signal model.
#include <cstdint>
#include <string>

#include "platform/core/Color.h"
#include "platform/core/IniFile.h"

constexpr int MaxCalibratePoints = 512;  // slots; 1..511 of them are usable

struct TCalibrateTable {
    int32_t Size = 2;
    double AVal[MaxCalibratePoints] = {0, 100};
    double FVal[MaxCalibratePoints] = {0, 100};
};

class TSignalSet {
public:
    std::string SignalName;
    int32_t Chanel = 0;
    int32_t RecIndex = 0;
    int32_t Section = 0;
    bool InverseFlag = false;
    int32_t AverageSize = 1;
    TCalibrateTable CalibrateTable;
};

constexpr int MaxSignals = 10;

class TConfig {
public:
    TConfig();
    ~TConfig();
    TConfig(const TConfig&) = delete;
    TConfig& operator=(const TConfig&) = delete;

    std::string Host = "127.0.0.1";
    std::string Login = "fnvr_llxcqk";
    std::string Password;
    int32_t Version = 5;
    bool SavePassword = true;
    bool Disabled = false;

    std::string HardReadPort = "COM2";
    std::string HardWritePort = "COM3";
    std::string ServerLinkPort = "COM1";
    std::string ServerLinkPrefix = "PUF1";
    int32_t ReadPortSpeed = 38400;
    int32_t WritePortSpeed = 38400;
    int32_t LinkPortSpeed = 38400;

    int32_t I7017_1_addr = 1;
    int32_t I7017_2_addr = 2;
    int32_t I7024_1_addr = 3;
    int32_t I7024_2_addr = 4;

    double KVF[2], KGF[2], KVRRS[2], KVRRP[2], KVRRFL[2];  // 1/60 each
    double MAX_TRRS = 300, MAX_TRRP = 150, MAX_TRFL = 150;
    double MAX_ZRRS = 1500, MAX_ZRRP = 150, MAX_ZRFL = 150;
    double MIN_RVF = 40;

    int32_t ADC_signal_count = 8;
    TSignalSet* ADC_signals[MaxSignals] = {};
    int32_t DAC_signal_count = 6;
    TSignalSet* DAC_signals[MaxSignals] = {};

    bool emul_I7017_flag[2] = {false, false};
    std::string emul_I7017_rez[2] = {"!02471111222233334444555566667777",
                                     "!02477777666655554444333322221111"};
    bool disable_dac_write_flag[2] = {false, false};

    int32_t MaxMinuteRecords = 4320;

    TColor OnColors[6] = {0x00FFFF00, 0x00008000, 0x000000FF, 0x00FF00FF, 0x0000FF00, 0x0000FFFF};
    TColor OffColors[6] = {0x00C0C0C0, 0x00C0C0C0, 0x00C0C0C0, 0x00C0C0C0, 0x00C0C0C0, 0x00C0C0C0};

    bool SaveLogFlag = true;
    bool ReplaceShell = false;
    bool ShutdownOnExit = false;
    bool AutoStartControl = true;
    bool LanServer = true;

    // Writes every key in the save order, in one file write; false when that failed. The password
    // is stored only in the protected form (PasswordVault.h), and only while SavePassword is set;
    // turning SavePassword off removes a stored password from the file.
    bool SaveToIni(vk::TIniFile* ini);
    // Reads every key with the field's value as default. The signal counts are written back (the
    // lists are fixed); when that write fails the rest is still read and the result is false.
    // A stored password in the scrambled or the protected form is read; an undecodable one
    // reads as empty with an event.
    bool LoadFromIni(vk::TIniFile* ini);
    bool SaveSignal(vk::TIniFile* ini, const std::string& name, TSignalSet* signal);
    bool LoadSignal(vk::TIniFile* ini, const std::string& name, TSignalSet* signal);
};

bool SaveColorSet(const TColor colors[6], vk::TIniFile* ini, const std::string& section);
bool LoadColorSet(TColor colors[6], vk::TIniFile* ini, const std::string& section);

bool SaveCalibrateTableToIni(vk::TIniFile* ini, const std::string& section, const TCalibrateTable* table);
// A Size above 512 in the file is cut to 512 (the table's slots) with an event (flags 68); a
// point that is missing or not a number keeps its old value, also with an event.
bool LoadCalibrateTableFromIni(vk::TIniFile* ini, const std::string& section, TCalibrateTable* table);
// Piecewise-linear through the points in any order, extrapolating from the two nearest points
// on one side; 0 for a missing table, a Size outside 1..511 or an x that is not a finite number.
double InterpolateCalibration(double x, const TCalibrateTable* table, bool clipNegative);

extern TConfig AppConfig;
