// Cost of a full paint into the picture of the monitor graph with every curve and slot filled
// (32 curves x 4999 slots, polyline and step style) and of the spectrum display with 4096
// channels (area, outline and histogram, with picks and cursor)
// (run with QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "components/MonGraph.h"
#include "components/Spectr.h"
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

class SpectrProbe : public TSpectr {
public:
    SpectrProbe() : TSpectr(nullptr) {}
    void PaintOn(vk::TCanvas& c) { Paint(c); }
};

// 0: filled area, 1: outline, 2: histogram.
void SpectrumPaint4096(benchmark::State& st) {
    SpectrProbe s;
    s.SetBounds(0, 0, 1200, 500);
    s.SetSize(4096);
    s.SetRightViewLimit(4095);
    s.SetDemoData(true);
    s.SetAutoYMax(true);
    s.SetAutoYScale(true);
    s.SetShowPics(true);
    s.SetShowCursor(true);
    s.SetViewMode(st.range(0) == 1 ? 1 : 0);
    s.SetGistogramMode(st.range(0) == 2);
    s.StyleChanged();
    s.Picture().SetSize(s.Width(), s.Height());
    for (auto _ : st) s.PaintOn(s.Canvas());
}
BENCHMARK(SpectrumPaint4096)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    vk::ui::InitApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
