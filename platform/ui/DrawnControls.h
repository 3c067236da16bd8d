#pragma once
// The two bases of drawn controls (the element library stands on them):
//
//  - TGraphicControl has no window of its own: it draws straight onto its parent's area on
//    every paint, with nothing of its own behind the drawing, and stays below its windowed
//    siblings (a Qt widget without background that keeps itself under the other widgets of
//    its parent). Refresh paints it at once.
//  - TCustomControl has a window of its own and a lasting picture of its size with a redraw
//    mark. A paint sizes the picture (a new size sets the mark), lets Paint draw into it while
//    the mark is set, clears the mark, and copies the picture to the screen; a paint of an
//    unchanged control (covered and uncovered) only copies. Nothing erases the background
//    first, so nothing flickers. The elements that carry a panel's Caption and Color stand
//    on it too; it never draws a caption or a bevel.
//
// A failure raised inside Paint ends that paint with the simple beep; a TCustomControl keeps
// its mark and copies nothing to the screen (the half-drawn picture is never shown), so the
// next paint draws again. No exception leaves a Qt event handler.
//
// Mouse events reach an element through the virtual MouseDown, MouseMove, MouseUp and
// DblClick of every control (TControlT); a TCustomControl also takes the keyboard focus on a
// click and hands key presses to KeyDown and KeyUp with the platform's virtual-key codes (37
// left arrow, 39 right arrow, ...), arrows included. A key an element leaves non-zero goes on
// to the form (Enter and Escape for its buttons), unless the element takes all keys
// (SetWantAllKeys): then Enter and Escape stay with it, whatever its KeyDown does with them.
#include <functional>
#include <string>
#include <typeinfo>

#include <QWidget>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"

class QEvent;
class QKeyEvent;
class QPaintEvent;

// A key handler: `key` is the virtual-key code; setting it to 0 consumes the key.
using TKeyEvent = std::function<void(int& key, TShiftState shift)>;

namespace vk::ui {
// The platform's virtual-key code of a Qt key (letters and digits as their upper-case
// characters); 0 for a key it has none for.
int VirtualKeyOf(int qtKey);
// ssShift, ssCtrl and ssAlt of the keyboard's modifiers.
TShiftState ShiftStateOfKeys(Qt::KeyboardModifiers m);
// The class name as written in the code, without namespaces ("TOutField"): the exact-class
// test the windows use when they look for one class of element.
std::string ExactClassName(const std::type_info& type);
}  // namespace vk::ui

class TGraphicControl : public TControlT<QWidget> {
public:
    explicit TGraphicControl(QWidget* parent);

    // Paint again at the next paint of the parent's area.
    void Invalidate();
    // Paint again now (when shown).
    void Refresh();
    // A property's new value shows: a control without a window paints again at once.
    void PropertyChanged() { Refresh(); }

    std::string ClassName() const { return vk::ui::ExactClassName(typeid(*this)); }

protected:
    // Draws the control with its own coordinates (0, 0 is its top-left corner).
    virtual void Paint(vk::TCanvas& canvas);

    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    // Below the first windowed sibling, above the graphic controls made before.
    void StackBelowWindowed();
};

class TCustomControl : public TControlT<QWidget> {
public:
    explicit TCustomControl(QWidget* parent);

    // Invalidate: the control is painted again at the next paint; its
    // picture is copied again, and redrawn only when the mark is set.
    void Invalidate();
    // Refresh (Repaint): paint now, when shown.
    void Refresh();
    // A property's new value shows: set the mark and invalidate.
    void PropertyChanged();

    bool RedrawMark() const { return redraw_; }
    void SetRedrawMark(bool on) { redraw_ = on; }

    // The lasting picture: what the control shows. Drawing outside a paint (a cursor line in
    // XOR) goes into it through its canvas, followed by Invalidate.
    vk::TBitmap& Picture() { return picture_; }
    vk::TCanvas& Canvas() { return *picture_.Canvas(); }

    // Transparent: the picture starts clear at each redraw and shows the parent's area
    // wherever Paint leaves it untouched (no background of its own). SetTransparentPicture
    // redraws the new way at once; StoreTransparentPicture only stores it: the control keeps
    // showing what it shows until its next redraw, which is the first drawn the new way.
    bool TransparentPicture() const { return transparent_; }
    void SetTransparentPicture(bool on);
    void StoreTransparentPicture(bool on) { transparent_ = on; }

    // The panel's colour, for Paint to use. Qt never fills the control with it: the picture
    // covers the control, and a transparent one shows the parent through.
    void SetColor(TColor c) {
        TControlT<QWidget>::SetColor(c);
        setAutoFillBackground(false);
    }

    // The panel's text and its alignment (stored; the element's Paint draws what it wants).
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& c);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { alignment_ = a; }

    std::string ClassName() const { return vk::ui::ExactClassName(typeid(*this)); }

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;

protected:
    // Draws the whole control into the picture (its canvas, the size of the control); runs
    // while the redraw mark is set.
    virtual void Paint(vk::TCanvas& canvas);
    // Key handling: by default the handlers (OnKeyDown, OnKeyUp).
    virtual void KeyDown(int& key, TShiftState shift);
    virtual void KeyUp(int& key, TShiftState shift);
    // The dialog code "all keys": Enter and Escape never go on to the form's buttons.
    void SetWantAllKeys(bool on) { wantAllKeys_ = on; }
    // Called from Paint: this paint copies nothing to the screen (what the control showed
    // stays) and the mark stays set, so the next paint draws again.
    void LeaveScreenAsItWas() { leaveScreen_ = true; }

    void paintEvent(QPaintEvent* e) override;
    // A windowed control lays out its aligned children again (a panel at its bottom stays there).
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    // The picture and the paints follow transparent_.
    void TakeTransparency();

    vk::TBitmap picture_;
    bool redraw_ = true;
    bool leaveScreen_ = false;
    bool wantAllKeys_ = false;
    bool transparent_ = false;  // the picture takes it at a redraw (at once through the setter)
    std::string caption_;
    TAlignment alignment_ = taCenter;
};
