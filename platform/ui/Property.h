#pragma once
// The one shape every element setter has: an unchanged value does nothing; a new value is
// stored and then the element is told (mark its picture dirty and invalidate, or repaint at
// once). Each setter then reads as its own checks plus one line:
//
//     void TConusBox::SetWaterH(int v) { vk::SetProperty(waterH_, v, [this] { UpdateChanges(); }); }
//
// Doubles compare exactly, as the elements' setters do; two NaNs count as equal so a value
// that is not a number cannot make every call repaint.
#include <cmath>
#include <type_traits>
#include <utility>

namespace vk {

template <class T, class U, class Changed>
bool SetProperty(T& field, U&& value, Changed&& changed) {
    if constexpr (std::is_floating_point_v<T>) {
        const T v = static_cast<T>(value);
        if (field == v || (std::isnan(field) && std::isnan(v))) return false;
        field = v;
    } else {
        if (field == value) return false;
        field = std::forward<U>(value);
    }
    changed();
    return true;
}

// The same for a setter that only stores.
template <class T, class U>
bool SetProperty(T& field, U&& value) {
    return SetProperty(field, std::forward<U>(value), [] {});
}

}  // namespace vk
