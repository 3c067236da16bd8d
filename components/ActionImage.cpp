#include "components/ActionImage.h"

#include <QMouseEvent>

#include "components/ElementRegistry.h"

TActionImage::TActionImage(QWidget* owner) : TImage(owner), link_(this, nullptr) {}

void TActionImage::mousePressEvent(QMouseEvent* e) { QLabel::mousePressEvent(e); }

void TActionImage::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) link_.Click(OnClick);
}

void TActionImage::Register() { vk::elements::RegisterElement<TActionImage>(); }
