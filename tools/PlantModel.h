#pragma once
// A small stand-in for the plant behind the console's analogue modules: what the two input
// modules measure (per section: pulp density, pulp flow, two tank levels) and what the two
// output modules last received. Any thread may set and read it.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace modsim {

constexpr int InputChannels = 8;   // channels of an input module
constexpr int OutputChannels = 4;  // channels of an output module

struct TModuleAddresses {
    int input[2] = {1, 2};   // input modules of section 1 and 2
    int output[2] = {3, 4};  // output modules of section 1 and 2
};

class TPlantModel {
public:
    // Measured values by input channel; the console's default signals put density on channel
    // 0, pulp flow on 1 and the two levels on 2 and 3. The module reports each value as a
    // count: rounded, limited to -32768..32767.
    void SetChannel(int section, int channel, double value);
    double Channel(int section, int channel) const;
    void SetDensity(int section, double gPerL) { SetChannel(section, 0, gPerL); }
    void SetPulpFlow(int section, double m3PerH) { SetChannel(section, 1, m3PerH); }
    void SetLevel1(int section, double percent) { SetChannel(section, 2, percent); }
    void SetLevel2(int section, double percent) { SetChannel(section, 3, percent); }

    // A running plant does not stand still: with a variation set, every measured value swings
    // slowly around the value set for it, as a sine with a period of its own (41 minutes to
    // about two hours, so a shift shows several swings on every chart) and the given amplitude as a
    // fraction of the value. 0 (the default) leaves the values as they were set.
    void SetVariation(double relativeAmplitude);
    // Seconds since the variation began; tests set their own clock.
    void SetClock(std::function<double()> secondsNow);

    // A silent module answers nothing (a broken line or a module switched off).
    void SetSilent(int address, bool silent);
    bool Silent(int address) const;

    // What an output module received: the last value per channel and how many writes came.
    void RecordOutput(int section, int channel, double value);
    bool LastOutput(int section, int channel, double& value) const;
    int OutputWrites(int section, int channel) const;
    // Every write in arrival order as the command texts, for tests that check the sequence.
    void RecordCommand(const std::string& command);
    std::string CommandLog() const;  // commands joined by '\n'
    void ClearCommandLog();

private:
    mutable std::mutex mu_;
    double inputs_[2][InputChannels] = {};
    double variation_ = 0;
    std::function<double()> clock_;
    double outputs_[2][OutputChannels] = {};
    int writes_[2][OutputChannels] = {};
    std::map<int, bool> silent_;
    std::string commands_;
};

// The answer of the modules at `addresses` to one command line (without its CR), or false
// when no module answers it:
//   "$AAA"         input module AA: "!" + eight groups of four upper-case hexadecimal digits;
//   "#AAN+00.000"  output module AA, channel N: ">" and the value stored in the model; a
//                  channel the module lacks or a malformed value gets "?AA".
bool AnswerModuleCommand(TPlantModel& model, const TModuleAddresses& addresses, const std::string& line,
                         std::string& answer);

}  // namespace modsim
