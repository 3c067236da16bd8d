#include "platform/ui/Form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QToolBar>

#include "platform/ui/Application.h"

namespace {
QPointer<TForm> g_mainForm;

const char* const kTakesEnter = "vkTakesEnter";

// A control that takes Enter itself: a multi-line edit, a grid that edits (or its cell editor),
// a combo box whose list is open, a control marked so (SetTakesEnter). Enter there never reaches
// the default button.
bool TakesEnter(QWidget* focus, const QWidget* form) {
    for (QWidget* w = focus; w != nullptr && w != form; w = w->parentWidget()) {
        if (w->property(kTakesEnter).toBool()) return true;
        if (auto* te = qobject_cast<QTextEdit*>(w)) return !te->isReadOnly();
        if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) return !pe->isReadOnly();
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            // An open cell editor lies inside the view.
            return view->editTriggers() != QAbstractItemView::NoEditTriggers || w != focus;
        }
        if (auto* cb = qobject_cast<QComboBox*>(w)) return cb->view() != nullptr && cb->view()->isVisible();
    }
    return false;
}

// An MDI frame keeps its children maximised: the child that comes up is shown
// maximised when it was, whatever the subwindows did meanwhile (the area keeps only its
// active subwindow maximised and lays the others back in their normal places).
const char* const kMaximisedWish = "vkMaximised";

// The close action caMinimize of a shown MDI child: it becomes an icon and the child shown
// before it comes up; the other children keep the state they had.
void MinimiseMdiChild(QMdiSubWindow* child) {
    QMdiArea* area = child->mdiArea();
    QMdiSubWindow* next = nullptr;
    if (area != nullptr) {
        for (QMdiSubWindow* s : area->subWindowList(QMdiArea::ActivationHistoryOrder)) {
            if (s != child && s->isVisible() && !s->isMinimized()) next = s;  // the latest comes last
        }
    }
    child->showMinimized();
    child->lower();
    if (next != nullptr) {
        next->raise();
        area->setActiveSubWindow(next);
    }
}

}  // namespace

void vk::ui::SetTakesEnter(QWidget* control) { control->setProperty(kTakesEnter, true); }

TForm* vk::ui::FormOf(QWidget* w) {
    for (; w != nullptr; w = w->parentWidget()) {
        if (auto* f = dynamic_cast<TForm*>(w)) return f;
    }
    return nullptr;
}

void vk::ui::FillAvailableScreen(QWidget* window) {
    QScreen* sc = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (sc == nullptr) return;
    const Qt::WindowStates state = window->windowState();
    window->setGeometry(sc->availableGeometry());
    // Qt ends the maximised state of a created window whose geometry is set; filling the screen
    // is what being maximised means here, so the window keeps saying so.
    if (window->windowState() != state) window->setWindowState(state);
}

TForm::TForm(QWidget* owner, TFormStyle style) : QMainWindow(nullptr), formStyle_(style) {
    auto* frame = dynamic_cast<TForm*>(owner);
    if (style == fsMDIChild && frame != nullptr && frame->mdiArea_ != nullptr) {
        subWindow_ = frame->mdiArea_->addSubWindow(this);
        subWindow_->hide();
        subWindow_->installEventFilter(this);
    } else {
        if (style == fsMDIChild) formStyle_ = fsNormal;  // no frame to live in: an ordinary window
        if (owner != nullptr) setParent(owner, Qt::Window);
    }
    if (formStyle_ == fsMDIForm) {
        mdiArea_ = new QMdiArea(this);
        client_ = mdiArea_;
        QObject::connect(mdiArea_, &QMdiArea::subWindowActivated, mdiArea_, [](QMdiSubWindow* s) {
            if (s == nullptr || s->isMinimized() || s->isMaximized() || !s->property(kMaximisedWish).toBool()) return;
            if (auto* f = dynamic_cast<TForm*>(s->widget())) f->SetWindowState(wsMaximized);
        });
    } else {
        client_ = new QWidget(this);
    }
    client_->installEventFilter(this);
    setCentralWidget(client_);
    vk::ui::ApplyFont(this, vk::TFont());  // MS Sans Serif 8, the font the forms are laid out in
    SetColor(color_);
    ApplyWindowFlags();
    hide();
}

TForm::~TForm() {
    if (modalLoop_ != nullptr) modalLoop_->quit();
    if (g_mainForm == this) g_mainForm = nullptr;
}

QWidget* TForm::Frame() const {
    return subWindow_ != nullptr ? static_cast<QWidget*>(subWindow_) : const_cast<TForm*>(this);
}

int TForm::Left() const { return Frame()->x(); }
int TForm::Top() const { return Frame()->y(); }
int TForm::Width() const { return Frame()->width(); }
int TForm::Height() const { return Frame()->height(); }
void TForm::SetLeft(int v) {
    Frame()->move(v, Frame()->y());
    placed_ = true;
}
void TForm::SetTop(int v) {
    Frame()->move(Frame()->x(), v);
    placed_ = true;
}
void TForm::SetBounds(int l, int t, int w, int h) {
    Frame()->setGeometry(l, t, w, h);
    placed_ = true;
}

void TForm::SetClientSize(int w, int h) {
    // The bars above the client area add their height; the client keeps exactly w x h.
    int extra = 0;
    if (menuWidget() != nullptr) extra += menuWidget()->sizeHint().height();
    for (auto* tb : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        if (!tb->isHidden()) extra += tb->sizeHint().height();
    }
    const QSize s(w, h + extra);
    if (subWindow_ != nullptr) {
        resize(s);
        subWindow_->adjustSize();
    } else {
        resize(s);
    }
    fixedSize_ = s;
    if (borderStyle_ == bsDialog || borderStyle_ == bsSingle || borderStyle_ == bsToolWindow) ApplySizeRule();
    client_->resize(w, h);
}

void TForm::ApplyWindowFlags() {
    if (subWindow_ != nullptr) {
        Qt::WindowFlags f = Qt::SubWindow;
        if (borderIcons_ == 0) {
            f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        } else {
            f |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (borderIcons_ & biMinimize) f |= Qt::WindowMinimizeButtonHint;
            if (borderIcons_ & biMaximize) f |= Qt::WindowMaximizeButtonHint;
        }
        if (borderStyle_ == bsNone) f = Qt::SubWindow | Qt::FramelessWindowHint;
        subWindow_->setWindowFlags(f);
        return;
    }
    const bool wasVisible = isVisible();
    Qt::WindowFlags f = borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin ? Qt::Tool : Qt::Window;
    if (borderStyle_ == bsNone) {
        f |= Qt::FramelessWindowHint;
    } else {
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        const bool dialog = borderStyle_ == bsDialog || borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin;
        if (borderIcons_ & biSystemMenu) {
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (!dialog && (borderIcons_ & biMinimize)) f |= Qt::WindowMinimizeButtonHint;
            if (!dialog && (borderIcons_ & biMaximize)) f |= Qt::WindowMaximizeButtonHint;
        }
    }
    if (formStyle_ == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
    setWindowFlags(f);
    if (wasVisible) show();
}

void TForm::SetBorderStyle(TFormBorderStyle s) {
    borderStyle_ = s;
    ApplyWindowFlags();
    fixedSize_ = size();
    ApplySizeRule();
}

void TForm::ApplySizeRule() {
    const bool fixedBorder = borderStyle_ == bsDialog || borderStyle_ == bsSingle || borderStyle_ == bsToolWindow;
    const bool maximisedChild = subWindow_ != nullptr && (subWindow_->windowState() & Qt::WindowMaximized);
    if (fixedBorder && !maximisedChild) {
        setFixedSize(fixedSize_);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TForm::SetBorderIcons(int icons) {
    borderIcons_ = icons;
    ApplyWindowFlags();
}

void TForm::SetFormStyle(TFormStyle s) {
    // Frame and child are what the form was built as; only the stay-on-top flag can change.
    if (s == fsMDIForm || s == fsMDIChild || formStyle_ == fsMDIForm || formStyle_ == fsMDIChild) return;
    formStyle_ = s;
    ApplyWindowFlags();
}

void TForm::SetColor(TColor c) {
    color_ = c;
    vk::ui::ApplyBackground(this, c);
    vk::ui::ApplyBackground(client_, c);
}

void TForm::SetFont(const std::string& name, int height, bool bold, bool italic) {
    vk::ui::ApplyFont(this, name, height, bold, italic);
}

void TForm::SetFont(const vk::TFont& f) {
    vk::ui::ApplyFont(this, f);
    SetFontColor(f.Color());
}

void TForm::SetFontColor(TColor c) {
    vk::ui::ApplyFontColor(this, c);
    vk::ui::ApplyFontColor(client_, c);
}

TWindowState TForm::WindowState() const {
    const Qt::WindowStates s = Frame()->windowState();
    if (subWindow_ != nullptr && !(s & Qt::WindowMinimized) && subWindow_->property(kMaximisedWish).toBool())
        return wsMaximized;
    if (s & Qt::WindowMinimized) return wsMinimized;
    if (s & Qt::WindowMaximized) return wsMaximized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState s) {
    QWidget* w = Frame();
    // An icon keeps the state it is brought back to.
    if (subWindow_ != nullptr && s != wsMinimized) subWindow_->setProperty(kMaximisedWish, s == wsMaximized);
    if (subWindow_ != nullptr && subWindow_->isVisible()) {
        // A shown MDI child changes state through the subwindow's own steps: setting the state
        // flags of a minimised child to maximised leaves it the size of its minimised title bar.
        if (s == wsMinimized) {
            if (!subWindow_->isMinimized()) subWindow_->showMinimized();
        } else {
            if (subWindow_->isMinimized()) subWindow_->showNormal();
            if (s == wsMaximized && !subWindow_->isMaximized()) subWindow_->showMaximized();
            if (s == wsNormal && subWindow_->isMaximized()) subWindow_->showNormal();
        }
        if (fixedSize_.isValid()) ApplySizeRule();
        return;
    }
    Qt::WindowStates st = w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (s == wsMinimized) st |= Qt::WindowMinimized;
    if (s == wsMaximized) st |= Qt::WindowMaximized;
    w->setWindowState(st);
    if (s == wsMaximized && subWindow_ == nullptr && isVisible()) vk::ui::FillAvailableScreen(this);
    // A maximised MDI child with a fixed border is freed to fill its frame, and fixed again
    // when it returns to normal.
    if (subWindow_ != nullptr && fixedSize_.isValid()) ApplySizeRule();
}

bool TForm::Visible() const { return subWindow_ != nullptr ? subWindow_->isVisible() && isVisible() : isVisible(); }

void TForm::PlaceOnFirstShow() {
    if (placed_) return;
    placed_ = true;
    if (subWindow_ != nullptr) return;
    // A maximised window's place is the screen's available area, which Show gives it; a move
    // here would also end its maximised state (Qt ends it on any move of a created window).
    if (windowState() & Qt::WindowMaximized) return;
    QRect area;
    if (position_ == poScreenCenter || position_ == poDesktopCenter) {
        if (QScreen* sc = QGuiApplication::primaryScreen()) area = sc->availableGeometry();
    } else if ((position_ == poMainFormCenter || position_ == poOwnerFormCenter) && g_mainForm != nullptr &&
               g_mainForm != this) {
        area = g_mainForm->frameGeometry();
    }
    if (area.isValid()) {
        const QSize s = frameGeometry().size().isValid() ? frameGeometry().size() : size();
        move(area.x() + (area.width() - s.width()) / 2, area.y() + (area.height() - s.height()) / 2);
    }
}

void TForm::Show() {
    PlaceOnFirstShow();
    if (subWindow_ != nullptr) {
        const bool maximised =
            (subWindow_->windowState() & Qt::WindowMaximized) != 0 || subWindow_->property(kMaximisedWish).toBool();
        QMainWindow::show();
        if (subWindow_->isMinimized()) subWindow_->showNormal();  // brought back from its icon
        subWindow_->show();
        if (maximised) subWindow_->showMaximized();
        if (fixedSize_.isValid()) ApplySizeRule();
        subWindow_->raise();
        if (auto* area = subWindow_->mdiArea()) area->setActiveSubWindow(subWindow_);
        return;
    }
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    if (windowState() & Qt::WindowMaximized) vk::ui::FillAvailableScreen(this);
    show();
    raise();
    activateWindow();
}

void TForm::ShowWithoutActivating() { ShowInactive(true); }

void TForm::ShowBehind() { ShowInactive(false); }

void TForm::ShowInactive(bool onTop) {
    const bool was = testAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    PlaceOnFirstShow();
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!onTop) {
        // Lowered before it is mapped: it never shows over the others, not even for a moment.
        winId();
        lower();
    }
    show();
    if (onTop) raise();
    setAttribute(Qt::WA_ShowWithoutActivating, was);
}

void TForm::Hide() {
    if (subWindow_ != nullptr) subWindow_->hide();
    hide();
}

void TForm::Close() {
    if (subWindow_ != nullptr) {
        subWindow_->close();
    } else {
        close();
    }
}

int TForm::ShowModal() {
    modalResult_ = mrNone;
    setWindowModality(Qt::ApplicationModal);
    Show();
    QEventLoop loop;
    modalLoop_ = &loop;
    QPointer<TForm> self(this);
    if (modalResult_ == mrNone && isVisible()) loop.exec(QEventLoop::DialogExec);
    if (self == nullptr) return mrCancel;
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
    if (isVisible()) Hide();
    return modalResult_;
}

void TForm::SetModalResult(int r) {
    modalResult_ = r;
    if (r != mrNone && modalLoop_ != nullptr) {
        Hide();
        modalLoop_->quit();
    }
}

void TForm::BringToFront() {
    if (subWindow_ != nullptr) {
        subWindow_->raise();
        return;
    }
    raise();
    activateWindow();
}

void TForm::SendToBack() {
    if (subWindow_ != nullptr) {
        subWindow_->lower();
        return;
    }
    lower();
    vk::ui::PutWindowAway(this);
}

void TForm::MarkDefaultButton() {
    // The window's focus widget, whether or not the window is active: the mark stays on the
    // button the keyboard comes back to. Cost: one walk of the form's widgets per focus change
    // on a button (a dialog holds a few dozen).
    QWidget* focus = window()->focusWidget();
    if (focus != nullptr && vk::ui::FormOf(focus) != this) focus = nullptr;
    auto* focused = dynamic_cast<TButton*>(focus);
    // A control marked to answer Enter itself acts on it as a button would (a swatch opens its
    // dialog), so it leaves every button unmarked. An editing grid or a multi-line edit keeps the
    // default button's mark, as such dialogs always showed it.
    const bool ownEnter = focused == nullptr && focus != nullptr && focus->property(kTakesEnter).toBool();
    for (TButton* b : OwnButtons()) {
        const bool mark = focused != nullptr ? b == focused : !ownEnter && b->Default();
        if (b->isDefault() != mark) b->setDefault(mark);
    }
}

TForm* TForm::ActiveMDIChild() const {
    if (mdiArea_ == nullptr) return nullptr;
    QMdiSubWindow* s = mdiArea_->activeSubWindow();
    return s != nullptr ? dynamic_cast<TForm*>(s->widget()) : nullptr;
}

void TForm::SetMainForm(TForm* f) { g_mainForm = f; }
TForm* TForm::MainForm() { return g_mainForm.data(); }

void TForm::closeEvent(QCloseEvent* e) {
    bool canClose = true;
    if (OnCloseQuery) vk::ui::SafeCall([&] { OnCloseQuery(canClose); });
    if (!canClose) {
        e->ignore();
        return;
    }
    TCloseAction action = formStyle_ == fsMDIChild ? caMinimize : caHide;
    if (g_mainForm == this) action = caFree;
    if (OnClose) vk::ui::SafeCall([&] { OnClose(action); });
    if (action == caNone) {
        e->ignore();
        return;
    }
    e->ignore();  // what closing does is the action's business, never Qt's
    if (modalLoop_ != nullptr) {
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        modalLoop_->quit();
    }
    if (g_mainForm == this) {
        hide();
        vk::ui::QuitMessageLoop();
        return;
    }
    switch (action) {
    case caMinimize:
        if (subWindow_ != nullptr && subWindow_->isVisible()) MinimiseMdiChild(subWindow_);
        else SetWindowState(wsMinimized);
        break;
    case caFree: Hide(); deleteLater(); break;
    default: Hide(); break;
    }
}

bool TForm::eventFilter(QObject* o, QEvent* e) {
    if (o == subWindow_ && e->type() == QEvent::Close) {
        // The subwindow's close box: the child decides, as a top-level form would.
        auto* ce = static_cast<QCloseEvent*>(e);
        closeEvent(ce);
        ce->ignore();
        return true;
    }
    if (o == client_ && e->type() == QEvent::Resize) vk::ui::RealignChildren(client_);
    return QMainWindow::eventFilter(o, e);
}

std::vector<TButton*> TForm::OwnButtons() const {
    // TButton has no meta-object of its own, so Qt's search by type would take every push
    // button for one: the search is for push buttons, and only ours are kept.
    std::vector<TButton*> own;
    for (QPushButton* p : findChildren<QPushButton*>()) {
        auto* b = dynamic_cast<TButton*>(p);
        if (b != nullptr && vk::ui::FormOf(b) == this) own.push_back(b);
    }
    return own;
}

TButton* TForm::FindButton(bool cancel) const {
    for (TButton* b : OwnButtons()) {
        if (!b->isVisibleTo(const_cast<TForm*>(this)) || !b->isEnabled()) continue;
        if (cancel ? b->Cancel() : b->Default()) return b;
    }
    return nullptr;
}

bool TForm::DialogKey(QKeyEvent* e) {
    // Only the bare key (Enter on the keypad counts as Enter): Shift+Enter or Ctrl+Escape press
    // no button.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier) return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && vk::ui::FormOf(focus) != this) focus = nullptr;
    TButton* target = nullptr;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (TakesEnter(focus, this)) return false;
        // A focused button is the one Enter presses; otherwise the default button.
        target = dynamic_cast<TButton*>(focus);
        if (target == nullptr) target = FindButton(false);
    } else if (e->key() == Qt::Key_Escape) {
        target = FindButton(true);
    }
    if (target == nullptr) return false;
    target->Click();
    return true;
}

void TForm::keyPressEvent(QKeyEvent* e) {
    // Keys the focused control left alone arrive here.
    if (DialogKey(e)) {
        e->accept();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // OnShow belongs to the form becoming visible. The window system also sends show events when
    // a minimised window is restored; those must not run it again (a dialog would start over and
    // drop what the operator had typed).
    if (!e->spontaneous()) vk::ui::SafeCall(OnShow);
}

void TForm::hideEvent(QHideEvent* e) {
    QMainWindow::hideEvent(e);
    vk::ui::SafeCall(OnHide);
}

void TForm::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    vk::ui::SafeCall(OnResize);
}
