#pragma once
// The tray icon: a picture from an image list in the desktop's notification area; a double
// click (RestoreOn imDoubleClick) runs OnRestore, which brings the program's window back.
#include <QObject>
#include <QSystemTrayIcon>

#include "platform/ui/Actions.h"

enum TIconMouse { imNone, imClick, imDoubleClick, imRightClick };

class TTrayIcon : public QObject {
public:
    explicit TTrayIcon(QObject* owner);
    void SetIcons(const TImageList* icons);
    int IconIndex() const { return iconIndex_; }
    void SetIconIndex(int i);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    std::string Hint() const { return hint_; }
    void SetHint(const std::string& h);
    TIconMouse RestoreOn() const { return restoreOn_; }
    void SetRestoreOn(TIconMouse m) { restoreOn_ = m; }
    // Whether the desktop has a notification area the icon can live in. Tests may pretend.
    static bool Available();
    static void SetAvailableForTests(int available);  // -1: ask the desktop; 0/1: pretend
    // What the desktop reports when the operator clicks the icon (tests call it directly).
    void Activated(QSystemTrayIcon::ActivationReason reason);
    TNotifyEvent OnRestore;

private:
    void Refresh();
    QSystemTrayIcon tray_;
    const TImageList* icons_ = nullptr;
    int iconIndex_ = 0;
    bool visible_ = false;
    std::string hint_;
    TIconMouse restoreOn_ = imDoubleClick;
};
