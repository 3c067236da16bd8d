// The dosing computation: averages, solids load, the three flows by mode, and their limits.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/ConsoleEngine.h"
#include "support/Events.h"

namespace {

// Runs one engine over a default TConfig. The config member is declared before the engine, so it
// is constructed before the engine's constructor receives it.
class DosingTest : public ::testing::Test {
protected:
    DosingTest() : engine(config) {}

    // Writes section j's instant pulp density and pulp flow while holding ValuesLock.
    void Inputs(int j, float plf, float rvf) {
        std::lock_guard<std::mutex> g(engine.ValuesLock);
        engine.InstantValues.In[j][SlotPLF] = plf;
        engine.InstantValues.In[j][SlotRVF] = rvf;
    }
    // Puts a set point of the given kind for section j straight into LastSet.
    void Set(int kind, int j, float v) { engine.LastSet[LastSetIndex(kind, j)] = v; }
    // Runs n calculation cycles, failing the test on any cycle that reports an error, and returns
    // the state after the last one.
    TStateValues Cycles(int n) {
        for (int i = 0; i < n; ++i) EXPECT_TRUE(engine.CalcWorks());
        return engine.GetStateValues();
    }

    TConfig config;
    TConsoleEngine engine;
};

// NaN goes to the low limit, and each infinity goes to the limit on its own side.
TEST(ClampValueTest, LimitsAndTreatsNotANumberAsLow) {
    EXPECT_EQ(ClampValue(5, 0, 10), 5);
    EXPECT_EQ(ClampValue(-1, 0, 10), 0);
    EXPECT_EQ(ClampValue(11, 0, 10), 10);
    EXPECT_EQ(ClampValue(std::nan(""), 0, 10), 0);
    EXPECT_EQ(ClampValue(INFINITY, 0, 10), 10);
    EXPECT_EQ(ClampValue(-INFINITY, 0, 10), 0);
}

// The load RGF is density times pulp flow: 500 g/l x 400 m3/h = 200 t/h. The collector flow is
// load x specific consumption / 1000, so 200 x 40 x 0.001 = 8 l/h. That flow appears only in the
// second cycle.
TEST_F(DosingTest, AutomaticFlowFollowsTheLoadFromTheSecondCycle) {
    Inputs(0, 500, 400);
    engine.SetModeFlags(GroupReagent, 0, true, false);
    const TStateValues first = Cycles(1);
    EXPECT_FLOAT_EQ(first.RGF[0], 200);
    EXPECT_FLOAT_EQ(first.TRRS[0], 0);  // the specific consumption arrives in this cycle
    EXPECT_FLOAT_EQ(first.ZRRS[0], 40);
    const TStateValues second = Cycles(1);
    EXPECT_FLOAT_EQ(second.TRRS[0], 8);
    // The TRRP flow uses a specific consumption of 90 here: 200 x 90 x 0.001 = 18.
    EXPECT_FLOAT_EQ(second.TRRP[0], 200 * 90 * 0.001f);
    EXPECT_FLOAT_EQ(second.TRFL[0], 0);  // the flocculant is off
    EXPECT_FLOAT_EQ(second.PLF(0), 500);
    EXPECT_FLOAT_EQ(second.RVF(0), 400);
}

// ZRRS is held to 0..1500 and TRRS to at most 300. A ZRRS of -7 becomes 0, and so does the flow.
TEST_F(DosingTest, SpecificConsumptionAndFlowAreLimited) {
    struct Case {
        float plf, rvf, zrrs;
        float expectZrrs, expectTrrs;
    } cases[] = {
        {500, 400, 2000, 1500, 300},  // 200 t/h * 1500 ml/t = 300 l/h, just the limit
        {500, 500, 2000, 1500, 300},  // 250 t/h would give 375: held at 300
        {500, 400, -7, 0, 0},
    };
    for (const auto& c : cases) {
        TConfig cfg;
        // A new engine for each case. It runs two cycles because the flow follows the load only
        // from the second.
        TConsoleEngine e(cfg);
        {
            std::lock_guard<std::mutex> g(e.ValuesLock);
            e.InstantValues.In[0][SlotPLF] = c.plf;
            e.InstantValues.In[0][SlotRVF] = c.rvf;
        }
        e.SetModeFlags(GroupReagent, 0, true, false);
        e.LastSet[LastSetIndex(KindZRRS, 0)] = c.zrrs;
        ASSERT_TRUE(e.CalcWorks());
        ASSERT_TRUE(e.CalcWorks());
        const TStateValues v = e.GetStateValues();
        EXPECT_FLOAT_EQ(v.ZRRS[0], c.expectZrrs) << c.zrrs;
        EXPECT_FLOAT_EQ(v.TRRS[0], c.expectTrrs) << c.zrrs;
    }
}

TEST_F(DosingTest, ManualFlowIsTheSetPointWithinItsLimits) {
    engine.SetModeFlags(GroupReagent, 1, false, true);
    engine.SetModeFlags(GroupFlocculant, 1, false, true);
    Set(KindTRRS, 1, 12.5f);
    Set(KindTRRP, 1, 200);
    Set(KindTRFL, 1, -5);
    const TStateValues v = Cycles(1);
    EXPECT_FLOAT_EQ(v.TRRS[1], 12.5f);
    EXPECT_FLOAT_EQ(v.TRRP[1], 150);  // MAX_TRRP
    EXPECT_FLOAT_EQ(v.TRFL[1], 0);
    // Section 1 stays off whatever its set points.
    EXPECT_FLOAT_EQ(v.TRRS[0] + v.TRRP[0] + v.TRFL[0], 0);
}

// With no mode flag set the section is off: every flow is 0, even with a load of 200 t/h and set
// points of kinds 0..5 all at 100.
TEST_F(DosingTest, OffModeGivesNoFlowWhateverTheSetPoints) {
    Inputs(0, 500, 400);
    for (int k = 0; k < 6; ++k) Set(k, 0, 100);
    const TStateValues v = Cycles(3);
    EXPECT_FLOAT_EQ(v.TRRS[0], 0);
    EXPECT_FLOAT_EQ(v.TRRP[0], 0);
    EXPECT_FLOAT_EQ(v.TRFL[0], 0);
    EXPECT_FLOAT_EQ(v.ZRRS[0], 100);  // off follows the set point, as automatic does
}

// Reagent is manual and flocculant automatic. Manual keeps the ZRRS it had when manual began, here
// 0, whatever set point arrives. Automatic ZRFL takes the new 20 at once, but that cycle's flow
// still uses the old 10: 200 x 10 x 0.001 = 2, then 200 x 20 x 0.001 = 4.
TEST_F(DosingTest, ManualModeFreezesItsSpecificConsumptions) {
    Inputs(0, 500, 400);
    engine.SetModeFlags(GroupReagent, 0, false, true);
    engine.SetModeFlags(GroupFlocculant, 0, true, false);
    Cycles(2);
    Set(KindZRRS, 0, 55);
    Set(KindZRFL, 0, 20);
    TStateValues v = Cycles(1);
    EXPECT_FLOAT_EQ(v.ZRRS[0], 0);   // still the value it had when manual mode began
    EXPECT_FLOAT_EQ(v.ZRFL[0], 20);
    EXPECT_FLOAT_EQ(v.TRFL[0], 200 * 10 * 0.001f);  // the new ZRFL is used from the next cycle
    v = Cycles(1);
    EXPECT_FLOAT_EQ(v.TRFL[0], 200 * 20 * 0.001f);
    // Back in automatic, ZRRS picks up the waiting set point of 55 within a single cycle.
    engine.SetModeFlags(GroupReagent, 0, true, false);
    v = Cycles(1);
    EXPECT_FLOAT_EQ(v.ZRRS[0], 55);
}

// With both the automatic and manual flags set, the flow follows the load at 2 l/h and the manual
// set point of 77 is ignored.
TEST_F(DosingTest, BothFlagsSetCountsAsAutomatic) {
    Inputs(1, 500, 400);
    engine.SetModeFlags(GroupFlocculant, 1, true, true);
    Set(KindTRFL, 1, 77);
    const TStateValues v = Cycles(2);
    EXPECT_FLOAT_EQ(v.TRFL[1], 200 * 10 * 0.001f);
}

// PLF is a running mean over up to 3 values: 1, then (1+2)/2 = 1.5, then (1+2+3)/3 = 2, then
// (2+3+4)/3 = 3 once the oldest value drops out. An AverageSize of 0 acts as 1, so RVF is the raw
// value.
TEST(DosingAverages, InputsAreSmoothedOverTheirAverageSize) {
    TConfig config;
    config.ADC_signals[0]->AverageSize = 3;  // PLF_1
    config.ADC_signals[1]->AverageSize = 0;  // RVF_1: taken as 1
    TConsoleEngine engine(config);
    const float plf[] = {1, 2, 3, 4};
    const float expect[] = {1, 1.5f, 2, 3};
    for (int i = 0; i < 4; ++i) {
        {
            std::lock_guard<std::mutex> g(engine.ValuesLock);
            engine.InstantValues.In[0][SlotPLF] = plf[i];
            engine.InstantValues.In[0][SlotRVF] = plf[i] * 10;
        }
        ASSERT_TRUE(engine.CalcWorks());
        const TStateValues v = engine.GetStateValues();
        EXPECT_FLOAT_EQ(v.PLF(0), expect[i]) << i;
        EXPECT_FLOAT_EQ(v.RVF(0), plf[i] * 10) << i;
    }
}

// A signal whose record index or section is out of range is not read. PLF_1 stays 0, while RVF_1,
// which is untouched, still reads 400.
TEST(DosingSignals, ASignalOutsideTheRowsIsSkipped) {
    TConfig config;
    config.ADC_signals[0]->RecIndex = 9;  // PLF_1 points nowhere
    config.ADC_signals[5]->Section = -1;  // RVF_2 too
    TConsoleEngine engine(config);
    {
        std::lock_guard<std::mutex> g(engine.ValuesLock);
        engine.InstantValues.In[0][SlotPLF] = 500;
        engine.InstantValues.In[0][SlotRVF] = 400;
    }
    ASSERT_TRUE(engine.CalcWorks());
    const TStateValues v = engine.GetStateValues();
    EXPECT_FLOAT_EQ(v.PLF(0), 0);
    EXPECT_FLOAT_EQ(v.RVF(0), 400);
}

// A failed cycle posts its event as it stands and then, for the daily log, what failed.
TEST(FailedCycle, PostsItsEventThenWhatFailed) {
    // Each case runs one step that must fail and lists the event texts it posts: the generic line
    // first, then the line naming the cause.
    struct Case {
        const char* what;
        std::function<bool(TConsoleEngine&)> run;
        std::vector<std::string> events;
    } cases[] = {
        {"a device count the calibration takes past what a float holds",
         [](TConsoleEngine& e) {
             {
                 std::lock_guard<std::mutex> g(e.ConfigLock);
                 // 1e300 is beyond the float range, so a raw count of 50 calibrates to something
                 // that is not a number.
                 e.Config.ADC_signals[5]->CalibrateTable.FVal[1] = 1e300;  // RVF_2
             }
             {
                 std::lock_guard<std::mutex> g(e.ValuesLock);
                 e.RawValues.In[1][SlotRVF] = 50;
             }
             return e.TranslateIn();
         },
         {"Error in TranslateIn()", "Error in TranslateIn(): the calibration of RVF_2 gives no number"}},
        {"an instant value that is no number",
         [](TConsoleEngine& e) {
             {
                 std::lock_guard<std::mutex> g(e.ValuesLock);
                 e.InstantValues.In[0][SlotPLF] = NAN;
             }
             return e.CalcWorks();
         },
         {"Error in CalcWorks()", "Error in CalcWorks(): TFlyAverage::Add: not a finite number"}},
        {"a clock that cannot be read for the record's moment",
         [](TConsoleEngine& e) {
             // NowSource is replaced by a clock that throws, and the exception's text is carried
             // into the second event.
             e.NowSource = []() -> vk::TDateTime { throw std::runtime_error("the clock is not readable"); };
             return e.UpdateStateRecord();
         },
         {"Error in UpdateStateRecord()", "Error in UpdateStateRecord(): the clock is not readable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TConfig config;
        TConsoleEngine engine(config);
        // Clears events left over from earlier work, so only this case's events are compared.
        vktest::DrainEventTexts();
        EXPECT_FALSE(c.run(engine));
        EXPECT_EQ(vktest::DrainEventTexts(), c.events);
    }
}

}  // namespace
