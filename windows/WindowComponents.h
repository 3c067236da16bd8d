#pragma once
// A window's components as the operator windows walk them: its descendant widgets in creation
// order (a form inside the window, an MDI child, keeps its own), the Tag of a control, the window
// a control sits in, and the test for an element's exact class. Window thread only.
#include <typeinfo>
#include <vector>

#include <QWidget>

class TForm;

namespace vk::windows {

// Every widget inside `window`, depth first in creation order (the window's components).
std::vector<QWidget*> ComponentsOf(QWidget* window);
// The Tag of a control of the layer; 0 for anything else.
int TagOf(const QWidget* w);
// The window a control sits in (its top-level form).
TForm* FormOf(QWidget* w);

// The component as class T when its class is exactly T (a derived class does not count).
template <class T>
T* ExactlyAs(QWidget* w) {
    return w != nullptr && typeid(*w) == typeid(T) ? dynamic_cast<T*>(w) : nullptr;
}

}  // namespace vk::windows
