#pragma once
// The controls of the window layer: thin classes over Qt widgets that carry the property
// names the windows use (Caption, Left, Top, Width, Height, Visible, Enabled, Color, Font,
// Hint, Align, OnClick ...). Geometry is absolute, in pixels of the parent's client area, as
// a form lays it out; Align docks a control to an edge of its parent, in creation order, and
// the client-filling control takes what is left. Handlers run inside vk::ui::SafeCall, so no
// exception crosses Qt's event loop.
#include "platform/ui/Graphics.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/ui/Application.h"


using TNotifyEvent = std::function<void()>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
// The keys and mouse buttons held during a mouse event, as a set of flags; ssDouble marks the
// press of a double click.
enum TShiftStateFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
using TShiftState = unsigned;
// Positions are in pixels of the control's client area.
using TMouseEvent = std::function<void(TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TShiftState shift, int x, int y)>;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

namespace vk::ui {
// TColor to a Qt colour: one conversion for widgets and canvases alike.
using ::vk::ToQColor;
// UTF-8 text to Qt and back.
inline QString QStr(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string StdStr(const QString& s) { return s.toStdString(); }
// Docks the aligned children of `parent` (called on every resize of a parent that has them).
void RealignChildren(QWidget* parent);
// A font applied to a widget through the same path the canvas draws with (vk::ToQFont): the
// same substitute face and the same height rule, so a control's text and an element's text of
// one font match. The colour is left to ApplyFontColor.
void ApplyFont(QWidget* w, const TFont& font);
// The same for a font given by name, height (TFont::Height: negative = character height in
// pixels, positive = cell height), bold and italic.
void ApplyFont(QWidget* w, const std::string& name, int height, bool bold, bool italic = false);
void ApplyFontColor(QWidget* w, TColor color);
void ApplyBackground(QWidget* w, TColor color);
// The shift state of a mouse event: modifier keys and the buttons down (after a release, the
// released button is no longer down), plus ssDouble for a double click's press.
TShiftState ShiftStateOf(const QMouseEvent* e);
// False for buttons other than left, right and middle.
bool MouseButtonOf(Qt::MouseButton b, TMouseButton& out);
}  // namespace vk::ui

// The properties every control shares, mixed into a Qt widget class.
//
// Mouse events, in the order the windows' handlers rely on: OnMouseDown on a press,
// OnMouseMove whenever the mouse moves over the control (or while a button pressed on it is
// held), OnMouseUp on the release; OnClick when the left button is released inside the control
// it was pressed on; a double click runs OnDblClick, then OnMouseDown with ssDouble (its release
// runs no OnClick). A control takes the mouse events over it; they do not travel on to its
// parent.
template <class W>
class TControlT : public W {
public:
    explicit TControlT(QWidget* parent = nullptr) : W(parent) { this->setMouseTracking(true); }

    std::string Name() const { return this->objectName().toStdString(); }
    void SetName(const std::string& n) { this->setObjectName(vk::ui::QStr(n)); }

    int Left() const { return this->x(); }
    int Top() const { return this->y(); }
    int Width() const { return this->width(); }
    int Height() const { return this->height(); }
    void SetLeft(int v) { this->move(v, this->y()); }
    void SetTop(int v) { this->move(this->x(), v); }
    void SetWidth(int v) { SetBounds(this->x(), this->y(), v, this->height()); }
    void SetHeight(int v) { SetBounds(this->x(), this->y(), this->width(), v); }
    void SetBounds(int l, int t, int w, int h) {
        this->setGeometry(l, t, w < 0 ? 0 : w, h < 0 ? 0 : h);
        if (align_ != alNone && this->parentWidget() != nullptr) vk::ui::RealignChildren(this->parentWidget());
    }

    // Visible as the form designed it (true also while the form itself is hidden).
    bool Visible() const { return !this->isHidden(); }
    void SetVisible(bool v) {
        if (v == Visible()) return;
        this->setVisible(v);
        // An aligned control that comes or goes takes or gives back its edge of the parent.
        if (align_ != alNone && this->parentWidget() != nullptr) vk::ui::RealignChildren(this->parentWidget());
    }
    bool Enabled() const { return this->isEnabled(); }
    void SetEnabled(bool v) { this->setEnabled(v); }

    std::string Hint() const { return this->toolTip().toStdString(); }
    void SetHint(const std::string& h) { this->setToolTip(vk::ui::QStr(h)); }

    TColor Color() const { return color_; }
    void SetColor(TColor c) {
        color_ = c;
        vk::ui::ApplyBackground(this, c);
    }
    void SetFont(const std::string& name, int height, bool bold, bool italic = false) {
        vk::ui::ApplyFont(this, name, height, bold, italic);
    }
    // Typeface, height, style and colour of a font object.
    void SetFont(const vk::TFont& f) {
        vk::ui::ApplyFont(this, f);
        SetFontColor(f.Color());
    }
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor c) {
        fontColor_ = c;
        vk::ui::ApplyFontColor(this, c);
    }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign a) {
        align_ = a;
        this->setProperty("vkAlign", static_cast<int>(a));
        if (this->parentWidget() != nullptr) vk::ui::RealignChildren(this->parentWidget());
    }

    int Tag = 0;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

protected:
    void FireClick() { vk::ui::SafeCall(OnClick); }
    // Controls whose Qt widget reports its own clicks (buttons, check boxes) turn off the click
    // on release here, so a click is reported once.
    void SetClickOnRelease(bool on) { clickOnRelease_ = on; }

    // What a mouse event does, for controls that draw themselves and want more than the handlers.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
        if (OnMouseDown) vk::ui::SafeCall([&] { OnMouseDown(button, shift, x, y); });
    }
    virtual void MouseMove(TShiftState shift, int x, int y) {
        if (OnMouseMove) vk::ui::SafeCall([&] { OnMouseMove(shift, x, y); });
    }
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
        if (OnMouseUp) vk::ui::SafeCall([&] { OnMouseUp(button, shift, x, y); });
    }
    virtual void DblClick() { vk::ui::SafeCall(OnDblClick); }

    void mousePressEvent(QMouseEvent* e) override {
        QPointer<QWidget> self(this);
        W::mousePressEvent(e);
        // Qt's default double click handling passes the event on here as a press; the double
        // click reports it.
        if (self == nullptr || inDoubleClick_) return;
        e->accept();
        TMouseButton b;
        if (!vk::ui::MouseButtonOf(e->button(), b)) return;
        if (b == mbLeft) clicked_ = true;
        const QPoint p = e->position().toPoint();
        MouseDown(b, vk::ui::ShiftStateOf(e), p.x(), p.y());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QPointer<QWidget> self(this);
        inDoubleClick_ = true;
        W::mouseDoubleClickEvent(e);
        if (self == nullptr) return;
        inDoubleClick_ = false;
        e->accept();
        TMouseButton b;
        if (!vk::ui::MouseButtonOf(e->button(), b)) return;
        clicked_ = false;
        if (b == mbLeft) DblClick();
        if (self == nullptr) return;
        const QPoint p = e->position().toPoint();
        MouseDown(b, vk::ui::ShiftStateOf(e), p.x(), p.y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        QPointer<QWidget> self(this);
        W::mouseMoveEvent(e);
        if (self == nullptr) return;
        e->accept();
        const QPoint p = e->position().toPoint();
        MouseMove(vk::ui::ShiftStateOf(e), p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QPointer<QWidget> self(this);
        W::mouseReleaseEvent(e);
        if (self == nullptr) return;
        e->accept();
        TMouseButton b;
        if (!vk::ui::MouseButtonOf(e->button(), b)) return;
        const QPoint p = e->position().toPoint();
        if (b == mbLeft && clicked_) {
            clicked_ = false;
            if (clickOnRelease_ && this->rect().contains(p)) FireClick();
            if (self == nullptr) return;
        }
        MouseUp(b, vk::ui::ShiftStateOf(e), p.x(), p.y());
    }

private:
    bool clickOnRelease_ = true;
    bool clicked_ = false;
    bool inDoubleClick_ = false;
    TColor color_ = vk::clBtnFace;
    TColor fontColor_ = vk::clWindowText;
    TAlign align_ = alNone;
};

class TLabel : public TControlT<QLabel> {
public:
    explicit TLabel(QWidget* parent);
    std::string Caption() const { return text().toStdString(); }
    void SetCaption(const std::string& c);
    void SetAlignment(TAlignment a);
    void SetWordWrap(bool w) { setWordWrap(w); }
    // With AutoSize the label fits its text whenever the caption changes (the default).
    void SetAutoSize(bool a);
    bool AutoSize() const { return autoSize_; }
    // A transparent label shows its parent's background (the default); otherwise its Color.
    void SetTransparent(bool t);

private:
    bool autoSize_ = true;
};

enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7, mrClose = 8 };

// What a button needs of the window it sits in (the form implements it), so the controls need
// not know the form: where its modal result goes, and who draws the button Enter presses.
class TButtonHost {
public:
    virtual void SetModalResult(int r) = 0;
    virtual void MarkDefaultButton() = 0;

protected:
    ~TButtonHost() = default;
};

class TButton : public TControlT<QPushButton> {
public:
    explicit TButton(QWidget* parent);
    std::string Caption() const { return text().toStdString(); }
    void SetCaption(const std::string& c) { setText(vk::ui::QStr(c)); }
    // Default: Enter presses it (unless the focused control is a button or takes Enter);
    // Cancel: Escape presses it. The form does the pressing. Enter and Space on a focused button
    // press that button, and the focused button is drawn as the default one meanwhile (the form
    // moves Qt's default mark; Default keeps what the form was built with).
    void SetDefault(bool d);
    bool Default() const { return default_; }
    void SetCancel(bool c) { cancel_ = c; }
    bool Cancel() const { return cancel_; }
    // A button with a modal result closes a modal form with that result when clicked.
    void SetModalResult(int r) { modalResult_ = r; }
    int ModalResult() const { return modalResult_; }
    // Presses the button as a click would (tests and keyboard handling).
    void Click();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool default_ = false;
    bool cancel_ = false;
    int modalResult_ = mrNone;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

// A button with a picture (glyph) left of its caption.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(QWidget* parent);
    void SetGlyph(const QPixmap& glyph);
    // The kind sets the default modal result and the Cancel/Default flags.
    void SetKind(TBitBtnKind k);
    TBitBtnKind Kind() const { return kind_; }

private:
    TBitBtnKind kind_ = bkCustom;
};

// A flat tool button (no focus), as tool bars and info panels use.
class TSpeedButton : public TControlT<QToolButton> {
public:
    explicit TSpeedButton(QWidget* parent);
    std::string Caption() const { return text().toStdString(); }
    void SetCaption(const std::string& c) { setText(vk::ui::QStr(c)); }
    void SetGlyph(const QPixmap& glyph);
    void SetFlat(bool f) { setAutoRaise(f); }
    void Click() { FireClick(); }
};

class TEdit : public TControlT<QLineEdit> {
public:
    explicit TEdit(QWidget* parent);
    std::string Text() const { return text().toStdString(); }
    // Setting the text from code clears Modified: only what the operator types counts as changed
    // (the set-point dialogs send only the edits the operator touched).
    void SetText(const std::string& t) { setText(vk::ui::QStr(t)); }
    // A non-zero password character hides what is typed behind that character.
    void SetPasswordChar(char c);
    char PasswordChar() const { return passwordChar_; }
    bool Modified() const { return isModified(); }
    void SetModified(bool m) { setModified(m); }
    void SetReadOnly(bool r) { setReadOnly(r); }
    void SetMaxLength(int n) { setMaxLength(n > 0 ? n : 32767); }
    TNotifyEvent OnChange;

private:
    char passwordChar_ = 0;
};

enum TComboBoxStyle { csDropDown, csDropDownList };

class TComboBox : public TControlT<QComboBox> {
public:
    explicit TComboBox(QWidget* parent);
    // csDropDown takes any typed text; csDropDownList only its items.
    void SetStyle(TComboBoxStyle s);
    TComboBoxStyle Style() const { return style_; }
    void SetItems(const std::vector<std::string>& items);
    std::vector<std::string> Items() const;
    int ItemsCount() const { return count(); }
    // -1: no item selected.
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int i) { setCurrentIndex(i >= -1 && i < count() ? i : -1); }
    std::string Text() const { return currentText().toStdString(); }
    // In a drop-down list, the text selects the matching item (none when nothing matches).
    void SetText(const std::string& t);
    TNotifyEvent OnChange;

private:
    TComboBoxStyle style_ = csDropDown;
};

class TCheckBox : public TControlT<QCheckBox> {
public:
    explicit TCheckBox(QWidget* parent);
    std::string Caption() const { return text().toStdString(); }
    void SetCaption(const std::string& c) { setText(vk::ui::QStr(c)); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool c) { setChecked(c); }
};

class TRadioButton : public TControlT<QRadioButton> {
public:
    explicit TRadioButton(QWidget* parent);
    std::string Caption() const { return text().toStdString(); }
    void SetCaption(const std::string& c) { setText(vk::ui::QStr(c)); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool c) { setChecked(c); }
};

class TGroupBox : public TControlT<QGroupBox> {
public:
    explicit TGroupBox(QWidget* parent);
    std::string Caption() const { return title().toStdString(); }
    void SetCaption(const std::string& c) { setTitle(vk::ui::QStr(c)); }
protected:
    void resizeEvent(QResizeEvent* e) override;
};

enum TPanelBevel { bvNone, bvLowered, bvRaised };

// A windowed container with a bevel and an optional centred caption.
class TPanel : public TControlT<QFrame> {
public:
    explicit TPanel(QWidget* parent);
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& c);
    void SetBevelOuter(TPanelBevel b);
    void SetBevelInner(TPanelBevel b) { bevelInner_ = b; update(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    std::string caption_;
    TPanelBevel bevelOuter_ = bvRaised;
    TPanelBevel bevelInner_ = bvNone;
};

class TPageControl;

// One page of a page control; controls are placed on it directly.
class TTabSheet : public QWidget {
public:
    TTabSheet(TPageControl* owner, const std::string& caption);
    std::string Caption() const;
    void SetCaption(const std::string& c);
    std::string Name() const { return objectName().toStdString(); }
    void SetName(const std::string& n) { setObjectName(vk::ui::QStr(n)); }
    int PageIndex() const;
protected:
    void resizeEvent(QResizeEvent* e) override;
private:
    TPageControl* owner_;
};

class TPageControl : public TControlT<QTabWidget> {
public:
    explicit TPageControl(QWidget* parent);
    // Adds a page at the end and returns it (owned by the control).
    TTabSheet* AddPage(const std::string& caption);
    int PageCount() const { return count(); }
    TTabSheet* Pages(int i) const;
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* p);
    int ActivePageIndex() const { return currentIndex(); }
    void SetActivePageIndex(int i) { setCurrentIndex(i); }
    TNotifyEvent OnChange;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// A windowless shape: outline in the pen colour, filled with the brush colour.
class TShape : public TControlT<QWidget> {
public:
    explicit TShape(QWidget* parent);
    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType s);
    TColor BrushColor() const { return brushColor_; }
    void SetBrushColor(TColor c);
    TColor PenColor() const { return penColor_; }
    void SetPenColor(TColor c);
    int PenWidth() const { return penWidth_; }
    void SetPenWidth(int w);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TShapeType shape_ = stRectangle;
    TColor brushColor_ = 0x00FFFFFF;
    TColor penColor_ = 0x00000000;
    int penWidth_ = 1;
};

// A grid of text cells addressed as Cells[col][row]; the first FixedRows rows and FixedCols
// columns are grey headings the operator cannot edit. Read-only unless SetEditable(true).
class TStringGrid : public TControlT<QTableWidget> {
public:
    explicit TStringGrid(QWidget* parent);
    int ColCount() const { return columnCount(); }
    int RowCount() const { return rowCount(); }
    void SetColCount(int n);
    void SetRowCount(int n);
    int FixedRows() const { return fixedRows_; }
    int FixedCols() const { return fixedCols_; }
    void SetFixedRows(int n);
    void SetFixedCols(int n);
    // Out-of-range cells read as empty and ignore writes.
    std::string Cells(int col, int row) const;
    void SetCells(int col, int row, const std::string& text);
    int ColWidths(int col) const { return columnWidth(col); }
    void SetColWidths(int col, int w) { setColumnWidth(col, w); }
    void SetDefaultColWidth(int w);
    void SetDefaultRowHeight(int h);
    void SetEditable(bool e);

protected:
    // Enter opens the current cell's editor in a grid that edits (the editor takes the next one).
    // Tab and Shift+Tab move between the cells; Ctrl+Tab and Ctrl+Shift+Tab leave the grid for
    // the next or previous control, from a cell or from an open cell editor (whose text is kept),
    // so the keyboard reaches the buttons after a table.
    void keyPressEvent(QKeyEvent* e) override;
    // Tab and Shift+Tab (and the keyboard's first stop on entering the grid) go through the cells
    // outside the fixed rows and columns only, row by row and round from the last to the first:
    // a heading cell has nothing to edit or select.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

public:
    // Ctrl+Tab or Ctrl+Shift+Tab: true, with `next` telling which way the focus goes.
    static bool IsLeaveKey(const QKeyEvent* e, bool& next);
    // Moves the focus to the control after (or before) the grid.
    void LeaveGrid(bool next) { QWidget::focusNextPrevChild(next); }

private:
    void StyleCell(int col, int row);
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int defaultColWidth_ = 64;
    bool editable_ = false;
};
