#include "windows/ElementRegistrations.h"

#include "components/ActionPanel.h"
#include "components/Arrow.h"
#include "components/Barrel.h"
#include "components/ConusBox.h"
#include "components/OutField.h"
#include "components/Poligon.h"
#include "components/Pump.h"
#include "components/Valve.h"
#include "components/BladeWheel.h"
#include "components/EBM.h"
#include "components/Mixer.h"
#include "components/Separator.h"
#include "components/Skat.h"
#include "components/WaterCircle.h"
#include "platform/ui/Controls.h"
#include "windows/ElementEditors.h"
#include "windows/ElementStyle.h"
#include "windows/WindowComponents.h"

namespace vk::windows {

// Cost: O(components) per call, a walk of every descendant with a Tag test (a few casts) and a
// class lookup for the group's members: ~50 us for the mimic's 121 components (bench_mnemo). The
// mimic calls it 12 times only when a section starts or stops or on a forced recolouring (~0.3 ms
// with the repaint), never on a steady tick, so an index by Tag is not worth keeping at this size.
void SetColorByTag(QWidget* form, int tag, TColor color) {
    for (QWidget* w : ComponentsOf(form)) {
        if (TagOf(w) != tag) continue;
        const TEditRouterRec* r = RegistrationOf(w);
        if (r != nullptr && r->TagColor) r->TagColor(w, color);
    }
}

namespace {

// What takes a Tag group's colour, class by class.
void ColorArrow(TArrow* e, TColor c) { e->SetColor(c); }
void ColorOutField(TOutField* e, TColor c) { SetPenColorOf(e, c); }
void ColorLabel(TLabel* e, TColor c) { e->SetFontColor(c); }
void ColorConusBox(TConusBox* e, TColor c) { e->SetWaterColor(c); }
void ColorPump(TPump* e, TColor c) { SetBrushColorOf(e, c); }
void ColorValve(TValve* e, TColor c) {
    e->Pen()->SetColor(c);
    e->Brush()->SetColor(c);
    e->Refresh();
}
void ColorPoligon(TPoligon* e, TColor c) { SetBrushColorOf(e, c); }
template <class T>
void ColorPanel(T* e, TColor c) {
    e->SetColor(c);
}
void ColorShape(TShape* e, TColor c) { e->SetBrushColor(c); }
void ColorBladeWheel(TBladeWheel* e, TColor c) {
    vk::TPen blade = *e->BladePen();
    blade.SetColor(c);
    e->SetBladePen(&blade);
    SetPenColorOf(e, c);
}
template <class T>
void ColorWater(T* e, TColor c) {
    e->SetWaterColor(c);
}
void ColorEBM(TEBM* e, TColor c) {
    vk::TBrush b = *e->StatorBrush();
    b.SetColor(c);
    e->SetStatorBrush(&b);
}
void ColorSkat(TSkat* e, TColor c) { SetBrushColorOf(e, c); }

}  // namespace

const std::vector<TEditRouterRec>& ElementRegistrations() {
    static const std::vector<TEditRouterRec> table = {
        ElementRegistration<TArrow>(&EditArrow, &ColorArrow),
        ElementRegistration<TBarrel>(&EditBarrel, nullptr),
        ElementRegistration<TLabel>(&EditLabelFont, &ColorLabel),
        ElementRegistration<TOutField>(&EditOutField, &ColorOutField),
        ElementRegistration<TPump>(&EditPump, &ColorPump),
        ElementRegistration<TPoligon>(&EditPoligon, &ColorPoligon),
        ElementRegistration<TConusBox>(nullptr, &ColorConusBox),
        ElementRegistration<TValve>(nullptr, &ColorValve),
        ElementRegistration<TPanel>(nullptr, &ColorPanel<TPanel>),
        ElementRegistration<TActionPanel>(nullptr, &ColorPanel<TActionPanel>),
        ElementRegistration<TShape>(nullptr, &ColorShape),
        ElementRegistration<TBladeWheel>(nullptr, &ColorBladeWheel),
        ElementRegistration<TWaterCircle>(nullptr, &ColorWater<TWaterCircle>),
        ElementRegistration<TMixer>(nullptr, &ColorWater<TMixer>),
        ElementRegistration<TSeparator>(nullptr, &ColorWater<TSeparator>),
        ElementRegistration<TEBM>(nullptr, &ColorEBM),
        ElementRegistration<TSkat>(nullptr, &ColorSkat),
    };
    return table;
}

const TEditRouterRec* RegistrationOf(const QWidget* element) {
    if (element == nullptr) return nullptr;
    const std::type_index type(typeid(*element));
    for (const TEditRouterRec& r : ElementRegistrations())
        if (r.Type == type) return &r;
    return nullptr;
}

void RouteElementClick(QWidget* window, QWidget* sender) {
    const TEditRouterRec* r = RegistrationOf(sender);
    if (r != nullptr && r->Editor != nullptr) r->Editor(sender, window);
}

}  // namespace vk::windows
