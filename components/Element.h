#pragma once
// What every element of the library shares, on either drawn-control base (TGraphicElement for
// the window-less ones, TWindowedElement for those with a window and a lasting picture):
//
//  - Setters: `Set(field, value)` does nothing for an unchanged value; otherwise it stores the
//    value and shows it (a window-based element marks its picture and invalidates, a
//    window-less one repaints at once). A setter that only stores uses vk::SetProperty alone.
//  - Owned pens, brushes and fonts: `Own(object)` installs StyleChanged as the object's change
//    handler; a setter copies the given object's settings into the owned one (`CopyStyle`),
//    whose change notification then shows the change.
//  - UpdateChanges: shows a change no setter saw (content fed from outside).
//  - The appearance file: ConfigName (".\Colors.INI" unless the element says otherwise, a
//    relative path taken from the current folder), SaveSection and LoadSection for the
//    element's SaveConfig and LoadConfig. A save that could not reach the disk returns false.
//  - Tag is the element's group number (the windows read it; the element never does).
//  - ClassName: the exact class, as the windows test it.
//
// Each element class has a static Register() that enters it in the registry of element
// classes under the page "Senkar" (ElementRegistry.h); the programs never call it.
#include <functional>
#include <string>

#include "platform/core/IniFile.h"
#include "platform/ui/DrawnControls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Property.h"

namespace vk::elements {

inline constexpr const char* DefaultConfigName = ".\\Colors.INI";

// The file a ConfigName names: '\' is read as '/', and a relative path is taken from the
// process's current folder at the moment of the call.
std::string ConfigPath(const std::string& configName);

// Opens the file (created when missing), lets `write` fill the section and writes the file to
// the disk in one go. False when the file could not be written or `write` failed.
bool SaveSection(const std::string& configName, const std::function<void(vk::TIniFile&)>& write);
// Opens the file and lets `read` take its keys. False when `read` failed (values read before
// the failure stay); a missing file or section leaves every value as it was.
bool LoadSection(const std::string& configName, const std::function<void(vk::TIniFile&)>& read);

}  // namespace vk::elements

template <class Base>
class TElement : public Base {
public:
    explicit TElement(QWidget* owner) : Base(owner) {}

    const std::string& ConfigName() const { return configName_; }
    // Stores a changed name; shows nothing.
    void SetConfigName(const std::string& n) { vk::SetProperty(configName_, n); }

    // The change handler of the owned pens, brushes and fonts.
    void StyleChanged(vk::TGraphicsObject* = nullptr) { this->PropertyChanged(); }
    // Shows a change no setter saw: mark the picture (window-based) and invalidate.
    void UpdateChanges() {
        if constexpr (requires(Base& b) { b.SetRedrawMark(true); }) this->SetRedrawMark(true);
        this->Invalidate();
    }

    bool ClassNameIs(const std::string& name) const { return this->ClassName() == name; }

    // The panel's colour, for the elements that paint their background with it: a change shows.
    void SetColor(TColor c) {
        if (c == this->Color()) return;
        Base::SetColor(c);
        UpdateChanges();
    }

protected:
    // The setter pattern: true when the value changed (and was shown).
    template <class T, class U>
    bool Set(T& field, U&& value) {
        return vk::SetProperty(field, std::forward<U>(value), [this] { this->PropertyChanged(); });
    }
    // Makes an owned pen, brush or font show its changes through StyleChanged.
    void Own(vk::TGraphicsObject& object) {
        object.OnChange = [this](vk::TGraphicsObject* sender) { StyleChanged(sender); };
    }
    // The setter of an owned pen, brush or font: copies another object's settings.
    template <class T>
    static void CopyStyle(T& owned, const T* given) {
        if (given != nullptr && given != &owned) owned.Assign(*given);
    }
    // LoadConfig's section: the argument, or the element's Name when it is empty.
    std::string ConfigSection(const std::string& section) const {
        return section.empty() ? this->Name() : section;
    }
    bool SaveSection(const std::function<void(vk::TIniFile&, const std::string&)>& write) const {
        const std::string section = this->Name();
        return vk::elements::SaveSection(configName_, [&](vk::TIniFile& ini) { write(ini, section); });
    }
    bool LoadSection(const std::string& section,
                     const std::function<void(vk::TIniFile&, const std::string&)>& read) const {
        const std::string s = ConfigSection(section);
        return vk::elements::LoadSection(configName_, [&](vk::TIniFile& ini) { read(ini, s); });
    }

    std::string configName_ = vk::elements::DefaultConfigName;
};

// The accessors an element class declares a plain property with, inside the class: a property
// whose setter shows the change (the element's Set above), and one whose setter only stores.
#define VK_CHART_PROPERTY(Type, Name, field) \
    Type Name() const { return field; }      \
    void Set##Name(Type v) { Set(field, v); }
#define VK_CHART_STORED(Type, Name, field) \
    Type Name() const { return field; }    \
    void Set##Name(Type v) { vk::SetProperty(field, v); }

using TGraphicElement = TElement<TGraphicControl>;
using TWindowedElement = TElement<TCustomControl>;
