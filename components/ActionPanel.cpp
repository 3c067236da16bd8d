#include "components/ActionPanel.h"

#include "components/ElementRegistry.h"

TActionPanel::TActionPanel(QWidget* owner) : TPanel(owner), link_(this, [this](const std::string& c) { SetCaption(c); }) {}

void TActionPanel::Register() { vk::elements::RegisterElement<TActionPanel>(); }
