// The spectrum display draws its spectrum and its picks from its one point buffer: the
// element's own part of a paint allocates nothing, whatever the view mode or the number of
// channels. This program replaces the global allocation functions to count the allocations
// the test's own thread makes while counting is on; the canvas it draws on records the shapes
// without drawing them, so only the element's work is counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "support/GuiEnvironment.h"
#include "components/Spectr.h"
#include "platform/ui/Canvas.h"

namespace {

thread_local bool counting = false;
thread_local long allocations = 0;

void* Allocate(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Keeps the number of points of every shape handed to it and draws nothing (it is bound to no
// device, so what it does not override draws nothing either).
class ShapeCanvas : public vk::TCanvas {
public:
    void Polygon(const std::vector<vk::TPoint>& points) override { Note(points); }
    void Polyline(const std::vector<vk::TPoint>& points) override { Note(points); }
    std::vector<size_t> shapes;

private:
    void Note(const std::vector<vk::TPoint>& points) {
        if (shapes.size() < shapes.capacity()) shapes.push_back(points.size());
    }
};

}  // namespace

TEST(SpectrAlloc, SpectrumAndPicksComeFromThePointBuffer) {
    struct Case {
        const char* name;
        int size;
        int viewMode;
        bool histogram;
        size_t spectrumPoints;
    };
    const Case cases[] = {
        {"area of 512 channels", 512, 0, false, 512 + 2},
        {"outline of 4096 channels", 4096, 1, false, 4096 + 2},
        {"histogram of 4096 channels", 4096, 0, true, 2 * 4096 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSpectr s(nullptr);
        s.SetSize(c.size);
        s.SetRightViewLimit(c.size - 1);
        s.SetViewMode(c.viewMode);
        s.SetGistogramMode(c.histogram);
        for (int i = 0; i < c.size; ++i) s.SpectrData[i] = i % 50;
        s.SetPicList({"100[120]140", "300[320]340"});
        s.SetShowPics(true);
        s.CalcRegion();
        ShapeCanvas canvas;
        canvas.shapes.reserve(8);
        // Twice: the first paint after the set-up may not differ from any later one.
        for (int paint = 0; paint < 2; ++paint) {
            SCOPED_TRACE(paint);
            canvas.shapes.clear();
            allocations = 0;
            counting = true;
            s.PaintSpectr(canvas);
            s.PaintPics(canvas);
            counting = false;
            EXPECT_EQ(allocations, 0);
            // What was drawn: the spectrum and the two picks of 41 channels each.
            EXPECT_EQ(canvas.shapes, (std::vector<size_t>{c.spectrumPoints, 41 + 2, 41 + 2}));
        }
    }
}
