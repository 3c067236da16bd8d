#pragma once
// TActionLabel: a plain label bound to an action: a click runs the action (unless the window
// hooks OnClick), and the label follows the action's caption, hint, enabled and visible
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
    // A click runs OnClick when the window hooks it, else the action.
    void Click() override { link_.Click(OnClick); }

private:
    TActionLink link_;
};
