#pragma once
// What the action-bound controls share: a plain control of the layer (panel, label, picture)
// with the published Action. With an action set, a click runs it (unless the window hooks
// OnClick), and the control follows the action's caption (when it has one), hint, enabled and
// visible settings.
#include <QMouseEvent>

#include "platform/ui/ActionLink.h"

template <class Base>
class TActionBound : public Base {
public:
    explicit TActionBound(QWidget* owner) : Base(owner), link_(this, CaptionSetter()) {}

    TAction* Action() const { return link_.Action(); }
    void SetAction(TAction* action) { link_.SetAction(action); }

protected:
    // A click (left press and release inside) runs the window's OnClick, or else the action.
    void mouseReleaseEvent(QMouseEvent* e) override {
        link_.Release(this->OnClick, [&] { Base::mouseReleaseEvent(e); });
    }

private:
    std::function<void(const std::string&)> CaptionSetter() {
        if constexpr (requires(Base& b) { b.SetCaption(std::string()); }) {
            return [this](const std::string& c) { this->SetCaption(c); };
        } else {
            return nullptr;
        }
    }

    TActionLink link_;
};
