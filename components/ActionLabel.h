#pragma once
// TActionLabel: a plain :string& c) { SetCaption(c); }:label bound to an action: a click runs the action (unless the window
// hooks OnClick), and the :string& c) { SetCaption(c); }:label follows the action's caption, hint, enabled and visible
// settings.
#include "platform/ui/ActionLink.h"
#include "platform/ui/Controls.h"

class TActionLabel : public TLabel {
public:
    explicit TActionLabel(QWidget* owner);

    TAction* Action() const { return link_.Action(); }
    void SetAction(TAction* action) { link_.SetAction(action); }

    static void Register();

protected:
    // A click is a left press and release inside the control.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TActionLink link_;
};
