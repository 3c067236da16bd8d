/*
 * Returns a post function that turns each call into a queued invocation on the application object,
 * which its event loop runs later.
 */
#include "platform/ui/WindowThreadPost.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace vk::ui {

vk::TDbReader::TPost WindowThreadPost() {
    return [](std::function<void()> call) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) return;
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    };
}

}  // namespace vk::ui
