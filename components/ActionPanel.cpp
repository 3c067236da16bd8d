#include "components/ActionPanel.h"

#include <QMouseEvent>

#include "components/ElementRegistry.h"

TActionPanel::TActionPanel(QWidget* owner)
    : TPanel(owner), link_(this, [this](const std::string& c) { SetCaption(c); }) {}

void TActionPanel::mouseReleaseEvent(QMouseEvent* e) {
    link_.Release(OnClick, [&] { TPanel::mouseReleaseEvent(e); });
}

void TActionPanel::Register() { vk::elements::RegisterElement<TActionPanel>(); }
