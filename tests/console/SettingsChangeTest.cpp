// A settings dialog changing the plant settings while the workers' cycles run: each cycle sees
// the change whole or not at all (a table's size never with another table's points), and the
// sanitizer build watches the threads.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "console/ConsoleEngine.h"

namespace {

TCalibrateTable TwoPoints(double f1) {
    TCalibrateTable t;
    t.Size = 2;
    t.AVal[0] = 0, t.FVal[0] = 0;
    t.AVal[1] = 583, t.FVal[1] = f1;
    return t;
}

// Three points whose first two, taken with the two-point table's size, give another result.
TCalibrateTable ThreePoints() {
    TCalibrateTable t;
    t.Size = 3;
    t.AVal[0] = 0, t.FVal[0] = 0;
    t.AVal[1] = 1000, t.FVal[1] = 500;
    t.AVal[2] = 583, t.FVal[2] = 2000;
    return t;
}

TEST(SettingsChange, CyclesSeeATableChangeWholeOrNotAtAll) {
    TConfig config;
    TConsoleEngine engine(config);
    engine.ApplyEmulation(true, "!02471111222233334444555566667777", "!02477777666655554444333322221111");
    ASSERT_TRUE(engine.ReadI7017());
    ASSERT_EQ(engine.GetRawValues().PLF(0), 583.0f);

    config.ADC_signals[0]->CalibrateTable = TwoPoints(1000);
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::set<float> seen;
    std::thread cycles([&] {
        while (!stop) {
            engine.ReadI7017();
            engine.TranslateIn();
            engine.TranslateOut();
            engine.CalcWorks();
            engine.WriteI7024();  // no port: builds its commands and counts the cycle as failed
            seen.insert(engine.GetInstantValues().PLF(0));
            ++done;
        }
    });
    for (int i = 0; i < 2000 || done < 500; ++i) {
        engine.ChangeConfig([&](TConfig& c) {
            c.ADC_signals[0]->CalibrateTable = i % 2 ? ThreePoints() : TwoPoints(1000);
            c.ADC_signals[0]->Chanel = 0;
            c.DAC_signals[0]->CalibrateTable = i % 2 ? ThreePoints() : TwoPoints(1000);
            c.I7017_1_addr = 1 + i % 2;
            c.MAX_TRRS = 300 + i % 2;
        });
    }
    stop = true;
    cycles.join();
    // 583 through either table: 1000 or 2000; a mix of the two would give 291.5 or 1166.
    for (float v : seen) EXPECT_TRUE(v == 1000.0f || v == 2000.0f) << v;
}

}  // namespace
