#pragma once
// The editor entries of edit mode (EditArrow ... EditPoligon): each opens the editor of its
// element class on the clicked element and passes an accepted look on to the element's Tag
// group (the editors' own helpers, the font choice and the width parse, are in
// EditorDialogs.h). Window thread only.
class QWidget;

namespace vk::windows {

// The editor entries: the clicked element and the window holding it. False on cancel or failure.
bool EditArrow(QWidget* element, QWidget* window);
bool EditBarrel(QWidget* element, QWidget* window);
bool EditLabelFont(QWidget* element, QWidget* window);
bool EditOutField(QWidget* element, QWidget* window);
bool EditPump(QWidget* element, QWidget* window);
bool EditPoligon(QWidget* element, QWidget* window);

}  // namespace vk::windows
