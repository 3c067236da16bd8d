#pragma once
// What the operator windows do with one element class: its registration names the editor an
// edit-mode click opens (RouteElementClick; the editor entries are in ElementEditors.h) and what
// takes a Tag group's colour (SetColorByTag). Window thread only.
#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <QWidget>

#include "platform/core/Color.h"
#include "platform/ui/DrawnControls.h"

namespace vk::windows {

// Colours every component of the form whose Tag is `tag`, by its exact class (a derived class
// does not count): what takes the colour is the class's state colour.
void SetColorByTag(QWidget* form, int tag, TColor color);

// What the operator windows do with one element class, found by the element's exact class (a
// derived class has a registration of its own or none): the editor an edit-mode click opens and
// what takes a Tag group's colour. The class name is taken from the type itself, so renaming a
// class cannot silently drop its row.
struct TEditRouterRec {
    std::string ElementClass;  // the exact class name, e.g. "TOutField"
    std::type_index Type{typeid(void)};
    // The editor entry; null when clicks on the class open nothing.
    bool (*Editor)(QWidget* element, QWidget* window) = nullptr;
    // Gives the element a Tag group's colour; empty when the class takes none.
    std::function<void(QWidget* element, TColor color)> TagColor;
};

// The registration of class T: its editor entry (or null) and what takes the colour (or null).
template <class T>
TEditRouterRec ElementRegistration(bool (*editor)(QWidget*, QWidget*), void (*tagColor)(T*, TColor)) {
    TEditRouterRec r;
    r.ElementClass = vk::ui::ExactClassName(typeid(T));
    r.Type = typeid(T);
    r.Editor = editor;
    if (tagColor != nullptr)
        r.TagColor = [tagColor](QWidget* w, TColor c) {
            if (auto* e = dynamic_cast<T*>(w)) tagColor(e, c);
        };
    return r;
}

// Every registration, the editor entries first in the router's order (arrow, barrel, label,
// output field, pump, polygon).
const std::vector<TEditRouterRec>& ElementRegistrations();
// The registration of a component's exact class; null when it has none.
const TEditRouterRec* RegistrationOf(const QWidget* element);
// The OnClick of an element in edit mode: runs the editor of the element's registration, if any.
void RouteElementClick(QWidget* window, QWidget* sender);

}  // namespace vk::windows
