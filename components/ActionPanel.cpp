#include "components/ActionPanel.h"

#include <QMouseEvent>

#include "components/ElementRegistry.h"

TActionPanel::TActionPanel(QWidget* owner) : TPanel(owner), link_(this, [this](const std::string& c) { SetCaption(c); }) {}

void TActionPanel::mousePressEvent(QMouseEvent* e) { QFrame::mousePressEvent(e); }

void TActionPanel::mouseReleaseEvent(QMouseEvent* e) {
    QFrame::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) link_.Click(OnClick);
}

void TActionPanel::Register() { vk::elements::RegisterElement<TActionPanel>(); }
