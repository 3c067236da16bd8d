// Paint of a mimic-sized set of 60 elements on one window (24 output fields, 10 polygons,
// 6 flow lines, 6 valves, 4 pumps, 4 cone vessels, 6 barrels):
// everything redrawn into the pictures, and the copy-only repaint of a window uncovered with
// nothing changed (run with QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

#include "components/Arrow.h"
#include "components/Barrel.h"
#include "components/ConusBox.h"
#include "components/OutField.h"
#include "components/Poligon.h"
#include "components/Pump.h"
#include "components/Valve.h"

namespace {

// Holds a mimic-sized window of 60 elements, each created with the window as its parent; only the
// output fields and cone vessels keep pointers, because those are what the redraw benchmark
// changes. The screen image has the window's 1024 x 768 size.
struct Mimic {
    QWidget window;
    std::vector<TOutField*> fields;
    std::vector<TConusBox*> vessels;
    QImage screen{1024, 768, QImage::Format_RGB32};

    Mimic() {
        window.resize(1024, 768);
        // Ten polygons in two rows of five: i / 5 picks the row (y 20 or 380) and i % 5 the
        // column, 200 pixels apart.
        for (int i = 0; i < 10; ++i) {
            auto* p = new TPoligon(&window);
            p->SetBounds(20 + (i % 5) * 200, 20 + (i / 5) * 360, 120, 90);
            p->SetPointList({"0; 0", "100; 0", "80; 100", "20; 100"});
        }
        // Six each of arrows, valves and barrels, so with the other loops the count comes to 10 +
        // 18 + 8 + 24 = 60.
        for (int i = 0; i < 6; ++i) {
            (new TArrow(&window))->SetBounds(150 + i * 140, 130, 100, 20);
            (new TValve(&window))->SetBounds(160 + i * 140, 160, 22, 26);
            (new TBarrel(&window))->SetBounds(40 + i * 160, 560, 90, 120);
        }
        for (int i = 0; i < 4; ++i) {
            (new TPump(&window))->SetBounds(60 + i * 240, 220, 40, 40);
            auto* v = new TConusBox(&window);
            v->SetBounds(120 + i * 240, 280, 148, 75);
            vessels.push_back(v);
        }
        // Three rows of eight fields: for i = 9, column 1 and row 1 give x 150, y 430.
        for (int i = 0; i < 24; ++i) {
            auto* f = new TOutField(&window);
            f->SetBounds(30 + (i % 8) * 120, 380 + (i / 8) * 50, 70, 20);
            f->SetOutFormat("###0.0 л/ч");
            f->SetOutValue(i * 1.5);
            // i % 10 == 0 holds for i = 0, 10 and 20, so three fields get the alpha setting.
            if (i % 10 == 0) f->SetAlpha(900);
            fields.push_back(f);
        }
        // The window is shown, its pending events are handled and it is rendered once, so no timed
        // pass pays for the first paint.
        window.show();
        QApplication::processEvents();
        Render();
        // When VELSKAR_BENCH_PICTURE is set, the first render is saved to that path so the mimic
        // can be looked at.
        if (qEnvironmentVariableIsSet("VELSKAR_BENCH_PICTURE")) screen.save(qEnvironmentVariable("VELSKAR_BENCH_PICTURE"));
    }
    void Render() { window.render(&screen); }
};

void BM_MimicRedrawAll(benchmark::State& st) {
    Mimic m;
    double v = 0;
    for (auto _ : st) {
        v += 1;
        for (TOutField* f : m.fields) f->SetOutValue(v);  // every drawn picture shows a change
        // v % 100 keeps the water height cycling through 0 .. 99.
        for (TConusBox* c : m.vessels) c->SetWaterH(static_cast<int>(v) % 100);
        m.Render();
    }
    // Items are elements: 60 per render.
    st.SetItemsProcessed(st.iterations() * 60);
}
BENCHMARK(BM_MimicRedrawAll)->Unit(benchmark::kMillisecond);

void BM_MimicCopyOnly(benchmark::State& st) {
    Mimic m;
    for (auto _ : st) m.Render();  // uncovered, nothing changed: pictures copied
    st.SetItemsProcessed(st.iterations() * 60);
}
BENCHMARK(BM_MimicCopyOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The QApplication must exist before any Mimic creates its widgets.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
