// The network client, measured.
#include "ProgramRun.h"
#include "windows/client/FormMain.h"

int main(int argc, char** argv) { return vkbench::RunMeasuredProgram(argc, argv, vk::client::ProgramStart()); }
