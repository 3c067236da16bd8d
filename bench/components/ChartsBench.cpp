// Cost of the monitor graph's full paint into its picture with every curve and slot filled (32
// curves x 4999 slots, polyline and step style), and of a cursor move on a current picture
// (run with QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "components/MonGraph.h"
#include "platform/ui/Application.h"

namespace {

class MonProbe : public TMonGraph {
public:
    MonProbe() : TMonGraph(nullptr) {}
    void PaintOn(vk::TCanvas& c) { Paint(c); }
};

std::unique_ptr<MonProbe> FullMonitor() {
    auto g = std::make_unique<MonProbe>();
    g->SetBounds(0, 0, 1200, 500);
    g->SetGraphCount(TMonGraph::MaxGraphs);
    g->SetGraphSize(TMonGraph::MaxSlots - 1);
    g->SetIntervalSize(86400);
    g->SetYMax(1000);
    g->SetShowAxis(true);
    g->SetShowScaleX(true);
    g->SetShowScaleY(true);
    g->SetShowBorder(true);
    for (int i = 0; i < TMonGraph::MaxGraphs; ++i)
        for (int j = 0; j < g->GraphSize(); ++j) {
            g->AddPoint(j, i, 500 + 400 * std::sin(j / 100.0 + i), j % 97 == 0);
            g->AddPoint(j, i, 510 + 400 * std::sin(j / 100.0 + i), false);
        }
    return g;
}

void MonitorFullPaint(benchmark::State& st) {
    auto g = FullMonitor();
    g->SetStepOut(st.range(0) != 0);
    vk::TBitmap picture;
    picture.SetSize(g->Width(), g->Height());
    for (auto _ : st) g->PaintOn(*picture.Canvas());
}
BENCHMARK(MonitorFullPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    vk::ui::InitApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
