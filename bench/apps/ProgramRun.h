#pragma once
// The start of a measured program: its own start (the one its WinMain runs), with the
// measurement begun once its windows are made.
#include <cstdio>
#include <cstdlib>

#include "MemoryProbe.h"
#include "platform/ui/Form.h"
#include "platform/ui/Program.h"

namespace vkbench {

inline int RunMeasuredProgram(int argc, char** argv, vk::ui::TProgramStart start) {
    // A copy of the program running elsewhere on the machine (a local run, another build's
    // tests) would stop this one at its warning box: it ends without readings instead.
    const auto anotherCopyRuns = start.AnotherCopyRuns;
    start.AnotherCopyRuns = [anotherCopyRuns] {
        if (anotherCopyRuns && anotherCopyRuns()) {
            std::fprintf(stderr, "another copy of the program runs on this machine\n");
            std::_Exit(3);
        }
        return false;
    };
    const auto create = start.CreateWindows;
    start.CreateWindows = [create] {
        create();
        MeasureFromTheLoop(TForm::MainForm());
    };
    return vk::ui::RunProgram(argc, argv, start);
}

}  // namespace vkbench
