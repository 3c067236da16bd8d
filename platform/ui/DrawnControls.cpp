/*
 * Supplies the painting, stacking and key handling of the two drawn-control bases, along with
 * helpers that turn Qt key codes and modifiers into the platform's virtual-key codes and shift
 * states. The paint events of both bases run the virtual Paint inside PaintGuarded, so an
 * exception ends in a beep instead of leaving the handler. TGraphicControl paints straight onto a
 * canvas over itself, and it stacks itself again under the first windowed sibling whenever its
 * parent changes. TCustomControl keeps a picture and a redraw mark, which PropertyChanged, size
 * changes and SetTransparentPicture set; paintEvent calls Paint only while the mark is set, then
 * copies the picture. Key events go through PassKey to KeyDown and KeyUp, and a key left non-zero
 * is ignored, so Qt passes it on to the parent.
 */
#include "platform/ui/DrawnControls.h"

#include <cxxabi.h>

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QPainter>

#include <cstdlib>
#include <memory>

#include "platform/core/Hooks.h"

namespace vk::ui {

std::string ExactClassName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so std::free releases it; a status of 0 means it
    // succeeded.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    // When demangling fails, the raw name from type_info is kept.
    std::string s = status == 0 && name ? name.get() : type.name();
    const size_t colon = s.rfind("::");
    // Everything up to the last "::" is dropped, so "vk::ui::TOutField" gives "TOutField"; a name
    // without "::" is returned whole.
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

// Runs a key handler; true when the key went on unconsumed.
template <class F>
bool PassKey(QKeyEvent* e, F&& handler) {
    int key = VirtualKeyOf(e->key());
    // A key without a code skips the handler and counts as not consumed.
    if (key == 0) return true;
    const TShiftState shift = ShiftStateOfKeys(e->modifiers());
    SafeCall([&] { handler(key, shift); });
    // The handler takes key by reference and may set it to 0; the result reads the value after the
    // call.
    return key != 0;
}

}  // namespace

int VirtualKeyOf(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    // F1 to F24 map to 112 to 135: F3 is Key_F1 + 2, which gives 114.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    switch (k) {
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
        case Qt::Key_Return: case Qt::Key_Enter: return 13;
        case Qt::Key_Shift: return 16;
        case Qt::Key_Control: return 17;
        case Qt::Key_Alt: return 18;
        case Qt::Key_Pause: return 19;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Space: return 32;
        case Qt::Key_PageUp: return 33;
        case Qt::Key_PageDown: return 34;
        case Qt::Key_End: return 35;
        case Qt::Key_Home: return 36;
        case Qt::Key_Left: return 37;
        case Qt::Key_Up: return 38;
        case Qt::Key_Right: return 39;
        case Qt::Key_Down: return 40;
        case Qt::Key_Insert: return 45;
        case Qt::Key_Delete: return 46;
        // Every other key has no code here and gives 0.
        default: return 0;
    }
}

TShiftState ShiftStateOfKeys(Qt::KeyboardModifiers m) {
    TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (m & Qt::AltModifier) s |= ssAlt;
    return s;
}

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
    // repaint() paints at once; a hidden control is left alone.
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
    // Moving to a new parent can place the widget above its new siblings, so it is moved down
    // again after the base has handled the event.
    if (e->type() == QEvent::ParentChange) StackBelowWindowed();
    return r;
}

void TGraphicControl::StackBelowWindowed() {
    QWidget* parent = parentWidget();
    if (parent == nullptr) return;
    // Children are listed bottom to top: go under the lowest windowed sibling.
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || w == this || w->isWindow()) continue;
        // Graphic siblings are passed over, so this control lands directly under the windowed
        // sibling and above graphic controls already stacked there.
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
    setFocusPolicy(Qt::ClickFocus);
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
    // Setting the same value returns early and causes no redraw.
    if (on == transparent_) return;
    transparent_ = on;
    TakeTransparency();
    PropertyChanged();
}

void TCustomControl::TakeTransparency() {
    picture_.SetAlphaChannel(transparent_);
    // A transparent control needs Qt to paint the parent's area beneath it, so the opaque-paint
    // attribute is turned off.
    setAttribute(Qt::WA_OpaquePaintEvent, !transparent_);
}

void TCustomControl::SetCaption(const std::string& c) {
    if (c == caption_) return;
    caption_ = c;
    Invalidate();
}

void TCustomControl::Paint(vk::TCanvas&) {}

void TCustomControl::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    vk::ui::RealignChildren(this);
}

void TCustomControl::paintEvent(QPaintEvent* e) {
    // Any change of size reallocates the picture and forces a full redraw.
    if (picture_.Width() != width() || picture_.Height() != height()) {
        picture_.SetSize(width(), height());
        redraw_ = true;
    }
    // An empty picture has nothing to draw or copy.
    if (picture_.Empty()) return;
    if (redraw_ && picture_.AlphaChannel() != transparent_) {
        // A stored change of transparency: this paint was prepared the old way (an opaque
        // control has nothing painted below it), so the redraw waits for the next one.
        TakeTransparency();
        update();
        return;
    }
    if (redraw_) {
        // Only a transparent picture is cleared; an opaque one keeps its old pixels for Paint to
        // cover.
        if (picture_.AlphaChannel()) picture_.Clear();
        leaveScreen_ = false;
        // A failed paint ends here: its half-drawn picture is never shown, the mark stays.
        if (!vk::ui::PaintGuarded([&] { Paint(Canvas()); })) return;
        // The mark clears only once Paint has run through.
        redraw_ = false;
        if (leaveScreen_) {
            leaveScreen_ = false;
            redraw_ = true;
            return;
        }
    }
    QPainter p(this);
    if (picture_.AlphaChannel()) p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Only the exposed rectangle is copied, taken from the same rectangle of the picture.
    p.drawImage(e->rect(), picture_.Image(), e->rect());
}

void TCustomControl::KeyDown(int& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(key, shift);
}

void TCustomControl::KeyUp(int& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(key, shift);
}

void TCustomControl::keyPressEvent(QKeyEvent* e) {
    const bool left = vk::ui::PassKey(e, [this](int& k, TShiftState s) { KeyDown(k, s); });
    const bool dialogKey = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape;
    // For a control that wants all keys, Enter and Escape are accepted even when KeyDown left them
    // non-zero; any other key left non-zero is ignored and goes on to the parent.
    if (left && !(wantAllKeys_ && dialogKey)) e->ignore();
    else e->accept();
}

void TCustomControl::keyReleaseEvent(QKeyEvent* e) {
    // Releases have no dialog-key rule, so only a key the handler consumed is accepted.
    if (vk::ui::PassKey(e, [this](int& k, TShiftState s) { KeyUp(k, s); })) e->ignore();
    else e->accept();
}
