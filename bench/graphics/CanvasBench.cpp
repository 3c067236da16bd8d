// Cost of the canvas primitives the charts use most, on a chart-sized picture
// (run with QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "platform/ui/Bitmap.h"

using namespace vk;

// Each pass draws one full-width line from x 0 to 999; the start row i % 500 and end row (i * 7) %
// 500 move every pass, so consecutive lines take different slopes, and both rows stay inside the
// 500-pixel height.
static void BM_LineTo1px(benchmark::State& st) {
    TBitmap b(1000, 500);
    TCanvas* c = b.Canvas();
    int i = 0;
    for (auto _ : st) {
        c->MoveTo(0, i % 500);
        c->LineTo(999, (i * 7) % 500);
        ++i;
    }
}
BENCHMARK(BM_LineTo1px);

static void BM_Polyline3000(benchmark::State& st) {
    // One curve of a full trend chart: 3000 slots.
    TBitmap b(1000, 500);
    std::vector<TPoint> pts;
    // Point j sits in column j / 3, so three points share each of the 1000 columns; y is 250 +
    // int(200 * ((j * 37) % 100) / 100.0) - 100, which ranges from 150 to 348; for j = 1, (37 %
    // 100) gives int(74.0) = 74, so y = 224.
    for (int j = 0; j < 3000; ++j) pts.push_back({j / 3, 250 + int(200 * ((j * 37) % 100) / 100.0) - 100});
    for (auto _ : st) b.Canvas()->Polyline(pts);
}
BENCHMARK(BM_Polyline3000);

static void BM_XorCursorLine(benchmark::State& st) {
    TBitmap b(1000, 500);
    TCanvas* c = b.Canvas();
    // The mode is set once, outside the loop, so every pass draws the same vertical line in
    // pmNotXor mode.
    c->Pen()->SetMode(pmNotXor);
    for (auto _ : st) {
        c->MoveTo(500, 0);
        c->LineTo(500, 500);
    }
}
BENCHMARK(BM_XorCursorLine);

static void BM_TextOutRotated(benchmark::State& st) {
    TBitmap b(200, 200);
    TCanvas* c = b.Canvas();
    c->Font()->SetName("Times New Roman");
    c->Font()->SetSize(10);
    // Orientation 900 on a transparent background makes this rotated text, the case the benchmark
    // times.
    c->Font()->SetOrientation(900);
    c->SetBkMode(bkTransparent);
    for (auto _ : st) c->TextOut(100, 150, "1234.5 л/ч");
}
BENCHMARK(BM_TextOutRotated);

static void BM_WholePictureCopy(benchmark::State& st) {
    TBitmap src(1000, 500), dst(1000, 500);
    // Each pass copies the whole 1000x500 source picture onto the destination at its origin.
    for (auto _ : st) dst.Canvas()->Draw(0, 0, src);
}
BENCHMARK(BM_WholePictureCopy);

int main(int argc, char** argv) {
    // Qt needs its application object for pixmaps and fonts, so it is built before any benchmark
    // runs and lives until main returns.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
