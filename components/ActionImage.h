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
    // A click is a left press and release inside the control.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TActionLink link_;
};
