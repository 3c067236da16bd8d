// Cost of the trend chart's work on a window's timer: a full paint of 16 curves x 3000 slots
// into the lasting picture (with the column strokes, and slot by slot for comparison), the
// copy-only repaint, a cursor move (alone and with the window's paint), and feeding a day's samples
// (run with QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>
#include <random>

#include "components/LevelGraph.h"
#include "platform/ui/Application.h"

using namespace vk;

namespace {

const TDateTime kDay = EncodeDate(2026, 12, 14);

// 16 curves over 3000 slots of 30 s, every slot with a range, an alarm now and then.
std::unique_ptr<TLevelGraph> FullChart(int width, int height) {
    auto c = std::make_unique<TLevelGraph>(nullptr);
    c->resize(width, height);
    c->Bitmap().SetSize(width, height);
    c->SetGraphCount(16);
    c->SetSecondStep(30);
    c->SetStartTime(kDay);
    c->SetStopTime(kDay + 3000 * 30 / 86400.0);
    c->SetYMin(0);
    c->SetYMax(100);
    c->SetAutoYMin(true);
    c->SetAutoYMax(true);
    c->SetAutoYScale(true);
    c->SetXLabelStep(2.0 / 24);
    c->SetShowCursor(true);
    c->SetCursorTime(kDay + 0.5);
    c->CalcRegion();
    std::mt19937 random(1);
    std::uniform_real_distribution<double> step(-3, 3);
    for (int i = 0; i < 16; ++i) {
        TPen pen;
        pen.SetColor(TColor((i * 0x3F1F7F) & 0xFFFFFF));
        c->SetGraphPen(i, pen);
        double v = 5 + 6 * i;
        for (int j = 0; j < 3000; ++j) {
            const TDateTime t = kDay + (j * 30 + 5) / 86400.0;
            v = std::clamp(v + step(random), 0.0, 100.0);
            c->AddPoint(i, t, v, j % 211 == 0);
            c->AddPoint(i, t, v + step(random), false);
        }
    }
    return c;
}

void FullPaint(benchmark::State& st, bool merge) {
    auto c = FullChart(1000, 400);
    c->SetColumnMerge(merge);
    for (auto _ : st) c->DrawChart(c->Canvas());
}

void BM_FullPaint16x3000(benchmark::State& st) { FullPaint(st, true); }
BENCHMARK(BM_FullPaint16x3000)->Unit(benchmark::kMillisecond);

void BM_FullPaint16x3000SlotBySlot(benchmark::State& st) { FullPaint(st, false); }
BENCHMARK(BM_FullPaint16x3000SlotBySlot)->Unit(benchmark::kMillisecond);

// A paint of an unchanged chart: the picture is only copied.
void BM_CopyOnlyRepaint(benchmark::State& st) {
    auto c = FullChart(1000, 400);
    QImage screen(1000, 400, QImage::Format_RGB32);
    c->render(&screen);
    for (auto _ : st) c->render(&screen);
}
BENCHMARK(BM_CopyOnlyRepaint)->Unit(benchmark::kMicrosecond);

// The cursor one step on: the band under the old line put back, the new line drawn, on the
// picture only.
void BM_CursorMove(benchmark::State& st) {
    auto c = FullChart(1000, 400);
    QImage screen(1000, 400, QImage::Format_RGB32);
    c->render(&screen);
    int k = 0;
    for (auto _ : st) c->SetCursorTime(kDay + 0.2 + (++k % 200) * c->DataStep());
}
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMicrosecond);

// The cursor of a shown chart four slots (a pixel column or more) on, with the window's paint
// of what the move changed; for comparison, the same with the whole chart copied to the screen.
void CursorMoveShown(benchmark::State& st, bool whole) {
    auto c = FullChart(1000, 400);
    c->show();
    vk::ui::ProcessMessages();
    int k = 0;
    for (auto _ : st) {
        c->SetCursorTime(kDay + 0.2 + (++k % 200) * 4 * c->DataStep());
        if (whole) c->update();
        vk::ui::ProcessMessages();
    }
}
void BM_CursorMoveShown(benchmark::State& st) { CursorMoveShown(st, false); }
BENCHMARK(BM_CursorMoveShown)->Unit(benchmark::kMicrosecond);
void BM_CursorMoveShownWholeCopy(benchmark::State& st) { CursorMoveShown(st, true); }
BENCHMARK(BM_CursorMoveShownWholeCopy)->Unit(benchmark::kMicrosecond);

// A day of 10-second samples (8640) into one curve after a reset.
void BM_Feed8640(benchmark::State& st) {
    auto c = std::make_unique<TLevelGraph>(nullptr);
    c->SetSecondStep(30);
    c->SetStartTime(kDay);
    c->SetStopTime(kDay + 1);
    c->CalcRegion();
    for (auto _ : st) {
        c->ResetData();
        for (int k = 0; k < 8640; ++k) c->AddPoint(k % 16, kDay + k * 10 / 86400.0, k % 97, false);
        benchmark::DoNotOptimize(c->Store());
    }
}
BENCHMARK(BM_Feed8640)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    vk::ui::InitApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
