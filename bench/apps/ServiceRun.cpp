// The reception service, measured.
#include "ProgramRun.h"
#include "service/ui/FormMain.h"

int main(int argc, char** argv) { return vkbench::RunMeasuredProgram(argc, argv, vk::service::ProgramStart()); }
