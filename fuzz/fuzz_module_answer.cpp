// The input modules' answers: the two answers (the input cut at its first CR) go through the
// answer reader and then through the input worker's cycle on a fresh engine, as emulated
// answers take the same path as answers read from the line.
//
// Invariants: channel values are what 16-bit words clipped at zero can be; a cycle leaves no
// value that is not a finite number in the engine's value blocks or records.
#include <string>

#include "ConsoleChecks.h"
#include "FuzzSupport.h"
#include "console/ConsoleEngine.h"
#include "console/ModuleCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const size_t cr = in.find('\r');
    const std::string first(in.substr(0, cr));
    const std::string second(cr == std::string_view::npos ? std::string_view() : in.substr(cr + 1));

    for (const std::string& answer : {first, second}) {
        double values[ModuleChannels];
        if (ParseI7017Answer(answer, values))
            for (double v : values) VK_FUZZ_CHECK(v >= 0 && v <= 32767 && v == static_cast<int>(v), answer);
        int16_t word = 0;
        if (TryHexWordToInt(answer, true, word)) VK_FUZZ_CHECK(word >= 0, answer);
    }

    TConfig config;
    TConsoleEngine engine(config);
    engine.NowSource = [] { return vk::EncodeDateTime(2024, 3, 15, 10, 20, 30, 0); };
    engine.ApplyEmulation(true, first, second);
    if (engine.ReadI7017()) {
        engine.TranslateIn();
        engine.UpdateStateRecord();
        engine.CalcWorks();
        engine.TranslateOut();
    }
    vkfuzz::CheckValues(engine.GetRawValues(), "raw");
    vkfuzz::CheckValues(engine.GetInstantValues(), "instant");
    vkfuzz::CheckValues(engine.GetStateValues(), "state");
    vkfuzz::CheckValues(engine.GetCurrentRecord().Values, "record");
    vkfuzz::DrainEventRing();
    return 0;
}
