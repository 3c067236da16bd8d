#pragma once
// TActionImage: a plain picture bound to an action: a click runs the action (unless the window
// hooks OnClick), and the picture follows the action's caption, hint, enabled and visible
// settings.
#include "platform/ui/ActionLink.h"
#include "platform/ui/Image.h"

class TActionImage : public TImage {
public:
    explicit TActionImage(QWidget* owner);

    TAction* Action() const { return link_.Action(); }
    void SetAction(TAction* action) { link_.SetAction(action); }

    static void Register();

protected:
    // A click runs OnClick when the window hooks it, else the action.
    void Click() override { link_.Click(OnClick); }

private:
    TActionLink link_;
};
