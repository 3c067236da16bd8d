// The simulator as a program: its module answers on a pseudo-terminal it creates, and the
// plant values a person sets on its standard input.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/TempDir.h"
#include "tools/PlantModel.h"

namespace {

// With the default addresses, as the cases show, modules 1 and 2 are read and modules 3 and 4 are
// written. An input reply is "!" followed by four hex digits per channel: 583 gives 0247, -5 gives
// FFFB, and 1e9 on module 2's third channel is clipped to 7FFF.
TEST(ModuleProtocol, AnswersOnlyItsOwnAddressesAndWellFormedCommands) {
    modsim::TPlantModel model;
    modsim::TModuleAddresses addresses;
    model.SetDensity(0, 583);
    model.SetPulpFlow(0, -5);
    model.SetLevel1(1, 1e9);
    struct Case {
        const char* line;
        bool answers;
        const char* answer;
    } cases[] = {
        {"$01A", true, "!0247FFFB000000000000000000000000"},
        {"$02A", true, "!000000007FFF00000000000000000000"},
        {"$03A", false, ""},  // an output module does not read
        {"$01", false, ""},
        {"$01B", false, ""},
        {"#031+12.500", true, ">"},
        {"#042+03.000", true, ">"},
        {"#034+01.000", true, "?03"},   // no channel 4
        {"#031+1.500", true, "?03"},    // malformed value
        {"#031+12,500", true, "?03"},
        {"#011+12.500", false, ""},     // an input module does not write
        {"#051+12.500", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        std::string answer;
        EXPECT_EQ(modsim::AnswerModuleCommand(model, addresses, c.line, answer), c.answers) << c.line;
        if (c.answers) {
            EXPECT_EQ(answer, c.answer) << c.line;
        }
    }
    // Module 3 writes to section 0 and module 4 to section 1. The two malformed writes to channel
    // 1 are not counted, so only one write reached it.
    double v = 0;
    ASSERT_TRUE(model.LastOutput(0, 1, v));
    EXPECT_EQ(v, 12.5);
    ASSERT_TRUE(model.LastOutput(1, 2, v));
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(model.LastOutput(0, 0, v));
    EXPECT_EQ(model.OutputWrites(0, 1), 1);
}

// With a variation, each value swings around what was set for it, within the fraction asked,
// far enough over a shift to be seen, and not in step with the other channels.
TEST(PlantModel, AVariedValueSwingsAroundItsSetValueWithinItsFraction) {
    modsim::TPlantModel model;
    double now = 0;
    // The clock reads `now` by reference, so stepping `now` below moves the model's time without
    // any waiting.
    model.SetClock([&now] { return now; });
    model.SetDensity(0, 240);
    model.SetPulpFlow(0, 460);
    model.SetLevel1(1, 61);
    EXPECT_EQ(model.Channel(0, 0), 240);  // no variation asked: the value as set
    model.SetVariation(0.12);
    struct Case {
        int section, channel;
        double set;
    } cases[] = {{0, 0, 240}, {0, 1, 460}, {1, 2, 61}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.section) + ":" + std::to_string(c.channel));
        double low = 1e9, high = -1e9;
        // This gives 481 samples over eight hours. A 0.12 variation keeps each sample within 0.88
        // to 1.12 of its set value, and the swing must also pass both 0.9 and 1.1.
        for (now = 0; now <= 8 * 3600; now += 60) {  // a shift, minute by minute
            const double v = model.Channel(c.section, c.channel);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        EXPECT_GE(low, c.set * 0.88 - 1e-9);
        EXPECT_LE(high, c.set * 1.12 + 1e-9);
        EXPECT_LT(low, c.set * 0.9);   // swings nearly the whole way down and up
        EXPECT_GT(high, c.set * 1.1);
    }
    // Density and flow of one section do not rise and fall together.
    int apart = 0;
    // This gives 49 samples ten minutes apart. More than 5 of them must have only one of the pair
    // above its set value.
    for (now = 0; now <= 8 * 3600; now += 600)
        if ((model.Channel(0, 0) > 240) != (model.Channel(0, 1) > 460)) ++apart;
    EXPECT_GT(apart, 5);
    model.SetVariation(0);
    EXPECT_EQ(model.Channel(0, 1), 460);
}

class Program {
public:
    // Starts the simulator with `args`, its stdin and stdout on two pipes. The parent closes the
    // child's ends, so closing `stdin_` reaches the child as end of file.
    explicit Program(const std::vector<std::string>& args) {
        int in[2], out[2];
        EXPECT_EQ(::pipe(in), 0);
        EXPECT_EQ(::pipe(out), 0);
        pid_ = ::fork();
        // In the child, exit code 127 marks an exec that failed.
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            std::vector<char*> argv;
            // argv[0] is the program path, and the list ends with the null that execv needs.
            argv.push_back(const_cast<char*>(VK_MODSIM_PATH));
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(VK_MODSIM_PATH, argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
    }
    // Closes stdin before sending the signal, then reaps the child with waitpid.
    ~Program() {
        ::close(stdin_);
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ::close(stdout_);
    }
    // Writes the line and its newline in one call; a short write goes unnoticed.
    void Say(const std::string& line) { (void)!::write(stdin_, (line + "\n").data(), line.size() + 1); }
    std::string ReadLine() { return ReadUntil(stdout_, '\n'); }

    // Reads one byte at a time up to `end`, which is dropped. A 20 s quiet spell, an error or end
    // of file returns whatever came so far.
    static std::string ReadUntil(int fd, char end) {
        std::string s;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0) return s;
            char c;
            if (::read(fd, &c, 1) != 1) return s;
            if (c == end) return s;
            s += c;
        }
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1;
};

TEST(ModsimProgram, ServesAPseudoTerminalAndTakesValuesFromStdin) {
    vktest::TempDir dir;
    const std::string link = dir.file("modules");
    // Channel 0 of section 1 starts at 500.
    Program sim({"--pty", link, "--set", "1:0=500", "--in-addr", "1,2", "--out-addr", "3,4"});
    // The first two lines name the pty behind the link and the module addresses.
    EXPECT_NE(sim.ReadLine().find(link + " -> /dev/pts/"), std::string::npos);
    EXPECT_EQ(sim.ReadLine(), "input modules 1, 2; output modules 3, 4");

    const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    tcgetattr(fd, &t);
    // Raw mode lets the CR that ends each command and answer pass unchanged.
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    auto ask = [fd](const std::string& cmd) {
        const std::string line = cmd + "\r";
        (void)!::write(fd, line.data(), line.size());
        return Program::ReadUntil(fd, '\r');
    };
    EXPECT_EQ(ask("$01A"), "!01F40000000000000000000000000000");
    sim.Say("set 1 1 400");
    EXPECT_EQ(sim.ReadLine(), "ok");
    // 500 is 01F4 in the first channel field; after the set, 400 shows as 0190 in the second.
    EXPECT_EQ(ask("$01A"), "!01F40190000000000000000000000000");
    EXPECT_EQ(ask("#032+02.500"), ">");
    sim.Say("show");
    // A channel that was never written shows as "-".
    EXPECT_EQ(sim.ReadLine(), "section 1 in: 500 400 0 0 0 0 0 0   out: - - 2.500 -");
    EXPECT_EQ(sim.ReadLine(), "section 2 in: 0 0 0 0 0 0 0 0   out: - - - -");
    sim.Say("set 3 0 1");
    // rfind at position 0 checks that the reply starts with "error:"; only sections 1 and 2 exist.
    EXPECT_EQ(sim.ReadLine().rfind("error:", 0), 0u);
    ::close(fd);
}

}  // namespace
