#pragma once
// TActionImage: a plain picture bound to an action (ActionBound.h).
#include "components/ActionBound.h"
#include "platform/ui/Image.h"

class TActionImage : public TActionBound<TImage> {
public:
    explicit TActionImage(QWidget* owner) : TActionBound<TImage>(owner) {}
    static void Register();
};
