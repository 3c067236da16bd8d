/*
 * Wraps a QSystemTrayIcon. The setters store a value and call Refresh, which takes the picture
 * from the image list and shows the icon only while it is visible, has a picture, and the desktop
 * has a tray. Activated runs OnRestore only for the click that RestoreOn names.
 */
#include "platform/ui/TrayIcon.h"

namespace {
// Shared by every tray icon. A value of -1 asks the desktop, and 0 or 1 pretends. Refresh still
// asks the desktop itself.
int g_availableOverride = -1;
}

TTrayIcon::TTrayIcon(QObject* owner) : QObject(owner) {
    QObject::connect(&tray_, &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason r) { Activated(r); });
}

void TTrayIcon::SetIcons(const TImageList* icons) {
    icons_ = icons;
    Refresh();
}

// An unchanged index skips Refresh.
void TTrayIcon::SetIconIndex(int i) {
    if (i == iconIndex_) return;
    iconIndex_ = i;
    Refresh();
}

void TTrayIcon::SetVisible(bool v) {
    visible_ = v;
    Refresh();
}

void TTrayIcon::SetHint(const std::string& h) {
    hint_ = h;
    tray_.setToolTip(vk::ui::QStr(h));
}

bool TTrayIcon::Available() {
    if (g_availableOverride >= 0) return g_availableOverride != 0;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TTrayIcon::SetAvailableForTests(int available) { g_availableOverride = available; }

// With imNone no reason matches. With imClick, a double click does nothing.
void TTrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
    const bool match = (restoreOn_ == imDoubleClick && reason == QSystemTrayIcon::DoubleClick) ||
                       (restoreOn_ == imClick && reason == QSystemTrayIcon::Trigger) ||
                       (restoreOn_ == imRightClick && reason == QSystemTrayIcon::Context);
    if (match) vk::ui::SafeCall(OnRestore);
}

// A null picture, for example from an index outside the list, keeps the previous icon.
void TTrayIcon::Refresh() {
    if (icons_ != nullptr) {
        const QPixmap p = icons_->Get(iconIndex_);
        if (!p.isNull()) tray_.setIcon(QIcon(p));
    }
    // Only a desktop with a notification area gets the icon (Qt warns otherwise).
    const bool show = visible_ && !tray_.icon().isNull() && QSystemTrayIcon::isSystemTrayAvailable();
    if (show != tray_.isVisible()) tray_.setVisible(show);
}
