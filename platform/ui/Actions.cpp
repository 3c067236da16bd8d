#include "platform/ui/Actions.h"

#include <QToolButton>

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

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
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return t.toStdString();
}

void TAction::SetCaption(const std::string& c) {
    setText(vk::ui::QStr(c));
    setIconText(vk::ui::QStr(Caption()));
    if (toolTip().isEmpty()) setToolTip(vk::ui::QStr(Caption()));
}

void TAction::SetHint(const std::string& h) {
    setToolTip(vk::ui::QStr(h));
    setStatusTip(vk::ui::QStr(h));
}

void TAction::SetShortCut(const std::string& keys) {
    setShortcut(QKeySequence::fromString(vk::ui::QStr(keys), QKeySequence::PortableText));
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
    if (!isEnabled() || !OnExecute) return false;
    vk::ui::SafeCall(OnExecute);
    return true;
}

TMenuItem::TMenuItem(QMenu* menu, const TImageList* images) : menu_(menu), images_(images) {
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
    QObject::connect(menu_, &QMenu::aboutToShow, a, [a] { a->Update(); });
}

void TMenuItem::AddSeparator() { menu_->addSeparator(); }

TMenuItem TMenuItem::AddSubmenu(const std::string& caption) {
    return TMenuItem(menu_->addMenu(vk::ui::QStr(caption)), images_);
}

TMainMenu::TMainMenu(TForm* form) : bar_(new QMenuBar(form)) { form->setMenuBar(bar_); }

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
    setIconSize(QSize(std::max(1, w - 7), std::max(1, h - 8)));
    for (auto* b : findChildren<QToolButton*>()) b->setFixedSize(w, h);
}

void TToolBar::AddButton(TAction* a) {
    addAction(a);
    if (auto* b = qobject_cast<QToolButton*>(widgetForAction(a))) {
        b->setFixedSize(buttonW_, buttonH_);
        if (!showHint_) b->setToolTip(QString());
    }
}
