// The mimic window's timer work, offscreen at its design size: the 500 ms value update with
// nothing changed and with every value changed (setters, then the repaint of what changed),
// one SetColorByTag walk over its components, and a forced recolouring of both sections
// (twelve walks).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "foundation/StateValues.h"
#include "platform/core/DateTime.h"
#include "platform/core/Process.h"
#include "platform/ui/Application.h"
#include "windows/FormMnemo.h"
#include "windows/ElementRegistrations.h"
#include "windows/WindowComponents.h"

using namespace vk::windows;

namespace {

// A window shown at its design size, reading `values`; the timer stays off, the benchmark drives.
struct Mimic {
    TStateValues values;
    std::unique_ptr<TFormMnemo> form;

    Mimic() {
        form = std::make_unique<TFormMnemo>(nullptr, nullptr);
        form->TimerUpdate->SetEnabled(false);
        form->ValuesSource = [this] { return values; };
        form->LinkAlive = [] { return true; };
        form->SetClientSize(TFormMnemo::DesignWidth, TFormMnemo::DesignHeight);
        form->Show();
        QApplication::processEvents();
    }
    // Every shown value different from the last call's, and the modes flipped.
    void Change(int i) {
        const float f = static_cast<float>(i % 1000);
        for (int s = 0; s < SectionCount; ++s) {
            for (int k = 0; k < InputSlots; ++k) values.In[s][k] = f + k;
            values.RGF[s] = values.TRRS[s] = values.TRRP[s] = values.TRFL[s] = f;
            values.ZRRS[s] = values.ZRRP[s] = values.ZRFL[s] = f + 1;
        }
        values.F1AR = values.F2AR = values.F1AFL = values.F2AFL = uint8_t(i & 1);
        values.F1RR = values.F2RR = values.F1RFL = values.F2RFL = uint8_t((i & 1) ^ 1);
    }
};

void BM_MnemoUpdateUnchanged(benchmark::State& state) {
    Mimic m;
    m.Change(1);
    const vk::TDateTime now = vk::Now();
    m.form->UpdateFromValues(m.values, true, now);
    QApplication::processEvents();
    for (auto _ : state) {
        m.form->UpdateFromValues(m.values, true, now);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_MnemoUpdateUnchanged)->Unit(benchmark::kMicrosecond);

void BM_MnemoUpdateAllChanged(benchmark::State& state) {
    Mimic m;
    const vk::TDateTime now = vk::Now();
    int i = 0;
    for (auto _ : state) {
        m.Change(++i);
        m.form->UpdateFromValues(m.values, true, now);
        QApplication::processEvents();  // the changed fields and cones repaint
    }
}
BENCHMARK(BM_MnemoUpdateAllChanged)->Unit(benchmark::kMicrosecond);

void BM_SetColorByTag(benchmark::State& state) {
    Mimic m;
    int i = 0;
    for (auto _ : state) SetColorByTag(m.form.get(), 600, (++i & 1) ? vk::clRed : vk::clLime);
    state.counters["components"] = static_cast<double>(ComponentsOf(m.form.get()).size());
}
BENCHMARK(BM_SetColorByTag)->Unit(benchmark::kMicrosecond);

void BM_SectionColoursForced(benchmark::State& state) {
    Mimic m;
    for (auto _ : state) {
        m.form->UpdateSectionColors(true);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SectionColoursForced)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The window reads its files beside the program and from the current folder: keep both in a
    // folder of its own.
    const std::filesystem::path home = std::filesystem::current_path();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("velskar-bench-mnemo-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    vk::SetProgramPathForTests((dir / "Velskar").string());
    vk::ui::InitApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);
    return 0;
}
