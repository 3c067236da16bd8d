#include "components/ActionImage.h"

#include "components/ElementRegistry.h"

TActionImage::TActionImage(QWidget* owner) : TImage(owner), link_(this, nullptr) {}

void TActionImage::Register() { vk::elements::RegisterElement<TActionImage>(); }
