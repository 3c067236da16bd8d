#pragma once
// The free routines the operator windows share:
//  - SetColorByTag colours a Tag group of a window's elements, by exact class;
//  - DrawLegends paints a graph window's legend labels and lines into the chart's picture;
//  - RegisterEditModeWindow/RewireEditMode rewire the open windows when edit mode is switched,
//    and HookEditClick hooks one element's click for its editor;
//  - SaveFont/LoadFont keep a label's font in config/<window name>.INI, a section per label;
//  - the editor entries of edit mode (EditArrow ... EditPoligon) open an element editor and
//    pass an accepted look on to the element's Tag group (the editors' own helpers, the font
//    choice and the width parse, are in EditorDialogs.h); RouteElementClick opens the editor
//    of the element's registration;
//  - EditGraphSettings opens the scale dialog of a trend chart.
// Window thread only. A window's components are its descendant widgets in creation order.
#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <QWidget>

#include "platform/core/Color.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DrawnControls.h"

class TForm;
class TLabel;
class TLevelGraph;

namespace vk::windows {

// Every widget inside `window`, depth first in creation order (the window's components).
std::vector<QWidget*> ComponentsOf(QWidget* window);
// The Tag of a control of the layer; 0 for anything else.
int TagOf(const QWidget* w);
// The window a control sits in (its top-level form).
TForm* FormOf(QWidget* w);

// Colours every component of the form whose Tag is `tag`, by its exact class (a derived class
// does not count): what takes the colour is the class's state colour.
void SetColorByTag(QWidget* form, int tag, TColor color);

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

// Paints the legend labels and lines of `owner` that sit on `graph` into the chart's picture:
// positions and line lengths scale with the picture, texts keep their size; items of one row
// that would overlap or leave the picture are pushed apart and back inside. Returns the boxes
// drawn (texts and lines), in the picture's pixels.
std::vector<QRect> DrawLegends(TLevelGraph* graph, QWidget* owner);

// The label fonts file of a control: ./config/<name of its window>.INI.
std::string FontFileOf(QWidget* control);
// A label's font as the windows set it (the typeface name is kept as given, not as substituted).
void SetLabelFont(TLabel* label, const std::string& name, int size, TColor color);
std::string LabelFontName(const TLabel* label);
int LabelFontSize(const TLabel* label);
bool SaveFont(TLabel* label);
bool LoadFont(TLabel* label);

// The editor entries: the clicked element and the window holding it. False on cancel or failure.
bool EditArrow(QWidget* element, QWidget* window);
bool EditBarrel(QWidget* element, QWidget* window);
bool EditLabelFont(QWidget* element, QWidget* window);
bool EditOutField(QWidget* element, QWidget* window);
bool EditPump(QWidget* element, QWidget* window);
bool EditPoligon(QWidget* element, QWidget* window);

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
// The component as class T when its class is exactly T (a derived class does not count).
template <class T>
T* ExactlyAs(QWidget* w) {
    return w != nullptr && typeid(*w) == typeid(T) ? dynamic_cast<T*>(w) : nullptr;
}
// The OnClick of an element in edit mode: runs the editor of the element's registration, if any.
void RouteElementClick(QWidget* window, QWidget* sender);

void EditGraphSettings(TLevelGraph* graph);

}  // namespace vk::windows
