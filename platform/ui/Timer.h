#pragma once
// A window timer: OnTimer runs on the window thread every Interval ms while Enabled.
#include <QObject>
#include <QTimer>

#include "platform/ui/Controls.h"

class TTimer : public QObject {
public:
    explicit TTimer(QObject* owner, unsigned interval = 1000, bool enabled = true);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    std::string Name() const { return objectName().toStdString(); }
    void SetName(const std::string& n) { setObjectName(vk::ui::QStr(n)); }
    // Runs the handler once, as a tick would (tests drive timers this way).
    void Fire();
    TNotifyEvent OnTimer;

private:
    void Restart();
    QTimer timer_;
    unsigned interval_;
    bool enabled_;
};
