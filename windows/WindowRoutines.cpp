/*
 * Works over the components of operator windows: colouring by Tag group, drawing a level graph's
 * legend into its picture, keeping label fonts in the form's INI file, switching edit mode and
 * routing clicks. A static table maps each exact element class to its editor and its colouring
 * function. SetColorByTag and RouteElementClick both find an element's record through
 * RegistrationOf. Editors set a dialog's Target and show it modally. When the dialog is accepted,
 * they copy the edited look to the element's Tag group.
 */
#include "windows/WindowRoutines.h"

#include <QFont>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "components/ActionPanel.h"
#include "components/Arrow.h"
#include "components/Barrel.h"
#include "components/ConusBox.h"
#include "components/Element.h"
#include "components/LevelGraph.h"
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
#include "foundation/Eventlog.h"
#include "platform/core/Hooks.h"
#include "platform/core/IniFile.h"
#include "platform/ui/DrawnControls.h"
#include "platform/ui/Form.h"
#include "windows/EditorDialogs.h"
#include "windows/ElementStyle.h"
#include "windows/FormEditGraph.h"
#include "windows/OperatorForms.h"

namespace vk::windows {

namespace {

void CollectChildren(QWidget* w, std::vector<QWidget*>& out) {
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (c == nullptr) continue;
        // A form inside a form (an MDI child) holds components of its own.
        if (dynamic_cast<TForm*>(c) != nullptr) continue;
        out.push_back(c);
        CollectChildren(c, out);
    }
}

}  // namespace

std::vector<QWidget*> ComponentsOf(QWidget* window) {
    std::vector<QWidget*> out;
    if (window != nullptr) CollectChildren(window, out);
    return out;
}

int TagOf(const QWidget* w) {
    if (auto* c = dynamic_cast<const TControlT<QWidget>*>(w)) return c->Tag;
    if (auto* c = dynamic_cast<const TControlT<QLabel>*>(w)) return c->Tag;
    if (auto* c = dynamic_cast<const TControlT<QFrame>*>(w)) return c->Tag;
    if (auto* c = dynamic_cast<const TForm*>(w)) return c->Tag;
    return 0;
}

TForm* FormOf(QWidget* w) { return vk::ui::FormOf(w); }

// Cost: O(components) per call, a walk of every descendant with a Tag test (a few casts) and a
// class lookup for the group's members: ~50 us for the mimic's 121 components (bench_mnemo). The
// mimic calls it 12 times only when a section starts or stops or on a forced recolouring (~0.3 ms
// with the repaint), never on a steady tick, so an index by Tag is not worth keeping at this size.
void SetColorByTag(QWidget* form, int tag, TColor color) {
    // With tag 0, every component that carries no layer Tag matches too. Only classes registered
    // with a TagColor function change colour.
    for (QWidget* w : ComponentsOf(form)) {
        if (TagOf(w) != tag) continue;
        const TEditRouterRec* r = RegistrationOf(w);
        if (r != nullptr && r->TagColor) r->TagColor(w, color);
    }
}

std::vector<QRect> DrawLegends(TLevelGraph* graph, QWidget* owner) {
    std::vector<QRect> boxes;
    if (graph == nullptr || owner == nullptr || graph->Width() <= 0 || graph->Height() <= 0) return boxes;
    vk::TBitmap& bitmap = graph->Bitmap();
    vk::TCanvas& canvas = *bitmap.Canvas();
    // kx and ky map widget coordinates to bitmap pixels. Example: a 600 px wide graph with a 1200
    // px bitmap gives kx = 2, so a label at Left 50 lands at x 100.
    const double kx = static_cast<double>(bitmap.Width()) / graph->Width();
    const double ky = static_cast<double>(bitmap.Height()) / graph->Height();
    // Positions and line lengths scale with the picture; a text keeps its font's size. So each
    // item is placed first, then a row of items that would overlap or run past the picture's
    // right edge is pushed apart and back inside, in its order.
    struct Item {
        TLabel* label = nullptr;
        TArrow* arrow = nullptr;
        vk::TFont font;
        QRect box;
    };
    std::vector<Item> items;
    for (QWidget* w : ComponentsOf(owner)) {
        // Legend items are only direct children of the graph whose object name contains "Legend".
        // The graph must lie inside owner for them to be found.
        if (w->parentWidget() != graph || w->objectName().indexOf(QStringLiteral("Legend")) < 0) continue;
        Item it;
        if (auto* label = dynamic_cast<TLabel*>(w)) {
            it.label = label;
            it.font.SetName(LabelFontName(label));
            it.font.SetSize(LabelFontSize(label));
            it.font.SetStyle(label->font().bold() ? vk::fsBold : 0u);
            it.font.SetColor(label->FontColor());
            canvas.Font()->Assign(it.font);
            const std::string text = label->Caption();
            const int tw = canvas.TextWidth(text);
            const int th = canvas.TextHeight(text);
            const Qt::Alignment a = label->alignment();
            double x = label->Left() * kx;
            // Right-aligned text ends 2 px short of the scaled right edge, and centred text is
            // centred in the scaled width. Any other text starts at the scaled left.
            if (a & Qt::AlignHCenter)
                x += (label->Width() * kx - tw) * 0.5;
            else if (a & Qt::AlignRight)
                x = x + label->Width() * kx - tw - 2;
            double y = label->Top() * ky;
            if (a & Qt::AlignVCenter) y += (label->Height() * ky - th) * 0.5;
            it.box = QRect(static_cast<int>(x), static_cast<int>(y), tw, th);
        } else if (auto* arrow = dynamic_cast<TArrow*>(w)) {
            it.arrow = arrow;
            const int y = static_cast<int>((arrow->Top() + arrow->Height() * 0.5) * ky);
            // The box is as tall as the line's pen, at least 1 px, and centred on the arrow's
            // scaled middle. It is as long as the arrow's scaled width, at least 1 px.
            const int half = std::max(1, arrow->ArrowWidth());
            it.box = QRect(static_cast<int>(arrow->Left() * kx), y - half / 2,
                           std::max(1, static_cast<int>(arrow->Width() * kx)), half);
        } else {
            continue;
        }
        items.push_back(std::move(it));
    }
    // Rows: items whose boxes share height, in the order of their left edges.
    const int gap = 6;
    std::vector<bool> done(items.size(), false);
    // Each item not yet placed starts a row. Later items join while their boxes overlap the row's
    // growing band vertically, so two items linked only through a third still share a row.
    for (size_t i = 0; i < items.size(); ++i) {
        if (done[i]) continue;
        std::vector<size_t> row;
        QRect band = items[i].box;
        for (size_t j = i; j < items.size(); ++j)
            if (!done[j] && items[j].box.top() <= band.bottom() && items[j].box.bottom() >= band.top()) {
                row.push_back(j);
                done[j] = true;
                band = band.united(items[j].box);
            }
        std::stable_sort(row.begin(), row.end(),
                         [&](size_t a, size_t b) { return items[a].box.left() < items[b].box.left(); });
        for (size_t k = 1; k < row.size(); ++k) {
            QRect& prev = items[row[k - 1]].box;
            QRect& cur = items[row[k]].box;
            // QRect::right() is left + width - 1. Example: prev at 10 with width 90 has right 99,
            // so a cur starting at 102 moves to 105.
            if (cur.left() < prev.right() + gap) cur.moveLeft(prev.right() + gap);
        }
        int limit = bitmap.Width() - 6;  // clear of the picture's frame
        // Walks from the last item back: each box is pulled left of the limit, and the next limit
        // is that box's left minus the gap. Example with bitmap width 300: the limit is 294, and
        // boxes of width 100 at 150 and 260 move to 90 and 195.
        for (size_t k = row.size(); k-- > 0;) {
            QRect& cur = items[row[k]].box;
            if (cur.right() > limit) cur.moveRight(limit);
            limit = cur.left() - gap;
        }
        // A row wider than the picture starts at its left edge and stays apart.
        if (!row.empty() && items[row.front()].box.left() < 0) items[row.front()].box.moveLeft(0);
        for (size_t k = 1; k < row.size(); ++k) {
            QRect& prev = items[row[k - 1]].box;
            QRect& cur = items[row[k]].box;
            if (cur.left() < prev.right() + gap) cur.moveLeft(prev.right() + gap);
        }
    }
    // Items are drawn only after every move, in component order, and the boxes are returned in the
    // same order. An arrow is drawn at its scaled middle height, in its own colour and pen width.
    for (const Item& it : items) {
        if (it.label != nullptr) {
            canvas.Font()->Assign(it.font);
            canvas.TextOut(it.box.left(), it.box.top(), it.label->Caption());
        } else {
            canvas.Pen()->SetColor(it.arrow->Color());
            canvas.Pen()->SetWidth(it.arrow->ArrowWidth());
            const int y = static_cast<int>((it.arrow->Top() + it.arrow->Height() * 0.5) * ky);
            canvas.MoveTo(it.box.left(), y);
            canvas.LineTo(it.box.left() + it.box.width(), y);
        }
        boxes.push_back(it.box);
    }
    return boxes;
}

// --- label fonts ---------------------------------------------------------------------------------

std::string FontFileOf(QWidget* control) {
    TForm* form = FormOf(control);
    return vk::elements::ConfigPath(".\\config\\" + (form != nullptr ? form->Name() : std::string()) + ".INI");
}

void SetLabelFont(TLabel* label, const std::string& name, int size, TColor color) {
    const bool bold = label->font().bold();
    // Whole points cannot name every pixel size (11, 15, 19 px ... lie between two): a label
    // that already shows the size asked for keeps its pixels, so saving and loading its font
    // never changes it.
    const int shownPx = label->font().pixelSize();
    // Example: a label shown at 15 px reads as 11 pt. Asking for 11 keeps its 15 px, while asking
    // for 14 gives lround(18.67) = 19 px.
    const int px = shownPx > 0 && LabelFontSize(label) == size ? shownPx
                                                                : static_cast<int>(std::lround(size * 96.0 / 72.0));
    label->SetFont(name, -px, bold);
    label->setProperty("vkFontName", vk::ui::QStr(name));
    label->SetFontColor(color);
}

std::string LabelFontName(const TLabel* label) {
    const QVariant n = label->property("vkFontName");
    // The name set through SetLabelFont or EditLabelFont is kept in vkFontName and takes priority.
    // A label never set that way reads its font's family.
    return n.isValid() ? n.toString().toStdString() : label->font().family().toStdString();
}

int LabelFontSize(const TLabel* label) {
    const QFont f = label->font();
    // A font given in points is first converted at 96 px per inch, so both kinds round to whole
    // points. Example: 15 px is 11.25 pt, which reads as 11.
    const double px = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
    return static_cast<int>(std::lround(px * 72.0 / 96.0));
}

bool SaveFont(TLabel* label) {
    try {
        vk::TIniFile ini(FontFileOf(label));
        // The section is the label's name in its form's INI file. Colour, size in points and name
        // are written between BeginUpdate and EndUpdate. Any exception, from opening or writing,
        // gives false.
        const std::string s = label->Name();
        ini.BeginUpdate();
        ini.WriteInteger(s, "FontColor", static_cast<int>(label->FontColor()));
        ini.WriteInteger(s, "FontSize", LabelFontSize(label));
        ini.WriteString(s, "FontName", LabelFontName(label));
        ini.EndUpdate();  // throws when the file cannot be written
        return true;
    } catch (...) {
        return false;
    }
}

bool LoadFont(TLabel* label) {
    try {
        vk::TIniFile ini(FontFileOf(label));
        const std::string s = label->Name();
        // Each key defaults to the label's current value, so a missing section or key leaves that
        // part unchanged.
        const TColor color = static_cast<TColor>(ini.ReadInteger(s, "FontColor", static_cast<int>(label->FontColor())));
        const int size = ini.ReadInteger(s, "FontSize", LabelFontSize(label));
        const std::string name = ini.ReadString(s, "FontName", LabelFontName(label));
        // A size outside 1..200 is refused, and the label is left unchanged.
        if (size <= 0 || size > 200) return false;
        SetLabelFont(label, name, size, color);
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// The windows that rewire themselves when edit mode is switched, in registration order; a
// window that has gone reads null and is dropped at the next switch.
std::vector<std::pair<QPointer<QWidget>, std::function<void()>>>& EditModeWindows() {
    static std::vector<std::pair<QPointer<QWidget>, std::function<void()>>> windows;
    return windows;
}

}  // namespace

void RegisterEditModeWindow(QWidget* window, std::function<void()> rewire) {
    // A null window or an empty function is ignored. A window registered again keeps its place in
    // the list and gets the new function.
    if (window == nullptr || !rewire) return;
    auto& windows = EditModeWindows();
    for (auto& [w, r] : windows)
        if (w == window) {
            r = std::move(rewire);
            return;
        }
    windows.emplace_back(window, std::move(rewire));
}

void RewireEditMode() {
    auto& windows = EditModeWindows();
    // Windows destroyed since the last switch are dropped first. A window destroyed by an earlier
    // rewire during this loop reads null in the copy and is skipped.
    std::erase_if(windows, [](const auto& entry) { return entry.first.isNull(); });
    // A copy: a rewire may create or destroy windows (and so change the list).
    const auto now = windows;
    for (const auto& [w, rewire] : now)
        if (!w.isNull()) rewire();
}

void HookEditClick(TNotifyEvent& onClick, QWidget* element, std::function<void()> click) {
    // In edit mode the click goes to the editor, and the element gets the vkRouted mark and a
    // cross cursor. Leaving edit mode clears the handler only on marked elements, so an element
    // never routed keeps its own onClick.
    if (EditMode) {
        onClick = std::move(click);
        element->setProperty("vkRouted", true);
        element->setCursor(Qt::CrossCursor);
    } else if (element->property("vkRouted").toBool()) {
        onClick = nullptr;
        element->setProperty("vkRouted", false);
        element->setCursor(Qt::ArrowCursor);
    }
}

// --- editor entries ------------------------------------------------------------------------------

namespace {

// After an accepted edit: every component of the window of the same Tag and exact class takes
// the edited element's saved look and stores it under its own name.
template <class T>
bool PassLookToGroup(T* edited, QWidget* window) {
    // Tag 0 means there is no group, so nothing is copied. The result is true in every case: a
    // failed save is reported once, under the edited element's ConfigName.
    if (edited->Tag == 0) return true;
    const std::string section = edited->Name();
    bool saved = true;
    for (QWidget* w : ComponentsOf(window)) {
        // ExactlyAs leaves out derived classes, so a group holds only the edited element's exact
        // class, the element itself included.
        auto* e = ExactlyAs<T>(w);
        if (e == nullptr || e->Tag != edited->Tag) continue;
        e->LoadConfig(section);
        if (!e->SaveConfig()) saved = false;
    }
    if (!saved) ReportUnsavedLook(edited->ConfigName());
    return true;
}

template <class T, class Dialog>
bool EditWithDialog(QWidget* element, QWidget* window, Dialog* dialog) {
    auto* e = dynamic_cast<T*>(element);
    if (e == nullptr || dialog == nullptr) return false;
    // A cancelled dialog gives false. An exception from the dialog or the group pass is caught and
    // also gives false.
    try {
        dialog->Target = e;
        if (dialog->ShowModal() != mrOk) return false;
        return PassLookToGroup(e, window);
    } catch (...) {
        return false;
    }
}

}  // namespace

bool EditArrow(QWidget* element, QWidget* window) {
    return EditWithDialog<TArrow>(element, window, FormArrowEdit.data());
}

bool EditOutField(QWidget* element, QWidget* window) {
    return EditWithDialog<TOutField>(element, window, FormOutFieldEdit.data());
}

bool EditPump(QWidget* element, QWidget* window) { return EditWithDialog<TPump>(element, window, FormEditPump.data()); }

bool EditPoligon(QWidget* element, QWidget* window) {
    return EditWithDialog<TPoligon>(element, window, FormEditPoligon.data());
}

// Here the accepted look is not copied to a Tag group; the result is just whether the dialog was
// accepted.
bool EditBarrel(QWidget* element, QWidget*) {
    auto* e = dynamic_cast<TBarrel*>(element);
    if (e == nullptr || FormEditBarrel == nullptr) return false;
    FormEditBarrel->Target = e;
    return FormEditBarrel->ShowModal() == mrOk;
}

bool EditLabelFont(QWidget* element, QWidget* window) {
    auto* label = dynamic_cast<TLabel*>(element);
    if (label == nullptr) return false;
    try {
        TChosenFont f;
        // A cancelled font dialog still counts as handled and returns true. A font that cannot be
        // saved is reported, and the call also returns true.
        if (!ChooseFont(window, label->font(), label->FontColor(), LabelFontName(label), LabelFontSize(label), f))
            return true;
        label->SetFont(f.name, -f.points * 96 / 72, f.bold, f.italic);
        label->setProperty("vkFontName", vk::ui::QStr(f.name));
        label->SetFontColor(f.color);
        if (!SaveFont(label)) ReportUnsavedLook(FontFileOf(label));
        return true;
    } catch (...) {
        return false;
    }
}

// --- element registrations ---------------------------------------------------------------------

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
    // The blade pen is copied, recoloured and handed back through SetBladePen, and the outline pen
    // takes the same colour. The stator brush below is handled the same way.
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
    // The table is built once, on first use. A null editor means a click does nothing. A null
    // colour function, as for the barrel, means SetColorByTag leaves that class's colour alone.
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
    // Matches on the element's exact dynamic type, so a subclass of a registered class has no
    // record. The first record of that type wins.
    const std::type_index type(typeid(*element));
    for (const TEditRouterRec& r : ElementRegistrations())
        if (r.Type == type) return &r;
    return nullptr;
}

void RouteElementClick(QWidget* window, QWidget* sender) {
    const TEditRouterRec* r = RegistrationOf(sender);
    if (r != nullptr && r->Editor != nullptr) r->Editor(sender, window);
}

// --- graph scale dialog ---------------------------------------------------------------------------

void EditGraphSettings(TLevelGraph* graph) {
    // The exact-class test also turns away a null graph and any subclass.
    if (ExactlyAs<TLevelGraph>(graph) == nullptr) return;
    // The dialog is created for this call and deleted after it. A failed Apply after OK brings up
    // an error message.
    auto* dialog = new TFormEditGraph(TForm::MainForm());
    dialog->Fill(*graph);
    if (dialog->ShowModal() == mrOk && !dialog->Apply(*graph))
        vk::ui::ShowMessageBox("Правильно вводите числа.", "Ошибка", vk::MB_OK | vk::MB_ICONERROR);
    delete dialog;
}

}  // namespace vk::windows
