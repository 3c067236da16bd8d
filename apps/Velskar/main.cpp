// The network client: the operators' workstation that reads the plant's state, history and
// control log from the database and hands set points over by writing them into it.
#include "windows/client/FormMain.h"

int main(int argc, char** argv) { return vk::client::WinMain(argc, argv); }
