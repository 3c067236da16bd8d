// Paint of a mimic-sized set of elements (40 output fields, 20 polygons on one window):
// everything redrawn into the pictures, and the copy-only repaint of a window uncovered with
// nothing changed (run with QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

#include "components/OutField.h"
#include "components/Poligon.h"

namespace {

struct Mimic {
    QWidget window;
    std::vector<TOutField*> fields;
    QImage screen{1024, 768, QImage::Format_RGB32};

    Mimic() {
        window.resize(1024, 768);
        for (int i = 0; i < 20; ++i) {
            auto* p = new TPoligon(&window);
            p->SetBounds(20 + (i % 5) * 200, 20 + (i / 5) * 180, 120, 90);
            p->SetPointList({"0; 0", "100; 0", "80; 100", "20; 100"});
        }
        for (int i = 0; i < 40; ++i) {
            auto* f = new TOutField(&window);
            f->SetBounds(30 + (i % 8) * 120, 60 + (i / 8) * 140, 70, 20);
            f->SetOutFormat("###0.0 л/ч");
            f->SetOutValue(i * 1.5);
            if (i % 10 == 0) f->SetAlpha(900);
            fields.push_back(f);
        }
        window.show();
        QApplication::processEvents();
        Render();
    }
    void Render() { window.render(&screen); }
};

void BM_MimicRedrawAll(benchmark::State& st) {
    Mimic m;
    double v = 0;
    for (auto _ : st) {
        v += 1;
        for (TOutField* f : m.fields) f->SetOutValue(v);  // every field shows a new value
        m.Render();
    }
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
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
