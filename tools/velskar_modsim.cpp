// velskar_modsim: answers the console's analogue input and output modules on serial lines,
// with a plant model a person (on standard input) or a script can set.
//
//   velskar_modsim [--ini Velskar_Local.INI] [--in-addr A1,A2] [--out-addr A3,A4]
//                  [--pty LINKPATH]... [--device PATH]... [--set S:CH=VALUE]... [--vary FRACTION]
//
// --vary lets every measured value swing slowly around the value set for it, by FRACTION of it
// (0.1: plus or minus 10 %), as a running plant does.
// --pty makes a new pseudo-terminal and points LINKPATH (a symbolic link) at its slave, which
// the console then opens as its port; --device serves an existing device. Every line answers
// all four modules. Commands on standard input, one per line:
//   set S CH VALUE   input module of section S (1 or 2), channel CH (0..7) measures VALUE
//   silent ADDR 1|0  module at address ADDR stops or resumes answering
//   show             the measured values and the last value written to each output channel
//   quit
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/IniFile.h"
#include "tools/ModuleLine.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

bool ParsePair(const std::string& text, int& a, int& b) {
    char comma = 0;
    std::istringstream in(text);
    return static_cast<bool>(in >> a >> comma >> b) && comma == ',';
}

bool ParseSet(const std::string& text, int& section, int& channel, double& value) {
    // S:CH=VALUE
    char colon = 0, eq = 0;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    return static_cast<bool>(in >> section >> colon >> channel >> eq >> value) && colon == ':' && eq == '=';
}

void Show(const modsim::TPlantModel& model) {
    for (int s = 0; s < 2; ++s) {
        std::printf("section %d in:", s + 1);
        for (int c = 0; c < modsim::InputChannels; ++c) std::printf(" %g", model.Channel(s, c));
        std::printf("   out:");
        for (int c = 0; c < modsim::OutputChannels; ++c) {
            double v = 0;
            if (model.LastOutput(s, c, v)) std::printf(" %.3f", v);
            else std::printf(" -");
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: velskar_modsim [--ini FILE] [--in-addr A1,A2] [--out-addr A3,A4]\n"
                 "                      [--pty LINKPATH]... [--device PATH]... [--set S:CH=VALUE]...\n"
                 "                      [--vary FRACTION]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    modsim::TPlantModel model;
    modsim::TModuleAddresses addresses;
    std::vector<std::string> ptyLinks, devices;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--ini" && next(v)) {
            vk::TIniFile ini(v);
            addresses.input[0] = ini.ReadInteger("ICP", "I7017_1_addr", addresses.input[0]);
            addresses.input[1] = ini.ReadInteger("ICP", "I7017_2_addr", addresses.input[1]);
            addresses.output[0] = ini.ReadInteger("ICP", "I7024_1_addr", addresses.output[0]);
            addresses.output[1] = ini.ReadInteger("ICP", "I7024_2_addr", addresses.output[1]);
        } else if (a == "--in-addr" && next(v)) {
            if (!ParsePair(v, addresses.input[0], addresses.input[1])) return Usage();
        } else if (a == "--out-addr" && next(v)) {
            if (!ParsePair(v, addresses.output[0], addresses.output[1])) return Usage();
        } else if (a == "--pty" && next(v)) {
            ptyLinks.push_back(v);
        } else if (a == "--device" && next(v)) {
            devices.push_back(v);
        } else if (a == "--set" && next(v)) {
            int s = 0, c = 0;
            double value = 0;
            if (!ParseSet(v, s, c, value) || s < 1 || s > 2 || c < 0 || c >= modsim::InputChannels) return Usage();
            model.SetChannel(s - 1, c, value);
        } else if (a == "--vary" && next(v)) {
            std::istringstream in(v);
            in.imbue(std::locale::classic());
            double fraction = 0;
            if (!(in >> fraction) || !in.eof() || !(fraction >= 0 && fraction < 1)) return Usage();
            model.SetVariation(fraction);
        } else {
            return Usage();
        }
    }
    if (ptyLinks.empty() && devices.empty()) return Usage();

    std::vector<std::unique_ptr<modsim::TModuleLine>> lines;
    for (const auto& link : ptyLinks) {
        auto line = std::make_unique<modsim::TModuleLine>(model, addresses);
        std::string slave, error;
        if (!line->CreatePty(slave, error)) {
            std::fprintf(stderr, "velskar_modsim: %s\n", error.c_str());
            return 1;
        }
        std::error_code ec;
        std::filesystem::remove(link, ec);
        std::filesystem::create_symlink(slave, link, ec);
        if (ec) {
            std::fprintf(stderr, "velskar_modsim: cannot link %s: %s\n", link.c_str(), ec.message().c_str());
            return 1;
        }
        std::printf("%s -> %s\n", link.c_str(), slave.c_str());
        lines.push_back(std::move(line));
    }
    for (const auto& dev : devices) {
        auto line = std::make_unique<modsim::TModuleLine>(model, addresses);
        std::string error;
        if (!line->OpenDevice(dev, error)) {
            std::fprintf(stderr, "velskar_modsim: %s\n", error.c_str());
            return 1;
        }
        lines.push_back(std::move(line));
    }
    std::printf("input modules %d, %d; output modules %d, %d\n", addresses.input[0], addresses.input[1],
                addresses.output[0], addresses.output[1]);
    std::fflush(stdout);
    for (auto& l : lines) l->Start();

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    bool stdinOpen = true;
    std::string pending;
    while (!g_stop) {
        if (!stdinOpen) {
            ::usleep(100000);
            continue;
        }
        pollfd p{0, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char buf[512];
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n <= 0) {
            stdinOpen = false;  // run on as a background simulator until a signal ends it
            continue;
        }
        pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::istringstream in(pending.substr(0, nl));
            in.imbue(std::locale::classic());
            pending.erase(0, nl + 1);
            std::string cmd;
            in >> cmd;
            if (cmd == "set") {
                int s = 0, c = 0;
                double value = 0;
                if (in >> s >> c >> value && s >= 1 && s <= 2 && c >= 0 && c < modsim::InputChannels) {
                    model.SetChannel(s - 1, c, value);
                    std::printf("ok\n");
                } else {
                    std::printf("error: set S CH VALUE (S 1..2, CH 0..7)\n");
                }
            } else if (cmd == "silent") {
                int addr = 0, on = 0;
                if (in >> addr >> on) {
                    model.SetSilent(addr, on != 0);
                    std::printf("ok\n");
                } else {
                    std::printf("error: silent ADDR 1|0\n");
                }
            } else if (cmd == "show") {
                Show(model);
            } else if (cmd == "quit") {
                g_stop = 1;
            } else if (!cmd.empty()) {
                std::printf("error: unknown command %s\n", cmd.c_str());
            }
            std::fflush(stdout);
        }
    }
    for (auto& l : lines) l->Stop();
    for (const auto& link : ptyLinks) {
        std::error_code ec;
        std::filesystem::remove(link, ec);
    }
    return 0;
}
