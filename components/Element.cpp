/*
 * Backs the element helpers with access to the appearance file and keeps one registry of element
 * classes for the process: a vector behind a single mutex that registration, listing and lookup
 * each take.
 */
#include "components/Element.h"

#include <algorithm>
#include <mutex>

#include "components/ElementRegistry.h"

namespace vk::elements {

std::string ConfigPath(const std::string& configName) {
    std::string path = configName;
    // ".\\Colors.INI" becomes "./Colors.INI"; nothing else in the name changes.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool SaveSection(const std::string& configName, const std::function<void(vk::TIniFile&)>& write) {
    try {
        vk::TIniFile ini(ConfigPath(configName));
        // One write of the whole file; a failed `write` leaves the file as it was.
        ini.BeginUpdate();
        write(ini);
        ini.EndUpdate();
        return true;
    } catch (...) {
        // Any exception from opening the file, from the callback or from the final write becomes
        // false.
        return false;
    }
}

bool LoadSection(const std::string& configName, const std::function<void(vk::TIniFile&)>& read) {
    try {
        vk::TIniFile ini(ConfigPath(configName));
        read(ini);
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

std::mutex registryLock;
// The vector is a function-local static, built on first use.
std::vector<TElementClass>& Registry() {
    static std::vector<TElementClass> classes;
    return classes;
}

}  // namespace

void RegisterComponents(const std::string& page, const std::string& name,
                        std::function<QWidget*(QWidget* owner)> create) {
    std::lock_guard<std::mutex> lock(registryLock);
    auto& classes = Registry();
    for (TElementClass& c : classes) {
        if (c.Name == name) {
            // Replacing in place keeps the class at its first position, which gives
            // RegisteredClasses its order of first registration.
            c = {name, page, std::move(create)};
            return;
        }
    }
    classes.push_back({name, page, std::move(create)});
}

std::vector<TElementClass> RegisteredClasses() {
    std::lock_guard<std::mutex> lock(registryLock);
    // Returns a copy taken under the lock.
    return Registry();
}

const TElementClass* FindClass(const std::string& name) {
    std::lock_guard<std::mutex> lock(registryLock);
    for (const TElementClass& c : Registry())
        if (c.Name == name) return &c;
    return nullptr;
}

}  // namespace vk::elements
