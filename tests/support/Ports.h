#pragma once
// Loopback ports a test owns, so nothing else on the machine decides what a test meets there.
#include <string>

namespace vktest {

// A loopback port held by this process for its whole run, bound but never listening: every
// connection to it is refused. It stands for "nothing listens there" (a database or console
// that is down) without guessing that some fixed port is unused.
int RefusingPort();
// "127.0.0.1:<RefusingPort()>", as a HostName setting holds it.
std::string RefusingHost();

}  // namespace vktest
