#include "components/ActionImage.h"

#include <QMouseEvent>

#include "components/ElementRegistry.h"

TActionImage::TActionImage(QWidget* owner) : TImage(owner), link_(this, nullptr) {}

void TActionImage::mouseReleaseEvent(QMouseEvent* e) {
    link_.Release(OnClick, [&] { TImage::mouseReleaseEvent(e); });
}

void TActionImage::Register() { vk::elements::RegisterElement<TActionImage>(); }
