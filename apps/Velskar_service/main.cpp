// The reception service: a tray program that copies the console's state, minute records and
// control log into the database and forwards the operators' set points to the console.
#include "service/ui/FormMain.h"

int main(int argc, char** argv) { return vk::service::WinMain(argc, argv); }
