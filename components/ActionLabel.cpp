#include "components/ActionLabel.h"

#include <QMouseEvent>

#include "components/ElementRegistry.h"

TActionLabel::TActionLabel(QWidget* owner)
    : TLabel(owner), link_(this, [this](const std::string& c) { SetCaption(c); }) {}

void TActionLabel::mouseReleaseEvent(QMouseEvent* e) {
    link_.Release(OnClick, [&] { TLabel::mouseReleaseEvent(e); });
}

void TActionLabel::Register() { vk::elements::RegisterElement<TActionLabel>(); }
