/*
 * Registers TActionImage with the element registry via RegisterElement when Register is called.
 */
#include "components/ActionImage.h"

#include "components/ElementRegistry.h"

void TActionImage::Register() { vk::elements::RegisterElement<TActionImage>(); }
