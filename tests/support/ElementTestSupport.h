#pragma once
// Helpers of the element tests: drawing an element onto any canvas (a recording canvas for
// geometry), a parent of a known colour for pixel samples, message boxes caught instead of
// shown, and a section of an appearance file written by hand.
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <string>
#include <vector>

#include "support/GuiEnvironment.h"
#include "support/Screenshot.h"
#include "platform/core/Hooks.h"
#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RecordingCanvas.h"

namespace vktest {

// The element with its Paint callable on any canvas.
template <class E>
class PaintProbe : public E {
public:
    explicit PaintProbe(QWidget* owner = nullptr) : E(owner) {}
    void PaintOn(vk::TCanvas& c) { this->Paint(c); }
};

// What one paint of an element draws, on a recording canvas of its size.
template <class E>
std::vector<vk::TCanvasOp> DrawnOps(PaintProbe<E>& e) {
    vk::TRecordingCanvas rc(e.Width(), e.Height());
    e.PaintOn(rc);
    return rc.Ops();
}
inline std::vector<vk::TCanvasOp> OpsNamed(const std::vector<vk::TCanvasOp>& ops, const std::string& name) {
    std::vector<vk::TCanvasOp> out;
    for (const auto& op : ops)
        if (op.Name == name) out.push_back(op);
    return out;
}
inline std::vector<std::string> LogOf(const std::vector<vk::TCanvasOp>& ops) {
    std::vector<std::string> out;
    for (const auto& op : ops) out.push_back(op.ToString());
    return out;
}
template <class E>
std::vector<std::string> DrawnLog(PaintProbe<E>& e) {
    return LogOf(DrawnOps(e));
}

// What the window of a shown widget holds on the screen now, as far as paints have reached it;
// unlike grabbing the widget, taking it paints nothing.
inline QImage OnScreen(QWidget& w) {
    QWidget* top = w.window();
    return top->screen()->grabWindow(top->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A shown parent of a plain green, so what an element leaves undrawn is easy to tell.
struct GreenHost {
    QWidget parent;
    explicit GreenHost(int w = 200, int h = 120) {
        parent.resize(w, h);
        QPalette p = parent.palette();
        p.setColor(QPalette::Window, QColor(0, 255, 0));
        parent.setPalette(p);
        parent.setAutoFillBackground(true);
    }
    void Show() {
        parent.show();
        QApplication::processEvents();
    }
    QImage Shot() { return parent.grab().toImage(); }
    // What reached the screen, without a paint of its own.
    QImage Screen() { return OnScreen(parent); }
};

inline QRgb Rgb(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

// Pixels of one colour inside a rectangle.
inline int CountColour(const QImage& img, int l, int t, int r, int b, QRgb colour) {
    int n = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            if (Rgb(img, x, y) == colour) ++n;
    return n;
}

// Pixels darker than mid-grey inside a rectangle (text, whose edges may be smoothed).
inline int CountDark(const QImage& img, int l, int t, int r, int b) {
    int n = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            if (qGray(img.pixel(x, y)) < 100) ++n;
    return n;
}

struct CaughtBox {
    std::string text, caption;
    unsigned flags = 0;
};

class CatchBoxes {
public:
    CatchBoxes() {
        vk::ui::SetMessageBoxInterceptor([this](const std::string& t, const std::string& c, unsigned f) {
            seen.push_back({t, c, f});
            return vk::IDOK;
        });
    }
    ~CatchBoxes() { vk::ui::SetMessageBoxInterceptor(nullptr); }
    std::vector<CaughtBox> seen;
};

}  // namespace vktest
