// velskar_ptybridge: a null-modem cable between two programs that each open a serial port.
//
//   velskar_ptybridge LINK_A LINK_B
//
// Makes two pseudo-terminals, points the symbolic links LINK_A and LINK_B at their slaves and
// carries every byte written to the one to the other, until SIGINT or SIGTERM; then removes
// the links. The local run joins the console's link port and the reception service's port so.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tools/ptybridge/PtyBridge.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velskar_ptybridge LINK_A LINK_B\n");
        return 2;
    }
    ptybridge::TPtyBridge bridge;
    std::string a, b, error;
    if (!bridge.Create(a, b, error)) {
        std::fprintf(stderr, "velskar_ptybridge: %s\n", error.c_str());
        return 1;
    }
    const std::string links[2] = {argv[1], argv[2]};
    const std::string slaves[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        std::error_code ec;
        std::filesystem::remove(links[i], ec);
        std::filesystem::create_symlink(slaves[i], links[i], ec);
        if (ec) {
            std::fprintf(stderr, "velskar_ptybridge: cannot link %s: %s\n", links[i].c_str(), ec.message().c_str());
            return 1;
        }
        std::printf("%s -> %s\n", links[i].c_str(), slaves[i].c_str());
    }
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    bridge.Start();
    while (!g_stop) ::usleep(100000);
    bridge.Stop();
    for (const auto& l : links) {
        std::error_code ec;
        std::filesystem::remove(l, ec);
    }
    std::printf("carried %lld bytes A->B, %lld bytes B->A\n", bridge.BytesAtoB(), bridge.BytesBtoA());
    return 0;
}
