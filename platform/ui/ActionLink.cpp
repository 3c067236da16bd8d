/*
 * Keeps a control showing its bound action's caption, hint, enabled and visible state, refreshed
 * whenever the action signals changed.
 */
#include "platform/ui/ActionLink.h"

TActionLink::TActionLink(QWidget* control, std::function<void(const std::string&)> caption)
    : control_(control), caption_(std::move(caption)) {}

TActionLink::~TActionLink() { QObject::disconnect(changed_); }

void TActionLink::SetAction(TAction* action) {
    if (action == action_) return;
    QObject::disconnect(changed_);
    action_ = action;
    if (action == nullptr) return;
    // The connection's context is control_, so Qt drops the connection when the control goes away.
    changed_ = QObject::connect(action, &QAction::changed, control_, [this] { Take(); });
    Take();
}

void TActionLink::Take() {
    // The QPointer becomes null once the action is destroyed.
    if (action_.isNull()) return;
    if (caption_) caption_(action_->Caption());
    control_->setToolTip(vk::ui::QStr(action_->Hint()));
    control_->setEnabled(action_->Enabled());
    control_->setVisible(action_->Visible());
}
