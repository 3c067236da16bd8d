#include "components/ActionLabel.h"

#include <QMouseEvent>

#include "components/ElementRegistry.h"

TActionLabel::TActionLabel(QWidget* owner) : TLabel(owner), link_(this, [this](const std::string& c) { SetCaption(c); }) {}

void TActionLabel::mousePressEvent(QMouseEvent* e) { QLabel::mousePressEvent(e); }

void TActionLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) link_.Click(OnClick);
}

void TActionLabel::Register() { vk::elements::RegisterElement<TActionLabel>(); }
