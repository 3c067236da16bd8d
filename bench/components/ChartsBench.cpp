// Cost of a full paint into the picture of the monitor graph with every curve and slot filled
// (32 curves x 4999 slots, polyline and step style), of its nets and ticks alone when their
// families are far denser than the pixels (a month of fine ticks, value steps of 0.01 over
// 0 .. 32768, as lines and as dots), of the array graph's grids and ticks at such steps, and of
// the spectrum display with 4096
// channels (area, outline and histogram, with picks and cursor), beside plain QPainter filling
// the same area polygon and histogram bars on a QImage
// (run with QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <vector>

#include "components/ArGraph.h"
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

// 0: net lines and fine ticks, 1: the net as dots.
void MonitorDenseNets(benchmark::State& st) {
    MonProbe g;
    g.SetBounds(0, 0, 1200, 500);
    g.SetIntervalSize(30 * 86400);  // 2160 fine ticks of 20 minutes
    g.SetShowMiniLabels(true);
    g.SetMiniLabelStep(0.01);
    g.SetNetDY(0.01);
    g.SetLabelNet(true);
    g.SetLabelDY(0.01);
    g.SetAbsPointNet(st.range(0) != 0);
    vk::TBitmap picture;
    picture.SetSize(g.Width(), g.Height());
    for (auto _ : st) g.PaintOn(*picture.Canvas());
}
BENCHMARK(MonitorDenseNets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

class ArProbe : public TArGraph {
public:
    ArProbe() : TArGraph(nullptr) {}
    void PaintOn(vk::TCanvas& c) { Paint(c); }
};

// Grids and ticks of 1 sample and 0.001 over 1700 .. 2200 (500000 rows) on 1200 x 500.
void ArrayDenseGrids(benchmark::State& st) {
    ArProbe g;
    g.SetBounds(0, 0, 1200, 500);
    g.SetGraphSize(4096);
    g.SetNetDX(1);
    g.SetNetDY(0.001);
    g.SetLabelNet(true);
    g.SetLabelDX(1);
    g.SetLabelDY(0.001);
    vk::TBitmap picture;
    picture.SetSize(g.Width(), g.Height());
    for (auto _ : st) g.PaintOn(*picture.Canvas());
}
BENCHMARK(ArrayDenseGrids)->Unit(benchmark::kMillisecond);

class SpectrProbe : public TSpectr {
public:
    SpectrProbe() : TSpectr(nullptr) {}
    void PaintOn(vk::TCanvas& c) { Paint(c); }
};

// 4096 channels of the demo spectrum on a 1200 x 500 display.
void Spectrum4096(SpectrProbe& s) {
    s.SetBounds(0, 0, 1200, 500);
    s.SetSize(4096);
    s.SetRightViewLimit(4095);
    s.SetDemoData(true);
    s.SetAutoYMax(true);
}

// 0: filled area, 1: outline, 2: histogram.
void SpectrumPaint4096(benchmark::State& st) {
    SpectrProbe s;
    Spectrum4096(s);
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

// The floor under the spectrum paint: plain QPainter on a QImage filling the same shapes the
// display fills (0: the area polygon, even-odd; 1: the 4096 histogram bars as rectangles).
void SpectrumRawQt4096(benchmark::State& st) {
    SpectrProbe s;
    Spectrum4096(s);
    s.StyleChanged();
    s.Picture().SetSize(s.Width(), s.Height());
    s.PaintOn(s.Canvas());  // the geometry of the display's paint
    QPolygon area;
    std::vector<QRect> bars;
    area << QPoint(s.PlotLeft, s.PlotBottom);
    for (int ch = 0; ch < s.Size(); ++ch) {
        const int x = static_cast<int>(s.IndexToScreen(ch)), x1 = static_cast<int>(s.IndexToScreen(ch + 1));
        const int y = static_cast<int>(s.SpYToScreen(s.SpectrData[ch]));
        area << QPoint(x, y);
        if (x1 > x && y < s.PlotBottom) bars.emplace_back(x, y, x1 - x, s.PlotBottom - y);
    }
    area << QPoint(s.PlotRight, s.PlotBottom);
    QImage image(s.Width(), s.Height(), QImage::Format_RGB32);
    for (auto _ : st) {
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::yellow);
        if (st.range(0) == 0) p.drawPolygon(area, Qt::OddEvenFill);
        else
            for (const QRect& r : bars) p.fillRect(r, Qt::yellow);
    }
}
BENCHMARK(SpectrumRawQt4096)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    vk::ui::InitApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
