#pragma once
// What the fuzz targets share: the check that stops a run, a scratch file of this process for
// the parsers that read files, the event ring emptied after each input, and the split of an
// input into the lines a link would hand over.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Eventlog.h"
#include "platform/core/Hooks.h"

namespace vkfuzz {

// A broken invariant ends the run; libFuzzer keeps the input that led here.
[[noreturn]] inline void Fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "\nINVARIANT BROKEN: %s\n  detail: [%.*s]\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

#define VK_FUZZ_CHECK(cond, detail)                                 \
    do {                                                            \
        if (!(cond)) ::vkfuzz::Fail(#cond, std::string_view(detail)); \
    } while (0)

inline bool Finite(double v) { return std::isfinite(v); }

// A file of this process in shared memory (parallel jobs each get their own).
inline const std::string& ScratchFile() {
    static const std::string path = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/velskar-fuzz-" + std::to_string(getpid()) + ".ini";
    }();
    return path;
}

// Replaces the scratch file's bytes with the input.
inline void WriteScratch(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(ScratchFile().c_str(), "wb");
    if (!f) Fail("cannot write the scratch file", ScratchFile());
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// A refusal's message box answers at once, as if the operator pressed OK (set once per process).
inline void AnswerMessageBoxesOk() {
    static const bool once = [] {
        vk::SetMessageBoxHook([](const std::string&, const std::string&, unsigned) { return vk::IDOK; });
        return true;
    }();
    (void)once;
}

// Events posted while an input ran: taken off the ring so it never fills.
inline void DrainEventRing() {
    std::string text;
    vk::TDateTime moment;
    int seconds, flags;
    while (EventFIFO.Pop(text, moment, seconds, flags)) {
    }
}

// The input cut at every `sep` (the separator itself dropped); the last piece may be empty.
inline std::vector<std::string_view> Split(std::string_view in, char sep) {
    std::vector<std::string_view> out;
    size_t from = 0;
    for (;;) {
        const size_t at = in.find(sep, from);
        if (at == std::string_view::npos) {
            out.push_back(in.substr(from));
            return out;
        }
        out.push_back(in.substr(from, at - from));
        from = at + 1;
    }
}

}  // namespace vkfuzz
