#pragma once
// Edit mode in the open windows: a window whose elements open the editors registers how it
// rewires them, every registered window rewires itself when edit mode is switched, and one
// element's click is hooked for its editor. Window thread only.
#include <functional>

#include <QWidget>

#include "platform/ui/Controls.h"

namespace vk::windows {

// A window whose elements open the editors in edit mode registers here when it is built:
// `rewire` hooks or unhooks its elements and reloads their looks. It runs on every switch
// while the window lives; a window that has gone is skipped and forgotten. Registering a window
// again replaces its rewire.
void RegisterEditModeWindow(QWidget* window, std::function<void()> rewire);
// After edit mode was switched: every registered window that still lives rewires itself.
void RewireEditMode();
// An element's click in edit mode: while EditMode is set, `onClick` (the element's own OnClick)
// becomes `click` and the element shows the cross cursor; outside it, a click this hooked is
// unhooked again (and nothing else is touched).
void HookEditClick(TNotifyEvent& onClick, QWidget* element, std::function<void()> click);

}  // namespace vk::windows
