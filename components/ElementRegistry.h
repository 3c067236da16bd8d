#pragma once
// The registry of element classes: every element class enters itself under its palette page
// ("Senkar") through its static Register(). Tests list it; the programs never fill it.
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "platform/ui/DrawnControls.h"

namespace vk::elements {

struct TElementClass {
    std::string Name;  // the exact class name, e.g. "TOutField"
    std::string Page;
    std::function<QWidget*(QWidget* owner)> Create;
};

inline constexpr const char* PalettePage = "Senkar";

// Enters a class; a second registration of the same name replaces the first.
void RegisterComponents(const std::string& page, const std::string& name,
                        std::function<QWidget*(QWidget* owner)> create);
// In the order of first registration.
std::vector<TElementClass> RegisteredClasses();
// Nullptr when no class of that name is registered; valid until the next registration.
const TElementClass* FindClass(const std::string& name);

template <class T>
void RegisterElement() {
    RegisterComponents(PalettePage, vk::ui::ExactClassName(typeid(T)), [](QWidget* owner) { return new T(owner); });
}

}  // namespace vk::elements
