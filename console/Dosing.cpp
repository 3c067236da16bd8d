// The dosing computation of one input cycle: moving averages, solids load and reagent flows.
#include <cmath>

#include "console/ConsoleEngine.h"
#include "foundation/Eventlog.h"
#include "foundation/FlyAverage.h"

double ClampValue(double x, double low, double high) {
    if (!(x >= low)) return low;  // below, or not comparable
    if (x > high) return high;
    return x;
}

bool TConsoleEngine::CalcWorks() {
    try {
        TStateValues instant, state;
        {
            std::lock_guard<std::mutex> g(ValuesLock);
            instant = InstantValues;
            state = StateValues;
        }
        // 1. Smooth every input.
        float averaged[SectionCount][InputSlots];
        bool have[SectionCount][InputSlots] = {};
        std::unique_lock<std::mutex> c(ConfigLock);
        for (int i = 0; i < MaxSignals; ++i) {
            const TSignalSet* s = Config.ADC_signals[i];
            if (!s || !FlyAverages[i] || !InputSignalUsable(s)) continue;
            TFlyAverage& fa = *FlyAverages[i];
            fa.SetNewData(instant.In[s->Section][s->RecIndex]);
            fa.SetAccepted(true);
            averaged[s->Section][s->RecIndex] = static_cast<float>(fa.GetAverage());
            have[s->Section][s->RecIndex] = true;
        }
        for (int j = 0; j < SectionCount; ++j)
            for (int k = 0; k < InputSlots; ++k)
                if (have[j][k]) state.In[j][k] = averaged[j][k];

        // 2. Each section's load and flows. The mode flags are read once, from the copy taken
        //    above; the specific consumptions are those of the previous cycle.
        const double maxFlow[3] = {Config.MAX_TRRS, Config.MAX_TRRP, Config.MAX_TRFL};
        const double maxSpecific[3] = {Config.MAX_ZRRS, Config.MAX_ZRRP, Config.MAX_ZRFL};
        c.unlock();
        float rgf[SectionCount], flow[SectionCount][3], specific[SectionCount][3];
        bool specificSet[SectionCount][3] = {};
        for (int j = 0; j < SectionCount; ++j) {
            const double load = static_cast<double>(state.PLF(j)) * static_cast<double>(state.RVF(j)) * 0.001;
            rgf[j] = static_cast<float>(load);
            const TDoserMode reagent = GroupMode(state, GroupReagent, j);
            const TDoserMode flocculant = GroupMode(state, GroupFlocculant, j);
            for (int r = 0; r < 3; ++r) {  // collector, frother, flocculant
                const TDoserMode mode = r < 2 ? reagent : flocculant;
                double v = 0;
                if (mode == TDoserMode::Automatic)
                    v = static_cast<double>(rgf[j]) * static_cast<double>(state.Pair(KindZRRS + r, j)) * 0.001;
                else if (mode == TDoserMode::Manual)
                    v = static_cast<double>(LastSet[LastSetIndex(KindTRRS + r, j)].load());
                flow[j][r] = static_cast<float>(ClampValue(v, 0, maxFlow[r]));
                if (mode != TDoserMode::Manual) {
                    const double set = static_cast<double>(LastSet[LastSetIndex(KindZRRS + r, j)].load());
                    specific[j][r] = static_cast<float>(ClampValue(set, 0, maxSpecific[r]));
                    specificSet[j][r] = true;
                }
            }
        }

        // Only what this computation owns is written back: the mode flags may have changed on
        // a link thread in the meantime and stay as they are now.
        std::lock_guard<std::mutex> g(ValuesLock);
        for (int j = 0; j < SectionCount; ++j) {
            for (int k = 0; k < InputSlots; ++k)
                if (have[j][k]) StateValues.In[j][k] = state.In[j][k];
            StateValues.RGF[j] = rgf[j];
            for (int r = 0; r < 3; ++r) {
                StateValues.Pair(KindTRRS + r, j) = flow[j][r];
                if (specificSet[j][r]) StateValues.Pair(KindZRRS + r, j) = specific[j][r];
            }
        }
        return true;
    } catch (...) {
        PostCaughtError("Error in CalcWorks()");
        return false;
    }
}
