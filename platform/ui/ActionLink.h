#pragma once
// TActionLink: binds a control to an action, so a menu item, a tool button and a form's row
// stay in step with the one action they run. The control takes the action's caption, hint, enabled and visible settings
// when bound and whenever they change; a click runs the control's own OnClick when it has one, else the action (a
// disabled action runs nothing). An action that goes away unbinds itself.
#include <functional>
#include <string>

#include <QMetaObject>
#include <QPointer>

#include "platform/ui/Actions.h"

class TActionLink {
public:
    // `caption` shows the action's caption on the control (none for a control without text).
    TActionLink(QWidget* control, std::function<void(const std::string&)> caption);
    ~TActionLink();
    TActionLink(const TActionLink&) = delete;
    TActionLink& operator=(const TActionLink&) = delete;

    TAction* Action() const { return action_; }
    void SetAction(TAction* action);  // nullptr unbinds; the control keeps what it shows
    // Runs the control's own mouse handling (`release`, which fires OnClick on a click) with
    // the action's Execute standing in for an OnClick the window left empty.
    template <class F>
    void Release(TNotifyEvent& onClick, F&& release) {
        if (onClick || action_.isNull()) {
            release();
            return;
        }
        QPointer<QWidget> control(control_);
        onClick = [action = action_] {
            if (!action.isNull()) action->Execute();
        };
        release();
        if (!control.isNull()) onClick = nullptr;
    }

private:
    void Take();
    QWidget* control_;
    std::function<void(const std::string&)> caption_;
    QPointer<TAction> action_;
    QMetaObject::Connection changed_;
};
