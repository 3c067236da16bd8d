#include "windows/EditModeWindows.h"

#include <QPointer>

#include <utility>
#include <vector>

#include "windows/OperatorForms.h"

namespace vk::windows {

namespace {

// The windows that rewire themselves when edit mode is switched, in registration order; a
// window that has gone reads null and is dropped at the next switch.
std::vector<std::pair<QPointer<QWidget>, std::function<void()>>>& EditModeWindows() {
    static std::vector<std::pair<QPointer<QWidget>, std::function<void()>>> windows;
    return windows;
}

}  // namespace

void RegisterEditModeWindow(QWidget* window, std::function<void()> rewire) {
    if (window == nullptr || !rewire) return;
    auto& windows = EditModeWindows();
    for (auto& [w, r] : windows)
        if (w == window) {
            r = std::move(rewire);
            return;
        }
    windows.emplace_back(window, std::move(rewire));
}

void RewireEditMode() {
    auto& windows = EditModeWindows();
    std::erase_if(windows, [](const auto& entry) { return entry.first.isNull(); });
    // A copy: a rewire may create or destroy windows (and so change the list).
    const auto now = windows;
    for (const auto& [w, rewire] : now)
        if (!w.isNull()) rewire();
}

void HookEditClick(TNotifyEvent& onClick, QWidget* element, std::function<void()> click) {
    if (EditMode) {
        onClick = std::move(click);
        element->setProperty("vkRouted", true);
        element->setCursor(Qt::CrossCursor);
    } else if (element->property("vkRouted").toBool()) {
        onClick = nullptr;
        element->setProperty("vkRouted", false);
        element->setCursor(Qt::ArrowCursor);
    }
}

}  // namespace vk::windows
