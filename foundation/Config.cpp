/*
 * Holds the program's settings in one global object, reads and writes them to an INI file key by
 * key, and turns a signal's calibration table into a value by piecewise-linear lookup. The
 * constructor builds the fixed input and output signal lists, which the object owns and deletes.
 * SaveToIni and LoadFromIni walk the same sections in the same order and hand each listed signal
 * to SaveSignal or LoadSignal, which keep its calibration table in a section named after the
 * signal with "_CALIBR" appended. Colour sets travel as hex text. Calibration load and save errors
 * are posted as events, not thrown.
 */
#include "foundation/Config.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "foundation/Eventlog.h"
#include "foundation/PasswordVault.h"
#include "platform/core/FloatFormat.h"

// The one settings object the program reads through; it owns the signal objects its constructor
// creates.
TConfig AppConfig;

namespace {

// Input signal names, four per section: with perSection 4 the first four land in section 0 and the
// last four in section 1.
const char* const kInputNames[8] = {"PLF_1", "RVF_1", "URFK_1", "URFK12_1", "PLF_2", "RVF_2", "URFK_2", "URFK12_2"};
// Output signal names, three per section, split the same way with perSection 3.
const char* const kOutputNames[6] = {"OARS_1", "OARP_1", "OAFL_1", "OARS_2", "OARP_2", "OAFL_2"};
// Key names of the six colours in an OnColors or OffColors section, in the arrays' slot order.
const char* const kColorKeys[6] = {"Pulpa", "Reciver", "PenoGen", "FlotoConc", "FlotOut", "Flok"};
constexpr int kCalibrateEvent = 68;  // logged only

// Colour as "0x" plus the hex text IntToHex gives for width 8; LoadColorSet also uses this form as
// its default for a missing key.
std::string ColorText(TColor c) {
    return "0x" + vk::IntToHex(static_cast<uint32_t>(c), 8);
}

// Posts the routine name and the quoted message as one event with flags kCalibrateEvent.
void CalibrateFailure(const char* routine, const std::string& message) {
    EventPost(std::string("Критическая ошибка в ") + routine + "(): \"" + message + "\".", kCalibrateEvent);
}

// The default place of signal `index` of a list that has `perSection` signals for each
// section, section by section: channel and value slot both the position within its section.
TSignalSet* DefaultSignal(const char* name, int index, int perSection) {
    // Example: input index 5 with four per section gives channel 1, value slot 1, section 1;
    // output index 4 with three per section gives channel 1, slot 1, section 1. The caller owns
    // the new object.
    auto* sig = new TSignalSet;
    sig->SignalName = name;
    sig->Chanel = index % perSection;
    sig->RecIndex = index % perSection;
    sig->Section = index / perSection;
    return sig;
}

}  // namespace

// Every coefficient starts at 1/60 for both sections, so LoadFromIni falls back to that for a
// missing key.
TConfig::TConfig() {
    for (int s = 0; s < 2; ++s) {
        KVF[s] = KGF[s] = KVRRS[s] = KVRRP[s] = KVRRFL[s] = 1.0 / 60.0;
    }
    // Eight inputs and six outputs match the default ADC_signal_count and DAC_signal_count; the
    // slots after them stay null.
    for (int i = 0; i < 8; ++i) ADC_signals[i] = DefaultSignal(kInputNames[i], i, 4);
    for (int i = 0; i < 6; ++i) DAC_signals[i] = DefaultSignal(kOutputNames[i], i, 3);
}

// The signals belong to this object; nulling each slot after delete leaves no dangling pointer,
// and copying is disabled so no second object deletes them.
TConfig::~TConfig() {
    for (auto*& s : ADC_signals) {
        delete s;
        s = nullptr;
    }
    for (auto*& s : DAC_signals) {
        delete s;
        s = nullptr;
    }
}

// Gives false for a null file or when a write or EndUpdate throws; the first throwing write stops
// every key after it.
bool TConfig::SaveToIni(vk::TIniFile* ini) {
    if (!ini) return false;
    // One write of the whole file at the end; a failure part-way still keeps the keys before it.
    ini->BeginUpdate();
    bool ok = true;
    try {
        ini->WriteString("MySQL", "Host", Host);
        ini->WriteString("MySQL", "Login", Login);
        if (!SavePassword) {
            // A password the operator no longer wants kept leaves the file.
            ini->DeleteKey("MySQL", "Password");
        } else if (!Password.empty()) {
            // With SavePassword set but Password empty, or when ProtectPassword returns empty, the
            // Password key in the file is left as it was.
            const std::string stored = ProtectPassword(Password);
            if (!stored.empty()) ini->WriteString("MySQL", "Password", stored);
        }
        ini->WriteInteger("MySQL", "Version", Version);
        ini->WriteBool("MySQL", "SavePassword", SavePassword);
        ini->WriteBool("MySQL", "Disabled", Disabled);

        ini->WriteBool("System", "ReplaceShell", ReplaceShell);
        ini->WriteBool("System", "ShutdownOnExit", ShutdownOnExit);
        ini->WriteBool("System", "SaveLogFlag", SaveLogFlag);
        ini->WriteBool("System", "AutoStartControl", AutoStartControl);
        ini->WriteBool("System", "LanServer", LanServer);

        ini->WriteString("COM", "HardReadPort", HardReadPort);
        ini->WriteString("COM", "HardWritePort", HardWritePort);
        ini->WriteString("COM", "ServerLinkPort", ServerLinkPort);
        ini->WriteString("COM", "ServerLinkPrefix", ServerLinkPrefix);
        ini->WriteInteger("COM", "ReadPortSpeed", ReadPortSpeed);
        ini->WriteInteger("COM", "WritePortSpeed", WritePortSpeed);
        ini->WriteInteger("COM", "LinkPortSpeed", LinkPortSpeed);

        ini->WriteInteger("ICP", "I7017_1_addr", I7017_1_addr);
        ini->WriteInteger("ICP", "I7017_2_addr", I7017_2_addr);
        ini->WriteInteger("ICP", "I7024_1_addr", I7024_1_addr);
        ini->WriteInteger("ICP", "I7024_2_addr", I7024_2_addr);
        // The count goes first, then at most MaxSignals (10) signals, each in a section named by
        // its SignalName; a null slot writes nothing.
        ini->WriteInteger("ICP", "ADC_signal_count", ADC_signal_count);
        for (int i = 0; i < ADC_signal_count && i < MaxSignals; ++i)
            if (ADC_signals[i]) SaveSignal(ini, ADC_signals[i]->SignalName, ADC_signals[i]);
        ini->WriteInteger("ICP", "DAC_signal_count", DAC_signal_count);
        for (int i = 0; i < DAC_signal_count && i < MaxSignals; ++i)
            if (DAC_signals[i]) SaveSignal(ini, DAC_signals[i]->SignalName, DAC_signals[i]);

        // Keys are the name plus the section number from 1: k = 3, s = 1 writes KVRRP_2 from
        // KVRRP[1]. LoadFromIni repeats these two arrays, so a name or order change must be made
        // in both.
        const char* const names[5] = {"KVF", "KGF", "KVRRS", "KVRRP", "KVRRFL"};
        double* const values[5] = {KVF, KGF, KVRRS, KVRRP, KVRRFL};
        for (int k = 0; k < 5; ++k)
            for (int s = 0; s < 2; ++s)
                ini->WriteFloat("CONST", std::string(names[k]) + "_" + std::to_string(s + 1), values[k][s]);
        ini->WriteFloat("CONST", "MAX_TRRS", MAX_TRRS);
        ini->WriteFloat("CONST", "MAX_TRRP", MAX_TRRP);
        ini->WriteFloat("CONST", "MAX_TRFL", MAX_TRFL);
        ini->WriteFloat("CONST", "MAX_ZRRS", MAX_ZRRS);
        ini->WriteFloat("CONST", "MAX_ZRRP", MAX_ZRRP);
        ini->WriteFloat("CONST", "MAX_ZRFL", MAX_ZRFL);
        ini->WriteFloat("CONST", "MIN_RVF", MIN_RVF);

        SaveColorSet(OnColors, ini, "OnColors");
        SaveColorSet(OffColors, ini, "OffColors");

        // For n = 0 the keys are emul_I7017_1_flag, disable_dac_write_flag1 (no underscore before
        // the digit) and emul_I7017_1_rez; LoadFromIni spells them the same way.
        for (int n = 0; n < 2; ++n) {
            const std::string d = std::to_string(n + 1);
            ini->WriteBool("Emul", "emul_I7017_" + d + "_flag", emul_I7017_flag[n]);
            ini->WriteBool("Emul", "disable_dac_write_flag" + d, disable_dac_write_flag[n]);
            ini->WriteString("Emul", "emul_I7017_" + d + "_rez", emul_I7017_rez[n]);
        }
    } catch (const std::exception&) {
        ok = false;
    }
    // A separate try so an EndUpdate exception does not escape; either failure makes the result
    // false.
    try {
        ini->EndUpdate();
    } catch (const std::exception&) {
        ok = false;
    }
    return ok;
}

// Gives false for a null file or when a read throws; fields read before the throw keep their new
// values, the rest keep theirs. A failed count write alone also gives false, after every key is
// read.
bool TConfig::LoadFromIni(vk::TIniFile* ini) {
    if (!ini) return false;
    // Reading never fails; what can fail is writing the signal counts back. A file that cannot
    // be written must not cost the rest of the settings, so every section is read regardless.
    bool ok = true;
    // Each count write catches its own exception, so a failure only clears ok and reading goes on
    // with the next key.
    auto writeCount = [&](const char* key, int value) {
        try {
            ini->WriteInteger("ICP", key, value);
        } catch (const std::exception&) {
            ok = false;
        }
    };
    try {
        Host = ini->ReadString("MySQL", "Host", Host);
        Login = ini->ReadString("MySQL", "Login", Login);
        // Cleared first, so the password ends empty unless SavePassword is set and a non-empty
        // stored value is found.
        Password.clear();
        SavePassword = ini->ReadBool("MySQL", "SavePassword", SavePassword);
        if (SavePassword) {
            const std::string stored = ini->ReadString("MySQL", "Password", "");
            if (!stored.empty()) RevealStoredPassword(stored, Password);
        }
        Version = ini->ReadInteger("MySQL", "Version", Version);
        Disabled = ini->ReadBool("MySQL", "Disabled", Disabled);

        ReplaceShell = ini->ReadBool("System", "ReplaceShell", ReplaceShell);
        ShutdownOnExit = ini->ReadBool("System", "ShutdownOnExit", ShutdownOnExit);
        SaveLogFlag = ini->ReadBool("System", "SaveLogFlag", SaveLogFlag);
        AutoStartControl = ini->ReadBool("System", "AutoStartControl", AutoStartControl);
        LanServer = ini->ReadBool("System", "LanServer", LanServer);

        HardReadPort = ini->ReadString("COM", "HardReadPort", HardReadPort);
        HardWritePort = ini->ReadString("COM", "HardWritePort", HardWritePort);
        ServerLinkPort = ini->ReadString("COM", "ServerLinkPort", ServerLinkPort);
        ServerLinkPrefix = ini->ReadString("COM", "ServerLinkPrefix", ServerLinkPrefix);
        ReadPortSpeed = ini->ReadInteger("COM", "ReadPortSpeed", ReadPortSpeed);
        WritePortSpeed = ini->ReadInteger("COM", "WritePortSpeed", WritePortSpeed);
        LinkPortSpeed = ini->ReadInteger("COM", "LinkPortSpeed", LinkPortSpeed);

        I7017_1_addr = ini->ReadInteger("ICP", "I7017_1_addr", I7017_1_addr);
        I7017_2_addr = ini->ReadInteger("ICP", "I7017_2_addr", I7017_2_addr);
        I7024_1_addr = ini->ReadInteger("ICP", "I7024_1_addr", I7024_1_addr);
        I7024_2_addr = ini->ReadInteger("ICP", "I7024_2_addr", I7024_2_addr);
        // The lists are fixed: the counts in the file are overwritten, never read.
        writeCount("ADC_signal_count", ADC_signal_count);
        // Each signal is read from the section named by the SignalName it already has in memory.
        for (int i = 0; i < ADC_signal_count && i < MaxSignals; ++i)
            if (ADC_signals[i]) LoadSignal(ini, ADC_signals[i]->SignalName, ADC_signals[i]);
        writeCount("DAC_signal_count", DAC_signal_count);
        for (int i = 0; i < DAC_signal_count && i < MaxSignals; ++i)
            if (DAC_signals[i]) LoadSignal(ini, DAC_signals[i]->SignalName, DAC_signals[i]);

        const char* const names[5] = {"KVF", "KGF", "KVRRS", "KVRRP", "KVRRFL"};
        double* const values[5] = {KVF, KGF, KVRRS, KVRRP, KVRRFL};
        // Same key names as SaveToIni; each default is the value the constructor or an earlier
        // load left in the array.
        for (int k = 0; k < 5; ++k)
            for (int s = 0; s < 2; ++s)
                values[k][s] = ini->ReadFloat("CONST", std::string(names[k]) + "_" + std::to_string(s + 1), values[k][s]);
        MAX_TRRS = ini->ReadFloat("CONST", "MAX_TRRS", MAX_TRRS);
        MAX_TRRP = ini->ReadFloat("CONST", "MAX_TRRP", MAX_TRRP);
        MAX_TRFL = ini->ReadFloat("CONST", "MAX_TRFL", MAX_TRFL);
        MAX_ZRRS = ini->ReadFloat("CONST", "MAX_ZRRS", MAX_ZRRS);
        MAX_ZRRP = ini->ReadFloat("CONST", "MAX_ZRRP", MAX_ZRRP);
        MAX_ZRFL = ini->ReadFloat("CONST", "MAX_ZRFL", MAX_ZRFL);
        MIN_RVF = ini->ReadFloat("CONST", "MIN_RVF", MIN_RVF);

        LoadColorSet(OnColors, ini, "OnColors");
        LoadColorSet(OffColors, ini, "OffColors");

        for (int n = 0; n < 2; ++n) {
            const std::string d = std::to_string(n + 1);
            emul_I7017_flag[n] = ini->ReadBool("Emul", "emul_I7017_" + d + "_flag", emul_I7017_flag[n]);
            disable_dac_write_flag[n] = ini->ReadBool("Emul", "disable_dac_write_flag" + d, disable_dac_write_flag[n]);
            emul_I7017_rez[n] = ini->ReadString("Emul", "emul_I7017_" + d + "_rez", emul_I7017_rez[n]);
        }
    } catch (const std::exception&) {
        return false;
    }
    return ok;
}

// Needs a non-empty section name; the calibration table is written only after the four signal keys
// were, and its result is this method's result.
bool TConfig::SaveSignal(vk::TIniFile* ini, const std::string& name, TSignalSet* signal) {
    if (!ini || !signal || name.empty()) return false;
    try {
        ini->WriteInteger(name, "Chanel", signal->Chanel);
        ini->WriteInteger(name, "RecIndex", signal->RecIndex);
        ini->WriteBool(name, "InverseFlag", signal->InverseFlag);
        ini->WriteInteger(name, "AverageSize", signal->AverageSize);
    } catch (const std::exception&) {
        return false;
    }
    return SaveCalibrateTableToIni(ini, name + "_CALIBR", &signal->CalibrateTable);
}

// Every key defaults to the value in memory, so a missing section leaves the signal unchanged;
// Section and SignalName are never read from the file.
bool TConfig::LoadSignal(vk::TIniFile* ini, const std::string& name, TSignalSet* signal) {
    if (!ini || !signal || name.empty()) return false;
    try {
        signal->Chanel = ini->ReadInteger(name, "Chanel", signal->Chanel);
        signal->RecIndex = ini->ReadInteger(name, "RecIndex", signal->RecIndex);
        signal->InverseFlag = ini->ReadBool(name, "InverseFlag", signal->InverseFlag);
        signal->AverageSize = ini->ReadInteger(name, "AverageSize", signal->AverageSize);
    } catch (const std::exception&) {
        return false;
    }
    return LoadCalibrateTableFromIni(ini, name + "_CALIBR", &signal->CalibrateTable);
}

// Gives false on a null array or file or a throwing write; a throw stops the colours after it.
bool SaveColorSet(const TColor colors[6], vk::TIniFile* ini, const std::string& section) {
    if (!colors || !ini) return false;
    try {
        for (int i = 0; i < 6; ++i) ini->WriteString(section, kColorKeys[i], ColorText(colors[i]));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool LoadColorSet(TColor colors[6], vk::TIniFile* ini, const std::string& section) {
    if (!colors || !ini) return false;
    try {
        for (int i = 0; i < 6; ++i) {
            // A missing key falls back to the current colour in the same text form SaveColorSet
            // writes.
            const std::string text = ini->ReadString(section, kColorKeys[i], ColorText(colors[i]));
            int v = 0;
            if (!vk::TryStrToInt(text, v)) return false;  // the keys before keep their new values
            colors[i] = v;
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Writes Size as it is but at most 512 points: Size = 600 writes Size=600 with AVal0..AVal511 and
// FVal0..FVal511, which the loader cuts back to 512 with an event. Only the first error is
// reported, the EndUpdate one only when the writes succeeded; either posts an event and gives
// false.
bool SaveCalibrateTableToIni(vk::TIniFile* ini, const std::string& section, const TCalibrateTable* table) {
    if (!ini || !table || section.empty()) return false;
    ini->BeginUpdate();
    std::string error;
    try {
        ini->WriteInteger(section, "Size", table->Size);
        const int n = std::min(table->Size, MaxCalibratePoints);
        for (int i = 0; i < n; ++i) {
            ini->WriteFloat(section, "AVal" + std::to_string(i), table->AVal[i]);
            ini->WriteFloat(section, "FVal" + std::to_string(i), table->FVal[i]);
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    try {
        ini->EndUpdate();
    } catch (const std::exception& e) {
        if (error.empty()) error = e.what();
    }
    if (!error.empty()) {
        CalibrateFailure("SaveCalibrateTableToIni", error);
        return false;
    }
    return true;
}

bool LoadCalibrateTableFromIni(vk::TIniFile* ini, const std::string& section, TCalibrateTable* table) {
    if (!ini || !table || section.empty()) return false;
    try {
        // Without a Size key the table keeps its current Size, and missing or bad points are
        // skipped without being reported.
        const bool sizeGiven = ini->ValueExists(section, "Size");
        std::vector<std::string> bad;
        if (sizeGiven) {
            int size = 0;
            // Read as text so a Size that is not an integer can be named in the event; such a Size
            // leaves the current one in place.
            if (vk::TryStrToInt(ini->ReadString(section, "Size", ""), size)) table->Size = size;
            else bad.push_back("Size");
        }
        if (table->Size > MaxCalibratePoints) {
            // The table holds 512 points: the rest of the file's points are never read.
            CalibrateFailure("LoadCalibrateTableFromIni", "Size=" + std::to_string(table->Size) + " в разделе " +
                                                              section + " больше " +
                                                              std::to_string(MaxCalibratePoints));
            table->Size = MaxCalibratePoints;
        }
        // A Size of zero or below reads no points.
        for (int i = 0; i < table->Size; ++i) {
            for (int k = 0; k < 2; ++k) {
                const std::string key = (k == 0 ? "AVal" : "FVal") + std::to_string(i);
                // k = 0 reads AVal i and k = 1 reads FVal i, so keys go AVal0, FVal0, AVal1, FVal1
                // and so on.
                double& slot = k == 0 ? table->AVal[i] : table->FVal[i];
                const std::string text = ini->ReadString(section, key, "");
                double v = 0;
                if (vk::TryStrToFloat(text, v, true)) slot = v;
                else if (sizeGiven) bad.push_back(key);  // missing or not a number: the old value stays
            }
        }
        if (!bad.empty()) {
            std::string list;
            // The event names at most eight keys: with ten bad keys it lists the first eight
            // followed by ", ...".
            for (size_t i = 0; i < bad.size() && i < 8; ++i) list += (i ? ", " : "") + bad[i];
            if (bad.size() > 8) list += ", ...";
            CalibrateFailure("LoadCalibrateTableFromIni",
                             "в разделе " + section + " нет или не число: " + list);
        }
    } catch (const std::exception& e) {
        // Any exception posts its message and gives false; points read before it stay in the
        // table.
        CalibrateFailure("LoadCalibrateTableFromIni", e.what());
        return false;
    }
    return true;
}

double InterpolateCalibration(double x, const TCalibrateTable* table, bool clipNegative) {
    if (!table || table->Size < 1 || table->Size > MaxCalibratePoints - 1) return 0;
    // A value that is not a number has no place on the table.
    if (!std::isfinite(x)) return 0;
    const double* a = table->AVal;
    const double* f = table->FVal;
    const int n = table->Size;
    // A single point gives its F value for every x.
    if (n == 1) return f[0];

    // Straight line through points lo and up, evaluated at x; equal A values give f[lo] instead of
    // dividing by zero. clipNegative only affects results of this line: exact hits and
    // single-point fallbacks come back unclipped.
    auto line = [&](int lo, int up) {
        if (a[up] == a[lo]) return f[lo];
        const double r = f[lo] + (x - a[lo]) * (f[up] - f[lo]) / (a[up] - a[lo]);
        return clipNegative && r < 0 ? 0.0 : r;
    };
    if (n == 2) {
        if (a[1] == a[0]) return f[0];
        return line(0, 1);
    }

    // below is the point with the largest A under x, above the one with the smallest A over it; on
    // equal A the first index wins. Example: A = {0, 100, 50}, F = {0, 200, 80}, x = 75 picks
    // below 2 and above 1, giving 80 + 25 * 120 / 50 = 140.
    int below = -1, above = -1;
    for (int i = 0; i < n; ++i) {
        // An x equal to some A returns that point's F at once, the first such index if A repeats.
        if (x == a[i]) return f[i];
        if (a[i] < x) {
            if (below < 0 || a[i] > a[below]) below = i;
        } else if (a[i] > x) {
            if (above < 0 || a[i] < a[above]) above = i;
        }
    }
    if (below >= 0 && above >= 0) return line(below, above);
    // x lies above every A: extrapolate from the highest point and the next lower one. With the
    // table above, x = 150 uses points 2 and 1: 80 + 100 * 120 / 50 = 320. When no lower A exists,
    // f[upper] is returned.
    if (above < 0) {
        const int upper = below;
        int lower = -1;
        for (int i = 0; i < n; ++i)
            if (a[i] < a[upper] && (lower < 0 || a[i] > a[lower])) lower = i;
        if (lower < 0) return f[upper];
        return line(lower, upper);
    }
    // x lies below every A: extrapolate from the lowest point and the next higher one, or return
    // its F when there is no higher A.
    const int lower = above;
    int upper = -1;
    for (int i = 0; i < n; ++i)
        if (a[i] > a[lower] && (upper < 0 || a[i] < a[upper])) upper = i;
    if (upper < 0) return f[lower];
    return line(lower, upper);
}
