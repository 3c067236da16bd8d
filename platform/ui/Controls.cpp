/*
 * Implements the window-layer controls over their Qt widgets, plus the shared helpers in vk::ui
 * for docking children, fonts, palettes and mouse state. Group boxes, panels and tab sheets call
 * RealignChildren from their resize events, and a control's own SetAlign, SetBounds and SetVisible
 * do the same for its parent. A button reports its modal result to its window, and its
 * default-button marking to the nearest TButtonHost among its ancestors. The string grid keeps
 * every cell's flags and background in step with its fixed rows and columns and its editable
 * switch through StyleCell. A cell delegate and the grid's key handling share IsLeaveKey, so
 * Ctrl+Tab leaves the grid both from a cell and from an open editor.
 */
#include "platform/ui/Controls.h"

#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>

#include <algorithm>

namespace vk::ui {

// Docks the direct children in two passes, shrinking a free rectangle as it goes. Example:
// contents (0,0) 200x100, an alTop child 20 high, then an alClient child. The top child gets
// (0,0,200,20) and the free top moves to 20. The client child then gets (0,20,200,80).
void RealignChildren(QWidget* parent) {
    if (parent == nullptr) return;
    QRect free = parent->contentsRect();
    if (auto* box = qobject_cast<QGroupBox*>(parent)) {
        // Leave the frame and the caption of a group box alone.
        free.adjust(2, box->fontMetrics().height(), -2, -2);
    }
    // Only direct children are placed here; deeper ones are docked when their own parent resizes.
    const auto children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Edges first, in creation order, then the client-filling control into what is left.
    for (int pass = 0; pass < 2; ++pass) {
        for (QWidget* w : children) {
            const QVariant v = w->property("vkAlign");
            // Children that never had SetAlign carry no property and keep their geometry; hidden
            // children take no edge, so showing or hiding one changes what the others get.
            if (!v.isValid() || w->isHidden()) continue;
            const auto a = static_cast<TAlign>(v.toInt());
            // Pass 0 takes every non-client alignment and pass 1 only alClient, so the client
            // control gets the remainder whatever its creation order. Several alClient children
            // would share the same rectangle, because it is never reduced.
            if ((pass == 0) == (a == alClient)) continue;
            switch (a) {
            case alTop:
                w->setGeometry(free.left(), free.top(), free.width(), w->height());
                free.setTop(free.top() + w->height());
                break;
            case alBottom:
                // QRect::bottom() is top + height - 1, hence the +1. Example: free rows 0..99 and
                // a child 20 high gives y = 80, and the free bottom becomes 79.
                w->setGeometry(free.left(), free.bottom() + 1 - w->height(), free.width(), w->height());
                free.setBottom(free.bottom() - w->height());
                break;
            case alLeft:
                w->setGeometry(free.left(), free.top(), w->width(), free.height());
                free.setLeft(free.left() + w->width());
                break;
            case alRight:
                w->setGeometry(free.right() + 1 - w->width(), free.top(), w->width(), free.height());
                free.setRight(free.right() - w->width());
                break;
            case alClient:
                // Edges can use up more than the parent has, leaving a negative free width or
                // height; the client control is then given zero.
                w->setGeometry(free.left(), free.top(), std::max(0, free.width()), std::max(0, free.height()));
                break;
            case alNone: break;
            }
        }
    }
}

void ApplyFont(QWidget* w, const TFont& font) { w->setFont(ToQFont(font)); }

void ApplyFont(QWidget* w, const std::string& name, int height, bool bold, bool italic) {
    TFont f;
    f.SetName(name);
    f.SetHeight(height);
    // Builds a TFont so this path ends in the same ToQFont conversion as ApplyFont(TFont).
    f.SetStyle((bold ? fsBold : 0u) | (italic ? fsItalic : 0u));
    ApplyFont(w, f);
}

TShiftState ShiftStateOf(const QMouseEvent* e) {
    TShiftState s = 0;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    // buttons() is the state after the event, so a release no longer includes the released button.
    const Qt::MouseButtons b = e->buttons();
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    if (e->type() == QEvent::MouseButtonDblClick) s |= ssDouble;
    return s;
}

bool MouseButtonOf(Qt::MouseButton b, TMouseButton& out) {
    switch (b) {
    case Qt::LeftButton: out = mbLeft; return true;
    case Qt::RightButton: out = mbRight; return true;
    case Qt::MiddleButton: out = mbMiddle; return true;
    default: return false;
    }
}

void ApplyFontColor(QWidget* w, TColor color) {
    QPalette p = w->palette();
    const QColor c = ToQColor(color);
    // A disabled control keeps the style's grey text, so it still looks disabled.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::WindowText, c);
        p.setColor(g, QPalette::ButtonText, c);
        p.setColor(g, QPalette::Text, c);
    }
    w->setPalette(p);
}

void ApplyBackground(QWidget* w, TColor color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ToQColor(color));
    w->setPalette(p);
    // Without auto-fill a child widget does not paint its Window colour, so the palette change
    // alone would not show.
    w->setAutoFillBackground(true);
    w->update();
}

}  // namespace vk::ui

using vk::ui::QStr;

// ---- TLabel

TLabel::TLabel(QWidget* parent) : TControlT<QLabel>(parent) {
    setAutoFillBackground(false);
    // Plain text, so a caption containing markup is shown as it is written.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const std::string& c) {
    setText(QStr(c));
    // A word-wrapped label keeps the size it was given rather than shrinking to one line.
    if (autoSize_ && !wordWrap()) adjustSize();
}

void TLabel::SetAlignment(TAlignment a) {
    Qt::Alignment h = a == taCenter ? Qt::AlignHCenter : a == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    setAlignment(h | Qt::AlignTop);
}

void TLabel::SetAutoSize(bool a) {
    autoSize_ = a;
    if (a) adjustSize();
}

void TLabel::SetTransparent(bool t) {
    setAutoFillBackground(!t);
    // Turning transparency off reapplies the stored Color; ApplyBackground also switches auto-fill
    // back on.
    if (!t) vk::ui::ApplyBackground(this, Color());
}

// ---- buttons

namespace {
// The form a button belongs to: the nearest host among its ancestors (an MDI child is a form of
// its own inside its frame); null outside any form.
TButtonHost* HostOf(QWidget* w) {
    // The walk starts at the widget itself, so a widget that is a host finds itself.
    for (QWidget* p = w; p != nullptr; p = p->parentWidget())
        if (auto* host = dynamic_cast<TButtonHost*>(p)) return host;
    return nullptr;
}
}  // namespace

TButton::TButton(QWidget* parent) : TControlT<QPushButton>(parent) {
    // QPushButton emits clicked on its own; a second click on release would run OnClick twice.
    SetClickOnRelease(false);
    // With auto-default off, Qt does not move the default mark with focus by itself; the host does
    // that through MarkDefaultButton.
    setAutoDefault(false);
    QObject::connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

void TButton::Click() {
    // A programmatic Click on a disabled button does nothing, as a mouse click would.
    if (!isEnabled()) return;
    FireClick();
    if (modalResult_ != mrNone) {
        // The result goes to the top-level window, and only when that window is a TButtonHost;
        // otherwise it is dropped.
        if (auto* form = dynamic_cast<TButtonHost*>(window())) form->SetModalResult(modalResult_);
    }
}

void TButton::SetDefault(bool d) {
    default_ = d;
    // Inside a form the host decides which button shows the mark; outside any form, Qt's own
    // default flag is set directly.
    if (TButtonHost* form = HostOf(this)) form->MarkDefaultButton();
    else setDefault(d);
}

void TButton::focusInEvent(QFocusEvent* e) {
    TControlT<QPushButton>::focusInEvent(e);
    // Focus entering or leaving a button can change which button should look like the default, so
    // the host re-marks on both.
    if (TButtonHost* form = HostOf(this)) form->MarkDefaultButton();
}

void TButton::focusOutEvent(QFocusEvent* e) {
    TControlT<QPushButton>::focusOutEvent(e);
    if (TButtonHost* form = HostOf(this)) form->MarkDefaultButton();
}

void TButton::keyPressEvent(QKeyEvent* e) {
    // Enter is the form's, one rule for every control: on a focused button it presses that
    // button (Space is Qt's own press).
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && HostOf(this) != nullptr) {
        // Ignoring the event lets it travel to the parent widgets and so reach the form's Enter
        // handling.
        e->ignore();
        return;
    }
    TControlT<QPushButton>::keyPressEvent(e);
}

TBitBtn::TBitBtn(QWidget* parent) : TButton(parent) {}

void TBitBtn::SetGlyph(const QPixmap& glyph) {
    setIcon(QIcon(glyph));
    // The icon size is set to the pixmap's own size, so the glyph is not scaled.
    setIconSize(glyph.size());
}

void TBitBtn::SetKind(TBitBtnKind k) {
    kind_ = k;
    switch (k) {
    // Kinds not listed (bkCustom, bkHelp, bkAll) leave the modal result and the flags as they
    // were. bkClose sets mrNone, so a click closes nothing by itself.
    case bkOK: SetModalResult(mrOk); SetDefault(true); break;
    case bkCancel: SetModalResult(mrCancel); SetCancel(true); break;
    case bkYes: SetModalResult(mrYes); SetDefault(true); break;
    case bkNo: SetModalResult(mrNo); SetCancel(true); break;
    case bkClose: SetModalResult(mrNone); break;
    case bkAbort: SetModalResult(mrAbort); break;
    case bkRetry: SetModalResult(mrRetry); break;
    case bkIgnore: SetModalResult(mrIgnore); break;
    default: break;
    }
}

TSpeedButton::TSpeedButton(QWidget* parent) : TControlT<QToolButton>(parent) {
    SetClickOnRelease(false);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QObject::connect(this, &QToolButton::clicked, this, [this] { FireClick(); });
}

void TSpeedButton::SetGlyph(const QPixmap& glyph) {
    setIcon(QIcon(glyph));
    setIconSize(glyph.size());
    // Icon only when the caption is empty at the moment the glyph is set.
    if (text().isEmpty()) setToolButtonStyle(Qt::ToolButtonIconOnly);
}

// ---- edits and lists

TEdit::TEdit(QWidget* parent) : TControlT<QLineEdit>(parent) {
    // textChanged fires for text set from code as well as for typing.
    QObject::connect(this, &QLineEdit::textChanged, this, [this] { vk::ui::SafeCall(OnChange); });
}

void TEdit::SetPasswordChar(char c) {
    passwordChar_ = c;
    if (c == 0) {
        setEchoMode(QLineEdit::Normal);
        // Clears the edit's whole style sheet, not just the password rule.
        setStyleSheet(QString());
    } else {
        // What is typed is never shown, and Qt keeps it out of the clipboard as well.
        setEchoMode(QLineEdit::Password);
        // The character code goes through unsigned char, so bytes 128..255 stay positive in the
        // style sheet.
        setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }")
                          .arg(static_cast<int>(static_cast<unsigned char>(c))));
    }
}

TComboBox::TComboBox(QWidget* parent) : TControlT<QComboBox>(parent) {
    setEditable(true);
    // NoInsert: pressing Enter on typed text does not add it as an item.
    setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(this, &QComboBox::currentTextChanged, this, [this] { vk::ui::SafeCall(OnChange); });
}

void TComboBox::SetStyle(TComboBoxStyle s) {
    style_ = s;
    setEditable(s == csDropDown);
    if (s == csDropDown) setInsertPolicy(QComboBox::NoInsert);
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
    const QString keep = currentText();
    // With signals blocked, rebuilding the list runs no OnChange at all.
    blockSignals(true);
    clear();
    for (const auto& s : items) addItem(QStr(s));
    if (style_ == csDropDown) {
        // Filling an empty combo selects its first item; resetting to -1 leaves nothing selected.
        // An editable combo then gets back its earlier text, while a list combo loses its
        // selection.
        setCurrentIndex(-1);
        setEditText(keep);
    } else {
        setCurrentIndex(-1);
    }
    blockSignals(false);
}

std::vector<std::string> TComboBox::Items() const {
    std::vector<std::string> out;
    for (int i = 0; i < count(); ++i) out.push_back(itemText(i).toStdString());
    return out;
}

void TComboBox::SetText(const std::string& t) {
    const QString q = QStr(t);
    // findText gives -1 without an exact match, which clears the selection; a drop-down still
    // shows the given text.
    const int i = findText(q, Qt::MatchExactly);
    if (style_ == csDropDown) {
        setCurrentIndex(i);
        setEditText(q);
    } else {
        setCurrentIndex(i);
    }
}

TCheckBox::TCheckBox(QWidget* parent) : TControlT<QCheckBox>(parent) {
    // The check box reports its own clicks, so the click on release is turned off.
    SetClickOnRelease(false);
    QObject::connect(this, &QCheckBox::clicked, this, [this] { FireClick(); });
}

TRadioButton::TRadioButton(QWidget* parent) : TControlT<QRadioButton>(parent) {
    SetClickOnRelease(false);
    QObject::connect(this, &QRadioButton::clicked, this, [this] { FireClick(); });
}

TGroupBox::TGroupBox(QWidget* parent) : TControlT<QGroupBox>(parent) {}

void TGroupBox::resizeEvent(QResizeEvent* e) {
    QGroupBox::resizeEvent(e);
    vk::ui::RealignChildren(this);
}

// ---- panel

TPanel::TPanel(QWidget* parent) : TControlT<QFrame>(parent) {
    // Applies the default clBtnFace background and turns on auto-fill, which a fresh panel would
    // otherwise lack.
    SetColor(Color());
    SetBevelOuter(bvRaised);
}

void TPanel::SetCaption(const std::string& c) {
    caption_ = c;
    update();
}

void TPanel::SetBevelOuter(TPanelBevel b) {
    bevelOuter_ = b;
    setFrameShape(b == bvNone ? QFrame::NoFrame : QFrame::Panel);
    // Only bvLowered gives a sunken frame; bvRaised and bvNone give a raised shadow, though bvNone
    // has no frame to show it.
    setFrameShadow(b == bvLowered ? QFrame::Sunken : QFrame::Raised);
    setLineWidth(1);
    update();
}

void TPanel::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    if (caption_.empty()) return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // The caption is centred within the frame's contents rectangle, drawn after the frame itself.
    p.drawText(contentsRect(), Qt::AlignCenter, QStr(caption_));
}

void TPanel::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    vk::ui::RealignChildren(this);
}

// ---- page control

TTabSheet::TTabSheet(TPageControl* owner, const std::string& caption) : QWidget(owner), owner_(owner) {
    setAutoFillBackground(false);
    // addTab moves the page into the tab widget, which then owns it; owner_ is kept for looking up
    // the page's index.
    owner->addTab(this, QStr(caption));
}

std::string TTabSheet::Caption() const { return owner_->tabText(owner_->indexOf(this)).toStdString(); }
void TTabSheet::SetCaption(const std::string& c) { owner_->setTabText(owner_->indexOf(this), QStr(c)); }
int TTabSheet::PageIndex() const { return owner_->indexOf(this); }

void TTabSheet::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    vk::ui::RealignChildren(this);
}

TPageControl::TPageControl(QWidget* parent) : TControlT<QTabWidget>(parent) {
    QObject::connect(this, &QTabWidget::currentChanged, this, [this] { vk::ui::SafeCall(OnChange); });
}

TTabSheet* TPageControl::AddPage(const std::string& caption) { return new TTabSheet(this, caption); }
// The cast gives null for an index out of range or for a page that is not a TTabSheet.
TTabSheet* TPageControl::Pages(int i) const { return dynamic_cast<TTabSheet*>(widget(i)); }
TTabSheet* TPageControl::ActivePage() const { return dynamic_cast<TTabSheet*>(currentWidget()); }
void TPageControl::SetActivePage(TTabSheet* p) {
    if (p != nullptr) setCurrentWidget(p);
}

// ---- shape

TShape::TShape(QWidget* parent) : TControlT<QWidget>(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void TShape::SetShape(TShapeType s) {
    // Setting the same value again skips the repaint.
    if (s == shape_) return;
    shape_ = s;
    update();
}
void TShape::SetBrushColor(TColor c) {
    if (c == brushColor_) return;
    brushColor_ = c;
    update();
}
void TShape::SetPenColor(TColor c) {
    if (c == penColor_) return;
    penColor_ = c;
    update();
}
void TShape::SetPenWidth(int w) {
    if (w == penWidth_) return;
    penWidth_ = std::max(0, w);
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(vk::ui::ToQColor(penColor_));
    pen.setWidth(penWidth_);
    // A Qt pen of width 0 still draws a one-pixel line, so width 0 needs NoPen to draw no outline.
    if (penWidth_ == 0) pen.setStyle(Qt::NoPen);
    p.setPen(pen);
    p.setBrush(vk::ui::ToQColor(brushColor_));
    // The outline lies inside the control: a shape of any pen width stays within its bounds.
    const int half = penWidth_ / 2;
    // Example: 100x60 with pen width 3 gives half = 1, w = 97, h = 57, x = y = 1. For a square,
    // side = 57 and x = 1 + 20 = 21.
    int w = width() - penWidth_;
    int h = height() - penWidth_;
    int x = half, y = half;
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        const int side = std::min(w, h);
        x += (w - side) / 2;
        y += (h - side) / 2;
        w = h = side;
    }
    const QRect r(x, y, std::max(0, w), std::max(0, h));
    switch (shape_) {
    case stRectangle:
    case stSquare: p.drawRect(r); break;
    case stRoundRect:
    case stRoundSquare: {
        // The corner radius is a quarter of the shorter side, e.g. 57 / 4 = 14 pixels.
        const int rad = std::min(r.width(), r.height()) / 4;
        p.drawRoundedRect(r, rad, rad);
        break;
    }
    case stEllipse:
    case stCircle: p.drawEllipse(r); break;
    }
}

// ---- string grid

namespace {

// The cell editor's keys: Ctrl+Tab and Ctrl+Shift+Tab keep the typed text and leave the grid;
// every other key is the delegate's (plain Tab moves to the next cell).
class TGridCellDelegate : public QStyledItemDelegate {
public:
    explicit TGridCellDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        bool next = true;
        auto* editor = qobject_cast<QWidget*>(watched);
        if (editor != nullptr && e->type() == QEvent::KeyPress &&
            TStringGrid::IsLeaveKey(static_cast<QKeyEvent*>(e), next)) {
            // The text is committed before the editor closes, so it is kept. NoHint stops the
            // delegate from moving to another cell.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            grid_->LeaveGrid(next);
            // Returning true consumes the key, so the editor does not also act on the Tab.
            return true;
        }
        return QStyledItemDelegate::eventFilter(watched, e);
    }

private:
    TStringGrid* grid_;
};

}  // namespace

bool TStringGrid::IsLeaveKey(const QKeyEvent* e, bool& next) {
    // Qt reports Shift+Tab as Key_Backtab, so both keys are checked.
    if (e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) return false;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    // Ctrl is required and Shift is the only other modifier allowed; Ctrl+Alt+Tab, for example, is
    // rejected.
    if ((mods & ~Qt::ShiftModifier) != Qt::ControlModifier) return false;
    // Any Shift, or Backtab, means backwards.
    next = e->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
    return true;
}

TStringGrid::TStringGrid(QWidget* parent) : TControlT<QTableWidget>(parent) {
    setItemDelegate(new TGridCellDelegate(this));
    horizontalHeader()->setVisible(false);
    verticalHeader()->setVisible(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setDefaultSectionSize(defaultColWidth_);
    // Columns are set before rows: with no rows yet, SetColCount creates no cells, and
    // SetRowCount(5) then styles all 25.
    SetColCount(5);
    SetRowCount(5);
}

void TStringGrid::SetColCount(int n) {
    const int old = columnCount();
    setColumnCount(std::max(1, n));
    // Only added columns get the default width and styled cells; shrinking simply drops columns.
    for (int c = old; c < columnCount(); ++c) {
        setColumnWidth(c, defaultColWidth_);
        for (int r = 0; r < rowCount(); ++r) StyleCell(c, r);
    }
}

void TStringGrid::SetRowCount(int n) {
    const int old = rowCount();
    setRowCount(std::max(1, n));
    for (int r = old; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) StyleCell(c, r);
}

void TStringGrid::SetFixedRows(int n) {
    // The fixed boundary moved, so every cell is restyled.
    fixedRows_ = std::max(0, n);
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) StyleCell(c, r);
}

void TStringGrid::SetFixedCols(int n) {
    fixedCols_ = std::max(0, n);
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) StyleCell(c, r);
}

void TStringGrid::StyleCell(int col, int row) {
    QTableWidgetItem* it = item(row, col);
    if (it == nullptr) {
        it = new QTableWidgetItem();
        setItem(row, col, it);
    }
    // Fixed cells are enabled only, so they can be neither selected nor edited.
    const bool fixed = row < fixedRows_ || col < fixedCols_;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (!fixed) f |= Qt::ItemIsSelectable;
    if (!fixed && editable_) f |= Qt::ItemIsEditable;
    it->setFlags(f);
    if (fixed) {
        it->setBackground(vk::ui::ToQColor(vk::clBtnFace));
    } else {
        // An empty brush returns the cell to the view's normal background.
        it->setBackground(QBrush());
    }
}

std::string TStringGrid::Cells(int col, int row) const {
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount()) return {};
    const QTableWidgetItem* it = item(row, col);
    return it == nullptr ? std::string() : it->text().toStdString();
}

void TStringGrid::SetCells(int col, int row, const std::string& text) {
    if (col < 0 || row < 0 || col >= columnCount() || row >= rowCount()) return;
    QTableWidgetItem* it = item(row, col);
    if (it == nullptr) {
        // StyleCell creates the item with the right flags before the text is set.
        StyleCell(col, row);
        it = item(row, col);
    }
    it->setText(QStr(text));
}

void TStringGrid::SetDefaultColWidth(int w) {
    defaultColWidth_ = std::max(0, w);
    horizontalHeader()->setDefaultSectionSize(defaultColWidth_);
    // Resets every existing column, including widths given through SetColWidths.
    for (int c = 0; c < columnCount(); ++c) setColumnWidth(c, defaultColWidth_);
}

void TStringGrid::SetDefaultRowHeight(int h) {
    // The minimum section size is lowered first so that small heights are not clamped by the
    // header.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(std::max(1, h));
}

void TStringGrid::SetEditable(bool e) {
    editable_ = e;
    setEditTriggers(e ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) StyleCell(c, r);
}

void TStringGrid::keyPressEvent(QKeyEvent* e) {
    bool next = true;
    if (IsLeaveKey(e, next)) {
        LeaveGrid(next);
        e->accept();
        return;
    }
    // Enter opens an editor only in an editable grid on an editable current cell; otherwise Qt
    // handles the key.
    if (editable_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid() &&
        (currentItem() != nullptr && (currentItem()->flags() & Qt::ItemIsEditable))) {
        editItem(currentItem());
        e->accept();
        return;
    }
    QTableWidget::keyPressEvent(e);
}

QModelIndex TStringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Arrow and page movements keep Qt's behaviour.
    if (action != MoveNext && action != MovePrevious) return QTableWidget::moveCursor(action, modifiers);
    const int cols = columnCount() - fixedCols_;
    const int cells = (rowCount() - fixedRows_) * cols;
    // No non-fixed cells (e.g. every column fixed) leaves nothing to move to.
    if (cols <= 0 || cells <= 0) return {};
    // The cells after the fixed ones numbered row by row; from no cell or a fixed one, Tab goes
    // to the first and Shift+Tab to the last.
    const QModelIndex current = currentIndex();
    const bool inside = current.isValid() && current.row() >= fixedRows_ && current.column() >= fixedCols_;
    int n = action == MoveNext ? 0 : cells - 1;
    if (inside) {
        const int here = (current.row() - fixedRows_) * cols + current.column() - fixedCols_;
        // Adding cells - 1 steps back without a negative modulo. Example, 5x5 with one fixed row
        // and column: cols = 4, cells = 16. From row 2, column 4, here = 7 and Tab goes to n = 8,
        // which is row 3, column 1; from n = 0, Shift+Tab goes to n = 15.
        n = (here + (action == MoveNext ? 1 : cells - 1)) % cells;
    }
    return model()->index(fixedRows_ + n / cols, fixedCols_ + n % cols);
}
