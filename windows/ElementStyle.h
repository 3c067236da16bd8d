#pragma once
// One colour or width of an element's owned pen or brush, changed through the element's own
// setter (a copy of the pen or brush with the one setting changed), so the element shows it.
#include "platform/core/Color.h"
#include "platform/ui/Graphics.h"

namespace vk::windows {

template <class T>
void SetPenColorOf(T* e, TColor c) {
    vk::TPen p;
    p.Assign(*e->Pen());
    p.SetColor(c);
    e->SetPen(&p);
}

template <class T>
void SetPenWidthOf(T* e, int w) {
    vk::TPen p;
    p.Assign(*e->Pen());
    p.SetWidth(w);
    e->SetPen(&p);
}

template <class T>
void SetBrushColorOf(T* e, TColor c) {
    vk::TBrush b;
    b.Assign(*e->Brush());
    b.SetColor(c);
    e->SetBrush(&b);
}

}  // namespace vk::windows
