// The control console, measured.
#include "ProgramRun.h"
#include "console/ui/FormMain.h"

int main(int argc, char** argv) { return vkbench::RunMeasuredProgram(argc, argv, vk::console::ProgramStart()); }
