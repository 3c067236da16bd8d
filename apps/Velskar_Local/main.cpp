// The control console: polls the plant's input modules, doses the reagents, drives the output
// modules and answers the reception service on its serial line and on TCP.
#include "console/ui/FormMain.h"

int main(int argc, char** argv) { return vk::console::WinMain(argc, argv); }
