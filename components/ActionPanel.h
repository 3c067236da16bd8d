#pragma once
// TActionPanel: a plain panel bound to an action (ActionBound.h).
#include "components/ActionBound.h"
#include "platform/ui/Controls.h"

class TActionPanel : public TActionBound<TPanel> {
public:
    explicit TActionPanel(QWidget* owner) : TActionBound<TPanel>(owner) {}
    static void Register();
};
