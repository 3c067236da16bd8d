/*
 * Keeps pictures at one fixed size and binds actions to the menus and tool bars that show them. A
 * triggered action runs its OnExecute through the guard, and each menu runs an action's OnUpdate
 * just before it opens. Menus take an action's picture from their image list, while the tool bar
 * shows the action's own icon on fixed-size buttons. The main menu adds F10, which sends the
 * window a lone Alt.
 */
#include "platform/ui/Actions.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

// A picture already at the list's size is kept as given; any other is stretched to it without
// keeping its aspect. The new index is the last one: the third picture added gets 2.
int TImageList::Add(const QPixmap& p) {
    images_.push_back(p.size() == QSize(width_, height_) ? p
                                                         : p.scaled(width_, height_, Qt::IgnoreAspectRatio,
                                                                    Qt::FastTransformation));
    return Count() - 1;
}

QPixmap TImageList::Get(int index) const {
    if (index < 0 || index >= Count()) return {};
    return images_[static_cast<size_t>(index)];
}

TAction::TAction(QObject* owner) : QAction(owner) {
    QObject::connect(this, &QAction::triggered, this, [this] { Execute(); });
}

std::string TAction::Caption() const {
    QString t = text();
    // A doubled "&&" is parked as \x01 so removing the single markers keeps it as a literal '&':
    // "Save && &Close" becomes "Save & Close".
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return t.toStdString();
}

void TAction::SetCaption(const std::string& c) {
    setText(vk::ui::QStr(c));
    // The tool tip falls back to the caption only when no hint was set, so an earlier SetHint
    // survives a later caption change.
    setIconText(vk::ui::QStr(Caption()));
    if (toolTip().isEmpty()) setToolTip(vk::ui::QStr(Caption()));
}

void TAction::SetHint(const std::string& h) {
    setToolTip(vk::ui::QStr(h));
    setStatusTip(vk::ui::QStr(h));
}

void TAction::SetShortCut(const std::string& keys) {
    setShortcut(QKeySequence::fromString(vk::ui::QStr(keys), QKeySequence::PortableText));
    // The key works in every window of the application, not only in the one holding the action.
    setShortcutContext(Qt::ApplicationShortcut);
}

void TAction::SetImageIndex(int i, const TImageList* images) {
    imageIndex_ = i;
    if (images != nullptr && i >= 0 && i < images->Count()) {
        setIcon(QIcon(images->Get(i)));
    } else {
        setIcon(QIcon());
    }
}

bool TAction::Execute() {
    // A disabled action or a missing handler runs nothing and reports false; an exception from the
    // handler is caught and shown by SafeCall.
    if (!isEnabled() || !OnExecute) return false;
    vk::ui::SafeCall(OnExecute);
    return true;
}

TMenuItem::TMenuItem(QMenu* menu, const TImageList* images) : menu_(menu), images_(images) {
    // A list of 16×15 makes the menu's pictures 16.
    if (images_ != nullptr) vk::ui::SetMenuImageSize(menu_, std::max(images_->Width(), images_->Height()));
}

void TMenuItem::Add(TAction* a) {
    if (images_ != nullptr && a->ImageIndex() >= 0 && a->ImageIndex() < images_->Count()) {
        // One picture per size: the menu asks for the list's, the tool bar for its own.
        QIcon icon = a->icon();
        icon.addPixmap(images_->Get(a->ImageIndex()));
        a->setIcon(icon);
    }
    menu_->addAction(a);
    // Tying the connection to `a` drops it when the action is destroyed, and each opening of the
    // menu reruns the action's OnUpdate.
    QObject::connect(menu_, &QMenu::aboutToShow, a, [a] { a->Update(); });
}

void TMenuItem::AddSeparator() { menu_->addSeparator(); }

TMenuItem TMenuItem::AddSubmenu(const std::string& caption) {
    // The submenu shares this menu's image list.
    return TMenuItem(menu_->addMenu(vk::ui::QStr(caption)), images_);
}

TMainMenu::TMainMenu(TForm* form) : bar_(new QMenuBar(form)) {
    form->setMenuBar(bar_);
    // F10 puts the keyboard on the menu bar, its first title marked, as a lone Alt does, and
    // takes it off again. The bar moves there only on the Alt key it watches in its window, so
    // a lone Alt (pressed with nothing else held, then released) is played to the window; after
    // F10's own event is through.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), form);
    QObject::connect(f10, &QShortcut::activated, bar_, [bar = bar_] {
        QTimer::singleShot(0, bar, [bar] {
            QWidget* window = bar->window();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
            QCoreApplication::sendEvent(window, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &release);
        });
    });
}

TMenuItem TMainMenu::AddItem(const std::string& caption) { return TMenuItem(bar_->addMenu(vk::ui::QStr(caption)), images_); }

TToolBar::TToolBar(TForm* form) : QToolBar(form) {
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    form->addToolBar(Qt::TopToolBarArea, this);
}

void TToolBar::SetButtonSize(int w, int h) {
    buttonW_ = w;
    buttonH_ = h;
    // The icon leaves a 7 by 8 margin: the default 23×22 buttons give 16×14 icons. Buttons already
    // on the bar are resized too.
    setIconSize(QSize(std::max(1, w - 7), std::max(1, h - 8)));
    for (auto* b : findChildren<QToolButton*>()) b->setFixedSize(w, h);
}

void TToolBar::AddButton(TAction* a) {
    addAction(a);
    if (auto* b = qobject_cast<QToolButton*>(widgetForAction(a))) {
        b->setFixedSize(buttonW_, buttonH_);
        // The hint is checked only when a button is added, so SetShowHint affects only buttons
        // added after it.
        if (!showHint_) b->setToolTip(QString());
    }
}
