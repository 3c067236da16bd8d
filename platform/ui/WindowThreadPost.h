#pragma once
// The hand-back of a worker's completion to the window thread: a queued call on the
// application object, run by the window thread's event loop. Calls posted when no application
// object exists are dropped.
#include "platform/core/DbReader.h"

namespace vk::ui {

vk::TDbReader::TPost WindowThreadPost();

}  // namespace vk::ui
