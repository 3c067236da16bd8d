#include "tools/PlantModel.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace modsim {

namespace {

bool ValidSection(int section) { return section == 0 || section == 1; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Two hexadecimal digits at line[pos], or -1.
int HexByte(const std::string& line, size_t pos) {
    // A line too short to hold two digits from pos yields -1.
    if (line.size() < pos + 2) return -1;
    const int hi = HexDigit(line[pos]), lo = HexDigit(line[pos + 1]);
    if (hi < 0 || lo < 0) return -1;
    // Example: "1F" gives 1 * 16 + 15 = 31.
    return hi * 16 + lo;
}

// "+DD.DDD" exactly, read without the process locale.
bool ParseOutputValue(const std::string& text, double& value) {
    // The sign, two integer digits, a point at index 3 and three decimals are required. For
    // "+12.345" the digits accumulate to 12345 thousandths, giving 12.345; "-05.000" gives -5.0.
    if (text.size() != 7 || (text[0] != '+' && text[0] != '-') || text[3] != '.') return false;
    long thousandths = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        if (i == 3) continue;
        if (text[i] < '0' || text[i] > '9') return false;
        thousandths = thousandths * 10 + (text[i] - '0');
    }
    value = (text[0] == '-' ? -1.0 : 1.0) * static_cast<double>(thousandths) / 1000.0;
    return true;
}

std::string Count16(double value) {
    double r = std::round(value);
    // The negated comparison is also true for NaN, so NaN becomes -32768.
    if (!(r >= -32768)) r = -32768;  // also for a value that is not a number
    if (r > 32767) r = 32767;
    // Negative counts come out as two's complement. For example, -1 becomes 0xFFFF, giving "FFFF",
    // and 100.4 rounds to 100, giving "0064".
    const auto bits = static_cast<uint16_t>(static_cast<int16_t>(r));
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(bits));
    return buf;
}

}  // namespace

void TPlantModel::SetChannel(int section, int channel, double value) {
    // A section or channel out of range is ignored without error.
    if (!ValidSection(section) || channel < 0 || channel >= InputChannels) return;
    std::lock_guard<std::mutex> g(mu_);
    inputs_[section][channel] = value;
}

double TPlantModel::Channel(int section, int channel) const {
    if (!ValidSection(section) || channel < 0 || channel >= InputChannels) return 0;
    std::lock_guard<std::mutex> g(mu_);
    const double value = inputs_[section][channel];
    // Without a variation or a clock, the stored value is returned unchanged.
    if (variation_ == 0 || !clock_) return value;
    // Each channel of each section swings with its own period and phase, so density, flow
    // and the levels do not rise and fall together.
    constexpr double Pi = 3.14159265358979323846;
    // Example: section 0, channel 0 has a period of 60 * 41 = 2460 s; section 1, channel 7 has 60
    // * (41 + 63 + 13) = 7020 s.
    const double periodSeconds = 60.0 * (41 + 9 * channel + 13 * section);
    const double phase = channel + 2.5 * section;
    // With a variation of 0.1 and a stored value of 50, the result swings between 45 and 55.
    return value * (1 + variation_ * std::sin(2 * Pi * clock_() / periodSeconds + phase));
}

void TPlantModel::SetVariation(double relativeAmplitude) {
    std::lock_guard<std::mutex> g(mu_);
    // A non-finite amplitude counts as 0. A clock is made only when none is set, so a clock from
    // an earlier SetClock is kept, and the default clock starts at the first SetVariation.
    variation_ = std::isfinite(relativeAmplitude) ? relativeAmplitude : 0;
    if (!clock_) {
        const auto start = std::chrono::steady_clock::now();
        clock_ = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    }
}

void TPlantModel::SetClock(std::function<double()> secondsNow) {
    std::lock_guard<std::mutex> g(mu_);
    clock_ = std::move(secondsNow);
}

void TPlantModel::SetSilent(int address, bool silent) {
    std::lock_guard<std::mutex> g(mu_);
    // Any address may be marked, including one that no module uses.
    silent_[address] = silent;
}

bool TPlantModel::Silent(int address) const {
    std::lock_guard<std::mutex> g(mu_);
    auto it = silent_.find(address);
    // An address never marked is not silent.
    return it != silent_.end() && it->second;
}

void TPlantModel::RecordOutput(int section, int channel, double value) {
    if (!ValidSection(section) || channel < 0 || channel >= OutputChannels) return;
    std::lock_guard<std::mutex> g(mu_);
    outputs_[section][channel] = value;
    // The write count lets LastOutput tell a written 0 from a channel never written.
    ++writes_[section][channel];
}

bool TPlantModel::LastOutput(int section, int channel, double& value) const {
    if (!ValidSection(section) || channel < 0 || channel >= OutputChannels) return false;
    std::lock_guard<std::mutex> g(mu_);
    value = outputs_[section][channel];
    return writes_[section][channel] > 0;
}

int TPlantModel::OutputWrites(int section, int channel) const {
    if (!ValidSection(section) || channel < 0 || channel >= OutputChannels) return 0;
    std::lock_guard<std::mutex> g(mu_);
    return writes_[section][channel];
}

void TPlantModel::RecordCommand(const std::string& command) {
    std::lock_guard<std::mutex> g(mu_);
    // Once the log is over a million characters, it is emptied before the next command is added,
    // so all earlier entries are lost.
    if (commands_.size() > 1000000) commands_.clear();  // a long run keeps memory bounded
    if (!commands_.empty()) commands_ += '\n';
    commands_ += command;
}

std::string TPlantModel::CommandLog() const {
    std::lock_guard<std::mutex> g(mu_);
    return commands_;
}

void TPlantModel::ClearCommandLog() {
    std::lock_guard<std::mutex> g(mu_);
    commands_.clear();
}

bool AnswerModuleCommand(TPlantModel& model, const TModuleAddresses& addresses, const std::string& line,
                         std::string& answer) {
    // An input read is exactly four characters. For example, "$01A" reads address 1, which by
    // default is section 1's input module; the answer "!" plus 8 groups of 4 hex digits is 33
    // characters long.
    if (line.size() == 4 && line[0] == '$' && line[3] == 'A') {
        const int address = HexByte(line, 1);
        for (int section = 0; section < 2; ++section) {
            // A bad hex digit gives -1 and matches no section; if both sections share an address,
            // the first one answers.
            if (address < 0 || address != addresses.input[section] || model.Silent(address)) continue;
            answer = "!";
            for (int c = 0; c < InputChannels; ++c) answer += Count16(model.Channel(section, c));
            return true;
        }
        return false;
    }
    if (line.size() >= 4 && line[0] == '#') {
        const int address = HexByte(line, 1);
        for (int section = 0; section < 2; ++section) {
            if (address < 0 || address != addresses.output[section] || model.Silent(address)) continue;
            // The write is logged before it is validated, so a malformed write to a present module
            // is logged too.
            model.RecordCommand(line);
            // A non-digit channel character gives a value outside 0..3 and is rejected. Example:
            // "#031+12.500" is address 3, channel 1, value 12.5, and the answer is ">".
            const int channel = line[3] - '0';
            double value = 0;
            if (channel < 0 || channel >= OutputChannels || !ParseOutputValue(line.substr(4), value)) {
                // The error answer repeats the two address digits, for example "?03".
                answer = "?" + line.substr(1, 2);
                return true;
            }
            model.RecordOutput(section, channel, value);
            answer = ">";
            return true;
        }
    }
    // Any other line, or a line addressed to no configured, non-silent module, gets no answer.
    return false;
}

}  // namespace modsim
