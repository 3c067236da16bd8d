/*
 * Registers TActionLabel with the element registry via RegisterElement when Register is called.
 */
#include "components/ActionLabel.h"

#include "components/ElementRegistry.h"

void TActionLabel::Register() { vk::elements::RegisterElement<TActionLabel>(); }
