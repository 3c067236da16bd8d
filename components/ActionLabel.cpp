#include "components/ActionLabel.h"

#include "components/ElementRegistry.h"

TActionLabel::TActionLabel(QWidget* owner) : TLabel(owner), link_(this, [this](const std::string& c) { SetCaption(c); }) {}

void TActionLabel::Register() { vk::elements::RegisterElement<TActionLabel>(); }
