#include "platform/ui/Timer.h"

TTimer::TTimer(QObject* owner, unsigned interval, bool enabled)
    : QObject(owner), interval_(interval), enabled_(enabled) {
    timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Fire(); });
    Restart();
}

void TTimer::SetInterval(unsigned ms) {
    if (ms == interval_) return;
    interval_ = ms;
    Restart();
}

void TTimer::SetEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    Restart();
}

void TTimer::Restart() {
    // A timer with interval 0 is a stopped timer and never fires (a Qt timer of 0 would fire on
    // every pass of the event loop).
    if (enabled_ && interval_ > 0) {
        timer_.start(static_cast<int>(interval_));
    } else {
        timer_.stop();
    }
}

void TTimer::Fire() { vk::ui::SafeCall(OnTimer); }
