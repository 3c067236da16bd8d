#pragma once
// TActionLabel: a plain label bound to an action (ActionBound.h).
#include "components/ActionBound.h"
#include "platform/ui/Controls.h"

class TActionLabel : public TActionBound<TLabel> {
public:
    explicit TActionLabel(QWidget* owner) : TActionBound<TLabel>(owner) {}
    static void Register();
};
