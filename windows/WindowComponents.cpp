/*
 * Walks a window's widget tree and answers questions about single widgets: which widgets are its
 * components, what Tag a layer control carries and which form holds a widget.
 */
#include "windows/WindowComponents.h"

#include "platform/ui/Form.h"

namespace vk::windows {

namespace {

void CollectChildren(QWidget* w, std::vector<QWidget*>& out) {
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (c == nullptr) continue;
        // A form inside a form (an MDI child) holds components of its own.
        if (dynamic_cast<TForm*>(c) != nullptr) continue;
        out.push_back(c);
        CollectChildren(c, out);
    }
}

}  // namespace

std::vector<QWidget*> ComponentsOf(QWidget* window) {
    std::vector<QWidget*> out;
    if (window != nullptr) CollectChildren(window, out);
    return out;
}

// Tries the control templates and then forms in turn. A widget that is none of these, or a null
// pointer, reads 0.
int TagOf(const QWidget* w) {
    if (auto* c = dynamic_cast<const TControlT<QWidget>*>(w)) return c->Tag;
    if (auto* c = dynamic_cast<const TControlT<QLabel>*>(w)) return c->Tag;
    if (auto* c = dynamic_cast<const TControlT<QFrame>*>(w)) return c->Tag;
    if (auto* c = dynamic_cast<const TForm*>(w)) return c->Tag;
    return 0;
}

TForm* FormOf(QWidget* w) { return vk::ui::FormOf(w); }

}  // namespace vk::windows
