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
//    first, so nothing flickers. A window-based element whose Part names TPanel stands on it
//    too: it has the panel's Caption and Color, and never draws a caption or a bevel.
//
// A failure raised inside Paint ends that paint with the simple beep; a TCustomControl keeps
// its mark, so the next paint draws again. No exception leaves a Qt event handler.
#include <string>
#include <typeinfo>

#include <QWidget>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"

class QEvent;
class QMouseEvent;
class QPaintEvent;

namespace vk::ui {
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
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // Below the first windowed sibling, above the graphic controls made before.
    void StackBelowWindowed();
};

class TCustomControl : public TControlT<QWidget> {
public:
    explicit TCustomControl(QWidget* parent);

    // The class library's Invalidate: the control is painted again at the next paint; its
    // picture is copied again, and redrawn only when the mark is set.
    void Invalidate();
    // The class library's Refresh (Repaint): paint now, when shown.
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
    // wherever Paint leaves it untouched (no background of its own).
    bool TransparentPicture() const { return picture_.AlphaChannel(); }
    void SetTransparentPicture(bool on);

    // The panel's text and its alignment (stored; the element's Paint draws what it wants).
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& c);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { alignment_ = a; }

    std::string ClassName() const { return vk::ui::ExactClassName(typeid(*this)); }

protected:
    // Draws the whole control into the picture (its canvas, the size of the control); runs
    // while the redraw mark is set.
    virtual void Paint(vk::TCanvas& canvas);
    // Called from Paint: this paint copies nothing to the screen (what the control showed
    // stays) and the mark stays set, so the next paint draws again.
    void LeaveScreenAsItWas() { leaveScreen_ = true; }

    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    vk::TBitmap picture_;
    bool redraw_ = true;
    bool leaveScreen_ = false;
    std::string caption_;
    TAlignment alignment_ = taCenter;
};
