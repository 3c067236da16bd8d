/*
 * Registers TActionPanel with the element registry via RegisterElement when Register is called.
 */
#include "components/ActionPanel.h"

#include "components/ElementRegistry.h"

void TActionPanel::Register() { vk::elements::RegisterElement<TActionPanel>(); }
