#include "platform/ui/DrawnControls.h"

#include <cxxabi.h>

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cstdlib>
#include <memory>

#include "platform/core/Hooks.h"

namespace vk::ui {

std::string ExactClassName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string s = status == 0 && name ? name.get() : type.name();
    const size_t colon = s.rfind("::");
    return colon == std::string::npos ? s : s.substr(colon + 2);
}

namespace {

// Runs a paint step; a failure ends it with the simple beep. True when it ran through.
template <class F>
bool PaintGuarded(F&& step) {
    try {
        step();
        return true;
    } catch (...) {
        vk::MessageBeep(0xFFFFFFFFu);
        return false;
    }
}

// A click is a left press and release inside the control, as in the class library.
bool IsClick(const QWidget* w, const QMouseEvent* e) {
    return e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint());
}

}  // namespace

}  // namespace vk::ui

// ---- window-less

TGraphicControl::TGraphicControl(QWidget* parent) : TControlT<QWidget>(parent) {
    // No background of its own: the parent's area shows wherever Paint leaves it.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAttribute(Qt::WA_TranslucentBackground, false);
    StackBelowWindowed();
}

void TGraphicControl::Invalidate() { update(); }

void TGraphicControl::Refresh() {
    if (isVisible()) repaint();
}

void TGraphicControl::Paint(vk::TCanvas&) {}

void TGraphicControl::paintEvent(QPaintEvent*) {
    vk::TCanvas canvas(static_cast<QPaintDevice*>(this));
    vk::ui::PaintGuarded([&] { Paint(canvas); });
    canvas.Release();
}

bool TGraphicControl::event(QEvent* e) {
    const bool r = TControlT<QWidget>::event(e);
    if (e->type() == QEvent::ParentChange) StackBelowWindowed();
    return r;
}

void TGraphicControl::mouseReleaseEvent(QMouseEvent* e) {
    QWidget::mouseReleaseEvent(e);
    if (vk::ui::IsClick(this, e)) FireClick();
}

void TGraphicControl::StackBelowWindowed() {
    QWidget* parent = parentWidget();
    if (parent == nullptr) return;
    // Children are listed bottom to top: go under the lowest windowed sibling.
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || w == this || w->isWindow()) continue;
        if (dynamic_cast<TGraphicControl*>(w) != nullptr) continue;
        stackUnder(w);
        return;
    }
}

// ---- window-based

TCustomControl::TCustomControl(QWidget* parent) : TControlT<QWidget>(parent) {
    // The picture covers the whole control on every paint: no background is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAutoFillBackground(false);
}

void TCustomControl::Invalidate() { update(); }

void TCustomControl::Refresh() {
    if (isVisible()) repaint();
}

void TCustomControl::PropertyChanged() {
    redraw_ = true;
    Invalidate();
}

void TCustomControl::SetTransparentPicture(bool on) {
    if (on == picture_.AlphaChannel()) return;
    picture_.SetAlphaChannel(on);
    setAttribute(Qt::WA_OpaquePaintEvent, !on);
    PropertyChanged();
}

void TCustomControl::SetCaption(const std::string& c) {
    if (c == caption_) return;
    caption_ = c;
    Invalidate();
}

void TCustomControl::Paint(vk::TCanvas&) {}

void TCustomControl::paintEvent(QPaintEvent* e) {
    if (picture_.Width() != width() || picture_.Height() != height()) {
        picture_.SetSize(width(), height());
        redraw_ = true;
    }
    if (picture_.Empty()) return;
    if (redraw_) {
        if (picture_.AlphaChannel()) picture_.Clear();
        leaveScreen_ = false;
        if (vk::ui::PaintGuarded([&] { Paint(Canvas()); })) redraw_ = false;
        if (leaveScreen_) {
            leaveScreen_ = false;
            redraw_ = true;
            return;
        }
    }
    QPainter p(this);
    if (picture_.AlphaChannel()) p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(e->rect(), picture_.Image(), e->rect());
}

void TCustomControl::mouseReleaseEvent(QMouseEvent* e) {
    QWidget::mouseReleaseEvent(e);
    if (vk::ui::IsClick(this, e)) FireClick();
}
